#pragma once

#include <cstdint>
#include <span>

namespace plat::_internal::backend::native {

// Each call works on the GL ES context current on this thread, and answers false when there is none.

// Fills the whole colour buffer with one colour, each channel in [0, 1].
bool plat_gl_clear(float red, float green, float blue, float alpha);

// Fills one rectangle of the colour buffer (x, y from the lower left corner) with one colour.
bool plat_gl_clear_rect(int x, int y, int width, int height, float red, float green, float blue, float alpha);

// Reads a rectangle of the colour buffer as RGBA bytes, rows bottom-up as GL stores them, into `rgba`
// (at least width * height * 4 bytes). False on an empty rectangle, a short buffer or a GL error.
bool plat_gl_read_pixels(int x, int y, int width, int height, std::span<std::uint8_t> rgba);

}  // namespace plat::_internal::backend::native
