/*
 * Draws a display object's opaque background and vector raster, and holds the cached draw other
 * kinds share. renderCached first refreshes the cache, then paints the cache bitmap or calls the
 * paint function it was given, and fires the render event last. renderDrawable passes this file's
 * own render as that function.
 */
#include "kite/display/_internal/CairoDisplayObject.h"

#include "kite/display/DisplayObject.h"

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/CairoBitmap.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/display/_internal/CairoShape.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;

void CairoDisplayObject::renderCached(DisplayObject& object, CairoRenderer& renderer, Paint own) {
    // Keeps the object alive to the end of the call, as a render listener may drop the last other
    // reference.
    rt::Ref<DisplayObject> keep(&object);
    // Must precede the test of cacheBitmap_ below, which it may change.
    renderer.updateCacheBitmap_(&object, false);
    if (object.drawableType_ == DisplayObjectRenderer::BITMAP)
        if (auto* bitmap = dynamic_cast<Bitmap*>(&object))
            if (bitmap->bitmapData_ && bitmap->bitmapData_->image)
                bitmap->imageVersion_ = bitmap->bitmapData_->image->version;
    // While isCacheBitmapRender_ is set the object draws itself, even when it has a cache bitmap.
    if (object.cacheBitmap_ && !object.isCacheBitmapRender_) CairoBitmap::render(*object.cacheBitmap_, renderer);
    else own(object, renderer);
    renderer.renderEvent_(object);
}

void CairoDisplayObject::renderDrawable(DisplayObject& object, CairoRenderer& renderer) {
    renderCached(object, renderer, &render);
}

void CairoDisplayObject::renderDrawableMask(DisplayObject& object, CairoRenderer& renderer) {
    if (object.graphics_ && renderer.cairo) CairoGraphics::renderMask(*object.graphics_, *renderer.cairo);
}

void CairoDisplayObject::render(DisplayObject& object, CairoRenderer& renderer) {
    if ((!object.opaqueBackground && !object.graphics_) || !object.renderable_) return;
    if (!(renderer.getAlpha_(object.worldAlpha_) > 0)) return;
    if (object.opaqueBackground && !object.isCacheBitmapRender_ && renderer.cairo) {
        const double width = object.get_width(), height = object.get_height();
        if (width > 0 && height > 0) {
            renderer.setBlendMode_(object.worldBlendMode_);
            renderer.pushMaskObject_(object);
            if (renderer.applyMatrix(object.renderTransform_)) {
                // The background is opaque whatever the object's alpha.
                const native::CairoContextHandle& cr = renderer.cairo->native_();
                // The colour is unpacked as 0xRRGGBB: 0xFF8000 gives red 1, green 128 / 255 and
                // blue 0.
                const int32_t color = *object.opaqueBackground;
                native::plat_cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                                   (color & 0xFF) / 255.0, 1);
                // Drops whatever path the context still holds, which the fill would otherwise
                // paint too.
                native::plat_cairo_new_path(cr);
                native::plat_cairo_rectangle(cr, 0, 0, width, height);
                native::plat_cairo_fill(cr);
            }
            // Pops the mask even when the matrix was refused, to match the push.
            renderer.popMaskObject_(object);
        }
    }
    if (object.graphics_) CairoShape::render(object, renderer);
}

}  // namespace kite::display::_internal
