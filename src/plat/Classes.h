#pragma once

namespace plat {
// Registers every class of the platform layer by its dotted name. The entry calls each layer's in order.
void registerClasses();
}  // namespace plat
