// Clearing, drawing, presenting, render targets, constants, attributes, read-back and Stage3D layers.
#include <algorithm>
#include <cmath>

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DProgramFormat.h"
#include "kite/display3D/Context3DProgramType.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/_internal/VertexArrayGuard.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/geom/Matrix3D.h"
#include "kite/geom/Point.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/ui/Window.h"
#include "runtime/Number.h"

namespace kite::display3D {

namespace {

// Registers of four floats in each constant bank, vertex and fragment. Writes are clamped to this
// count, so a bank has to hold 512 floats.
constexpr int32_t kRegisters = 128;

}  // namespace

// ---- Clearing

void Context3D::clear(double red, double green, double blue, double alpha, double depth, uint32_t stencil,
                      uint32_t mask) {
    // A held-back draw has to reach GL before the clear; sent later, it would land on top of the
    // cleared target.
    flushPendingDraw_();
    deleteReleasedGLObjects_();
    // GL clears whatever framebuffer is bound, so the requested target is bound first.
    flushGLFramebuffer_();
    flushGLViewport_();
    if (!gl) return;
    auto& R = *state_;
    auto& A = *contextState_;
    int32_t bits = 0;
    // The mask is a bit set: 1 for colour, 2 for depth, 4 for stencil. The default 7 clears all
    // three.
    if (mask & 1) {
        // Clearing a texture target must not count as clearing the back buffer, or implicitClear
        // would skip the back buffer later in the frame.
        if (!R.renderToTexture) cleared_ = true;
        bits |= GL::COLOR_BUFFER_BIT;
        // glClear obeys the colour mask, so closed channels are opened first. The change goes into
        // the applied record, not the requested one, so the next draw sees the difference and can
        // send the caller's mask again.
        if (!A.colorMaskRed || !A.colorMaskGreen || !A.colorMaskBlue || !A.colorMaskAlpha) {
            gl->colorMask(true, true, true, true);
            A.colorMaskRed = A.colorMaskGreen = A.colorMaskBlue = A.colorMaskAlpha = true;
        }
        gl->clearColor(red, green, blue, alpha);
    }
    if (mask & 2) {
        bits |= GL::DEPTH_BUFFER_BIT;
        // Depth clears are likewise lost while depth writes are off.
        if (!A.depthMask) {
            gl->depthMask(true);
            A.depthMask = true;
        }
        gl->clearDepthf(depth);
    }
    if (mask & 4) {
        bits |= GL::STENCIL_BUFFER_BIT;
        // The stencil write mask filters the clear too; with a mask of 15 the upper four bits
        // would keep their old values.
        if (A.stencilWriteMask != 255) gl->stencilMask(255);
        A.stencilWriteMask = 255;
        gl->clearStencil(static_cast<int32_t>(stencil));
    }
    if (bits == 0) return;
    // An enabled scissor would confine the clear to its rectangle. This touches the applied state,
    // while the rectangle the caller requested stays recorded.
    setGLScissorTest_(false);
    gl->clear(bits);
}

void Context3D::implicitClear() {
    // A texture target is left as it is: its contents survive from earlier passes unless the
    // caller clears it.
    if (state_->renderToTexture) return;
    // The stage's renderer clears the stage's back buffer (to the stage's colour) before its first draw of
    // a frame; otherwise the stage would clear after the frame, over what was drawn. Without it (and on a
    // layer's context) the first draw of a frame starts from transparent black.
    if (stage_ && stage_->context3D.get() == this && stage_->renderer_ && !stage_->renderer_->cleared_)
        stage_->renderer_->clear_();
    // Mask 1 clears colour alone. That clear sets cleared_, so further draws in the same frame
    // keep what is already there.
    if (!cleared_) clear(0, 0, 0, 0, 1, 0, 1);
}

// ---- Drawing

// The display shader's attribute arrays that nothing points at go off before the draw.
void Context3D::guardVertexArrays() {
    // The cast yields null when no shader is set or the shader is not a guard, and then nothing is
    // switched off.
    if (auto* guard = dynamic_cast<_internal::VertexArrayGuard*>(state_->shader.get())) guard->guardVertexArrays_(pointedVertexArrays_);
}

// The order matters: the implicit clear comes first because it alters applied state, flushGL_ then
// sends the differences, and the program's constants follow once it is in use. The count is
// checked last, so a call that draws nothing still clears the back buffer and flushes state.
void Context3D::drawTriangles(const rt::Ref<IndexBuffer3D>& indexBuffer, int32_t firstIndex, int32_t numTriangles) {
    flushPendingDraw_();
    if (!gl || !indexBuffer) return;
    implicitClear();
    flushGL_();
    if (state_->program) state_->program->flush_();
    guardVertexArrays();
    // The count is clamped to the indices after the first; a negative count or first index draws nothing.
    int64_t available = int64_t{indexBuffer->numIndices_} - firstIndex;
    // With 12 indices and firstIndex 3, 9 are available: -1 draws all 9, and 5 triangles ask for
    // 15 and are cut to 9. The 64-bit product cannot overflow for a huge numTriangles.
    int64_t count = numTriangles == -1 ? available : int64_t{numTriangles} * 3;
    count = std::min(count, available);
    if (firstIndex < 0 || count <= 0) return;
    bindGLElementArrayBuffer_(indexBuffer->id_);
    // The last argument is a byte offset into the bound index buffer, and indices are 16-bit:
    // firstIndex 3 becomes 6.
    gl->drawElements(GL::TRIANGLES, static_cast<int32_t>(count), GL::UNSIGNED_SHORT, firstIndex * 2);
}

// The non-indexed counterpart of drawTriangles. Here count is in vertices, not triangles, and it
// is not clamped because there is no index buffer to measure it against.
void Context3D::drawTriangles_(int32_t firstIndex, int32_t count) {
    flushPendingDraw_();
    if (!gl) return;
    implicitClear();
    flushGL_();
    if (state_->program) state_->program->flush_();
    guardVertexArrays();
    if (firstIndex < 0 || count <= 0) return;
    gl->drawArrays(GL::TRIANGLES, firstIndex, count);
}

void Context3D::present() {
    flushPendingDraw_();
    deleteReleasedGLObjects_();
    // Has to precede presentLayer, whose fallback clear would otherwise hit a texture target and
    // leave the back buffer untouched.
    setRenderToBackBuffer();
    if (stage3D_ && backBufferTexture_) presentLayer();
    present_ = true;
}

void Context3D::setRenderToBackBuffer() {
    flushPendingDraw_();
    state_->renderToTexture = nullptr;
}

void Context3D::setRenderToTexture(const rt::Ref<textures::TextureBase>& texture, bool enableDepthAndStencil,
                                   int32_t antiAlias, int32_t surfaceSelector) {
    flushPendingDraw_();
    // Nothing is bound here; the next clear or draw applies the target through
    // flushGLFramebuffer_.
    state_->renderToTexture = texture;
    state_->renderToTextureDepthStencil = enableDepthAndStencil;
    state_->renderToTextureAntiAlias = antiAlias;
    state_->renderToTextureSurfaceSelector = surfaceSelector;
}

// ---- Constants

void Context3D::writeConstants(Code programType, int32_t firstRegister, int32_t numRegisters, const float* values,
                               int32_t available) {
    flushPendingDraw_();
    // Any type other than VERTEX writes to the fragment bank.
    auto& target = programType == Context3DProgramType::VERTEX ? vertexConstants_ : fragmentConstants_;
    if (!target || numRegisters <= 0) return;
    // Registers outside 0..127 are dropped, and floats past the data read as 0.
    int64_t first = std::max<int64_t>(firstRegister, 0);
    // The sum is taken in 64 bits so that a large firstRegister cannot wrap around.
    int64_t end = std::min<int64_t>(int64_t{firstRegister} + numRegisters, kRegisters);
    for (int64_t r = first; r < end; ++r)
        for (int32_t k = 0; k < 4; ++k) {
            // The source index counts from the unclamped first register, so data stays aligned
            // when leading registers are dropped. With firstRegister -1 and 3 registers, r runs
            // over 0 and 1, and register 0 takes floats 4 to 7.
            int64_t from = (r - firstRegister) * 4 + k;
            target.set(static_cast<int32_t>(r * 4 + k), from < available ? static_cast<double>(values[from]) : 0.0);
        }
    // Marks just the clamped range that was written, for the program's flush_ to send before the
    // next draw.
    if (end > first && state_->program)
        state_->program->markDirty_(programType == Context3DProgramType::VERTEX, static_cast<int32_t>(first),
                                    static_cast<int32_t>(end - first));
}

void Context3D::setProgramConstantsFromVector(Code programType, int32_t firstRegister, const Vector<double>& data,
                                              int32_t numRegisters) {
    if (numRegisters == 0) return;
    // A GLSL program does not use the register banks. With no program set the values are still
    // stored.
    if (state_->program && state_->program->format_ == Context3DProgramFormat::GLSL) return;
    int32_t length = data ? data->get_length() : 0;
    // -1 means as many whole registers as the data fills, up to the end of the bank: 10 floats at
    // register 0 give 2 registers. An explicit 3 with the same data writes all three, the last two
    // floats as 0.
    if (numRegisters == -1) numRegisters = std::min(length / 4, kRegisters - std::max(firstRegister, 0));
    if (numRegisters <= 0) return;
    // Capping before the multiplication keeps n at 512 or less.
    int32_t n = std::min(numRegisters, kRegisters) * 4;
    std::vector<float> values(static_cast<size_t>(std::min(n, length)));
    for (size_t k = 0; k < values.size(); ++k) values[k] = static_cast<float>(data->get(static_cast<int32_t>(k)));
    writeConstants(programType, firstRegister, numRegisters, values.data(), static_cast<int32_t>(values.size()));
}

void Context3D::setProgramConstantsFromMatrix(Code programType, int32_t firstRegister, const geom::Matrix3D* matrix,
                                              bool transposedMatrix) {
    flushPendingDraw_();
    if (!matrix) return;
    float m[16];
    for (int32_t k = 0; k < 16; ++k) m[k] = static_cast<float>(matrix->get_(k));
    // For a GLSL program firstRegister is a uniform location. GL sets uniforms on the program in
    // use, hence the program flush before the upload.
    if (state_->program && state_->program->format_ == Context3DProgramFormat::GLSL) {
        flushGLProgram_();
        plat::utils::Float32Array array(16);
        for (int32_t k = 0; k < 16; ++k) array.set(k, static_cast<double>(m[k]));
        setGLUniformMatrix_(firstRegister, 4, array, transposedMatrix);
        return;
    }
    float values[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) values[4 * r + c] = transposedMatrix ? m[4 * c + r] : m[4 * r + c];
    // Four registers are filled: untransposed, the first gets matrix elements 0 to 3; transposed,
    // it gets 0, 4, 8 and 12.
    writeConstants(programType, firstRegister, 4, values, 16);
}

void Context3D::setProgramConstantsFromByteArray(Code programType, int32_t firstRegister, int32_t numRegisters,
                                                 const utils::ByteArray::Ref& data, uint32_t byteArrayOffset) {
    // Unlike the vector version, this one does nothing when no program is set.
    if (numRegisters == 0 || !state_->program || state_->program->format_ == Context3DProgramFormat::GLSL) return;
    // Views the whole byte array as floats; a length that is not a multiple of 4 is the range error.
    auto view = plat::utils::Float32Array::fromBytes(data, 0);
    // The byte offset is rounded down to a whole float: 6 starts at float 1. An offset past the
    // end leaves 0 floats available.
    int64_t start = byteArrayOffset / 4;
    int64_t available = std::max<int64_t>(view.get_length() - start, 0);
    if (numRegisters == -1)
        numRegisters = static_cast<int32_t>(std::min<int64_t>(available / 4, kRegisters - std::max(firstRegister, 0)));
    if (numRegisters <= 0) return;
    // With 10 floats left and 3 registers asked for, n is 10 and two registers are written below;
    // the third keeps its previous value.
    int64_t n = std::min<int64_t>(int64_t{std::min(numRegisters, kRegisters)} * 4, available);
    std::vector<float> values(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) values[static_cast<size_t>(k)] = static_cast<float>(view.get(static_cast<int32_t>(start + k)));
    // Floats past the data are dropped: only whole registers that the data holds are written.
    writeConstants(programType, firstRegister, static_cast<int32_t>(std::min<int64_t>(numRegisters, n / 4)), values.data(),
                   static_cast<int32_t>(n));
}

// ---- Attributes

void Context3D::setVertexBufferAt(int32_t index, const rt::Ref<VertexBuffer3D>& buffer, int32_t bufferOffset,
                                  Code format) {
    flushPendingDraw_();
    if (index < 0 || !gl) return;
    if (!buffer) {
        setGLVertexAttribArray_(index, false);
        bindGLArrayBuffer_(0);
        return;
    }
    // The attribute pointer refers to the array buffer bound at the time of the pointer call, so
    // this bind has to come before it.
    bindGLArrayBuffer_(buffer->id_);
    setGLVertexAttribArray_(index, true);
    // The bit field covers locations 0 to 63; a shift by 64 or more would be undefined.
    if (index < 64) pointedVertexArrays_ |= uint64_t{1} << index;
    int32_t size, type = GL::FLOAT;
    bool normalized = false;
    // A null format is read as FLOAT_4.
    switch (format.value_or(Context3DVertexBufferFormat::FLOAT_4)) {
        // Normalized bytes reach the shader as 0 to 1, so 255 arrives as 1.0.
        case Context3DVertexBufferFormat::BYTES_4: size = 4, type = GL::UNSIGNED_BYTE, normalized = true; break;
        case Context3DVertexBufferFormat::FLOAT_1: size = 1; break;
        case Context3DVertexBufferFormat::FLOAT_2: size = 2; break;
        case Context3DVertexBufferFormat::FLOAT_3: size = 3; break;
        case Context3DVertexBufferFormat::FLOAT_4: size = 4; break;
        default: errors::throwNew<errors::IllegalOperationError>();
    }
    // bufferOffset counts 32-bit words and GL wants bytes: 3 becomes 12.
    setGLVertexAttribPointer_(index, size, type, normalized, buffer->stride_, bufferOffset * 4);
}

// ---- Read-back

void Context3D::drawToBitmapData(display::BitmapData* destination, const geom::Rectangle* srcRect,
                                 const geom::Point* destPoint) {
    if (destination && destination->image) drawToImage_(destination->image.get(), srcRect, destPoint);
}

void Context3D::drawToImage_(plat::graphics::Image* destination, const geom::Rectangle* srcRect,
                             const geom::Point* destPoint) {
    flushPendingDraw_();
    if (!destination) return;
    geom::Rectangle source = srcRect ? *srcRect : geom::Rectangle(0, 0, backBufferWidth, backBufferHeight);
    double x = destPoint ? destPoint->x : 0, y = destPoint ? destPoint->y : 0;
    // A layer's pixels live in its own texture, not in the window, so they are read through its
    // framebuffer.
    if (backBufferTexture_) {
        readLayerBackBuffer(destination, source, x, y);
        return;
    }
    if (!isStageContext_() || !stage_->window) return;
    if (stage3D_) x = rt::num::truncToInt32(-stage3D_->get_x()), y = rt::num::truncToInt32(-stage3D_->get_y());
    // Reads the window's pixels as one image; the source rectangle is applied by the copy that
    // follows.
    auto image = stage_->window->readPixels();
    if (!image) return;
    plat::math::Rectangle rect(source.x, source.y, source.width, source.height);
    plat::math::Vector2 point(x, y);
    destination->copyPixels(image.get(), &rect, &point);
}

// ---- Stage3D layers

void Context3D::setupLayerBackBuffer(int32_t width, int32_t height, int32_t, bool, bool wantsBestResolution) {
    // An unchanged size keeps both textures along with their contents.
    if (backBufferTexture_ && width == backBufferWidth && height == backBufferHeight) return;
    if (backBufferTexture_) backBufferTexture_->dispose();
    if (frontBufferTexture_) frontBufferTexture_->dispose();
    backBufferTexture_ = createRectangleTexture(width, height, Context3DTextureFormat::BGRA, true);
    frontBufferTexture_ = createRectangleTexture(width, height, Context3DTextureFormat::BGRA, true);
    // The quad's buffers belong to the Stage3D and survive a resize. Its corners are uploaded
    // again for the new size, while the indices never change.
    if (!stage3D_->vertexBuffer_) stage3D_->vertexBuffer_ = createVertexBuffer(4, 5);
    double scale = windowScale();
    // The quad's size is the buffer's size, scaled and truncated unless best resolution is wanted:
    // 801 at a scale of 1.5 gives 1201.
    double w = wantsBestResolution ? width : rt::num::truncToInt32(width * scale);
    double h = wantsBestResolution ? height : rt::num::truncToInt32(height * scale);
    auto corners = rt::make<_Vector::FloatVector>();
    // Four corners of five floats: x, y, z, then u, v. The first is (w, h) with texture
    // coordinates (1, 1), the last the origin with (0, 0). renderStage3D_ relies on this layout
    // when it binds offsets 0 and 3.
    for (double v : {w, h, 0.0, 1.0, 1.0, 0.0, h, 0.0, 0.0, 1.0, w, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0})
        corners->push(v);
    stage3D_->vertexBuffer_->uploadFromVector(corners, 0, 4);
    if (!stage3D_->indexBuffer_) {
        stage3D_->indexBuffer_ = createIndexBuffer(6);
        auto indices = rt::make<_Vector::IntVector>();
        // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2.
        for (int32_t i : {0, 1, 2, 2, 1, 3}) indices->push(i);
        stage3D_->indexBuffer_->uploadFromVector(indices, 0, 6);
    }
}

void Context3D::presentLayer() {
    // If nothing was drawn this frame, the back texture still holds an older frame, which the swap
    // would put on show.
    if (!cleared_) clear(0, 0, 0, 0, 1, 0, 1);
    // The finished texture becomes the front one, which renderStage3D_ samples; the former front
    // texture takes the next frame.
    std::swap(backBufferTexture_, frontBufferTexture_);
    // Must follow the swap, so that the framebuffer recorded is that of the new back texture and
    // not of the one now on show.
    state_->primaryGLFramebuffer_ =
        backBufferTexture_->getGLFramebuffer_(state_->backBufferEnableDepthAndStencil, backBufferAntiAlias_, 0);
    cleared_ = false;
}

void Context3D::readLayerBackBuffer(plat::graphics::Image* destination, const geom::Rectangle& source, double x,
                                    double y) {
    flushPendingDraw_();
    if (!gl || backBufferWidth <= 0 || backBufferHeight <= 0) return;
    auto& R = *state_;
    // readPixels reads the bound framebuffer, so the render texture is set aside and the back
    // buffer bound in its place.
    rt::Ref<textures::TextureBase> target = R.renderToTexture;
    R.renderToTexture = nullptr;
    flushGLFramebuffer_();
    flushGLViewport_();
    int64_t bytes = int64_t{backBufferWidth} * backBufferHeight * 4;
    if (bytes > INT32_MAX) return;
    plat::utils::UInt8Array pixels(static_cast<int32_t>(bytes));
    // RGBA is the one format every ES GL reads back; the image is labelled with the order it holds.
    gl->readPixels(0, 0, backBufferWidth, backBufferHeight, GL::RGBA, GL::UNSIGNED_BYTE, pixels.view.get());
    auto buffer = rt::make<plat::graphics::ImageBuffer>(pixels, backBufferWidth, backBufferHeight, 32,
                                                        plat::graphics::PixelFormat::RGBA32);
    auto image = rt::make<plat::graphics::Image>(buffer);
    plat::math::Rectangle rect(source.x, source.y, source.width, source.height);
    plat::math::Vector2 point(x, y);
    destination->copyPixels(image.get(), &rect, &point);
    // The other three target settings were not touched above, so they still hold the caller's
    // values and can be passed back as they are.
    if (target)
        setRenderToTexture(target, R.renderToTextureDepthStencil, R.renderToTextureAntiAlias,
                           R.renderToTextureSurfaceSelector);
}

void Context3D::renderStage3D_(display::Stage3D* layer) {
    flushPendingDraw_();
    // This runs on the compositing context, not the layer's own. A layer without a front texture
    // has no back buffer set up yet and is skipped.
    if (!layer || !layer->context3D || layer->context3D.get() == this || !layer->context3D->frontBufferTexture_ ||
        !layer->visible || backBufferWidth < 1 || backBufferHeight < 1)
        return;
    // Built on first use and kept. The vertex part multiplies the position by the matrix in vc0 to
    // vc3 and passes the texture coordinates on; the fragment part outputs the nearest texel
    // unchanged.
    if (!renderStage3DProgram_) {
        auto vertex = rt::make<utils::AGALMiniAssembler>()->assemble("vertex", "m44 op, va0, vc0\nmov v0, va1");
        auto fragment = rt::make<utils::AGALMiniAssembler>()->assemble(
            "fragment", "tex ft1, v0, fs0 <2d,nearest,nomip>\nmov oc, ft1");
        auto program = createProgram(Context3DProgramFormat::AGAL);
        program->upload(vertex, fragment);
        renderStage3DProgram_ = program;
    }
    // The state set from here on is not restored afterwards, so whoever draws next with this
    // context has to set its own.
    setProgram(renderStage3DProgram_);
    // ONE and ZERO replace the pixels underneath, alpha included, instead of blending with them.
    setBlendFactors(Context3DBlendFactor::ONE, Context3DBlendFactor::ZERO);
    setColorMask(true, true, true, true);
    setCulling(Context3DTriangleFace::NONE);
    setDepthTest(false, Context3DCompareMode::ALWAYS);
    setStencilActions();
    setStencilReferenceValue(0, 0, 0);
    setScissorRectangle(nullptr);
    setTextureAt(0, layer->context3D->frontBufferTexture_);
    setVertexBufferAt(0, layer->vertexBuffer_, 0, Context3DVertexBufferFormat::FLOAT_3);
    setVertexBufferAt(1, layer->vertexBuffer_, 3, Context3DVertexBufferFormat::FLOAT_2);
    // Comes after setProgram because the current program decides how constants are written and is
    // the one marked for update.
    setProgramConstantsFromMatrix(Context3DProgramType::VERTEX, 0, layer->renderTransform_.get(), true);
    drawTriangles(layer->indexBuffer_);
    present_ = true;
}

}  // namespace kite::display3D
