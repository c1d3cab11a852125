// Runs of bitmaps of one bitmap data: each bitmap's quad is placed in clip space on the CPU and kept until
// something else uses the context, then the whole run goes as one upload and one draw per 16383 quads.
// A corner's clip position is the float matrix times the float corner, the sum rounded once, as the shader
// would compute it for the bitmap alone; the run's matrix is the identity.
#include <algorithm>
#include <cstring>

#include "kite/display/BitmapData.h"
#include "kite/display/Shader.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"

namespace kite::display::_internal {

namespace {

constexpr int32_t kFloatsPerQuad = 16;
constexpr int32_t kStride = BitmapData::VERTEX_BUFFER_STRIDE;

}  // namespace

bool OpenGLRenderer::addToBitmapRun_(BitmapData& data, const geom::Matrix& transform,
                                     std::optional<PixelSnapping> pixelSnapping, bool smooth, double alpha,
                                     const geom::ColorTransform& colorTransform) {
    if (!context3D_ || !context3D_->gl) return false;
    display3D::Context3D& context = *context3D_;
    if (!data.getVertexBuffer(&context)) return false;
    const plat::utils::Float32Array& quad = data.vertexBufferData_;
    if (!quad || quad.get_length() != 4 * kStride) return false;
    float corners[4 * kStride];
    std::memcpy(corners, quad.view->data(), sizeof corners);
    const std::vector<double>& values = getMatrix_(transform, pixelSnapping)->items;
    float m[16];
    for (int32_t i = 0; i < 16; ++i) m[i] = static_cast<float>(values[static_cast<size_t>(i)]);
    // Only a flat placement joins: every corner keeps depth 0 and w 1, so x and y are all the shader makes.
    if (m[3] != 0 || m[7] != 0 || m[15] != 1 || m[2] != 0 || m[6] != 0 || m[14] != 0) return false;
    for (int32_t v = 0; v < 4; ++v)
        if (corners[v * kStride + 2] != 0) return false;

    const bool filter = smooth && allowSmoothing_;
    const double drawnAlpha = alpha * worldAlpha_;
    if (run_.quads > 0 && (run_.data.get() != &data || run_.smooth != filter || run_.alpha != drawnAlpha ||
                           !run_.colorTransform.equals_(&colorTransform)))
        flushBitmapRun_();
    if (context.pendingDraw_ != this) {
        context.flushPendingDraw_();  // another renderer's run is drawn before this one starts
        context.pendingDraw_ = this;
    }
    if (run_.quads == 0) {
        run_.data = rt::Ref<BitmapData>(&data);
        run_.smooth = filter;
        run_.alpha = drawnAlpha;
        run_.colorTransform = colorTransform;
    }

    const int64_t needed = int64_t{run_.quads + 1} * kFloatsPerQuad;
    if (!runVertices_ || runVertices_.get_length() < needed) {
        const int64_t grown = std::max<int64_t>({needed, int64_t{runVertices_ ? runVertices_.get_length() : 0} * 2, 1024});
        plat::utils::Float32Array bigger(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX / 4)));
        if (runVertices_ && run_.quads > 0)
            std::memcpy(bigger.view->data(), runVertices_.view->data(), size_t(run_.quads) * kFloatsPerQuad * 4);
        runVertices_ = bigger;
    }
    float out[kFloatsPerQuad];
    for (int32_t v = 0; v < 4; ++v) {
        const double x = corners[v * kStride], y = corners[v * kStride + 1];
        out[v * 4] = static_cast<float>(double{m[0]} * x + double{m[4]} * y + double{m[12]});
        out[v * 4 + 1] = static_cast<float>(double{m[1]} * x + double{m[5]} * y + double{m[13]});
        out[v * 4 + 2] = corners[v * kStride + 3];
        out[v * 4 + 3] = corners[v * kStride + 4];
    }
    std::memcpy(runVertices_.view->data() + size_t(run_.quads) * kFloatsPerQuad * 4, out, sizeof out);
    ++run_.quads;
    return true;
}

void OpenGLRenderer::flushBitmapRun_() {
    if (run_.quads == 0) return;
    if (context3D_ && context3D_->pendingDraw_ == this) context3D_->pendingDraw_ = nullptr;
    sendPendingDraw_();
}

void OpenGLRenderer::sendPendingDraw_() {
    const int32_t quads = std::exchange(run_.quads, 0);
    const rt::Ref<BitmapData> data = std::move(run_.data);
    if (quads == 0 || !data || !context3D_ || !context3D_->gl) return;
    display3D::Context3D& context = *context3D_;
    setShader(defaultDisplayShader_.get());
    applyTexture_(data.get(), run_.smooth, false);
    applyMatrix(identity_);
    applyDrawnAlpha_(run_.alpha);
    applyColorTransform(&run_.colorTransform);
    updateShader();
    if (runBuffer_ && runBuffer_->context_.get_() != &context) {
        runBuffer_->dispose();
        runBuffer_ = nullptr;
    }
    if (!runBuffer_) runBuffer_ = context.createVertexBuffer(4, 4, display3D::Context3DBufferUsage::DYNAMIC_DRAW);
    runUpload_->initBuffer(runVertices_.view->buffer, runVertices_.view->byteOffset, quads * kFloatsPerQuad);
    runBuffer_->uploadFromTypedArray(runUpload_.get());
    const int32_t position = positionIndex_(), uv = textureCoordIndex_();
    const int32_t most = std::max(context.quadIndexBufferElements_, 1);
    using Format = display3D::Context3DVertexBufferFormat;
    for (int32_t first = 0; first < quads; first += most) {
        const int32_t n = std::min(most, quads - first);
        if (position >= 0) context.setVertexBufferAt(position, runBuffer_, first * kFloatsPerQuad, Format::FLOAT_2);
        if (uv >= 0) context.setVertexBufferAt(uv, runBuffer_, first * kFloatsPerQuad + 2, Format::FLOAT_2);
        context.drawTriangles(context.quadIndexBuffer_, 0, 2 * n);
    }
    clearShader_();
}

}  // namespace kite::display::_internal
