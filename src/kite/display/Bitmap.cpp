#include "kite/display/Bitmap.h"

#include "kite/display/BitmapData.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Bitmap::Bitmap(rt::Ref<BitmapData> bitmapData, std::optional<PixelSnapping> pixelSnapping, bool smoothing)
    : bitmapData(std::move(bitmapData)), pixelSnapping(pixelSnapping ? pixelSnapping : PixelSnapping::AUTO),
      smoothing(smoothing) {
    drawableType_ = 2;
}

Bitmap::~Bitmap() = default;

void Bitmap::registerClass() {
    rt::ClassBuilder<Bitmap, DisplayObject>("kite.display.Bitmap")
        .constructor<rt::Ref<BitmapData>, std::optional<PixelSnapping>, bool>(
            rt::defaults(rt::Ref<BitmapData>(), std::optional<PixelSnapping>(), false))
        .field("bitmapData", &Bitmap::bitmapData)
        .field("pixelSnapping", &Bitmap::pixelSnapping)
        .field("smoothing", &Bitmap::smoothing);
}

}  // namespace kite::display
