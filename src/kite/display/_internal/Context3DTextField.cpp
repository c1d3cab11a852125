/*
 * Draws a text field in one of two ways: from its cached bitmap when it has one, or by rasterising
 * the text in software and passing the result on to the display-object path. The software step has
 * to come first, as the second step draws what it left in the field's graphics. The mask path
 * takes the same two steps but does not look at the cache.
 */
#include "kite/display/_internal/Context3DTextField.h"

#include "kite/display/Bitmap.h"
#include "kite/display/CairoRenderer.h"
#include "plat/graphics/cairo/Cairo.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Graphics.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/text/TextField.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// Brings the field's raster in its graphics' bitmap up to date (cairo redraws it only after a change).
void rasterise(DisplayObject& textField, OpenGLRenderer& renderer) {
    if (auto* field = dynamic_cast<text::TextField*>(&textField); field && renderer.softwareRenderer_)
        CairoTextField::render(*field, *renderer.softwareRenderer_, textField.worldTransform_);
    if (textField.graphics_) textField.graphics_->hardwareDirty_ = false;
}

}  // namespace

void Context3DTextField::render(DisplayObject& textField, OpenGLRenderer& renderer) {
    // The ratio is copied before rasterising, so that the text is made at the resolution of the
    // GPU output.
    if (renderer.softwareRenderer_) renderer.softwareRenderer_->pixelRatio_ = renderer.pixelRatio_;
    rasterise(textField, renderer);
}

void Context3DTextField::renderMask(DisplayObject& textField, OpenGLRenderer& renderer) { rasterise(textField, renderer); }

void Context3DTextField::renderDrawable(DisplayObject& textField, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&textField);
    renderer.updateCacheBitmap_(&textField, false);
    // The cache is brought up to date before this test, as that call may create or drop it. While
    // the cache itself is being drawn, isCacheBitmapRender_ sends the field down the direct
    // branch, otherwise the cache would be made from itself.
    if (textField.cacheBitmap_ && !textField.isCacheBitmapRender_) {
        rt::Ref<Bitmap> cache = textField.cacheBitmap_;
        Context3DBitmap::render(*cache, renderer);
    } else {
        render(textField, renderer);
        Context3DDisplayObject::render(textField, renderer);
    }
    // Fires after either branch, so listeners need not know whether the cache was used.
    renderer.renderEvent_(textField);
}

void Context3DTextField::renderDrawableMask(DisplayObject& textField, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&textField);
    renderMask(textField, renderer);
    Context3DDisplayObject::renderDrawableMask(textField, renderer);
}

void Context3DTextField::registerClass() {
    using C = Context3DTextField;
    rt::ClassBuilder<C>("kite.display._internal.Context3DTextField")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask)
        .staticMethod("renderMask", &C::renderMask);
}

}  // namespace kite::display::_internal
