#pragma once
// The cairo draw path of a tile map: its cache, else its background and graphics. A tile map gives no
// outline, so as a mask it clips everything.
#include "kite/display/CairoRenderer.h"

namespace kite::display::_internal {

class CairoTilemap {
public:
    static void renderDrawable(DisplayObject& tilemap, CairoRenderer& renderer);
    static void renderDrawableMask(DisplayObject&, CairoRenderer&) {}
    // The tiles' paint.
    static void render(DisplayObject& tilemap, CairoRenderer& renderer);
};

}  // namespace kite::display::_internal
