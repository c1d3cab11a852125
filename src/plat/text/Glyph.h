#pragma once
// A glyph index of a font face: a plain integer.
#include <cstdint>

namespace plat::text {

using Glyph = int32_t;

}  // namespace plat::text
