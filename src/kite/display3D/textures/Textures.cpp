// The four texture kinds over TextureBase.
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/display3D/textures/Texture.h"
#include "kite/display3D/textures/VideoTexture.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/events/Event.h"
#include "plat/app/Timer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::textures {

// Shared by all textures of the process; the reset hook in registerClass puts it back to false.
bool Texture::lowMemoryMode_ = false;

namespace {

// Common end of the asynchronous compressed uploads and of VideoTexture::textureReady_. The local
// reference keeps the event alive until dispatchEvent returns.
void dispatchReady(TextureBase& texture) {
    auto event = rt::make<events::Event>("textureReady");
    texture.dispatchEvent(*event);
}

}  // namespace

// ---- Texture

Texture::Texture(Context3D* context, int32_t width, int32_t height, _internal::Code, bool optimizeForRenderToTexture,
                 int32_t streamingLevels)
    : TextureBase(context, width, height) {
    // The fields are set before the context test, so a texture made without a GL context still
    // carries its settings but has no storage.
    optimizeForRenderToTexture_ = optimizeForRenderToTexture;
    streamingLevels_ = streamingLevels;
    textureTarget_ = GL::TEXTURE_2D;
    auto c = this->context();
    if (!c || !c->gl) return;
    c->bindGLTexture2D_(textureID_);
    // A null data pointer reserves level 0 at full size without sending pixels. The storage has to
    // exist before the framebuffer below can be complete with this texture attached.
    c->gl->texImage2D(GL::TEXTURE_2D, 0, textureInternalFormat_, width_, height_, 0, textureFormat_, GL::UNSIGNED_BYTE,
                      nullptr);
    c->bindGLTexture2D_(0);
    // Called from a constructor, so the call reaches the version known to Texture, never an
    // override in a class derived from it.
    if (optimizeForRenderToTexture_) getGLFramebuffer_(true, 0, 0);
}

// Brings the source to the exact size of the mip level, has getImage_ premultiply it, and leaves
// the GL work to uploadFromTypedArray. Without a valid image nothing is uploaded.
void Texture::uploadFromBitmapData(display::BitmapData* source, uint32_t miplevel, bool) {
    if (!source) return;
    int32_t w = levelSize_(width_, miplevel), h = levelSize_(height_, miplevel);
    // A level exists until both dimensions have shifted down to 0, and a single 0 counts as 1. An
    // 8 by 2 texture has a level 3 of 1 by 1 (8 >> 3 = 1, 2 >> 3 = 0), while level 4 gives 0 and 0
    // and is ignored.
    if (w == 0 && h == 0) return;
    w = std::max(w, 1), h = std::max(h, 1);
    rt::Ref<display::BitmapData> level(source);
    if (source->width != w || source->height != h) {
        // The level takes the source at its top-left corner, cropped or padded with transparent black.
        level = rt::make<display::BitmapData>(w, h, true, 0);
        level->draw(source);
    }
    auto image = getImage_(level.get());
    if (image && image->buffer) uploadFromTypedArray(image->buffer->data.value().view.get(), miplevel);
}

void Texture::uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, uint32_t miplevel) {
    // Offsets from 2147483648 up do not fit an int32_t; they are all passed on as -1 instead of
    // wrapping to some other negative number.
    int32_t offset = byteOffset > INT32_MAX ? -1 : static_cast<int32_t>(byteOffset);
    auto view = plat::utils::UInt8Array::fromBytes(data, offset);
    // The local view owns the object whose raw pointer is passed, so it must stay in scope until
    // the upload returns.
    uploadFromTypedArray(view.view.get(), miplevel);
}

// The last step of both uncompressed uploads. Null data or a level past the last one returns
// before any GL call, so existing storage stays as it was.
void Texture::uploadFromTypedArray(const plat::utils::ArrayBufferView* data, uint32_t miplevel) {
    if (!data) return;
    int32_t w = levelSize_(width_, miplevel), h = levelSize_(height_, miplevel);
    if (w == 0 && h == 0) return;
    auto c = context();
    if (!c || !c->gl) return;
    c->bindGLTexture2D_(textureID_);
    // The process-wide formats: after a compressed upload the texture's own fields name a compressed format,
    // which no uncompressed upload may use.
    c->gl->texImage2D(GL::TEXTURE_2D, static_cast<int32_t>(miplevel), textureInternalFormat_, std::max(w, 1),
                      std::max(h, 1), 0, textureFormat_, GL::UNSIGNED_BYTE, data);
    // Unbinding keeps later 2D texture calls from changing this texture by accident.
    c->bindGLTexture2D_(0);
}

// The synchronous path uploads before returning and sends no event; the asynchronous one uploads
// from a timer and then dispatches textureReady.
void Texture::uploadCompressedTextureFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, bool async) {
    if (!async) {
        uploadCompressedTextureFromByteArray_(data, byteOffset);
        return;
    }
    // The captured reference keeps the texture alive until the timer fires, even if the caller has
    // dropped its own by then.
    rt::Ref<Texture> self(this);
    plat::app::Timer::delay([self, data, byteOffset] {
        self->uploadCompressedTextureFromByteArray_(data, byteOffset);
        // Comes after the upload, so a listener can already use the texture; an upload that throws
        // sends no event.
        dispatchReady(*self);
    }, 1);
}

void Texture::uploadCompressedTextureFromByteArray_(const utils::ByteArray::Ref& data, uint32_t byteOffset) {
    uploadCompressed(data, byteOffset, false);
}

// An unchanged state ends here with false. Otherwise the base parameters are applied first, then
// mipmaps are generated where needed, then the anisotropy level is set.
bool Texture::setSamplerState_(SamplerState* state) {
    if (!applySamplerState(state, true)) return false;
    generateMipmapsFor(state);
    applyAnisotropy(state);
    return true;
}

void Texture::registerClass() {
    // A static outlives a reset of the registry, so the hook has to restore its starting value
    // explicitly.
    rt::Registry::addResetHook([] { lowMemoryMode_ = false; });
    rt::ClassBuilder<Texture, TextureBase>("kite.display3D.textures.Texture")
        .method("uploadFromBitmapData", &Texture::uploadFromBitmapData, rt::defaults(0u, false))
        .method("uploadFromByteArray", &Texture::uploadFromByteArray, rt::defaults(0u))
        .method("uploadCompressedTextureFromByteArray", &Texture::uploadCompressedTextureFromByteArray,
                rt::defaults(false))
        .staticField("__lowMemoryMode", &Texture::lowMemoryMode_);
}

// ---- CubeTexture

CubeTexture::CubeTexture(Context3D* context, int32_t size, _internal::Code, bool optimizeForRenderToTexture,
                         int32_t streamingLevels)
    : TextureBase(context, size, size), size_(size) {
    // No storage is reserved here: a face gets its storage for a level when that level is
    // uploaded. The target must be the cube map one, because the base's mipmap and anisotropy
    // steps work on textureTarget_.
    optimizeForRenderToTexture_ = optimizeForRenderToTexture;
    streamingLevels_ = streamingLevels;
    textureTarget_ = GL::TEXTURE_CUBE_MAP;
}

// GL numbers the six face targets consecutively from positive X, so adding the side is enough:
// side 3 gives negative Y. The 64-bit parameter holds any uint32_t side unchanged, so a huge one
// is refused instead of wrapping to a negative number.
int32_t CubeTexture::sideToTarget_(int64_t side) {
    if (side < 0 || side > 5) errors::throwNew<errors::IllegalOperationError>();
    return GL::TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<int32_t>(side);
}

// Unlike Texture, this does not fit the source to the level, so the bitmap data must already have
// the level's size: 64 by 64 for level 2 of a 256 cube.
void CubeTexture::uploadFromBitmapData(display::BitmapData* source, uint32_t side, uint32_t miplevel, bool) {
    if (!source || levelSize_(size_, miplevel) == 0) return;
    auto image = getImage_(source);
    if (image && image->buffer) uploadFromTypedArray(image->buffer->data.value().view.get(), side, miplevel);
}

void CubeTexture::uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, uint32_t side,
                                      uint32_t miplevel) {
    int32_t offset = byteOffset > INT32_MAX ? -1 : static_cast<int32_t>(byteOffset);
    auto view = plat::utils::UInt8Array::fromBytes(data, offset);
    uploadFromTypedArray(view.view.get(), side, miplevel);
}

void CubeTexture::uploadFromTypedArray(const plat::utils::ArrayBufferView* data, uint32_t side, uint32_t miplevel) {
    if (!data) return;
    int32_t s = levelSize_(size_, miplevel);
    // Faces are square, so one zero ends the chain: a cube of size 8 has levels 0 to 3, and level
    // 4 is ignored.
    if (s == 0) return;
    // Resolved before anything is bound, so a bad side throws without leaving GL state changed.
    int32_t target = sideToTarget_(side);
    auto c = context();
    if (!c || !c->gl) return;
    c->bindGLTextureCubeMap_(textureID_);
    c->gl->texImage2D(target, static_cast<int32_t>(miplevel), textureInternalFormat_, s, s, 0, textureFormat_,
                      GL::UNSIGNED_BYTE, data);
    c->bindGLTextureCubeMap_(0);
    // One bit per face: side 3 sets 8, and all six faces together make 63. Any level of a face
    // sets its bit.
    uploadedSides_ |= 1 << side;
}

void CubeTexture::uploadCompressedTextureFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset,
                                                       bool async) {
    if (!async) {
        uploadCompressedTextureFromByteArray_(data, byteOffset);
        return;
    }
    // As in Texture, the reference holds the cube until the delayed upload has run and its event
    // is sent.
    rt::Ref<CubeTexture> self(this);
    plat::app::Timer::delay([self, data, byteOffset] {
        self->uploadCompressedTextureFromByteArray_(data, byteOffset);
        dispatchReady(*self);
    }, 1);
}

// The true flag sends the container's blocks to the cube faces instead of a single 2D image.
void CubeTexture::uploadCompressedTextureFromByteArray_(const utils::ByteArray::Ref& data, uint32_t byteOffset) {
    uploadCompressed(data, byteOffset, true);
}

// One framebuffer serves all six faces. The requested face is attached as colour buffer here, and
// the base then deals with depth, stencil and antialiasing. Without a context the current handle
// is returned, which may be 0.
TextureBase::GLObject CubeTexture::getGLFramebuffer_(bool enableDepthAndStencil, int32_t antiAlias,
                                                     int32_t surfaceSelector) {
    auto c = context();
    if (!c || !c->gl) return glFramebuffer_;
    if (!glFramebuffer_) {
        glFramebuffer_ = c->gl->createFramebuffer();
        // No face has the number -1, so the first request attaches its face even when that is face
        // 0.
        framebufferSurface_ = -1;
    }
    // Asking for the same face again skips the attachment and the completeness check; changing
    // from face 0 to face 2 does both.
    if (surfaceSelector != framebufferSurface_) {
        framebufferSurface_ = surfaceSelector;
        // Must come first: both the attachment and the check act on the framebuffer that is bound.
        c->bindGLFramebuffer_(glFramebuffer_);
        c->gl->framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0,
                                    GL::TEXTURE_CUBE_MAP_POSITIVE_X + surfaceSelector, textureID_, 0);
        checkFramebuffer("kite.display3D.textures.CubeTexture", true);
    }
    return TextureBase::getGLFramebuffer_(enableDepthAndStencil, antiAlias, surfaceSelector);
}

// The same order as Texture, with mipmaps allowed, since a cube can hold several levels.
bool CubeTexture::setSamplerState_(SamplerState* state) {
    if (!applySamplerState(state, true)) return false;
    generateMipmapsFor(state);
    applyAnisotropy(state);
    return true;
}

// The lambda takes a double and truncates it, so 5.9 becomes side 5 before sideToTarget_ checks
// the range.
void CubeTexture::registerClass() {
    rt::ClassBuilder<CubeTexture, TextureBase>("kite.display3D.textures.CubeTexture")
        .field("__framebufferSurface", &CubeTexture::framebufferSurface_)
        .field("__size", &CubeTexture::size_)
        .field("__uploadedSides", &CubeTexture::uploadedSides_)
        .method("uploadFromBitmapData", &CubeTexture::uploadFromBitmapData, rt::defaults(0u, false))
        .method("uploadFromByteArray", &CubeTexture::uploadFromByteArray, rt::defaults(0u))
        .method("uploadCompressedTextureFromByteArray", &CubeTexture::uploadCompressedTextureFromByteArray,
                rt::defaults(false))
        .staticMethod("__sideToTarget", [](double side) { return sideToTarget_(static_cast<int64_t>(side)); });
}

// ---- RectangleTexture

RectangleTexture::RectangleTexture(Context3D* context, int32_t width, int32_t height, const rt::String&,
                                   bool optimizeForRenderToTexture)
    : TextureBase(context, width, height) {
    optimizeForRenderToTexture_ = optimizeForRenderToTexture;
    textureTarget_ = GL::TEXTURE_2D;
    // Null data reserves the storage without pixels, which is why uploadFromTypedArray must go on
    // accepting null here. It has to run before the framebuffer is made.
    uploadFromTypedArray(nullptr);
    if (optimizeForRenderToTexture_) getGLFramebuffer_(true, 0, 0);
}

void RectangleTexture::uploadFromBitmapData(display::BitmapData* source) {
    if (!source) return;
    auto image = getImage_(source);
    // The test matters because a null pointer passed on would specify the storage afresh with no
    // pixels.
    if (image && image->buffer) uploadFromTypedArray(image->buffer->data.value().view.get());
}

void RectangleTexture::uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset) {
    int32_t offset = byteOffset > INT32_MAX ? -1 : static_cast<int32_t>(byteOffset);
    auto view = plat::utils::UInt8Array::fromBytes(data, offset);
    uploadFromTypedArray(view.view.get());
}

// Always replaces the whole of level 0 at the texture's own size, so the data must cover width_ by
// height_ pixels in the process-wide format.
void RectangleTexture::uploadFromTypedArray(const plat::utils::ArrayBufferView* data) {
    auto c = context();
    if (!c || !c->gl) return;
    c->bindGLTexture2D_(textureID_);
    c->gl->texImage2D(GL::TEXTURE_2D, 0, textureInternalFormat_, width_, height_, 0, textureFormat_, GL::UNSIGNED_BYTE,
                      data);
    c->bindGLTexture2D_(0);
}

bool RectangleTexture::setSamplerState_(SamplerState* state) {
    // Level 0 is the only level: a mipmap minification filter would sample an incomplete texture (black).
    if (!applySamplerState(state, false)) return false;
    // generateMipmapsFor is left out on purpose of the single level; only anisotropy follows the
    // base step.
    applyAnisotropy(state);
    return true;
}

void RectangleTexture::registerClass() {
    rt::ClassBuilder<RectangleTexture, TextureBase>("kite.display3D.textures.RectangleTexture")
        .method("uploadFromBitmapData", &RectangleTexture::uploadFromBitmapData)
        .method("uploadFromByteArray", &RectangleTexture::uploadFromByteArray);
}

// ---- VideoTexture

VideoTexture::VideoTexture(Context3D* context) : TextureBase(context, 0, 0) { textureTarget_ = GL::TEXTURE_2D; }

void VideoTexture::attachNetStream(const rt::Ref<rt::Object>& netStream) {
    netStream_ = netStream;
    // Drops the time kept for an earlier stream, so it cannot be taken for one of the new stream.
    cacheTime_ = -1;
}

void VideoTexture::textureReady_() { dispatchReady(*this); }

void VideoTexture::registerClass() {
    rt::ClassBuilder<VideoTexture, TextureBase>("kite.display3D.textures.VideoTexture")
        .field("videoHeight", &VideoTexture::videoHeight)
        .field("videoWidth", &VideoTexture::videoWidth)
        .field("__cacheTime", &VideoTexture::cacheTime_)
        .field("__netStream", &VideoTexture::netStream_)
        .method("attachNetStream", &VideoTexture::attachNetStream)
        .method("__textureReady", &VideoTexture::textureReady_);
}

}  // namespace kite::display3D::textures
