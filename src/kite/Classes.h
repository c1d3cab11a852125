#pragma once

namespace kite {
// Registers every class of the display framework by its dotted name. The entry calls each layer's in order.
void registerClasses();
}  // namespace kite
