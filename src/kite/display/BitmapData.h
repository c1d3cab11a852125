#pragma once
// A rectangular pixel surface: a platform image of width × height premultiplied BGRA pixels. The pixel
// API takes and gives 32-bit ARGB colours (0xAARRGGBB) that are not premultiplied.
#include <cstdint>
#include <optional>

#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "plat/graphics/Image.h"

namespace kite::filters {
class BitmapFilter;
}

namespace kite::display {

class BitmapData : public rt::Object {
public:
    // A bitmap of at least 1 × 1 gets an image filled with the colour (opaque when not transparent);
    // a smaller one has no image and is not readable.
    BitmapData(int32_t width, int32_t height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

    int32_t width = 0;
    int32_t height = 0;
    rt::Ref<plat::graphics::Image> image;
    bool readable = false;
    bool transparent = true;
    std::optional<geom::Rectangle> rect;

    // 0 outside the bitmap or when it is not readable.
    int32_t getPixel32(int32_t x, int32_t y) const;
    // Ignored outside the bitmap or when it is not readable.
    void setPixel32(int32_t x, int32_t y, int32_t color);
    // Runs the filter's CPU form over this bitmap's pixels; the source serves only as a guard, as the
    // filter reads this bitmap. A filter that preserves the object has the unfiltered pixels drawn over
    // its result.
    void applyFilter(BitmapData* source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                     filters::BitmapFilter* filter);
    // Drops the pixels; the bitmap is empty and unreadable afterwards.
    void dispose();

    static void registerClass();
};

}  // namespace kite::display
