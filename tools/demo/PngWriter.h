#pragma once
// Encodes straight-alpha RGBA pixels (4 bytes a pixel, rows top to bottom) as a PNG file in memory.
#include <cstdint>
#include <vector>

namespace demo {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Throws std::runtime_error when libpng refuses the picture.
std::vector<std::uint8_t> encodePng(const Picture& picture);

}  // namespace demo
