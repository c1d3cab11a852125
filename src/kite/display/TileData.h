#pragma once
// One rectangle of a tileset in whole pixels, with the texture coordinates of its four edges as fractions
// of the bitmap's size. `uvWidth_` and `uvHeight_` are the right and bottom edges, not a size: a renderer
// puts (uvX_, uvY_) on the top-left corner and (uvWidth_, uvHeight_) on the bottom-right.
#include <cstdint>

#include "kite/geom/Rectangle.h"
#include "runtime/ByNameTraits.h"
#include "runtime/Number.h"

namespace kite::display {

class BitmapData;

class TileData {
public:
    int32_t height = 0;
    int32_t width = 0;
    int32_t x = 0;
    int32_t y = 0;
    double uvHeight_ = 0;
    double uvWidth_ = 0;
    double uvX_ = 0;
    double uvY_ = 0;

    TileData() noexcept = default;
    // The rectangle truncated toward zero (NaN gives 0, huge values saturate); all 0 without one.
    explicit TileData(const geom::Rectangle* rect) noexcept {
        if (!rect) return;
        x = rt::num::truncToInt32(rect->x);
        y = rt::num::truncToInt32(rect->y);
        width = rt::num::truncToInt32(rect->width);
        height = rt::num::truncToInt32(rect->height);
    }

    // The coordinates from the bitmap's size; nothing without a bitmap. A bitmap 0 wide or high gives
    // the floating-point quotients (infinite, or NaN for 0 / 0).
    void update_(const BitmapData* bitmapData) noexcept;
    // Inline, so that a loop over many records can pair the divisions.
    void update_(double bitmapWidth, double bitmapHeight) noexcept {
        // The edges are summed as doubles, where sums of two 32-bit integers are exact (no overflow at
        // saturated extremes), and in pairs, which the compiler can divide two at a time.
        const double left = x, top = y;
        uvX_ = left / bitmapWidth;
        uvY_ = top / bitmapHeight;
        uvWidth_ = (left + width) / bitmapWidth;
        uvHeight_ = (top + height) / bitmapHeight;
    }

    static void registerClass();
};

}  // namespace kite::display

template <>
struct rt::Boxable<kite::display::TileData> {
    static constexpr std::string_view name = "kite.display._Tileset.TileData";
};
