#pragma once
// The cairo draw path of bitmap data drawn directly: its surface under its render transform, no alpha,
// blend mode, mask or render event.
#include "kite/display/CairoRenderer.h"

namespace kite::display {
class BitmapData;
}  // namespace kite::display

namespace kite::display::_internal {

class CairoBitmapData {
public:
    static void renderDrawable(BitmapData& bitmapData, CairoRenderer& renderer);
    // Bitmap data gives no outline.
    static void renderDrawableMask(BitmapData&, CairoRenderer&) {}
};

}  // namespace kite::display::_internal
