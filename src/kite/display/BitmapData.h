#pragma once
// A pixel surface, as far as the display list needs it: its size and rectangle, the two transforms
// that drawing it sets, and its release. No pixels are held here yet.
#include <cstdint>

#include "kite/display/IBitmapDrawable.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Object.h"

namespace kite::display {

class BitmapData : public rt::Object, public IBitmapDrawable {
public:
    BitmapData(int32_t width, int32_t height, bool transparent = true, int32_t fillColor = -1);

    int32_t width;
    int32_t height;
    geom::Rectangle rect;  // (0, 0, width, height), a negative size stored as 0
    bool transparent;
    bool disposed_ = false;
    int32_t drawableType_ = 0;
    geom::Matrix renderTransform_;
    geom::Matrix worldTransform_;

    // Releases the pixels; the size reads 0 afterwards.
    void dispose();

    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void update_(bool transformOnly, bool updateChildren) override;
    void updateTransforms_(const geom::Matrix* overrideTransform) override;

    static void registerClass();
};

}  // namespace kite::display
