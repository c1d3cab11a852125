/*
 * Draws a bitmap data that is itself the object being rendered, with no bitmap around it. Both
 * entries first refuse data that cannot be drawn, then set a shader, apply its inputs, update it,
 * draw one quad and clear the shader. They differ in the shader and in the inputs it gets.
 */
#include "kite/display/_internal/Context3DBitmapData.h"

#include <cmath>

#include "kite/display/BitmapData.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// A disposed bitmap data, one without pixels or texture, or one drawn at an alpha that is not a number
// (1 over a world alpha of 0) draws nothing.
bool drawable(const BitmapData& data, const OpenGLRenderer& renderer) {
    return data.isValid_ && (data.image || data.texture_) && renderer.context3D_ &&
           std::isfinite(renderer.worldAlpha_);
}

}  // namespace

void Context3DBitmapData::renderDrawable(BitmapData& bitmapData, OpenGLRenderer& renderer) {
    if (!drawable(bitmapData, renderer)) return;
    // The reference is held for the whole draw, so the data outlives it whatever the renderer lets
    // go of.
    rt::Ref<BitmapData> keep(&bitmapData);
    renderer.setBlendMode_(BlendMode::NORMAL);
    renderer.setShader(renderer.defaultDisplayShader_.get());
    // There is no smoothing setting to ask here, so the texture is smoothed just when the renderer
    // is upscaled.
    renderer.applyBitmapData(&bitmapData, renderer.upscaled_);
    renderer.applyMatrix(renderer.getMatrix_(bitmapData.worldTransform_, PixelSnapping::AUTO));
    renderer.applyAlpha(bitmapData.worldAlpha_);
    renderer.applyColorTransform(&bitmapData.worldColorTransform_);
    renderer.updateShader();
    renderer.drawQuad_(bitmapData);
    renderer.clearShader_();
}

void Context3DBitmapData::renderDrawableMask(BitmapData& bitmapData, OpenGLRenderer& renderer) {
    if (!drawable(bitmapData, renderer)) return;
    rt::Ref<BitmapData> keep(&bitmapData);
    renderer.setShader(renderer.maskShader_.get());
    // The data's own texture is bound, so its alpha shapes the mask. No alpha or colour transform
    // is applied.
    renderer.applyBitmapData(&bitmapData, renderer.upscaled_);
    renderer.applyMatrix(renderer.getMatrix_(bitmapData.worldTransform_, PixelSnapping::AUTO));
    renderer.updateShader();
    renderer.drawQuad_(bitmapData);
    renderer.clearShader_();
}

void Context3DBitmapData::registerClass() {
    using C = Context3DBitmapData;
    rt::ClassBuilder<C>("kite.display._internal.Context3DBitmapData")
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask);
}

}  // namespace kite::display::_internal
