#pragma once
// A pixel surface: a platform image of width × height premultiplied BGRA pixels, with its rectangle,
// the two transforms that drawing it sets, and its release. The pixel API takes and gives 32-bit ARGB
// colours (0xAARRGGBB) that are not premultiplied.
#include <cstdint>

#include "kite/display/IBitmapDrawable.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "plat/graphics/Image.h"
#include "plat/_internal/backend/native/CairoSurface.h"
#include "runtime/Object.h"

namespace kite::filters {
class BitmapFilter;
}

namespace kite::display {

class BitmapData : public rt::Object, public IBitmapDrawable {
public:
    // A bitmap of at least 1 × 1 gets an image filled with the colour (opaque when not transparent);
    // a smaller one has no image and is not readable.
    BitmapData(int32_t width, int32_t height, bool transparent = true, int32_t fillColor = -1);

    int32_t width;
    int32_t height;
    geom::Rectangle rect;  // (0, 0, width, height), a negative size stored as 0
    bool transparent;
    rt::Ref<plat::graphics::Image> image;
    bool readable = false;
    bool disposed_ = false;
    int32_t drawableType_ = 0;
    geom::Matrix renderTransform_;
    geom::Matrix worldTransform_;

    // 0 outside the bitmap or when it is not readable.
    int32_t getPixel32(int32_t x, int32_t y) const;
    // Ignored outside the bitmap or when it is not readable.
    void setPixel32(int32_t x, int32_t y, int32_t color);
    // Runs the filter's CPU form over this bitmap's pixels; the source serves only as a guard, as the
    // filter reads this bitmap. A filter that preserves the object has the unfiltered pixels drawn over
    // its result.
    void applyFilter(BitmapData* source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                     filters::BitmapFilter* filter);
    // Releases the pixels; the size reads 0 afterwards.
    void dispose();
    // The cairo surface over the pixels (premultiplied ARGB), made on first use filled with the fill
    // colour; empty once disposed or when cairo refuses the size.
    const plat::_internal::backend::native::CairoSurfaceHandle& getSurface();

    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void update_(bool transformOnly, bool updateChildren) override;
    void updateTransforms_(const geom::Matrix* overrideTransform) override;

    static void registerClass();

private:
    int32_t fillColor_;
    plat::_internal::backend::native::CairoSurfaceHandle surface_;
};

}  // namespace kite::display
