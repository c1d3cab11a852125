#pragma once

namespace kite {

// Registers every class of the display framework, package by package.
void registerClasses();

}  // namespace kite
