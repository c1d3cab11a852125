#pragma once
// The framework's dynamic object type: any value, handled through the free operations of
// kite::utils::_Object::Object_Impl_.
#include "runtime/Dynamic.h"

namespace kite::utils {

using Object = rt::Dynamic;

}  // namespace kite::utils
