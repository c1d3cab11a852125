#pragma once

namespace animation {

// Registers every class of the animation runtime; the entry calls it after the display framework's.
void registerClasses();

}  // namespace animation
