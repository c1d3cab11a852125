#pragma once
// The cairo draw path of a plain display object: its opaque background and its vector raster, and the
// cached draw that every kind with a cache shares (paint the cache bitmap, else the object's own drawing).
#include "kite/display/CairoRenderer.h"

namespace kite::display::_internal {

class CairoDisplayObject {
public:
    using Paint = void (*)(DisplayObject& object, CairoRenderer& renderer);

    // The cached draw with the display-object paint as the object's own drawing.
    static void renderDrawable(DisplayObject& object, CairoRenderer& renderer);
    // The object's vector outline, added to the renderer's current path.
    static void renderDrawableMask(DisplayObject& object, CairoRenderer& renderer);
    // The display-object paint: the opaque background (at full opacity), then the graphics raster.
    static void render(DisplayObject& object, CairoRenderer& renderer);
    // Brings the object's cache up to date, paints the cache bitmap or else runs `own`, then fires the
    // object's render event.
    static void renderCached(DisplayObject& object, CairoRenderer& renderer, Paint own);
};

}  // namespace kite::display::_internal
