#pragma once

namespace kite {
// Registers every class of the display framework by its dotted name, with the reset of its statics.
void registerClasses();
}  // namespace kite
