#pragma once
// The cairo draw path of a bitmap display object, and the bitmap paint that cache bitmaps use too.
#include "kite/display/CairoRenderer.h"

namespace kite::display {
class Bitmap;
}  // namespace kite::display

namespace kite::display::_internal {

class CairoBitmap {
public:
    static void renderDrawable(Bitmap& bitmap, CairoRenderer& renderer);
    // The bitmap's rectangle, added to the renderer's current path.
    static void renderDrawableMask(Bitmap& bitmap, CairoRenderer& renderer);
    // The bitmap paint: the bitmap data's surface under the bitmap's render transform, with its alpha.
    static void render(Bitmap& bitmap, CairoRenderer& renderer);
};

}  // namespace kite::display::_internal
