// Shader selection and per-draw values of the hardware renderer.
#include "kite/display/BitmapData.h"
#include "kite/display/Shader.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"

namespace kite::display::_internal {

void OpenGLRenderer::initShaders_() {}
rt::Ref<Shader> OpenGLRenderer::initShader_(Shader* shader) { return shader ? rt::Ref<Shader>(shader) : defaultShader_; }
rt::Ref<Shader> OpenGLRenderer::initDisplayShader_(Shader* shader) { return initShader_(shader); }
rt::Ref<Shader> OpenGLRenderer::initGraphicsShader_(Shader* shader) { return initShader_(shader); }
rt::Ref<Shader> OpenGLRenderer::initShaderBuffer_(ShaderBuffer*) { return defaultShader_; }
void OpenGLRenderer::setShader(Shader* shader) {
    currentShaderBuffer_ = nullptr;
    currentShader_ = rt::Ref<Shader>(shader);
}
void OpenGLRenderer::setShaderBuffer_(ShaderBuffer*) {}
void OpenGLRenderer::updateShader() {}
void OpenGLRenderer::updateShaderBuffer_(int32_t) {}
void OpenGLRenderer::clearShader_() {}
void OpenGLRenderer::applyAlpha(double alpha) { alphaValue_[0] = alpha * worldAlpha_; }
void OpenGLRenderer::applyBitmapData(BitmapData*, bool, bool) {}
void OpenGLRenderer::applyColorTransform(const geom::ColorTransform*) {}
void OpenGLRenderer::applyHasColorTransform(bool enabled) { hasColorTransformValue_[0] = enabled; }
void OpenGLRenderer::applyMatrix(const std::vector<double>&) {}
void OpenGLRenderer::useAlphaArray() {}
void OpenGLRenderer::useColorTransformArray() {}
int32_t OpenGLRenderer::positionIndex_() const { return -1; }
int32_t OpenGLRenderer::textureCoordIndex_() const { return -1; }
Shader* OpenGLRenderer::getDefaultDisplayShader_() { return defaultShader_.get(); }

void OpenGLRenderer::drawQuad_(BitmapData& data) {
    if (!context3D_) return;
    display3D::Context3D& context = *context3D_;
    rt::Ref<display3D::VertexBuffer3D> vertices = data.getVertexBuffer(&context);
    const int32_t position = positionIndex_(), uv = textureCoordIndex_();
    if (position >= 0) context.setVertexBufferAt(position, vertices, 0, display3D::Context3DVertexBufferFormat::FLOAT_3);
    if (uv >= 0) context.setVertexBufferAt(uv, vertices, 3, display3D::Context3DVertexBufferFormat::FLOAT_2);
    context.drawTriangles(data.getIndexBuffer(&context));
}

}  // namespace kite::display::_internal
