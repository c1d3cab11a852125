#pragma once

// OpenAL keeps a sticky error per context instead of returning one per call. The back end's AL sources
// discard it before a call and read it after, so that each call answers for itself.

namespace plat::_internal::backend::native {

void discardAlError();
bool noAlError();

}  // namespace plat::_internal::backend::native
