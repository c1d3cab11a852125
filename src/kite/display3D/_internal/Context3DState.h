#pragma once
// The render state of a GPU context as a plain record. A context holds two: the state its setters asked for
// and the state last sent to GL, which also carries the GL binding caches that every context drawing into
// one GL context shares. The defaults are a new GL context's state.
#include <cstdint>
#include <vector>

#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/geom/Rectangle.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace kite::display::_internal {
class SamplerState;
}
namespace kite::display3D {
class Program3D;
namespace textures {
class TextureBase;
}
}  // namespace kite::display3D

namespace kite::display3D::_internal {

class Context3DState : public rt::Object {
public:
    using GLObject = plat::graphics::_internal::GLObject;

    Context3DState();
    ~Context3DState() override;

    bool backBufferEnableDepthAndStencil = false;
    Code blendDestinationAlphaFactor;
    Code blendSourceAlphaFactor;
    Code blendDestinationRGBFactor;
    Code blendSourceRGBFactor;
    bool colorMaskRed = true;
    bool colorMaskGreen = true;
    bool colorMaskBlue = true;
    bool colorMaskAlpha = true;
    Code culling;
    Code depthCompareMode;
    bool depthMask = true;
    rt::Ref<Program3D> program;
    rt::Ref<textures::TextureBase> renderToTexture;
    int32_t renderToTextureAntiAlias = 0;
    bool renderToTextureDepthStencil = false;
    int32_t renderToTextureSurfaceSelector = 0;
    std::vector<rt::Ref<display::_internal::SamplerState>> samplerStates;
    bool scissorEnabled = false;
    geom::Rectangle scissorRectangle;
    Code stencilCompareMode;
    Code stencilDepthFail;
    Code stencilFail;
    Code stencilPass;
    int32_t stencilReadMask = 255;
    int32_t stencilReferenceValue = 0;
    Code stencilTriangleFace;
    int32_t stencilWriteMask = 255;
    std::vector<rt::Ref<textures::TextureBase>> textures;
    // A display shader of the hardware renderer, the alternative to `program`; reached by name
    // ("__enable", "__disable") so that any shader class serves.
    rt::Ref<rt::Object> shader;

    GLObject currentGLArrayBuffer_ = 0;
    GLObject currentGLElementArrayBuffer_ = 0;
    GLObject currentGLFramebuffer_ = 0;
    GLObject currentGLTexture2D_ = 0;
    GLObject currentGLTextureCubeMap_ = 0;
    bool enableGLBlend_ = false;
    bool enableGLCullFace_ = false;
    bool enableGLDepthTest_ = false;
    bool enableGLScissorTest_ = false;
    bool enableGLStencilTest_ = false;
    bool frontFaceGLCCW_ = true;
    int32_t glBlendEquation_ = 0x8006;
    int32_t glViewport_[4] = {-1, -1, -1, -1};  // x, y, width, height; a new context's is the window's, not known here
    GLObject primaryGLFramebuffer_ = 0;
    GLObject rttDepthGLRenderbuffer_ = 0;
    GLObject rttGLFramebuffer_ = 0;
    GLObject rttGLRenderbuffer_ = 0;
    GLObject rttStencilGLRenderbuffer_ = 0;

    // What GL holds for the texture units and vertex attributes below these counts (higher ones are sent
    // every time). A unit of -1 is not known: every bind is sent until the next activeTexture.
    static constexpr GLObject kUnknownGLObject = ~GLObject{0};
    static constexpr int32_t kCachedUnits = 16;
    static constexpr int32_t kCachedAttributes = 16;
    int32_t activeGLTextureUnit_ = -1;
    GLObject glTexture2DUnits_[kCachedUnits] = {};
    GLObject glTextureCubeMapUnits_[kCachedUnits] = {};
    struct VertexAttribute {
        bool enabled = false;
        bool pointerKnown = false;  // the pointer below is the one GL holds
        bool constantKnown = false;  // the constant value below is the one GL holds
        bool normalized = false;
        GLObject buffer = 0;
        int32_t size = 0, type = 0, stride = 0, offset = 0;
        float constant[4] = {};
    };
    VertexAttribute glVertexAttributes_[kCachedAttributes];
    // The program GL uses (the last one enabled through its Program3D), whose uniform record the context's
    // uniform operations read and write; null when not known.
    rt::Ref<Program3D> glProgramInUse_;

    // The binding record of the active unit, or null when the unit is not known or not cached.
    GLObject* textureUnitSlot_(bool cube) {
        if (activeGLTextureUnit_ < 0 || activeGLTextureUnit_ >= kCachedUnits) return nullptr;
        return cube ? &glTextureCubeMapUnits_[activeGLTextureUnit_] : &glTexture2DUnits_[activeGLTextureUnit_];
    }

    // Every binding cache that names `object` forgets it: GL reuses deleted names, and a cache still naming
    // one would skip the bind of the next object that gets the name.
    void forgetGLObject_(GLObject object);

    static void registerClass();
};

}  // namespace kite::display3D::_internal
