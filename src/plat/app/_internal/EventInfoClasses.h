#pragma once
// The by-name face of the native event records, which the application's back end hands to the loop.

namespace plat::app::_internal {

// Registers the twelve record classes by name.
void registerEventInfoClasses();

}  // namespace plat::app::_internal
