/*
 * Draws an object's vector graphics, or its mask shape, in two stages. Context3DGraphics runs
 * first; if the graphics then has a bitmap, that raster is drawn as a textured quad. Normal
 * drawing wraps both stages in the object's blend mode and mask, while mask drawing uses the
 * renderer's mask shader.
 */
#include "kite/display/_internal/Context3DShape.h"

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Graphics.h"
#include "kite/display/_internal/Context3DGraphics.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

void Context3DShape::render(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    // Written as a negated test so that a NaN alpha is skipped too.
    if (!displayObject.renderable_ || !(displayObject.worldAlpha_ > 0)) return;
    rt::Ref<Graphics> graphics = displayObject.graphics_;
    if (!graphics) return;
    // Holds the object until the closing popMaskObject_, even if drawing drops the last other
    // reference.
    rt::Ref<DisplayObject> keep(&displayObject);
    renderer.setBlendMode_(displayObject.worldBlendMode_);
    renderer.pushMaskObject_(displayObject);
    Context3DGraphics::render(*graphics, renderer);
    // Read only after the call above, which may have just rasterised into it.
    rt::Ref<BitmapData> raster = graphics->bitmap_;
    if (raster && graphics->visible_ && renderer.context3D_) {
        rt::Ref<Shader> shader = renderer.initDisplayShader_(displayObject.worldShader_.get());
        renderer.setShader(shader.get());
        renderer.applyBitmapData(raster.get(), true);
        geom::Matrix m;
        // Undoes the raster's resolution before the world transform: at a bitmapScale_ of 2, a 200
        // pixel wide raster covers 100 local units.
        m.scale(1 / graphics->bitmapScale_, 1 / graphics->bitmapScale_);
        m.concat(graphics->worldTransform_);
        renderer.applyMatrix(renderer.getMatrix_(m, PixelSnapping::AUTO));
        renderer.applyAlpha(displayObject.worldAlpha_);
        renderer.applyColorTransform(&displayObject.worldColorTransform_);
        renderer.updateShader();
        renderer.drawQuad_(*raster);
        renderer.clearShader_();
    }
    // Outside the raster branch, so the push is matched when there is nothing to draw as a quad.
    renderer.popMaskObject_(displayObject);
}

// Ignores renderable_ and worldAlpha_, so an object with alpha 0 still masks.
void Context3DShape::renderMask(DisplayObject& displayObject, OpenGLRenderer& renderer) {
    rt::Ref<Graphics> graphics = displayObject.graphics_;
    if (!graphics) return;
    rt::Ref<DisplayObject> keep(&displayObject);
    Context3DGraphics::renderMask(*graphics, renderer);
    rt::Ref<BitmapData> raster = graphics->bitmap_;
    if (!raster || !renderer.context3D_) return;
    renderer.setShader(renderer.maskShader_.get());
    renderer.applyBitmapData(raster.get(), true);
    renderer.applyMatrix(renderer.getMatrix_(graphics->worldTransform_, PixelSnapping::AUTO));
    renderer.updateShader();
    renderer.drawQuad_(*raster);
    renderer.clearShader_();
}

void Context3DShape::registerClass() {
    using C = Context3DShape;
    rt::ClassBuilder<C>("kite.display._internal.Context3DShape")
        .staticMethod("render", &C::render)
        .staticMethod("renderMask", &C::renderMask);
}

}  // namespace kite::display::_internal
