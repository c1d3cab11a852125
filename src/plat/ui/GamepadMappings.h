#pragma once
// The controller mapping table that every window hands to the gamepad registry.
#include <vector>

#include "runtime/String.h"

namespace plat::ui {

// The 46 mapping rows, in table order.
const std::vector<rt::String>& gamepadMappings();

}  // namespace plat::ui
