/*
 * Draws what an object shows apart from any children: a solid background, then its graphics. The
 * drawable entry first brings the cached bitmap up to date and draws that instead when it is in
 * use, then sends the render event either way. Masks skip the background and the cache and use the
 * graphics alone.
 */
#include "kite/display/_internal/Context3DDisplayObject.h"

#include "kite/display/Bitmap.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/display/_internal/Context3DShape.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

void Context3DDisplayObject::render(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    if (!displayObject.opaqueBackground && !displayObject.graphics_) return;
    if (!displayObject.renderable_ || !(displayObject.worldAlpha_ > 0)) return;
    // The background is left out while the object is being rendered into its cache, and for an
    // empty box.
    if (displayObject.opaqueBackground && !displayObject.isCacheBitmapRender_ && displayObject.get_width() > 0 &&
        displayObject.get_height() > 0 && renderer.context3D_) {
        renderer.setBlendMode_(displayObject.worldBlendMode_);
        renderer.pushMaskObject_(displayObject);
        const geom::Rectangle rect(0, 0, displayObject.get_width(), displayObject.get_height());
        // A GL clear ignores geometry and blending, so the pushed rectangle is what keeps it
        // inside the object's box.
        renderer.pushMaskRect_(rect, displayObject.renderTransform_);
        const auto color = static_cast<uint32_t>(*displayObject.opaqueBackground);
        // The clear below goes straight to GL rather than through the context, so the context is
        // flushed first.
        renderer.context3D_->flushGL_();
        if (renderer.gl) {
            // Each colour byte becomes a fraction: 0xFF8000 gives red 1, green about 0.5 and blue
            // 0. Bits above the low 24 are dropped and alpha is fixed at 1.
            renderer.gl->clearColor(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                    (color & 0xFF) / 255.0, 1);
            renderer.gl->clear(OpenGLRenderer::GL::COLOR_BUFFER_BIT);
        }
        renderer.popMaskRect_();
        renderer.popMaskObject_(displayObject);
    }
    if (displayObject.graphics_) Context3DShape::render(displayObject, renderer);
}

void Context3DDisplayObject::renderDrawable(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObject> keep(&displayObject);
    renderer.updateCacheBitmap_(&displayObject, false);
    if (displayObject.cacheBitmap_ && !displayObject.isCacheBitmapRender_) {
        // Holds the cached bitmap through its draw, even if the object lets go of it.
        rt::Ref<Bitmap> cache = displayObject.cacheBitmap_;
        Context3DBitmap::render(*cache, renderer);
    } else {
        render(displayObject, renderer);
    }
    renderer.renderEvent_(displayObject);
}

void Context3DDisplayObject::renderDrawableMask(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    if (displayObject.graphics_) Context3DShape::renderMask(displayObject, renderer);
}

void Context3DDisplayObject::renderMask(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    renderDrawableMask(displayObject, renderer);
}

void Context3DDisplayObject::registerClass() {
    using C = Context3DDisplayObject;
    rt::ClassBuilder<C>("kite.display._internal.Context3DDisplayObject")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask)
        .staticMethod("renderMask", &C::renderMask);
}

}  // namespace kite::display::_internal
