#pragma once
// The cairo draw path of a shape: the vector raster painted under the graphics' transform, or in nine
// slices for a scale-9 grid.
#include "kite/display/CairoRenderer.h"
#include "plat/_internal/backend/native/CairoContext.h"

namespace kite::display::_internal {

class CairoShape {
public:
    static void renderDrawable(DisplayObject& shape, CairoRenderer& renderer);
    static void renderDrawableMask(DisplayObject& shape, CairoRenderer& renderer);
    // The graphics paint: rasterises the drawing when it changed, then paints the raster.
    static void render(DisplayObject& shape, CairoRenderer& renderer);

    // The pattern matrix of scale-9 slices, overwritten by each slice.
    static plat::_internal::backend::native::CairoMatrix sourceTransform;
};

}  // namespace kite::display::_internal
