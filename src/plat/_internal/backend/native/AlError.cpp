#include "plat/_internal/backend/native/AlError.h"

#include <AL/al.h>

namespace plat::_internal::backend::native {

void discardAlError() { alGetError(); }

// Without a current context alGetError reports AL_INVALID_OPERATION, so calls made then count as failed.
bool noAlError() { return alGetError() == AL_NO_ERROR; }

}  // namespace plat::_internal::backend::native
