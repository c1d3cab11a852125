#pragma once

namespace kite::display3D {

// Registers the GPU context, its resources, records and enumerations.
void registerClasses();

}  // namespace kite::display3D
