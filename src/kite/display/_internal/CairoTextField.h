#pragma once
// The cairo drawing of text fields: background, border, glyph runs, selection, caret and underlines
// rasterised into the bitmap of the field's graphics, which both renderers show. The bitmap is made on
// the first draw with content, cleared and reused by later ones, re-made 25% larger when it must grow,
// and dropped when the field has nothing to show.
#include "kite/display/CairoRenderer.h"

namespace kite::geom {
class Matrix;
}
namespace kite::text {
class TextField;
}

namespace kite::display::_internal {

class CairoTextField {
public:
    // Redraws the field's bitmap when the field or its graphics is dirty. The drawing uses the
    // renderer's world transform and pixel ratio; the transform argument does not change the result.
    static void render(text::TextField& textField, CairoRenderer& renderer, const geom::Matrix& transform);
    // The field's cache when it has one, else render and the field's graphics raster; then its render
    // event. Display objects of another class than TextField draw nothing.
    static void renderDrawable(DisplayObject& textField, CairoRenderer& renderer);
    // The field's graphics replayed as a clip path.
    static void renderDrawableMask(DisplayObject& textField, CairoRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
