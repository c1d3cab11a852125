#pragma once
// Small rasters for the filter tests: bitmaps made from ARGB pixel lists, the values a shader parameter
// holds, and the pixels of a bitmap as ARGB.
#include <cstdint>
#include <vector>

#include "kite/display/BitmapData.h"
#include "kite/display/Shader.h"

namespace kite::filters::testing {

// A transparent bitmap of the size with the pixels (ARGB, not premultiplied) written row by row.
inline rt::Ref<display::BitmapData> bitmap(int32_t width, int32_t height, const std::vector<uint32_t>& argb = {}) {
    auto b = rt::make<display::BitmapData>(width, height, true, 0);
    for (size_t i = 0; i < argb.size(); ++i)
        b->setPixel32(static_cast<int32_t>(i % width), static_cast<int32_t>(i / width), static_cast<int32_t>(argb[i]));
    return b;
}

// A transparent bitmap with an opaque square of the colour.
inline rt::Ref<display::BitmapData> square(int32_t size, int32_t x, int32_t y, int32_t side, uint32_t argb) {
    auto b = bitmap(size, size);
    for (int32_t j = y; j < y + side; ++j)
        for (int32_t i = x; i < x + side; ++i) b->setPixel32(i, j, static_cast<int32_t>(argb));
    return b;
}

inline std::vector<uint32_t> pixels(const display::BitmapData& b) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) out.push_back(static_cast<uint32_t>(b.getPixel32(x, y)));
    return out;
}

inline int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// The values of a shader's parameter; empty when it has none.
inline std::vector<double> values(const display::Shader& shader, std::string_view name) {
    std::vector<double> out;
    auto add = [&](auto* p) {
        if (p && p->value)
            for (auto v : p->value->items) out.push_back(static_cast<double>(v));
    };
    add(shader.floatParameter(name));
    add(shader.boolParameter(name));
    add(shader.intParameter(name));
    return out;
}

}  // namespace kite::filters::testing
