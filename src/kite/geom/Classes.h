#pragma once

namespace kite::geom {

// Registers every geometry class under its dotted name.
void registerClasses();

}  // namespace kite::geom
