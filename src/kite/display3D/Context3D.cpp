// Creation, capability probes, back buffer, object creation, the binding caches and disposal.
#include "kite/display3D/Context3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display3D/Context3DProfile.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/display3D/textures/Texture.h"
#include "kite/display3D/textures/VideoTexture.h"
#include "kite/errors/Error.h"
#include "kite/geom/Matrix3D.h"
#include "kite/geom/Point.h"
#include "plat/graphics/RenderContext.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display3D {

bool Context3D::supportsVideoTexture = false;
rt::String Context3D::driverInfoShared_;
// These values are shared by every context and probed by the first one that has a GL. -1 means not
// probed yet, while 0 in the anisotropy and depth-stencil fields means probed and not available.
int32_t Context3D::glDepthStencil_ = -1;
int32_t Context3D::glMaxTextureMaxAnisotropy_ = -1;
int32_t Context3D::glMaxViewportDims_ = -1;
int32_t Context3D::glMemoryCurrentAvailable_ = -1;
int32_t Context3D::glMemoryTotalAvailable_ = -1;
int32_t Context3D::glTextureMaxAnisotropy_ = -1;

namespace {

// Looks up a named constant in an extension object. A missing extension or a missing name gives 0,
// so callers can pass the result of getExtension without testing it.
int32_t enumOf(const rt::Ref<rt::Anon>& ext, const char* name) {
    rt::Dynamic v = ext ? ext->get(name) : rt::Dynamic();
    return v.isNull() ? 0 : v.toInt();
}

int32_t intOf(const rt::Dynamic& v) { return v.isNull() ? 0 : v.toInt(); }

// A null answer from GL becomes the text "null", so the driver description can still be put
// together.
rt::String textOf(const rt::Dynamic& v) { return v.isNull() ? rt::String("null") : v.toString(); }


}  // namespace

// GL names handed over by wrappers that were destroyed without being disposed. The mutex guards
// the list between the destructors that add to it and the pass that deletes from it.
struct Context3D::ReleasedGLObjects {
    std::mutex lock;
    std::vector<std::pair<ReleasedGL, GLObject>> names;
};

// Sets up the state records first, then the shared capability probes, and the quad index buffer
// last, because creating and filling that buffer already goes through this context's GL and
// binding cache.
Context3D::Context3D(display::Stage* stage, rt::Ref<_internal::Context3DState> contextState, display::Stage3D* stage3D)
    : driverInfo("OpenGL (Direct blitting)"), profile(Context3DProfile::STANDARD), contextState_(std::move(contextState)),
      stage_(stage), stage3D_(stage3D) {
    // A null stage, or a stage without a window, leaves context_ and gl unset. The object is still
    // built, but the probes are skipped and the GL helpers return early.
    if (stage_ && stage_->window) context_ = stage_->window->context;
    if (context_) gl = context_->webgl;
    // contextState_ mirrors what GL currently has bound and enabled, so contexts given the same
    // record share one cache. state_ is made new for each context.
    if (!contextState_) contextState_ = rt::make<_internal::Context3DState>();
    state_ = rt::make<_internal::Context3DState>();
    released_ = std::make_unique<ReleasedGLObjects>();
    vertexConstants_ = plat::utils::Float32Array(512);
    fragmentConstants_ = plat::utils::Float32Array(512);
    positionScale_ = plat::utils::Float32Array(4);
    for (int32_t i = 0; i < 4; ++i) positionScale_.set(i, 1.0);

    // The limit is a constant, not a query, and it is filled in even when there is no GL.
    if (glMaxViewportDims_ == -1) glMaxViewportDims_ = 16384;
    maxBackBufferWidth = maxBackBufferHeight = glMaxViewportDims_;

    if (gl && glMaxTextureMaxAnisotropy_ == -1) {
        // The extension object supplies both the name of the texture parameter and the name used
        // to query the largest value the driver accepts.
        if (auto ext = gl->getExtension("EXT_texture_filter_anisotropic")) {
            glTextureMaxAnisotropy_ = enumOf(ext, "TEXTURE_MAX_ANISOTROPY_EXT");
            glMaxTextureMaxAnisotropy_ = intOf(gl->getParameter(enumOf(ext, "MAX_TEXTURE_MAX_ANISOTROPY_EXT")));
        } else {
            // 0 rather than -1, so that later contexts do not repeat the probe.
            glTextureMaxAnisotropy_ = glMaxTextureMaxAnisotropy_ = 0;
        }
    }
    if (gl && glDepthStencil_ == -1) {
        // context_ can be read without a test because gl was taken from it. OpenGL ES 3 has the
        // packed depth-stencil format in its core, so no extension is asked for there.
        if (context_->type == "opengles" && rt::num::textToNumber(context_->version.view()) >= 3) {
            glDepthStencil_ = GL::DEPTH24_STENCIL8;
        } else if (auto oes = gl->getExtension("OES_packed_depth_stencil")) {
            glDepthStencil_ = enumOf(oes, "DEPTH24_STENCIL8_OES");
        } else {
            // The last resort: if this extension is missing as well, enumOf turns the null into 0.
            glDepthStencil_ = enumOf(gl->getExtension("EXT_packed_depth_stencil"), "DEPTH24_STENCIL8_EXT");
        }
    }
    if (gl && glMemoryTotalAvailable_ == -1) {
        // Without this extension both fields keep -1, which get_totalGPUMemory takes as unknown.
        // The probe is then repeated by the next context.
        if (auto nvx = gl->getExtension("NVX_gpu_memory_info")) {
            glMemoryTotalAvailable_ = enumOf(nvx, "GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX");
            glMemoryCurrentAvailable_ = enumOf(nvx, "GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX");
        }
    }
    // The description is built once and then copied into the driverInfo of each context that
    // follows, so the suffix added on disposal touches only that context's copy.
    if (gl && driverInfoShared_.isNull()) {
        driverInfoShared_ = rt::String("OpenGL Vendor=" + std::string(textOf(gl->getParameter(GL::VENDOR)).view()) +
                                       " Version=" + std::string(textOf(gl->getParameter(GL::VERSION)).view()) +
                                       " Renderer=" + std::string(textOf(gl->getParameter(GL::RENDERER)).view()) +
                                       " GLSL=" +
                                       std::string(textOf(gl->getParameter(GL::SHADING_LANGUAGE_VERSION)).view()));
    }
    if (!driverInfoShared_.isNull()) driverInfo = driverInfoShared_;

    // 16383 quads use 65532 corners, so the highest index is 65531 and still fits in 16 bits. At
    // six indices a quad that makes 98298, and the two numbers must be changed together.
    quadIndexBufferElements_ = 16383;
    quadIndexBufferCount_ = 98298;
    // Two triangles a quad, (0 1 2) and (2 1 3) of its four corners: the same for every context, so made
    // once and copied (98,298 element writes cost more than the rest of making a context).
    static const std::vector<uint16_t> quads = [count = quadIndexBufferElements_] {
        std::vector<uint16_t> made(static_cast<size_t>(count) * 6);
        uint16_t* out = made.data();
        for (int32_t q = 0; q < count; ++q, out += 6) {
            // The first corner of quad q. Quad 1 starts at 4 and gets the indices 4, 5, 6, 6, 5,
            // 7.
            const auto v = static_cast<uint16_t>(q * 4);
            out[0] = v;
            out[1] = static_cast<uint16_t>(v + 1);
            out[2] = static_cast<uint16_t>(v + 2);
            out[3] = static_cast<uint16_t>(v + 2);
            out[4] = static_cast<uint16_t>(v + 1);
            out[5] = static_cast<uint16_t>(v + 3);
        }
        return made;
    }();
    plat::utils::UInt16Array indices(quadIndexBufferCount_);
    // Copies the whole shared table, whose size must equal quadIndexBufferCount_, or the copy
    // would run past the new array or leave part of it unfilled.
    std::memcpy(indices->data(), quads.data(), quads.size() * sizeof(uint16_t));
    quadIndexBuffer_ = rt::make<IndexBuffer3D>(this, quadIndexBufferCount_, Context3DBufferUsage::STATIC_DRAW);
    // The upload locks the buffer's weak reference to this context and binds through
    // contextState_, so both have to be usable by now.
    quadIndexBuffer_->uploadFromTypedArray(indices.view.get());
}

// Defaulted here rather than in the header, since destroying released_ needs the complete
// ReleasedGLObjects type.
Context3D::~Context3D() = default;

// Tells the context that the stage itself holds from one made for a layer. After disposal stage_
// is null and the answer is false.
bool Context3D::isStageContext_() const { return stage_ && stage_->context3D.get() == this; }

// Without a window the scale is 1, which leaves sizes multiplied by it unchanged.
double Context3D::windowScale() const { return stage_ && stage_->window ? stage_->window->get_scale() : 1.0; }
int32_t Context3D::windowHeight() const { return stage_ && stage_->window ? stage_->window->get_height() : 0; }

// Applies a new back buffer size: pending drawing goes out first, the size is scaled if asked, the
// layer's textures are set up, and then the values are recorded.
void Context3D::configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool enableDepthAndStencil,
                                    bool wantsBestResolution, bool wantsBestResolutionOnBrowserZoom) {
    flushPendingDraw_();
    if (wantsBestResolution) {
        // The scaled size is cut to a whole number, not rounded: 333 at a scale of 1.5 is 499.5
        // and becomes 499. From here on width and height are in window pixels, also in
        // backBufferWidth and backBufferHeight.
        width = rt::num::truncToInt32(windowScale() * width);
        height = rt::num::truncToInt32(windowScale() * height);
    }
    // Comes before the test of backBufferTexture_ below, and receives the size already scaled.
    if (stage3D_) setupLayerBackBuffer(width, height, antiAlias, enableDepthAndStencil, wantsBestResolution);
    backBufferWidth = width;
    backBufferHeight = height;
    backBufferAntiAlias_ = antiAlias;
    state_->backBufferEnableDepthAndStencil = enableDepthAndStencil;
    backBufferWantsBestResolution_ = wantsBestResolution;
    backBufferWantsBestResolutionOnBrowserZoom_ = wantsBestResolutionOnBrowserZoom;
    if (stage3D_ && backBufferTexture_) {
        // The back texture's framebuffer becomes the primary target. The front texture is asked
        // for one with the same depth and antialias settings, but its result is not kept here.
        state_->primaryGLFramebuffer_ = backBufferTexture_->getGLFramebuffer_(enableDepthAndStencil, antiAlias, 0);
        frontBufferTexture_->getGLFramebuffer_(enableDepthAndStencil, antiAlias, 0);
    }
}

rt::Ref<IndexBuffer3D> Context3D::createIndexBuffer(int32_t numIndices, Code bufferUsage) {
    return rt::make<IndexBuffer3D>(this, numIndices, bufferUsage);
}

rt::Ref<VertexBuffer3D> Context3D::createVertexBuffer(int32_t numVertices, int32_t data32PerVertex, Code bufferUsage) {
    // The buffer's constructor takes the usage as text and turns it back into a code, hence the
    // conversion.
    return rt::make<VertexBuffer3D>(this, numVertices, data32PerVertex,
                                    Context3DBufferUsage::toString(bufferUsage));
}

rt::Ref<Program3D> Context3D::createProgram(Code format) { return rt::make<Program3D>(this, format); }

rt::Ref<textures::Texture> Context3D::createTexture(int32_t width, int32_t height, Code format,
                                                   bool optimizeForRenderToTexture, int32_t streamingLevels) {
    return rt::make<textures::Texture>(this, width, height, format, optimizeForRenderToTexture, streamingLevels);
}

rt::Ref<textures::CubeTexture> Context3D::createCubeTexture(int32_t size, Code format, bool optimizeForRenderToTexture,
                                                           int32_t streamingLevels) {
    return rt::make<textures::CubeTexture>(this, size, format, optimizeForRenderToTexture, streamingLevels);
}

rt::Ref<textures::RectangleTexture> Context3D::createRectangleTexture(int32_t width, int32_t height, Code format,
                                                                     bool optimizeForRenderToTexture) {
    return rt::make<textures::RectangleTexture>(
        this, width, height, Context3DTextureFormat::toString(format), optimizeForRenderToTexture);
}

rt::Ref<textures::VideoTexture> Context3D::createVideoTexture() {
    // Throws whatever the caller does, so no texture is ever returned, and supportsVideoTexture
    // starts out false to match.
    errors::throwNew<errors::Error>("Video textures are not supported on this platform");
}

// The argument is ignored. Once gl is null, the binding and deletion helpers do nothing.
void Context3D::dispose(bool) {
    // The context lets its GL go last: what it drops in `dispose_` hands its names over, and they are
    // deleted there while the GL is still set.
    dispose_();
    gl = nullptr;
}

// Drops everything the context holds but leaves gl set, so the names released along the way can
// still be deleted. Calling it alone therefore leaves a context whose GL is still reachable.
void Context3D::dispose_() {
    flushPendingDraw_();
    // While this reference lives, buffers dropped below can still lock their weak reference to the
    // context and queue their names.
    rt::Ref<Context3D> self(this);  // the layer may hold the last reference
    driverInfo = rt::String(std::string(driverInfo.view()) + " (Disposed)");
    if (stage3D_) {
        // The layer's buffers go before its reference to the context is cleared, so that their
        // names reach the queue emptied at the end.
        stage3D_->indexBuffer_ = nullptr;
        stage3D_->vertexBuffer_ = nullptr;
        stage3D_->context3D = nullptr;
        stage3D_ = nullptr;
    }
    backBufferTexture_ = nullptr;
    context_ = nullptr;
    renderStage3DProgram_ = nullptr;
    fragmentConstants_ = plat::utils::Float32Array();
    frontBufferTexture_ = nullptr;
    positionScale_ = plat::utils::Float32Array();
    // If this was the last reference, the index buffer's destructor queues its GL name for the
    // final pass.
    quadIndexBuffer_ = nullptr;
    stage_ = nullptr;
    vertexConstants_ = plat::utils::Float32Array();
    present_ = false;
    // The quad indices, the layer's buffers and back buffers just dropped, and whatever was dropped since
    // the last clear: nothing would delete them later.
    deleteReleasedGLObjects_();
}

// Reports the memory in use, total minus currently available. Returns 0 when the driver offers no
// figures, when there is no GL, or when the total is not positive.
int32_t Context3D::get_totalGPUMemory() {
    if (glMemoryCurrentAvailable_ == -1 || !gl) return 0;
    int64_t current = intOf(gl->getParameter(glMemoryCurrentAvailable_));
    int64_t total = intOf(gl->getParameter(glMemoryTotalAvailable_));
    if (total <= 0) return 0;
    // Kilobytes to bytes in 64 bits: a GPU of 2 GiB or more would wrap in 32.
    return static_cast<int32_t>(std::clamp<int64_t>((total - current) * 1024, 0, INT32_MAX));
}

// ---- Binding and capability caches

void Context3D::bindGLArrayBuffer_(GLObject buffer) {
    if (!gl || contextState_->currentGLArrayBuffer_ == buffer) return;
    gl->bindBuffer(GL::ARRAY_BUFFER, buffer);
    contextState_->currentGLArrayBuffer_ = buffer;
}

void Context3D::bindGLElementArrayBuffer_(GLObject buffer) {
    if (!gl || contextState_->currentGLElementArrayBuffer_ == buffer) return;
    gl->bindBuffer(GL::ELEMENT_ARRAY_BUFFER, buffer);
    contextState_->currentGLElementArrayBuffer_ = buffer;
}

// Work still pending belongs to the framebuffer bound so far, so it is flushed before the switch.
// The flush comes ahead of the cache test and may itself change what is bound.
void Context3D::bindGLFramebuffer_(GLObject framebuffer) {
    flushPendingDraw_();
    if (!gl || contextState_->currentGLFramebuffer_ == framebuffer) return;
    gl->bindFramebuffer(GL::FRAMEBUFFER, framebuffer);
    contextState_->currentGLFramebuffer_ = framebuffer;
}

void Context3D::bindGLTexture2D_(GLObject texture) {
    if (!gl) return;
    // The slot remembers the 2D texture of the active unit, as each unit has its own binding. With
    // no slot to compare against, the bind is sent every time.
    GLObject* slot = contextState_->textureUnitSlot_(false);
    if (slot && *slot == texture) return;
    gl->bindTexture(GL::TEXTURE_2D, texture);
    if (slot) *slot = texture;
    contextState_->currentGLTexture2D_ = texture;
}

void Context3D::bindGLTextureCubeMap_(GLObject texture) {
    if (!gl) return;
    // Cube maps have a slot apart from the 2D one, because GL keeps a separate binding per target
    // on the same unit.
    GLObject* slot = contextState_->textureUnitSlot_(true);
    if (slot && *slot == texture) return;
    gl->bindTexture(GL::TEXTURE_CUBE_MAP, texture);
    if (slot) *slot = texture;
    contextState_->currentGLTextureCubeMap_ = texture;
}

void Context3D::setGLActiveTexture_(int32_t unit) {
    if (!gl || contextState_->activeGLTextureUnit_ == unit) return;
    // The unit names are consecutive, so unit 3 selects TEXTURE3. Texture binds that follow apply
    // to this unit, so it has to be chosen before them.
    gl->activeTexture(GL::TEXTURE0 + unit);
    contextState_->activeGLTextureUnit_ = unit;
}

// ---- Attribute and uniform caches

namespace {

using Attribute = _internal::Context3DState::VertexAttribute;

// Only the first kCachedAttributes attributes have a record. For others this returns null, and
// callers then send every call to GL without caching.
Attribute* attributeAt(_internal::Context3DState& state, int32_t index) {
    if (index < 0 || index >= _internal::Context3DState::kCachedAttributes) return nullptr;
    return &state.glVertexAttributes_[index];
}

}  // namespace

void Context3D::setGLVertexAttribArray_(int32_t index, bool enable) {
    if (!gl || index < 0) return;
    Attribute* a = attributeAt(*contextState_, index);
    // Without a record the current setting is unknown, so the call goes through.
    if (a && a->enabled == enable) return;
    if (enable) gl->enableVertexAttribArray(index);
    else gl->disableVertexAttribArray(index);
    if (a) a->enabled = enable;
}

// Describes where an attribute's data lies in the buffer currently bound for vertex data, so that
// buffer must be bound before this call.
void Context3D::setGLVertexAttribPointer_(int32_t index, int32_t size, int32_t type, bool normalized, int32_t stride,
                                          int32_t offset) {
    if (!gl || index < 0) return;
    Attribute* a = attributeAt(*contextState_, index);
    // GL ties the pointer to the buffer bound at the time of the call. The buffer is therefore
    // part of the comparison: the same layout in another buffer must be sent again.
    const GLObject buffer = contextState_->currentGLArrayBuffer_;
    if (a && a->pointerKnown && a->buffer == buffer && a->size == size && a->type == type &&
        a->normalized == normalized && a->stride == stride && a->offset == offset)
        return;
    gl->vertexAttribPointer(index, size, type, normalized, stride, offset);
    if (!a) return;
    // Until this is set, the stored fields are not compared, so the first call for an attribute
    // reaches GL whatever its arguments are.
    a->pointerKnown = true;
    a->buffer = buffer;
    a->size = size, a->type = type, a->normalized = normalized, a->stride = stride, a->offset = offset;
}

// Sets the value an attribute has when its array is disabled. values must hold at least n floats,
// and an n outside 1 to 4 is ignored.
void Context3D::setGLVertexAttribConstant_(int32_t index, int32_t n, const float* values) {
    if (!gl || index < 0 || n < 1 || n > 4) return;
    // GL fills missing components with 0, 0, 0, 1, and the comparison uses that full form. Two
    // values (0.5, 0.25) are kept as (0.5, 0.25, 0, 1), so a later four-value call with the same
    // numbers is skipped.
    float full[4] = {0, 0, 0, 1};
    for (int32_t i = 0; i < n; ++i) full[i] = values[i];
    Attribute* a = attributeAt(*contextState_, index);
    // The comparison is by bytes, so 0 and -0 count as different. That costs at most an extra GL
    // call, never a missed one.
    if (a && a->constantKnown && std::memcmp(a->constant, full, sizeof full) == 0) return;
    switch (n) {
        case 1: gl->vertexAttrib1f(index, full[0]); break;
        case 2: gl->vertexAttrib2f(index, full[0], full[1]); break;
        case 3: gl->vertexAttrib3f(index, full[0], full[1], full[2]); break;
        default: gl->vertexAttrib4f(index, full[0], full[1], full[2], full[3]); break;
    }
    if (!a) return;
    a->constantKnown = true;
    std::memcpy(a->constant, full, sizeof full);
}

namespace {

// The record of a uniform location of the program in use, or null when none is kept.
Program3D::UniformRecord* uniformRecord(_internal::Context3DState& state, int32_t location) {
    return state.glProgramInUse_ ? state.glProgramInUse_->uniformRecordAt_(location) : nullptr;
}

// Sends n values of one kind unless the record shows the program holds them, then records them.
template <class T, size_t N, class Send>
void sendUniform(Program3D::UniformRecord* r, Program3D::UniformRecord::Kind kind, T (Program3D::UniformRecord::*stored)[N],
                 int32_t n, const T* values, Send send) {
    // Kind and count are checked before the bytes, so values stored as another kind or with fewer
    // components are not taken for a match.
    if (r && r->kind == kind && r->count == n && std::memcmp(r->*stored, values, sizeof(T) * n) == 0) return;
    send();
    // Without a record the value has been sent but nothing is remembered, so the next call sends
    // it again.
    if (!r) return;
    r->kind = kind;
    r->count = static_cast<uint8_t>(n);
    std::memcpy(r->*stored, values, sizeof(T) * n);
}

}  // namespace

// Sends one to four floats, reading exactly n from v. Other counts are ignored.
void Context3D::setGLUniformFloats_(int32_t location, int32_t n, const float* v) {
    if (!gl || n < 1 || n > 4) return;
    sendUniform(uniformRecord(*contextState_, location), Program3D::UniformRecord::FLOATS,
                &Program3D::UniformRecord::floats, n, v, [&] {
                    switch (n) {
                        case 1: gl->uniform1f(location, v[0]); break;
                        case 2: gl->uniform2f(location, v[0], v[1]); break;
                        case 3: gl->uniform3f(location, v[0], v[1], v[2]); break;
                        default: gl->uniform4f(location, v[0], v[1], v[2], v[3]); break;
                    }
                });
}

// The integer counterpart, recorded under its own kind so that equal bytes in a float uniform do
// not suppress it.
void Context3D::setGLUniformInts_(int32_t location, int32_t n, const int32_t* v) {
    if (!gl || n < 1 || n > 4) return;
    sendUniform(uniformRecord(*contextState_, location), Program3D::UniformRecord::INTS,
                &Program3D::UniformRecord::ints, n, v, [&] {
                    switch (n) {
                        case 1: gl->uniform1i(location, v[0]); break;
                        case 2: gl->uniform2i(location, v[0], v[1]); break;
                        case 3: gl->uniform3i(location, v[0], v[1], v[2]); break;
                        default: gl->uniform4i(location, v[0], v[1], v[2], v[3]); break;
                    }
                });
}

// Sends one square matrix of side 2, 3 or 4 from the front of the array. Other sides are ignored.
void Context3D::setGLUniformMatrix_(int32_t location, int32_t side, const plat::utils::Float32Array& values,
                                    bool transpose) {
    if (!gl || side < 2 || side > 4) return;
    // 4, 9 or 16 values. The array may be longer, and only these take part in the comparison.
    const int32_t count = side * side;
    Program3D::UniformRecord* r = uniformRecord(*contextState_, location);
    if (r && values.get_length() >= count) {
        float m[16];
        for (int32_t i = 0; i < count; ++i) m[i] = static_cast<float>(values.get(i));
        // A 2 by 2 matrix and a four-float vector share the same storage and count, so the kind
        // tells them apart. The transpose flag counts as well, since the same numbers then mean
        // another matrix.
        if (r->kind == r->MATRIX && r->count == count && r->transpose == transpose &&
            std::memcmp(r->floats, m, sizeof(float) * count) == 0)
            return;
        r->kind = r->MATRIX;
        r->count = static_cast<uint8_t>(count);
        r->transpose = transpose;
        std::memcpy(r->floats, m, sizeof(float) * count);
    } else if (r) {
        // Clearing the kind also keeps an older matrix in the record from matching later and
        // suppressing a call that is needed.
        r->kind = r->NONE;  // a short array: what GL makes of it is not recorded
    }
    switch (side) {
        case 2: gl->uniformMatrix2fv(location, 1, transpose, values); break;
        case 3: gl->uniformMatrix3fv(location, 1, transpose, values); break;
        default: gl->uniformMatrix4fv(location, 1, transpose, values); break;
    }
}

namespace {

// cache is a reference to the matching flag in the context state. With no GL it is left alone, so
// it does not claim a setting that was never applied.
void setCapability(Context3D::GL* gl, bool& cache, int32_t capability, bool enable) {
    if (!gl || cache == enable) return;
    if (enable) gl->enable(capability);
    else gl->disable(capability);
    cache = enable;
}

}  // namespace

// Compares against the four numbers last sent, through a reference, so the assignment at the end
// updates the context state itself.
void Context3D::setGLViewport_(int32_t x, int32_t y, int32_t width, int32_t height) {
    flushPendingDraw_();
    int32_t (&applied)[4] = contextState_->glViewport_;
    if (!gl || (applied[0] == x && applied[1] == y && applied[2] == width && applied[3] == height)) return;
    gl->viewport(x, y, width, height);
    applied[0] = x, applied[1] = y, applied[2] = width, applied[3] = height;
}

void Context3D::setGLBlend_(bool enable) {
    // As in the other setters here, the flush runs even if the flag turns out to be unchanged, so
    // pending work goes out before the state can change.
    flushPendingDraw_();
    setCapability(gl.get(), contextState_->enableGLBlend_, GL::BLEND, enable);
}
void Context3D::setGLCullFace_(bool enable) {
    flushPendingDraw_();
    setCapability(gl.get(), contextState_->enableGLCullFace_, GL::CULL_FACE, enable);
}
void Context3D::setGLDepthTest_(bool enable) {
    flushPendingDraw_();
    setCapability(gl.get(), contextState_->enableGLDepthTest_, GL::DEPTH_TEST, enable);
}
void Context3D::setGLScissorTest_(bool enable) {
    flushPendingDraw_();
    setCapability(gl.get(), contextState_->enableGLScissorTest_, GL::SCISSOR_TEST, enable);
}
void Context3D::setGLStencilTest_(bool enable) {
    flushPendingDraw_();
    setCapability(gl.get(), contextState_->enableGLStencilTest_, GL::STENCIL_TEST, enable);
}

void Context3D::setGLFrontFace_(bool counterClockWise) {
    flushPendingDraw_();
    if (!gl || contextState_->frontFaceGLCCW_ == counterClockWise) return;
    // Decides which winding counts as the front, and with it which triangles face culling removes.
    gl->frontFace(counterClockWise ? GL::CCW : GL::CW);
    contextState_->frontFaceGLCCW_ = counterClockWise;
}

void Context3D::setGLBlendEquation_(int32_t mode) {
    flushPendingDraw_();
    if (!gl || contextState_->glBlendEquation_ == mode) return;
    // Sets one equation for colour and alpha together, so a single cached value is enough.
    gl->blendEquation(mode);
    contextState_->glBlendEquation_ = mode;
}

// ---- Deleting GL objects

void Context3D::deleteGLBuffer_(GLObject& buffer) {
    flushPendingDraw_();
    if (!gl || !buffer) return;
    gl->deleteBuffer(buffer);
    // GL may give a deleted name to a new object. If the cache still held it, binding the new
    // object would be skipped as already done.
    contextState_->forgetGLObject_(buffer);
    buffer = 0;
}

void Context3D::deleteGLFramebuffer_(GLObject& framebuffer) {
    flushPendingDraw_();
    if (!gl || !framebuffer) return;
    gl->deleteFramebuffer(framebuffer);
    contextState_->forgetGLObject_(framebuffer);
    // state_ holds framebuffer names too, such as primaryGLFramebuffer_, so it is told as well as
    // the shared record.
    state_->forgetGLObject_(framebuffer);
    framebuffer = 0;
}

void Context3D::deleteGLRenderbuffer_(GLObject& renderbuffer) {
    if (!gl || !renderbuffer) return;
    gl->deleteRenderbuffer(renderbuffer);
    renderbuffer = 0;
}

void Context3D::deleteGLTexture_(GLObject& texture) {
    flushPendingDraw_();
    if (!gl || !texture) return;
    gl->deleteTexture(texture);
    // Has to follow every texture deletion, because the name may sit in the slot of more than one
    // unit.
    contextState_->forgetGLObject_(texture);
    texture = 0;
}

void Context3D::deleteGLProgram_(GLObject& program) {
    if (!gl || !program) return;
    gl->deleteProgram(program);
    program = 0;
}

void Context3D::deleteGLShader_(GLObject& shader) {
    if (!gl || !shader) return;
    gl->deleteShader(shader);
    shader = 0;
}

// Makes no GL call and only notes the name under the lock. It is deleted when
// deleteReleasedGLObjects_ next runs.
void Context3D::releaseGLObject_(ReleasedGL kind, GLObject name) {
    if (!name) return;
    std::lock_guard<std::mutex> hold(released_->lock);
    released_->names.emplace_back(kind, name);
}

void Context3D::deleteReleasedGLObjects_() {
    // Deleting can drop the last reference of another wrapper, which hands over more names: the list is
    // taken whole, outside the lock, until it stays empty.
    std::vector<std::pair<ReleasedGL, GLObject>> names;
    for (;;) {
        {
            // The lock ends with this block. Deleting while holding it could lead back into
            // releaseGLObject_, which would wait forever on the same mutex.
            std::lock_guard<std::mutex> hold(released_->lock);
            if (released_->names.empty()) return;
            names.swap(released_->names);
        }
        // Kind and name are copies, so the zeroing done by the delete functions does not reach the
        // list.
        for (auto [kind, name] : names) {
            switch (kind) {
                case ReleasedGL::BUFFER: deleteGLBuffer_(name); break;
                case ReleasedGL::FRAMEBUFFER: deleteGLFramebuffer_(name); break;
                case ReleasedGL::RENDERBUFFER: deleteGLRenderbuffer_(name); break;
                case ReleasedGL::TEXTURE: deleteGLTexture_(name); break;
                case ReleasedGL::PROGRAM: deleteGLProgram_(name); break;
                case ReleasedGL::SHADER: deleteGLShader_(name); break;
            }
        }
        // Must be empty before the next swap, or the names already deleted would be put back into
        // the shared queue.
        names.clear();
    }
}

void Context3D::registerClass() {
    // When the registry is reset, the shared probe results return to their unprobed values, so the
    // next context with a GL asks the driver again.
    rt::Registry::addResetHook([] {
        supportsVideoTexture = false;
        driverInfoShared_ = rt::String();
        glDepthStencil_ = glMaxTextureMaxAnisotropy_ = glMaxViewportDims_ = -1;
        glMemoryCurrentAvailable_ = glMemoryTotalAvailable_ = glTextureMaxAnisotropy_ = -1;
    });
    using C = Context3D;
    // Names beginning with two underscores expose internal members, and some differ from the C++
    // ones: driverInfoShared_ appears as the static __driverInfo, beside the instance field
    // driverInfo. Default arguments stand for the last parameters of a method, so
    // configureBackBuffer can be called with only width, height and antiAlias, and must be kept in
    // step with its signature.
    rt::ClassBuilder<C, events::EventDispatcher>("kite.display3D.Context3D")
        .field("backBufferHeight", &C::backBufferHeight)
        .field("backBufferWidth", &C::backBufferWidth)
        .field("driverInfo", &C::driverInfo)
        .field("maxBackBufferHeight", &C::maxBackBufferHeight)
        .field("maxBackBufferWidth", &C::maxBackBufferWidth)
        .field("profile", &C::profile)
        .field("gl", &C::gl)
        .field("__backBufferAntiAlias", &C::backBufferAntiAlias_)
        .field("__backBufferWantsBestResolution", &C::backBufferWantsBestResolution_)
        .field("__backBufferWantsBestResolutionOnBrowserZoom", &C::backBufferWantsBestResolutionOnBrowserZoom_)
        .field("__cleared", &C::cleared_)
        .field("__contextState", &C::contextState_)
        .field("__enableErrorChecking", &C::enableErrorChecking_)
        .field("__present", &C::present_)
        .field("__quadIndexBuffer", &C::quadIndexBuffer_)
        .field("__quadIndexBufferCount", &C::quadIndexBufferCount_)
        .field("__quadIndexBufferElements", &C::quadIndexBufferElements_)
        .field("__renderStage3DProgram", &C::renderStage3DProgram_)
        .field("__state", &C::state_)
        .property("enableErrorChecking", &C::get_enableErrorChecking, &C::set_enableErrorChecking, rt::accessors)
        .property("totalGPUMemory", &C::get_totalGPUMemory, rt::accessors)
        .staticField("supportsVideoTexture", &C::supportsVideoTexture)
        .staticField("__driverInfo", &C::driverInfoShared_)
        .staticField("__glDepthStencil", &C::glDepthStencil_)
        .staticField("__glMaxTextureMaxAnisotropy", &C::glMaxTextureMaxAnisotropy_)
        .staticField("__glMaxViewportDims", &C::glMaxViewportDims_)
        .staticField("__glMemoryCurrentAvailable", &C::glMemoryCurrentAvailable_)
        .staticField("__glMemoryTotalAvailable", &C::glMemoryTotalAvailable_)
        .staticField("__glTextureMaxAnisotropy", &C::glTextureMaxAnisotropy_)
        .method("configureBackBuffer", &C::configureBackBuffer, rt::defaults(true, false, false))
        .method("createIndexBuffer", &C::createIndexBuffer, rt::defaults(Code(1)))
        .method("createVertexBuffer", &C::createVertexBuffer, rt::defaults(Code(1)))
        .method("createProgram", &C::createProgram, rt::defaults(Code(0)))
        .method("createTexture", &C::createTexture, rt::defaults(0))
        .method("createCubeTexture", &C::createCubeTexture, rt::defaults(0))
        .method("createRectangleTexture", &C::createRectangleTexture)
        .method("createVideoTexture", &C::createVideoTexture)
        .method("dispose", &C::dispose, rt::defaults(true))
        .method("__dispose", &C::dispose_)
        .method("setBlendFactors", &C::setBlendFactors)
        .method("setBlendFactorsSeparate", &C::setBlendFactorsSeparate)
        .method("setColorMask", &C::setColorMask)
        .method("setCulling", &C::setCulling)
        .method("setDepthTest", &C::setDepthTest)
        .method("setProgram", &C::setProgram)
        .method("setSamplerStateAt", &C::setSamplerStateAt)
        .method("setScissorRectangle", &C::setScissorRectangle)
        .method("setStencilActions", &C::setStencilActions, rt::defaults(Code(2), Code(0), Code(5), Code(5), Code(5)))
        .method("setStencilReferenceValue", &C::setStencilReferenceValue, rt::defaults(255, 255))
        .method("setTextureAt", &C::setTextureAt)
        .method("clear", &C::clear, rt::defaults(0.0, 0.0, 0.0, 1.0, 1.0, 0u, 7u))
        .method("drawTriangles", &C::drawTriangles, rt::defaults(0, -1))
        .method("drawToBitmapData", &C::drawToBitmapData,
                rt::defaults(static_cast<const geom::Rectangle*>(nullptr), static_cast<const geom::Point*>(nullptr)))
        .method("present", &C::present)
        .method("setRenderToBackBuffer", &C::setRenderToBackBuffer)
        .method("setRenderToTexture", &C::setRenderToTexture, rt::defaults(false, 0, 0))
        .method("setProgramConstantsFromByteArray", &C::setProgramConstantsFromByteArray)
        .method("setProgramConstantsFromMatrix", &C::setProgramConstantsFromMatrix, rt::defaults(false))
        .method("setProgramConstantsFromVector", &C::setProgramConstantsFromVector, rt::defaults(-1))
        .method("setVertexBufferAt", &C::setVertexBufferAt, rt::defaults(0, Code(4)))
        .method("__flushGL", &C::flushGL_)
        .method("__flushGLProgram", &C::flushGLProgram_)
        .method("__flushGLTextures", &C::flushGLTextures_)
        .method("__setGLBlend", &C::setGLBlend_)
        .method("__setGLBlendEquation", &C::setGLBlendEquation_)
        .method("__renderStage3D", &C::renderStage3D_);
}

}  // namespace kite::display3D
