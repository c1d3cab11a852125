/*
 * Gives a state record its starting values, removes deleted GL names from its binding caches and
 * exposes part of the record by name. The caches let a bind be skipped when GL already holds the
 * object, so they must never claim more than GL really has. That is why forgetGLObject_ has to run
 * for a name once GL deletes it, before the name can be handed out again.
 */
#include "kite/display3D/_internal/Context3DState.h"

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/textures/TextureBase.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

// Sets only the Code fields: a Code left alone is an empty optional, meaning no value, while the
// other fields have initializers in the class or start empty. Source ONE with destination ZERO
// makes additive blending write the source unchanged.
Context3DState::Context3DState()
    : blendDestinationAlphaFactor(Context3DBlendFactor::ZERO),
      blendSourceAlphaFactor(Context3DBlendFactor::ONE),
      blendDestinationRGBFactor(Context3DBlendFactor::ZERO),
      blendSourceRGBFactor(Context3DBlendFactor::ONE),
      culling(Context3DTriangleFace::NONE),
      depthCompareMode(Context3DCompareMode::LESS),
      stencilCompareMode(Context3DCompareMode::ALWAYS),
      stencilDepthFail(Context3DStencilAction::KEEP),
      stencilFail(Context3DStencilAction::KEEP),
      stencilPass(Context3DStencilAction::KEEP),
      stencilTriangleFace(Context3DTriangleFace::FRONT_AND_BACK) {}

// Defined here because the header only forward-declares Program3D, SamplerState and TextureBase,
// and the includes above complete them for releasing the references.
Context3DState::~Context3DState() = default;

// Name 0 means nothing is bound. Without the early return it would match every empty unit record
// and turn it into an unknown one.
void Context3DState::forgetGLObject_(GLObject object) {
    if (object == 0) return;
    for (GLObject* cache : {&currentGLArrayBuffer_, &currentGLElementArrayBuffer_, &currentGLFramebuffer_,
                            &currentGLTexture2D_, &currentGLTextureCubeMap_, &primaryGLFramebuffer_})
        if (*cache == object) *cache = 0;
    // GL unbinds a deleted texture from every unit, and a deleted buffer from every attribute that uses it.
    // Names of different kinds may be equal, so a matching record becomes unknown (sent again), never 0.
    for (int32_t u = 0; u < kCachedUnits; ++u) {
        // Deleting buffer 7 also hits a unit that holds texture 7. Marked unknown, the unit costs
        // one extra bind; marked 0, it would pass for empty while GL still has the texture there.
        if (glTexture2DUnits_[u] == object) glTexture2DUnits_[u] = kUnknownGLObject;
        if (glTextureCubeMapUnits_[u] == object) glTextureCubeMapUnits_[u] = kUnknownGLObject;
    }
    // Only the pointer depends on the buffer, so the enabled flag and the constant value stay
    // known. The buffer field keeps the old name and means something only while pointerKnown is
    // true.
    for (VertexAttribute& a : glVertexAttributes_)
        if (a.buffer == object) a.pointerKnown = false;
}

void Context3DState::registerClass() {
    using S = Context3DState;
    // The texture and sampler lists, the viewport and the GL object caches are not registered, so
    // scripts see the requested state and the enable flags but cannot put a cache out of step with
    // GL.
    rt::ClassBuilder<S>("kite.display3D._internal.Context3DState")
        .constructor<>()
        .field("backBufferEnableDepthAndStencil", &S::backBufferEnableDepthAndStencil)
        .field("blendDestinationAlphaFactor", &S::blendDestinationAlphaFactor)
        .field("blendSourceAlphaFactor", &S::blendSourceAlphaFactor)
        .field("blendDestinationRGBFactor", &S::blendDestinationRGBFactor)
        .field("blendSourceRGBFactor", &S::blendSourceRGBFactor)
        .field("colorMaskRed", &S::colorMaskRed)
        .field("colorMaskGreen", &S::colorMaskGreen)
        .field("colorMaskBlue", &S::colorMaskBlue)
        .field("colorMaskAlpha", &S::colorMaskAlpha)
        .field("culling", &S::culling)
        .field("depthCompareMode", &S::depthCompareMode)
        .field("depthMask", &S::depthMask)
        .field("program", &S::program)
        .field("renderToTexture", &S::renderToTexture)
        .field("renderToTextureAntiAlias", &S::renderToTextureAntiAlias)
        .field("renderToTextureDepthStencil", &S::renderToTextureDepthStencil)
        .field("renderToTextureSurfaceSelector", &S::renderToTextureSurfaceSelector)
        .field("scissorEnabled", &S::scissorEnabled)
        .field("scissorRectangle", &S::scissorRectangle)
        .field("stencilCompareMode", &S::stencilCompareMode)
        .field("stencilDepthFail", &S::stencilDepthFail)
        .field("stencilFail", &S::stencilFail)
        .field("stencilPass", &S::stencilPass)
        .field("stencilReadMask", &S::stencilReadMask)
        .field("stencilReferenceValue", &S::stencilReferenceValue)
        .field("stencilTriangleFace", &S::stencilTriangleFace)
        .field("stencilWriteMask", &S::stencilWriteMask)
        .field("shader", &S::shader)
        .field("__enableGLBlend", &S::enableGLBlend_)
        .field("__enableGLCullFace", &S::enableGLCullFace_)
        .field("__enableGLDepthTest", &S::enableGLDepthTest_)
        .field("__enableGLScissorTest", &S::enableGLScissorTest_)
        .field("__enableGLStencilTest", &S::enableGLStencilTest_)
        .field("__frontFaceGLCCW", &S::frontFaceGLCCW_)
        .field("__glBlendEquation", &S::glBlendEquation_);
}

}  // namespace kite::display3D::_internal
