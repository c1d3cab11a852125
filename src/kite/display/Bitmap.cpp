/*
 * Implements bounds, hit tests, sizing and change detection for a displayed bitmap. Bounds and
 * hits both work from the bitmap's size, the first by transforming the rectangle outwards, the
 * second by bringing the point back into local space. Replacing the bitmap data or changing its
 * pixels leads to the same render-dirty mark.
 */
#include "kite/display/Bitmap.h"

#include "kite/display/BitmapData.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Bitmap::Bitmap(rt::Ref<BitmapData> bitmapData, std::optional<PixelSnapping> pixelSnapping, bool smoothing)
    : pixelSnapping(pixelSnapping ? pixelSnapping : PixelSnapping::AUTO), smoothing(smoothing),
      bitmapData_(std::move(bitmapData)) {
    drawableType_ = 2;
}

Bitmap::~Bitmap() = default;

// Set smoothing after the bitmap data, because each assignment resets it, even one with the same
// value.
const rt::Ref<BitmapData>& Bitmap::set_bitmapData(const rt::Ref<BitmapData>& value) {
    bitmapData_ = value;
    smoothing = false;
    setRenderDirty_();
    imageVersion_ = -1;
    return bitmapData_;
}

// The version is only compared here, not stored, so the mark repeats each frame until
// imageVersion_ catches up.
void Bitmap::enterFrame_(int32_t) {
    if (bitmapData_ && bitmapData_->image && bitmapData_->image->version != imageVersion_) setRenderDirty_();
}

void Bitmap::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    geom::Rectangle box;
    geom::Rectangle(0, 0, bitmapData_ ? bitmapData_->width : 0, bitmapData_ ? bitmapData_->height : 0)
        .transform_(box, matrix);
    rect.expand_(box.x, box.y, box.width, box.height);
}

// Applies the inverse matrix. With a = d = 2, b = c = 0 and translation (10, 20), the point (30,
// 40) gives det 4 and local (10, 10). Callers must check bitmapData_ first.
bool Bitmap::localHit(double x, double y, double& px, double& py) {
    const geom::Matrix& m = getRenderTransform_();
    const double det = m.a * m.d - m.b * m.c;
    // A scale of 0 leaves no inverse; this branch avoids the division.
    if (det == 0) {
        px = -m.tx, py = -m.ty;
    } else {
        px = ((x - m.tx) * m.d + (m.ty - y) * m.c) / det;
        py = ((y - m.ty) * m.a + (m.tx - x) * m.b) / det;
    }
    return px > 0 && py > 0 && px <= bitmapData_->width && py <= bitmapData_->height;
}

bool Bitmap::hitTest_(double x, double y, bool, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                      DisplayObject* hitObject) {
    // Visibility is read from hitObject, which is also what goes on the stack, while mask and size
    // come from this bitmap.
    if (!hitObject || !hitObject->visible_ || isMask_ || !bitmapData_) return false;
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    double px = 0, py = 0;
    if (!localHit(x, y, px, py)) return false;
    // The scroll rectangle is tested in local coordinates, the mask above in the incoming ones.
    if (scrollRect_ && !scrollRect_->contains(px, py)) return false;
    if (stack && !interactiveOnly) stack->push_back(rt::Ref<DisplayObject>(hitObject));
    return true;
}

bool Bitmap::hitTestMask_(double x, double y) {
    double px = 0, py = 0;
    return bitmapData_ && localHit(x, y, px, py);
}

// Width is stored as a scale: 100 on a bitmap 50 wide sets scaleX to 2. Without bitmap data the
// scale becomes 0.
double Bitmap::set_width(double value) {
    if (!bitmapData_) set_scaleX(0);
    else if (bitmapData_->width != 0) set_scaleX(value / bitmapData_->width);
    return value;
}

double Bitmap::set_height(double value) {
    if (!bitmapData_) set_scaleY(0);
    else if (bitmapData_->height != 0) set_scaleY(value / bitmapData_->height);
    return value;
}

void Bitmap::registerClass() {
    rt::ClassBuilder<Bitmap, DisplayObject>("kite.display.Bitmap")
        .constructor<rt::Ref<BitmapData>, std::optional<PixelSnapping>, bool>(
            rt::defaults(rt::Ref<BitmapData>(), std::optional<PixelSnapping>(), false))
        .property("bitmapData", &Bitmap::get_bitmapData, &Bitmap::set_bitmapData, rt::accessors, rt::listed)
        .field("pixelSnapping", &Bitmap::pixelSnapping)
        .field("smoothing", &Bitmap::smoothing)
        .field("__bitmapData", &Bitmap::bitmapData_)
        .field("__imageVersion", &Bitmap::imageVersion_)
        .method("__enterFrame", &Bitmap::enterFrame_)
        .method("__getBounds", &Bitmap::getBounds_)
        .method("__hitTestMask", &Bitmap::hitTestMask_)
        .method("set_width", &Bitmap::set_width)
        .method("set_height", &Bitmap::set_height);
}

}  // namespace kite::display
