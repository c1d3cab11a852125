/*
 * Holds the GL texture behind each Stage3D texture class, with its framebuffer, sampler settings
 * and uploads. The first texture made with a live GL picks the pixel and compressed formats for
 * the whole process; later textures and uploads reuse them. The context is held weakly, so the
 * methods that touch GL look it up first and do nothing, or return what they have, once it is
 * gone. Sampler settings are cached in samplerState_ and sent to GL only when they change, and
 * mipmap generation relies on that cache being filled first. Compressed data with ETC1 alpha needs
 * a second texture, alphaTexture_, which this one creates and disposes.
 */
#include "kite/display3D/textures/TextureBase.h"

#include <algorithm>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DTextureFilter.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/_internal/ATFReader.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/Texture.h"
#include "kite/errors/IllegalOperationError.h"
#include "kite/display/BitmapData.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/graphics/RenderContext.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::textures {

using GL = plat::graphics::_internal::NativeOpenGLRenderContext;

// Unset means the formats have not been chosen yet; false means they were chosen and GL has no
// BGRA.
std::optional<bool> TextureBase::supportsBGRA_;
int32_t TextureBase::textureFormat_ = 0;
int32_t TextureBase::textureInternalFormat_ = 0;
// Both maps go from the block index reported by the ATF reader to a GL format: 0 for S3TC, 1 for
// PVRTC, 2 for ETC1. A missing key or a value of 0 means this GL cannot take such blocks.
std::map<int32_t, int32_t> TextureBase::compressedFormats_;
std::map<int32_t, int32_t> TextureBase::compressedFormatsAlpha_;
// -1 until GL has been asked; 0 if it gave no answer, in which case the constructor falls back to
// its own limit.
int32_t TextureBase::maxTextureSize_ = -1;

namespace {

// A missing extension or constant yields 0, which uploadCompressed treats as unsupported.
int32_t extensionEnum(const rt::Ref<rt::Anon>& ext, const char* name) {
    rt::Dynamic v = ext ? ext->get(name) : rt::Dynamic();
    return v.isNull() ? 0 : v.toInt();
}

// The process-wide pixel formats and compressed formats, from the GL of the first texture's context.
void chooseFormats(Context3D& context) {
    GL& gl = *context.gl;
    TextureBase::textureInternalFormat_ = GL::RGBA;
    rt::Ref<rt::Anon> bgra;
    // The assignment inside the condition is deliberate: the loop stops at the first extension
    // found and leaves it in bgra, which stays null if there is none.
    for (const char* name : {"EXT_bgra", "EXT_texture_format_BGRA8888", "APPLE_texture_format_BGRA8888"})
        if ((bgra = gl.getExtension(name))) break;
    if (bgra) {
        TextureBase::supportsBGRA_ = true;
        TextureBase::textureFormat_ = extensionEnum(bgra, "BGRA_EXT");
        // OpenGL ES expects the internal format to match the pixel format, so there both become
        // BGRA; elsewhere the storage stays RGBA and only the incoming pixels are described as
        // BGRA.
        if (context.context_ && context.context_->type == "opengles")
            TextureBase::textureInternalFormat_ = TextureBase::textureFormat_;
    } else {
        TextureBase::supportsBGRA_ = false;
        TextureBase::textureFormat_ = GL::RGBA;
    }
    TextureBase::compressedFormats_.clear();
    TextureBase::compressedFormatsAlpha_.clear();
    if (auto s3tc = gl.getExtension("EXT_texture_compression_s3tc")) {
        TextureBase::compressedFormats_[0] = extensionEnum(s3tc, "COMPRESSED_RGBA_S3TC_DXT1_EXT");
        TextureBase::compressedFormatsAlpha_[0] = extensionEnum(s3tc, "COMPRESSED_RGBA_S3TC_DXT5_EXT");
    }
    if (auto etc1 = gl.getExtension("OES_compressed_ETC1_RGB8_texture")) {
        // ETC1 has no alpha channel, so both maps get the same format; uploadCompressed puts the
        // alpha into a second texture.
        TextureBase::compressedFormats_[2] = extensionEnum(etc1, "ETC1_RGB8_OES");
        TextureBase::compressedFormatsAlpha_[2] = extensionEnum(etc1, "ETC1_RGB8_OES");
    }
    if (auto pvrtc = gl.getExtension("IMG_texture_compression_pvrtc")) {
        TextureBase::compressedFormats_[1] = extensionEnum(pvrtc, "COMPRESSED_RGB_PVRTC_4BPPV1_IMG");
        TextureBase::compressedFormatsAlpha_[1] = extensionEnum(pvrtc, "COMPRESSED_RGBA_PVRTC_4BPPV1_IMG");
    }
}

}  // namespace

// Sizes arrive as 64-bit values so that the range check sees them before they are narrowed.
// Without a context or GL the object still gets its size, but no texture and no formats.
TextureBase::TextureBase(Context3D* context, int64_t width, int64_t height) : context_(rt::WeakRef<Context3D>(context)) {
    GL* gl = context ? context->gl.get() : nullptr;
    if (gl && maxTextureSize_ < 0) {
        rt::Dynamic max = gl->getParameter(GL::MAX_TEXTURE_SIZE);
        maxTextureSize_ = max.isNull() ? 0 : max.toInt();
    }
    // The size is checked before anything is allocated: 4 bytes a pixel in 32 bits would wrap.
    int64_t limit = maxTextureSize_ > 0 ? maxTextureSize_ : 16384;
    // Zero passes, and so does a side equal to the limit.
    if (width < 0 || height < 0 || width > limit || height > limit)
        errors::throwNew<errors::IllegalOperationError>("Texture size out of range");
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    if (!gl) return;
    textureID_ = gl->createTexture();
    textureContext_ = context->context_;
    // This tests whether the optional holds a value, not whether it is true, so a GL without BGRA
    // is not asked again for each texture.
    if (!supportsBGRA_) chooseFormats(*context);
    internalFormat_ = textureInternalFormat_;
    format_ = textureFormat_;
}

// A texture dropped without `dispose` leaves its GL objects to its context (see Context3D::releaseGLObject_).
TextureBase::~TextureBase() {
    // With no GL object left there is nothing to hand over, and the context need not be looked up.
    if (!textureID_ && !glFramebuffer_ && !glDepthRenderbuffer_ && !glStencilRenderbuffer_) return;
    rt::Ref<Context3D> c = context();
    if (!c) return;
    using Kind = Context3D::ReleasedGL;
    c->releaseGLObject_(Kind::TEXTURE, textureID_);
    c->releaseGLObject_(Kind::FRAMEBUFFER, glFramebuffer_);
    c->releaseGLObject_(Kind::RENDERBUFFER, glDepthRenderbuffer_);
    // With a packed depth-stencil format both fields hold the same renderbuffer, which must be
    // handed over only once.
    if (glStencilRenderbuffer_ != glDepthRenderbuffer_) c->releaseGLObject_(Kind::RENDERBUFFER, glStencilRenderbuffer_);
}

rt::Ref<Context3D> TextureBase::context() const { return context_.lock(); }

// Binding goes through the context's own methods rather than straight to GL, with the target
// deciding which one. Passing 0 unbinds.
void TextureBase::bind(GLObject texture) {
    auto c = context();
    if (!c) return;
    if (textureTarget_ == GL::TEXTURE_CUBE_MAP) c->bindGLTextureCubeMap_(texture);
    else c->bindGLTexture2D_(texture);
}

void TextureBase::dispose() {
    if (alphaTexture_) {
        alphaTexture_->dispose();
        alphaTexture_ = nullptr;
    }
    auto c = context();
    if (!c) return;
    c->deleteGLTexture_(textureID_);
    c->deleteGLFramebuffer_(glFramebuffer_);
    // A packed renderbuffer sits in both fields; clearing one keeps it from being deleted twice.
    if (glStencilRenderbuffer_ == glDepthRenderbuffer_) glStencilRenderbuffer_ = 0;
    c->deleteGLRenderbuffer_(glDepthRenderbuffer_);
    c->deleteGLRenderbuffer_(glStencilRenderbuffer_);
}

// Checks the framebuffer that is bound at the moment, so the caller must bind its own first. A
// failure is only logged, as an error or a warning, and the caller carries on. Nothing is queried
// unless the context has error checking on.
void TextureBase::checkFramebuffer(const char* className, bool asError) {
    auto c = context();
    if (!c || !c->gl || !c->enableErrorChecking_) return;
    int32_t status = c->gl->checkFramebufferStatus(GL::FRAMEBUFFER);
    if (status == GL::FRAMEBUFFER_COMPLETE) return;
    rt::String message("Error: Context3D.setRenderToTexture status:" + std::to_string(status) +
                       " width:" + std::to_string(width_) + " height:" + std::to_string(height_));
    rt::PosInfos pos;
    pos.className = rt::String(className);
    if (asError) plat::utils::Log::error(rt::Dynamic(message), pos);
    else plat::utils::Log::report(2, "] WARNING: ", rt::Dynamic(message), pos);
}

// Builds the framebuffer on first use and keeps it for later calls. This version ignores the
// antialiasing and surface arguments. It binds the framebuffer only when it attaches something, so
// a caller must not count on it being bound on return.
TextureBase::GLObject TextureBase::getGLFramebuffer_(bool enableDepthAndStencil, int32_t, int32_t) {
    auto c = context();
    if (!c || !c->gl) return glFramebuffer_;
    GL& gl = *c->gl;
    if (!glFramebuffer_) {
        glFramebuffer_ = gl.createFramebuffer();
        c->bindGLFramebuffer_(glFramebuffer_);
        gl.framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, GL::TEXTURE_2D, textureID_, 0);
        checkFramebuffer("kite.display3D.textures.TextureBase", false);
    }
    // Depth and stencil are added the first time they are asked for, even if the framebuffer was
    // made earlier without them, and stay attached when a later call does not want them.
    if (enableDepthAndStencil && !glDepthRenderbuffer_) {
        c->bindGLFramebuffer_(glFramebuffer_);
        // A positive value is a packed format: one renderbuffer serves both attachments. Otherwise
        // depth and stencil each get their own.
        if (Context3D::glDepthStencil_ > 0) {
            glDepthRenderbuffer_ = glStencilRenderbuffer_ = gl.createRenderbuffer();
            // Storage is allocated for whichever renderbuffer is bound, so each bind must come
            // right before its storage call.
            gl.bindRenderbuffer(GL::RENDERBUFFER, glDepthRenderbuffer_);
            gl.renderbufferStorage(GL::RENDERBUFFER, Context3D::glDepthStencil_, width_, height_);
            gl.framebufferRenderbuffer(GL::FRAMEBUFFER, GL::DEPTH_STENCIL_ATTACHMENT, GL::RENDERBUFFER,
                                       glDepthRenderbuffer_);
        } else {
            glDepthRenderbuffer_ = gl.createRenderbuffer();
            glStencilRenderbuffer_ = gl.createRenderbuffer();
            gl.bindRenderbuffer(GL::RENDERBUFFER, glDepthRenderbuffer_);
            gl.renderbufferStorage(GL::RENDERBUFFER, GL::DEPTH_COMPONENT16, width_, height_);
            gl.bindRenderbuffer(GL::RENDERBUFFER, glStencilRenderbuffer_);
            gl.renderbufferStorage(GL::RENDERBUFFER, GL::STENCIL_INDEX8, width_, height_);
            gl.framebufferRenderbuffer(GL::FRAMEBUFFER, GL::DEPTH_ATTACHMENT, GL::RENDERBUFFER, glDepthRenderbuffer_);
            gl.framebufferRenderbuffer(GL::FRAMEBUFFER, GL::STENCIL_ATTACHMENT, GL::RENDERBUFFER, glStencilRenderbuffer_);
        }
        checkFramebuffer("kite.display3D.textures.TextureBase", false);
        gl.bindRenderbuffer(GL::RENDERBUFFER, 0);
    }
    return glFramebuffer_;
}

bool TextureBase::setSamplerState_(SamplerState* state) { return applySamplerState(state, true); }

// Returns true only if the parameters were sent to GL. A null state or one equal to the cached
// state changes nothing. After a true return the texture is still bound, which lets a caller go on
// to generateMipmapsFor or applyAnisotropy, since both act on the bound texture.
bool TextureBase::applySamplerState(SamplerState* state, bool mipmaps) {
    if (!state || state->equals(samplerState_.get())) return false;
    auto c = context();
    if (!c || !c->gl) return false;
    bind(textureID_);
    int32_t wrapS, wrapT;
    // An unset wrap becomes -1 and ends in the error. Both enum checks come before the first
    // texParameteri, so a bad state leaves the GL parameters and the cached state as they were.
    switch (state->wrap.value_or(-1)) {
        case Context3DWrapMode::CLAMP: wrapS = wrapT = GL::CLAMP_TO_EDGE; break;
        case Context3DWrapMode::CLAMP_U_REPEAT_V: wrapS = GL::CLAMP_TO_EDGE, wrapT = GL::REPEAT; break;
        case Context3DWrapMode::REPEAT: wrapS = wrapT = GL::REPEAT; break;
        case Context3DWrapMode::REPEAT_U_CLAMP_V: wrapS = GL::REPEAT, wrapT = GL::CLAMP_TO_EDGE; break;
        default: errors::throwNew<errors::Error>("wrap bad enum");
    }
    // Every filter other than NEAREST counts as linear here, the anisotropic ones included; their
    // level is set in applyAnisotropy.
    bool nearest = state->filter == Context3DTextureFilter::NEAREST;
    int32_t mag = nearest ? GL::NEAREST : GL::LINEAR;
    int32_t min;
    switch (state->mipfilter.value_or(-1)) {
        case Context3DMipFilter::MIPLINEAR:
            // Without mip levels the minifying filter must not ask for them, because GL treats
            // such a texture as incomplete. NEAREST with MIPLINEAR gives NEAREST_MIPMAP_LINEAR,
            // but plain NEAREST when mipmaps is false.
            min = !mipmaps ? mag : nearest ? GL::NEAREST_MIPMAP_LINEAR : GL::LINEAR_MIPMAP_LINEAR;
            break;
        case Context3DMipFilter::MIPNEAREST:
            min = !mipmaps ? mag : nearest ? GL::NEAREST_MIPMAP_NEAREST : GL::LINEAR_MIPMAP_NEAREST;
            break;
        case Context3DMipFilter::MIPNONE: min = mag; break;
        default: errors::throwNew<errors::Error>("mipfiter bad enum");
    }
    GL& gl = *c->gl;
    gl.texParameteri(textureTarget_, GL::TEXTURE_MIN_FILTER, min);
    gl.texParameteri(textureTarget_, GL::TEXTURE_MAG_FILTER, mag);
    gl.texParameteri(textureTarget_, GL::TEXTURE_WRAP_S, wrapS);
    gl.texParameteri(textureTarget_, GL::TEXTURE_WRAP_T, wrapT);
    // The texture keeps its own copy, so a caller that later changes its state object is still
    // noticed by the comparison at the top.
    if (!samplerState_) samplerState_ = state->clone();
    samplerState_->copyFrom(state);
    return true;
}

// Needs samplerState_ to be set and the texture to be bound, so it belongs after
// applySamplerState. The flag on the cached state keeps the levels from being rebuilt on each
// call.
void TextureBase::generateMipmapsFor(SamplerState* state) {
    auto c = context();
    if (!c || !c->gl) return;
    if (state->mipfilter != Context3DMipFilter::MIPNONE && !samplerState_->mipmapGenerated) {
        c->gl->generateMipmap(textureTarget_);
        samplerState_->mipmapGenerated = true;
    }
}

void TextureBase::applyAnisotropy(SamplerState* state) {
    auto c = context();
    if (!c || !c->gl || Context3D::glMaxTextureMaxAnisotropy_ <= 0) return;
    // Level 1 turns anisotropy off, so going back to a plain filter also undoes an earlier level.
    int32_t level = 1;
    switch (state->filter.value_or(-1)) {
        case Context3DTextureFilter::ANISOTROPIC16X: level = 16; break;
        case Context3DTextureFilter::ANISOTROPIC2X: level = 2; break;
        case Context3DTextureFilter::ANISOTROPIC4X: level = 4; break;
        case Context3DTextureFilter::ANISOTROPIC8X: level = 8; break;
        default: break;
    }
    // A request above what GL offers is lowered: 16 with a maximum of 8 sets 8.
    c->gl->texParameterf(textureTarget_, Context3D::glTextureMaxAnisotropy_,
                         std::min(level, Context3D::glMaxTextureMaxAnisotropy_));
}

void TextureBase::uploadFromImage_(plat::graphics::Image* image) {
    if (textureTarget_ != GL::TEXTURE_2D || !image || !image->buffer) return;
    auto c = context();
    if (!c || !c->gl) return;
    auto& buffer = *image->buffer;
    // Images of 1 or 8 bits a pixel go up as a single alpha channel and skip the colour swap
    // below.
    bool alpha = buffer.bitsPerPixel == 1 || buffer.bitsPerPixel == 8;
    // The process-wide formats are used rather than the texture's own, which a compressed upload
    // may have changed.
    int32_t internal = alpha ? GL::ALPHA : textureInternalFormat_;
    int32_t format = alpha ? GL::ALPHA : textureFormat_;
    const plat::utils::UInt8Array* pixels = &buffer.data.value();
    // Without a BGRA format GL takes RGBA: a copy with blue and red swapped goes up instead.
    plat::utils::UInt8Array swizzled;
    if (!alpha && format == GL::RGBA && buffer.data.value().view) {
        const plat::utils::ArrayBufferView& from = *buffer.data.value().view;
        swizzled = plat::utils::UInt8Array(from.byteLength);
        // Only the bytes the storage holds are read; a copy of a view written past it ends in zeros.
        const int64_t n = std::min<int64_t>(from.storedLength(), swizzled.get_length());
        const uint8_t* in = from.data();
        uint8_t* out = swizzled->data();
        // Moves whole pixels only; bytes 10, 20, 30, 255 become 30, 20, 10, 255. The bound i + 3 <
        // n keeps a cut-off last pixel from being read past its end.
        for (int64_t i = 0; i + 3 < n; i += 4) {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            out[i + 3] = in[i + 3];
        }
        pixels = &swizzled;
    }
    c->bindGLTexture2D_(textureID_);
    c->gl->texImage2D(GL::TEXTURE_2D, 0, internal, buffer.width, buffer.height, 0, format, GL::UNSIGNED_BYTE,
                      pixels->view.get());
    c->bindGLTexture2D_(0);
}

// Gives the image in the form an upload needs, with premultiplied alpha, or null for a missing or
// invalid bitmap. An image that is already premultiplied or opaque is returned itself, not as a
// copy, so callers must not write to it. Others are cloned first, which leaves the bitmap's own
// pixels unchanged.
rt::Ref<plat::graphics::Image> TextureBase::getImage_(display::BitmapData* bitmapData) const {
    if (!bitmapData || !bitmapData->isValid_ || !bitmapData->image) return nullptr;
    auto& image = bitmapData->image;
    if (image->get_premultiplied() || !image->get_transparent()) return image;
    auto copy = image->clone();
    copy->set_premultiplied(true);
    return copy;
}

// Reads an ATF container and uploads the blocks whose format this GL supports. The header is
// checked against the texture's size and shape and tells whether there is alpha, which picks the
// format map for all blocks.
void TextureBase::uploadCompressed(const utils::ByteArray::Ref& data, uint32_t byteOffset, bool cube) {
    auto c = context();
    if (!c || !c->gl) return;
    GL& gl = *c->gl;
    auto reader = rt::make<_internal::ATFReader>(data, byteOffset);
    bool hasAlpha = reader->readHeader(width_, height_, cube);
    bind(textureID_);
    bool uploaded = false;
    reader->readTextures([&](int32_t side, int32_t level, int32_t index, int32_t w, int32_t h, int32_t length,
                             const rt::Ref<plat::utils::Bytes>& block) {
        auto& formats = hasAlpha ? compressedFormatsAlpha_ : compressedFormats_;
        auto found = formats.find(index);
        // Blocks in formats this GL lacks are skipped without an error; uploaded stays false if
        // that happens to all of them.
        if (found == formats.end() || found->second == 0) return;
        int32_t target = cube ? CubeTexture::sideToTarget_(side) : GL::TEXTURE_2D;
        uploaded = true;
        format_ = internalFormat_ = found->second;
        std::span<const uint8_t> bytes(block->getData(), static_cast<size_t>(length));
        // With ETC1 and alpha a block holds two images of equal size, colour first and alpha
        // second. A length of 4096 sends bytes 0 to 2047 to this texture and 2048 to 4095 to
        // alphaTexture_.
        if (hasAlpha && index == 2) {
            size_t half = static_cast<size_t>(length / 2);
            gl.compressedTexImage2D(target, level, internalFormat_, w, h, 0, bytes.subspan(0, half));
            // Made on the first such block and reused for the remaining levels and faces.
            if (!alphaTexture_) {
                if (cube)
                    alphaTexture_ = rt::make<CubeTexture>(c.get(), width_, Context3DTextureFormat::COMPRESSED,
                                                          optimizeForRenderToTexture_, streamingLevels_);
                else
                    alphaTexture_ = rt::make<Texture>(c.get(), width_, height_, Context3DTextureFormat::COMPRESSED,
                                                      optimizeForRenderToTexture_, streamingLevels_);
            }
            alphaTexture_->format_ = alphaTexture_->internalFormat_ = found->second;
            bind(alphaTexture_->textureID_);
            gl.compressedTexImage2D(target, level, alphaTexture_->internalFormat_, w, h, 0, bytes.subspan(half, half));
            // The next block's colour half goes to the bound texture, so this one must be bound
            // again.
            bind(textureID_);
        } else {
            gl.compressedTexImage2D(target, level, internalFormat_, w, h, 0, bytes);
        }
    });
    if (!uploaded) {
        // Nothing this GL can show: a fully transparent level 0, in the process-wide formats.
        auto zeros = plat::utils::UInt8Array(static_cast<int32_t>(int64_t{width_} * height_ * 4));
        // A cube map needs all six faces; they share the one zeroed array, and the texture is
        // still bound from above.
        for (int32_t face = 0; face < (cube ? 6 : 1); ++face)
            gl.texImage2D(cube ? CubeTexture::sideToTarget_(face) : GL::TEXTURE_2D, 0, textureInternalFormat_, width_,
                          height_, 0, textureFormat_, GL::UNSIGNED_BYTE, zeros.view.get());
    }
    bind(0);
}

void TextureBase::registerClass() {
    // Puts the process-wide values back to "not asked yet", so the next texture with a GL queries
    // the size limit and formats again instead of using those of an earlier context.
    rt::Registry::addResetHook([] {
        supportsBGRA_.reset();
        textureFormat_ = textureInternalFormat_ = 0;
        compressedFormats_.clear();
        compressedFormatsAlpha_.clear();
        maxTextureSize_ = -1;
    });
    rt::ClassBuilder<TextureBase, events::EventDispatcher>("kite.display3D.textures.TextureBase")
        .field("__format", &TextureBase::format_)
        .field("__height", &TextureBase::height_)
        .field("__internalFormat", &TextureBase::internalFormat_)
        .field("__optimizeForRenderToTexture", &TextureBase::optimizeForRenderToTexture_)
        .field("__samplerState", &TextureBase::samplerState_)
        .field("__streamingLevels", &TextureBase::streamingLevels_)
        .field("__textureTarget", &TextureBase::textureTarget_)
        .field("__width", &TextureBase::width_)
        .field("__alphaTexture", &TextureBase::alphaTexture_)
        .method("dispose", &TextureBase::dispose)
        .method("__uploadFromImage", &TextureBase::uploadFromImage_)
        .method("__getImage", &TextureBase::getImage_)
        .method("__setSamplerState", &TextureBase::setSamplerState_);
}

}  // namespace kite::display3D::textures
