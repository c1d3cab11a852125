#include "kite/display/_internal/CairoTilemap.h"

#include "kite/display/DisplayObject.h"

#include "kite/display/_internal/CairoDisplayObject.h"

namespace kite::display::_internal {

void CairoTilemap::renderDrawable(DisplayObject& tilemap, CairoRenderer& renderer) {
    CairoDisplayObject::renderCached(tilemap, renderer, [](DisplayObject& object, CairoRenderer& r) {
        CairoDisplayObject::render(object, r);
        CairoTilemap::render(object, r);
    });
}

// Tiles, tile sets and tile containers are not part of the display list yet: a tile map paints its
// background and graphics only.
void CairoTilemap::render(DisplayObject&, CairoRenderer&) {}

}  // namespace kite::display::_internal
