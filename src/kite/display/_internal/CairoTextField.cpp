#include "kite/display/_internal/CairoTextField.h"

#include "kite/display/_internal/CairoBitmap.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/text/TextField.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

void CairoTextField::render(text::TextField&, CairoRenderer&, const geom::Matrix&) {}

void CairoTextField::renderDrawable(DisplayObject& object, CairoRenderer& renderer) {
    auto* field = dynamic_cast<text::TextField*>(&object);
    if (!field) return;
    text::TextField& textField = *field;
    rt::Ref<text::TextField> keep(&textField);
    renderer.updateCacheBitmap_(&textField, textField.dirty_);
    if (textField.cacheBitmap_ && !textField.isCacheBitmapRender_) {
        CairoBitmap::render(*textField.cacheBitmap_, renderer);
    } else {
        render(textField, renderer, textField.worldTransform_);
        CairoDisplayObject::render(textField, renderer);
    }
    renderer.renderEvent_(textField);
}

void CairoTextField::renderDrawableMask(DisplayObject& textField, CairoRenderer& renderer) {
    if (textField.graphics_ && renderer.cairo) CairoGraphics::renderMask(*textField.graphics_, *renderer.cairo);
}

void CairoTextField::registerClass() {}

}  // namespace kite::display::_internal
