/*
 * Draws a bitmap as one textured quad, or lets the renderer gather it into a run of quads. The
 * drawable entry refreshes the cached bitmap, draws either that or the object's background,
 * graphics and pixels, and then sends the render event. Each separate draw keeps one order: choose
 * the shader, apply its inputs, update it, draw, clear it. The mask entry follows the same order
 * with the mask shader and an opaque texture.
 */
#include "kite/display/_internal/Context3DBitmap.h"

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/Context3DMaskShader.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// A bitmap data the GPU can draw: valid, with pixels still to upload or a texture already made.
bool drawable(const BitmapData* data) { return data && data->isValid_ && (data->image || data->texture_); }

}  // namespace

void Context3DBitmap::render(Bitmap& bitmap, OpenGLRenderer& renderer) {
    if (!bitmap.renderable_ || !(bitmap.worldAlpha_ > 0)) return;
    // Holds the bitmap data until the quad is drawn, even if the bitmap is given another one
    // meanwhile.
    rt::Ref<BitmapData> data = bitmap.bitmapData_;
    if (!drawable(data.get()) || !renderer.context3D_) return;
    // Set before the run is tried, so both ways of drawing are preceded by the bitmap's own blend
    // mode.
    renderer.setBlendMode_(bitmap.worldBlendMode_);
    const bool smooth = renderer.allowSmoothing_ && (bitmap.smoothing || renderer.upscaled_);
    // Without a clip or shader of its own, the bitmap joins the renderer's run of quads of its bitmap data.
    if (!bitmap.mask_ && !bitmap.scrollRect_ && !bitmap.worldShader_ &&
        renderer.addToBitmapRun_(*data, bitmap.renderTransform_, bitmap.pixelSnapping, smooth, bitmap.worldAlpha_,
                                 bitmap.worldColorTransform_))
        return;
    renderer.pushMaskObject_(bitmap);
    rt::Ref<Shader> shader = renderer.initDisplayShader_(bitmap.worldShader_.get());
    renderer.setShader(shader.get());
    renderer.applyBitmapData(data.get(), smooth);
    renderer.applyMatrix(renderer.getMatrix_(bitmap.renderTransform_, bitmap.pixelSnapping));
    renderer.applyAlpha(bitmap.worldAlpha_);
    renderer.applyColorTransform(&bitmap.worldColorTransform_);
    renderer.updateShader();
    renderer.drawQuad_(*data);
    renderer.clearShader_();
    renderer.popMaskObject_(bitmap);
}

void Context3DBitmap::renderDrawable(Bitmap& bitmap, OpenGLRenderer& renderer) {
    // The render event at the end may reach listeners that drop the last other reference to the
    // bitmap.
    rt::Ref<Bitmap> keep(&bitmap);
    renderer.updateCacheBitmap_(&bitmap, false);
    if (bitmap.bitmapData_ && bitmap.bitmapData_->image) bitmap.imageVersion_ = bitmap.bitmapData_->image->version;
    // While the flag for rendering the cache is up, the bitmap's own content is drawn even though
    // a cache exists.
    if (bitmap.cacheBitmap_ && !bitmap.isCacheBitmapRender_) {
        rt::Ref<Bitmap> cache = bitmap.cacheBitmap_;
        render(*cache, renderer);
    } else {
        Context3DDisplayObject::render(bitmap, renderer);
        render(bitmap, renderer);
    }
    renderer.renderEvent_(bitmap);
}

void Context3DBitmap::renderMask(Bitmap& bitmap, OpenGLRenderer& renderer) {
    rt::Ref<BitmapData> data = bitmap.bitmapData_;
    if (!drawable(data.get()) || !renderer.context3D_) return;
    renderer.setShader(renderer.maskShader_.get());
    // The opaque texture replaces the bitmap's own pixels, so transparent ones count as part of
    // the mask too. The quad below still comes from the bitmap's data, which gives the mask its
    // size.
    renderer.applyBitmapData(Context3DMaskShader::opaqueBitmapData().get(), true);
    renderer.applyMatrix(renderer.getMatrix_(bitmap.renderTransform_, bitmap.pixelSnapping));
    renderer.updateShader();
    renderer.drawQuad_(*data);
    renderer.clearShader_();
}

void Context3DBitmap::renderDrawableMask(Bitmap& bitmap, OpenGLRenderer& renderer) { renderMask(bitmap, renderer); }

void Context3DBitmap::registerClass() {
    using C = Context3DBitmap;
    rt::ClassBuilder<C>("kite.display._internal.Context3DBitmap")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask)
        .staticMethod("renderMask", &C::renderMask);
}

}  // namespace kite::display::_internal
