#pragma once

namespace kite::filters {

// Registers the filters and their shaders.
void registerClasses();

}  // namespace kite::filters
