#pragma once
// The base of the GPU textures: one GL texture of a context, its target and size, the GL formats of its
// pixel data, the framebuffer and renderbuffers that render into it (made on demand), a copy of the sampler
// state last applied (so an unchanged state costs no GL call), and an optional companion alpha texture.
// Uncompressed data takes the process-wide formats, chosen by the first texture.
#include <cstdint>
#include <map>
#include <optional>

#include "kite/events/EventDispatcher.h"
#include "kite/utils/ByteArray.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace plat::graphics {
class Image;
class RenderContext;
}  // namespace plat::graphics
namespace kite::display {
class BitmapData;
}
namespace kite::display::_internal {
class SamplerState;
}
namespace kite::display3D {
class Context3D;
}

namespace kite::display3D::textures {

class TextureBase : public events::EventDispatcher {
public:
    using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
    using GLObject = plat::graphics::_internal::GLObject;
    using SamplerState = display::_internal::SamplerState;

    // Refuses a negative size or one above the GL's largest texture with "Texture size out of range", before
    // any GL object exists.
    TextureBase(Context3D* context, int64_t width, int64_t height);
    ~TextureBase() override;

    rt::Ref<TextureBase> alphaTexture_;
    rt::WeakRef<Context3D> context_;
    int32_t format_ = 0;
    GLObject glDepthRenderbuffer_ = 0;
    GLObject glFramebuffer_ = 0;
    GLObject glStencilRenderbuffer_ = 0;
    int32_t height_ = 0;
    int32_t internalFormat_ = 0;
    bool optimizeForRenderToTexture_ = false;
    rt::Ref<SamplerState> samplerState_;
    int32_t streamingLevels_ = 0;
    rt::Ref<plat::graphics::RenderContext> textureContext_;
    GLObject textureID_ = 0;
    int32_t textureTarget_ = GL::TEXTURE_2D;
    int32_t width_ = 0;

    static std::optional<bool> supportsBGRA_;
    static int32_t textureFormat_;
    static int32_t textureInternalFormat_;
    static std::map<int32_t, int32_t> compressedFormats_;
    static std::map<int32_t, int32_t> compressedFormatsAlpha_;
    static int32_t maxTextureSize_;

    virtual void dispose();
    virtual GLObject getGLFramebuffer_(bool enableDepthAndStencil, int32_t antiAlias, int32_t surfaceSelector);
    virtual GLObject getTexture_() { return textureID_; }
    // Applies the state to the GL texture; false when it equals the texture's copy (no GL call).
    virtual bool setSamplerState_(SamplerState* state);
    // Replaces level 0 of a 2D texture with the image's pixels (ALPHA for one byte a pixel).
    void uploadFromImage_(plat::graphics::Image* image);
    // The image an upload of the bitmap data sends, premultiplied: null when the bitmap data is invalid or has
    // no image; a premultiplied copy of a transparent image that is not, leaving the bitmap data's own alone.
    rt::Ref<plat::graphics::Image> getImage_(display::BitmapData* bitmapData) const;

    // The size of mip level n of a dimension: 0 from a shift of 32 on.
    static int32_t levelSize_(int32_t size, uint32_t level) { return level >= 32 ? 0 : size >> level; }

    static void registerClass();

protected:
    rt::Ref<Context3D> context() const;
    // The base sampler step; `mipmaps` false keeps the minification filter off the mip levels.
    bool applySamplerState(SamplerState* state, bool mipmaps);
    // Mipmap generation once per texture, and the anisotropy level, on this texture's target.
    void generateMipmapsFor(SamplerState* state);
    void applyAnisotropy(SamplerState* state);
    // Completeness test of the bound framebuffer when the context checks errors; a warning.
    void checkFramebuffer(const char* className, bool asError);
    // Reads the ATF container and uploads its blocks, to the faces of a cube texture when `cube`.
    void uploadCompressed(const utils::ByteArray::Ref& data, uint32_t byteOffset, bool cube);
    void bind(GLObject texture);
};

}  // namespace kite::display3D::textures
