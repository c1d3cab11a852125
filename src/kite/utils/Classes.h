#pragma once

namespace kite::utils {
// Registers the dictionary with its maps, the dynamic-object operations and the iterators.
void registerClasses();
}  // namespace kite::utils
