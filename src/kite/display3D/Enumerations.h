#pragma once

namespace kite::display3D {

// Registers every enumeration of the package by its implementation class name.
void registerEnumerations();

}  // namespace kite::display3D
