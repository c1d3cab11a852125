// Shader selection and per-draw values of the hardware renderer. A draw either writes its values into the
// current shader's own parameters (uploaded by updateShader) or, for a shader fill, adds them as named
// overrides to the current shader buffer (uploaded with the buffer by updateShaderBuffer_). The values live
// in shared arrays written in place, handed to the shader or buffer by reference.
#include <cmath>

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/DisplayObjectShader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/Shader.h"
#include "kite/display/_internal/Context3DMaskShader.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DTextureFilter.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/geom/ColorTransform.h"

namespace kite::display::_internal {

namespace {

using FloatValues = ShaderParameter_Float::Values;
using BoolValues = ShaderParameter_Bool::Values;

// A shader need not declare every parameter, so a missing one is skipped. Only the reference is
// stored, so a later write into the same array also changes what the parameter holds.
template <class P, class V>
void setValue(const rt::Ref<P>& parameter, const rt::Ref<V>& value) {
    if (parameter) parameter->value = value;
}

}  // namespace

// Only the default display shader, which is also the general fallback, is attached to the context
// here. A shader still without a context gets one when setShader selects it.
void OpenGLRenderer::initShaders_() {
    defaultDisplayShader_ = rt::make<DisplayObjectShader>();
    defaultGraphicsShader_ = rt::make<GraphicsShader>();
    defaultShader_ = defaultDisplayShader_;
    initShader_(defaultShader_.get());
    maskShader_ = rt::make<Context3DMaskShader>();
}

// ---- Choosing and attaching

namespace {

// Attaches the renderer's context to a shader that has none and builds its program there.
void attach(Shader& shader, const rt::Ref<display3D::Context3D>& context) {
    // An expired reference counts as no context, so a shader whose context is gone is attached
    // anew; one whose context still lives is left alone, even if it differs from this renderer's.
    if (!shader.context_.expired() || !context) return;
    shader.context_ = rt::WeakRef<display3D::Context3D>(context);
    shader.init_();
}

}  // namespace

rt::Ref<Shader> OpenGLRenderer::initShader_(Shader* shader) {
    if (!shader) return defaultShader_;
    attach(*shader, context3D_);
    return rt::Ref<Shader>(shader);
}

// Null skips initShader_ and returns the default as it is; setShader attaches it if that has not
// happened yet.
rt::Ref<Shader> OpenGLRenderer::initDisplayShader_(Shader* shader) {
    return shader ? initShader_(shader) : defaultDisplayShader_;
}

rt::Ref<Shader> OpenGLRenderer::initGraphicsShader_(Shader* shader) {
    return shader ? initShader_(shader) : defaultGraphicsShader_;
}

// A buffer without a shader is treated like no buffer: both fall back to the graphics default, not
// to defaultShader_.
rt::Ref<Shader> OpenGLRenderer::initShaderBuffer_(ShaderBuffer* shaderBuffer) {
    if (!shaderBuffer || !shaderBuffer->shader) return defaultGraphicsShader_;
    return initShader_(shaderBuffer->shader.get());
}

void OpenGLRenderer::setShader(Shader* shader) {
    // The flush calls setShader again through sendPendingDraw_. That recursion ends because the
    // run's quad count is zeroed before the inner call. It must also precede the comparison below,
    // since the run leaves the default display shader as the current one.
    flushBitmapRun_();  // before the current shader changes: the run sets its own
    // Cleared even if the shader stays the same, so that the apply methods write to the shader's
    // parameters again and not to the overrides of an earlier buffer.
    currentShaderBuffer_ = nullptr;
    if (shader == currentShader_.get()) return;
    currentShader_ = rt::Ref<Shader>(shader);
    if (!context3D_) return;
    if (!shader) {
        context3D_->setProgram(nullptr);
        return;
    }
    attach(*shader, context3D_);
    context3D_->setProgram(shader->program);
    // The program request is carried out before enable_, so that the shader is enabled with its
    // own program in use.
    context3D_->flushGLProgram_();
    shader->enable_();
    // Requested and applied: the shader is enabled now, and the context disables it when another
    // takes its place.
    context3D_->state_->shader = currentShader_;
    context3D_->contextState_->shader = currentShader_;
}

// The buffer is stored after setShader because setShader clears it. From here until the next
// setShader, the apply methods add overrides to this buffer. Null deselects both shader and
// buffer.
void OpenGLRenderer::setShaderBuffer_(ShaderBuffer* shaderBuffer) {
    setShader(shaderBuffer ? shaderBuffer->shader.get() : nullptr);
    currentShaderBuffer_ = rt::Ref<ShaderBuffer>(shaderBuffer);
}

// Sends the values that the apply methods have stored, so it belongs after them and before the
// draw, as in sendPendingDraw_.
void OpenGLRenderer::updateShader() {
    if (!currentShader_ || !context3D_) return;
    Shader& shader = *currentShader_;
    // Position and texture coordinate come from vertex buffers in every draw made this way, so
    // both are marked as arrays before update_ looks at the parameters.
    if (shader.position_) shader.position_->useArray_ = true;
    if (shader.textureCoord_) shader.textureCoord_->useArray_ = true;
    // setProgram forgets the context's current shader: it is this one again, so that the context guards
    // this draw's attribute arrays (and enables the shader anew if another user disabled it meanwhile).
    context3D_->setProgram(shader.program);
    context3D_->state_->shader = currentShader_;
    context3D_->flushGLProgram_();
    context3D_->flushGLTextures_();
    shader.update_();
}

// Does nothing unless setShaderBuffer_ has selected a buffer that has a shader.
void OpenGLRenderer::updateShaderBuffer_(int32_t bufferOffset, int32_t vertexCount) {
    if (currentShader_ && currentShaderBuffer_)
        currentShader_->updateFromBuffer_(currentShaderBuffer_.get(), bufferOffset, vertexCount);
}

// Run after a draw so that the shader neither keeps the bitmap alive nor carries its values into
// the next draw. The shader stays selected, and its alpha, color multiplier and color offset keep
// their arrays until they are applied again.
void OpenGLRenderer::clearShader_() {
    if (!currentShader_) return;
    Shader& shader = *currentShader_;
    if (!currentShaderBuffer_) {
        if (shader.bitmap_) shader.bitmap_->input = nullptr;
    } else {
        // With a buffer, applyTexture_ never set the bitmap input, so that input is left alone and
        // the named overrides are dropped instead.
        currentShaderBuffer_->clearOverride();
    }
    if (shader.texture_) shader.texture_->input = nullptr;
    if (shader.textureSize_) shader.textureSize_->value = nullptr;
    if (shader.hasColorTransform_) shader.hasColorTransform_->value = nullptr;
    if (shader.position_) shader.position_->value = nullptr;
    if (shader.matrix_) shader.matrix_->value = nullptr;
    shader.clearUseArray_();
}

// This renderer's run goes first, because drawing it later would replace the copied shader. Only
// the two references are taken over; no program is set in the context.
void OpenGLRenderer::copyShader(OpenGLRenderer& other) {
    flushBitmapRun_();
    currentShader_ = other.currentShader_;
    currentShaderBuffer_ = other.currentShaderBuffer_;
}

Shader* OpenGLRenderer::getDefaultDisplayShader_() { return defaultDisplayShader_.get(); }

// Gives -1 if no shader is selected or it has no position attribute; callers bind the buffer only
// for an index of 0 or more.
int32_t OpenGLRenderer::positionIndex_() const {
    return currentShader_ && currentShader_->position_ ? currentShader_->position_->index : -1;
}

int32_t OpenGLRenderer::textureCoordIndex_() const {
    return currentShader_ && currentShader_->textureCoord_ ? currentShader_->textureCoord_->index : -1;
}

// ---- Per-draw values

void OpenGLRenderer::applyAlpha(double alpha) { applyDrawnAlpha_(alpha * worldAlpha_); }

// Takes an alpha that already contains worldAlpha_. A bitmap run stores that product when its
// quads are added, so going through applyAlpha would multiply twice: 0.5 under a world alpha of
// 0.5 must give 0.25, not 0.125.
void OpenGLRenderer::applyDrawnAlpha_(double alpha) {
    alphaValue_->items[0] = alpha;
    if (currentShaderBuffer_) currentShaderBuffer_->addFloatOverride("kite_Alpha", alphaValue_);
    else if (currentShader_) setValue(currentShader_->alpha_, alphaValue_);
}

void OpenGLRenderer::applyBitmapData(BitmapData* bitmapData, bool smooth, bool repeat) {
    applyTexture_(bitmapData, smooth && allowSmoothing_, repeat);
}

// Here smooth is final: applyBitmapData and the bitmap run have both combined it with
// allowSmoothing_ beforehand.
void OpenGLRenderer::applyTexture_(BitmapData* bitmapData, bool smooth, bool repeat) {
    if (currentShaderBuffer_) {
        if (!bitmapData) return;
        // For a shader fill only the texture size is overridden; the sampler inputs, filter and
        // wrap are not touched on this path.
        textureSizeValue_->items = {double(bitmapData->textureWidth_), double(bitmapData->textureHeight_)};
        currentShaderBuffer_->addFloatOverride("kite_TextureSize", textureSizeValue_);
        return;
    }
    if (!currentShader_) return;
    Shader& shader = *currentShader_;
    const int32_t filter = smooth ? display3D::Context3DTextureFilter::LINEAR : display3D::Context3DTextureFilter::NEAREST;
    // A shader may declare its sampler under either name, so each one present gets the same bitmap
    // and settings.
    for (ShaderInput* input : {shader.bitmap_.get(), shader.texture_.get()}) {
        if (!input) continue;
        input->input = rt::Ref<BitmapData>(bitmapData);
        input->filter = filter;
        input->mipFilter = display3D::Context3DMipFilter::MIPNONE;
        input->wrap = repeat ? display3D::Context3DWrapMode::REPEAT : display3D::Context3DWrapMode::CLAMP;
    }
    if (!shader.textureSize_) return;
    if (bitmapData) {
        textureSizeValue_->items = {double(bitmapData->textureWidth_), double(bitmapData->textureHeight_)};
        shader.textureSize_->value = textureSizeValue_;
    } else {
        // Without a bitmap the size is removed, so that the size of an earlier texture is not used
        // with it.
        shader.textureSize_->value = nullptr;
    }
}

void OpenGLRenderer::applyColorTransform(const geom::ColorTransform* colorTransform) {
    const bool enabled = colorTransform && !colorTransform->isDefault_(true);
    applyHasColorTransform(enabled);
    // Null and default transforms both count as disabled. The multipliers and offsets then point
    // to the shared empty array, so no values of an earlier draw remain attached.
    rt::Ref<FloatValues> multipliers = emptyColorValue_, offsets = emptyColorValue_;
    if (enabled) {
        // Overwrites the two shared arrays in place, so they hold the latest transform only; a
        // draw must have its values uploaded before the next call.
        colorTransform->setArrays_(colorMultipliersValue_->items, colorOffsetsValue_->items);
        multipliers = colorMultipliersValue_;
        offsets = colorOffsetsValue_;
    }
    if (currentShaderBuffer_) {
        currentShaderBuffer_->addFloatOverride("kite_ColorMultiplier", multipliers);
        currentShaderBuffer_->addFloatOverride("kite_ColorOffset", offsets);
    } else if (currentShader_) {
        setValue(currentShader_->colorMultiplier_, multipliers);
        setValue(currentShader_->colorOffset_, offsets);
    }
}

void OpenGLRenderer::applyHasColorTransform(bool enabled) {
    hasColorTransformValue_->items[0] = enabled;
    if (currentShaderBuffer_) currentShaderBuffer_->addBoolOverride("kite_HasColorTransform", hasColorTransformValue_);
    else if (currentShader_) setValue(currentShader_->hasColorTransform_, hasColorTransformValue_);
}

// The matrix is kept by reference, not copied here: the caller must leave its values unchanged
// until they are uploaded.
void OpenGLRenderer::applyMatrix(const rt::Ref<FloatValues>& matrix) {
    if (currentShaderBuffer_) currentShaderBuffer_->addFloatOverride("kite_Matrix", matrix);
    else if (currentShader_) setValue(currentShader_->matrix_, matrix);
}

// Makes alpha a per-vertex attribute instead of one value per draw. Call it after the shader is
// selected, since the flag is set on the current shader's parameter.
void OpenGLRenderer::useAlphaArray() {
    if (currentShader_ && currentShader_->alpha_) currentShader_->alpha_->useArray_ = true;
}

void OpenGLRenderer::useColorTransformArray() {
    if (!currentShader_) return;
    if (currentShader_->colorMultiplier_) currentShader_->colorMultiplier_->useArray_ = true;
    if (currentShader_->colorOffset_) currentShader_->colorOffset_->useArray_ = true;
}

// The shader must be selected and updated first. Each vertex starts with x, y and z, so the
// texture coordinates begin at float 3, the same layout that addToBitmapRun_ reads.
void OpenGLRenderer::drawQuad_(BitmapData& data) {
    if (!context3D_) return;
    display3D::Context3D& context = *context3D_;
    rt::Ref<display3D::VertexBuffer3D> vertices = data.getVertexBuffer(&context);
    const int32_t position = positionIndex_(), uv = textureCoordIndex_();
    if (position >= 0) context.setVertexBufferAt(position, vertices, 0, display3D::Context3DVertexBufferFormat::FLOAT_3);
    if (uv >= 0) context.setVertexBufferAt(uv, vertices, 3, display3D::Context3DVertexBufferFormat::FLOAT_2);
    context.drawTriangles(data.getIndexBuffer(&context));
}

// An object without its own shader gets the default display shader. Selecting comes before the
// flush so that the flushed state already includes that shader's program.
void OpenGLRenderer::prepareRenderEvent_(DisplayObject& object) {
    rt::Ref<Shader> shader = initDisplayShader_(object.worldShader_.get());
    setShader(shader.get());
    if (context3D_) context3D_->flushGL_();
}

}  // namespace kite::display::_internal
