#pragma once

namespace player {
// Registers the player's classes by name. The entry calls each layer's in order.
void registerClasses();
}  // namespace player
