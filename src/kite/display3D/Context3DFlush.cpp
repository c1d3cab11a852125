// State setters, and the flush that sends GL only what differs between requested and applied state.
#include "kite/display/Stage.h"
#include "kite/display/Stage3D.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DProgramFormat.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/errors/IllegalOperationError.h"
#include "runtime/Number.h"
#include "runtime/Reflect.h"

namespace kite::display3D {

using display::_internal::SamplerState;

namespace {

// Calls "__enable" or "__disable" of a display shader by name, so that any shader class serves.
void callShader(const rt::Ref<rt::Object>& shader, const char* method) {
    // A null shader is a no-op, so flushGLProgram_ can pass both the outgoing and the incoming
    // shader without testing either.
    if (!shader) return;
    rt::Dynamic self(shader);
    rt::Reflect::callMethod(rt::Reflect::field(self, method), {});
}

// Returns the sampler entry for an index, growing the list and creating the entry on demand.
// Asking for 5 on an empty list resizes it to 6 and creates entry 5, leaving 0 to 4 null until
// they are asked for. The index must not be negative, because the cast to size_t would turn it
// into a huge size; setSamplerStateAt returns early for that reason.
SamplerState& samplerAt(_internal::Context3DState& s, int32_t sampler) {
    auto i = static_cast<size_t>(sampler);
    if (s.samplerStates.size() <= i) s.samplerStates.resize(i + 1);
    if (!s.samplerStates[i]) s.samplerStates[i] = rt::make<SamplerState>();
    return *s.samplerStates[i];
}

}  // namespace

// ---- Setters

void Context3D::setBlendFactors(Code sourceFactor, Code destinationFactor) {
    // The RGB pair is reused for alpha, which lets flushGLBlend_ take its plain blendFunc path.
    setBlendFactorsSeparate(sourceFactor, destinationFactor, sourceFactor, destinationFactor);
}

// Stores the four factors for flushGLBlend_ to translate later, so an invalid code is not rejected
// here but at the next flush that sees a difference. The blend equation, by contrast, is set
// straight away.
void Context3D::setBlendFactorsSeparate(Code sourceRGB, Code destinationRGB, Code sourceAlpha, Code destinationAlpha) {
    // Pending drawing is flushed before the first write, while the requested state still holds the
    // old factors. The other setters keep the same order.
    flushPendingDraw_();
    state_->blendSourceRGBFactor = sourceRGB;
    state_->blendDestinationRGBFactor = destinationRGB;
    state_->blendSourceAlphaFactor = sourceAlpha;
    state_->blendDestinationAlphaFactor = destinationAlpha;
    setGLBlendEquation_(GL::FUNC_ADD);
}

void Context3D::setColorMask(bool red, bool green, bool blue, bool alpha) {
    flushPendingDraw_();
    state_->colorMaskRed = red;
    state_->colorMaskGreen = green;
    state_->colorMaskBlue = blue;
    state_->colorMaskAlpha = alpha;
}

void Context3D::setCulling(Code triangleFaceToCull) {
    flushPendingDraw_();
    state_->culling = triangleFaceToCull;
}

void Context3D::setDepthTest(bool depthMask, Code passCompareMode) {
    flushPendingDraw_();
    state_->depthMask = depthMask;
    state_->depthCompareMode = passCompareMode;
}

// Makes the program current and seeds the context's sampler entries from the ones the program
// carries. A null program just clears the slot and leaves the sampler entries as they were.
void Context3D::setProgram(const rt::Ref<Program3D>& program) {
    flushPendingDraw_();
    state_->program = program;
    // A display shader and a Program3D are exclusive here: clearing the shader makes the next
    // flushGLProgram_ disable whichever one is still applied.
    state_->shader = nullptr;
    if (!program) return;
    auto& own = state_->samplerStates;
    for (size_t i = 0; i < program->samplerStates_.size(); ++i) {
        const auto& theirs = program->samplerStates_[i];
        if (i < own.size() && own[i]) {
            // An existing entry is overwritten in place, so it stays the same object.
            own[i]->copyFrom(theirs.get());
        } else if (theirs) {
            if (own.size() <= i) own.resize(i + 1);
            // The entry is cloned rather than shared because setSamplerStateAt modifies entries in
            // place, and a shared one would carry those edits back into the program.
            own[i] = theirs->clone();
        }
    }
}

// Replaces wrap, filter and mipfilter only; other fields of the entry, such as textureAlpha, keep
// their values. A negative index is ignored.
void Context3D::setSamplerStateAt(int32_t sampler, Code wrap, Code filter, Code mipfilter) {
    flushPendingDraw_();
    if (sampler < 0) return;
    SamplerState& s = samplerAt(*state_, sampler);
    s.wrap = wrap;
    s.filter = filter;
    s.mipfilter = mipfilter;
}

// Null turns scissoring off and leaves the stored rectangle alone. Otherwise the rectangle is
// copied, so later changes to the caller's object have no effect. Scaling and flipping wait until
// flushGLScissor_, when the render target is known.
void Context3D::setScissorRectangle(const geom::Rectangle* rectangle) {
    flushPendingDraw_();
    if (!rectangle) {
        state_->scissorEnabled = false;
        return;
    }
    state_->scissorEnabled = true;
    state_->scissorRectangle = *rectangle;
}

// The last action, taken when the stencil test itself fails, is kept as stencilFail, and the
// both-pass action as stencilPass. flushGLStencil_ hands them to GL in a different order from this
// parameter list.
void Context3D::setStencilActions(Code triangleFace, Code compareMode, Code actionOnBothPass, Code actionOnDepthFail,
                                  Code actionOnDepthPassStencilFail) {
    flushPendingDraw_();
    state_->stencilTriangleFace = triangleFace;
    state_->stencilCompareMode = compareMode;
    state_->stencilPass = actionOnBothPass;
    state_->stencilDepthFail = actionOnDepthFail;
    state_->stencilFail = actionOnDepthPassStencilFail;
}

void Context3D::setStencilReferenceValue(int32_t referenceValue, int32_t readMask, int32_t writeMask) {
    flushPendingDraw_();
    state_->stencilReferenceValue = referenceValue;
    state_->stencilReadMask = readMask;
    state_->stencilWriteMask = writeMask;
}

// Puts the texture in the requested slot, growing the list as needed; null empties the slot and
// flushGLTextures_ then binds 0 on that unit. A negative index is ignored.
void Context3D::setTextureAt(int32_t sampler, const rt::Ref<textures::TextureBase>& texture) {
    flushPendingDraw_();
    if (sampler < 0) return;
    auto i = static_cast<size_t>(sampler);
    if (state_->textures.size() <= i) state_->textures.resize(i + 1);
    state_->textures[i] = texture;
}

// ---- Flush

void Context3D::flushGL_() {
    flushPendingDraw_();
    // The program goes first because flushGLTextures_ ends by writing uniforms, and GL applies
    // uniform1i to the program in use at that moment.
    flushGLProgram_();
    flushGLFramebuffer_();
    flushGLViewport_();
    flushGLBlend_();
    flushGLColor_();
    flushGLCulling_();
    flushGLDepth_();
    flushGLScissor_();
    flushGLStencil_();
    flushGLTextures_();
}

// Brings shader and program in line with the request, then refreshes the vertical flip for AGAL
// programs. R is the requested state and A the applied one, here and in the other flush methods.
void Context3D::flushGLProgram_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (A.shader != R.shader) {
        // The old shader is disabled before the new one is enabled, so that its teardown cannot
        // undo the new one's setup. The program switch below follows the same order.
        callShader(A.shader, "__disable");
        callShader(R.shader, "__enable");
        A.shader = R.shader;
    }
    if (A.program != R.program) {
        if (A.program) A.program->disable_();
        if (R.program) R.program->enable_();
        A.program = R.program;
    }
    if (!R.program || R.program->format_ != Context3DProgramFormat::AGAL || !positionScale_) return;
    // Y is negated when drawing to a texture or outside a stage context, and left alone on the
    // stage: a stage context gives 1.0, and the same context with a render texture gives -1.0.
    // This runs even if the program is unchanged, since the target may have changed since the last
    // flush.
    positionScale_.set(1, (!isStageContext_() || R.renderToTexture) ? -1.0 : 1.0);
    R.program->setPositionScale_(positionScale_);
}

// Binds the render texture's framebuffer or the primary one, then sets depth test, stencil test
// and front face to suit that target. Those three are passed on at each flush, even when the
// binding is already right.
void Context3D::flushGLFramebuffer_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (R.renderToTexture) {
        if (A.renderToTexture != R.renderToTexture || A.renderToTextureSurfaceSelector != R.renderToTextureSurfaceSelector) {
            GLObject framebuffer = R.renderToTexture->getGLFramebuffer_(
                R.renderToTextureDepthStencil, R.renderToTextureAntiAlias, R.renderToTextureSurfaceSelector);
            bindGLFramebuffer_(framebuffer);
            A.renderToTexture = R.renderToTexture;
            A.renderToTextureAntiAlias = R.renderToTextureAntiAlias;
            A.renderToTextureDepthStencil = R.renderToTextureDepthStencil;
            A.renderToTextureSurfaceSelector = R.renderToTextureSurfaceSelector;
        }
        setGLDepthTest_(R.renderToTextureDepthStencil);
        setGLStencilTest_(R.renderToTextureDepthStencil);
        // Mirroring y reverses triangle winding, so the front face has to follow the flip. True is
        // passed in the same cases in which flushGLProgram_ uses -1.0, here for a texture and
        // below for a context that is not the stage's.
        setGLFrontFace_(true);
        return;
    }
    // Without a stage, a back buffer of 0 by 0 means there is nothing to draw to, so the flush
    // stops with an error. A render texture returns earlier and does not need a configured back
    // buffer.
    if (!stage_ && backBufferWidth == 0 && backBufferHeight == 0)
        errors::throwNew<errors::Error>("Context3D backbuffer has not been configured");
    if (A.renderToTexture || A.currentGLFramebuffer_ != R.primaryGLFramebuffer_ ||
        A.backBufferEnableDepthAndStencil != R.backBufferEnableDepthAndStencil) {
        bindGLFramebuffer_(R.primaryGLFramebuffer_);
        // Clearing the applied texture makes a later return to that same texture count as a change
        // and rebind its framebuffer.
        A.renderToTexture = nullptr;
        A.backBufferEnableDepthAndStencil = R.backBufferEnableDepthAndStencil;
    }
    setGLDepthTest_(R.backBufferEnableDepthAndStencil);
    setGLStencilTest_(R.backBufferEnableDepthAndStencil);
    setGLFrontFace_(!isStageContext_());
}

// Chooses the viewport from the target: the whole texture, the back buffer's place within the
// window, or the whole back buffer at the origin.
void Context3D::flushGLViewport_() {
    flushPendingDraw_();
    if (!gl) return;
    auto& R = *state_;
    if (R.renderToTexture) {
        auto* t = R.renderToTexture.get();
        int32_t w = 0, h = 0;
        // A cube face is square, so its one size serves as width and height. A texture that is
        // neither a cube nor TEXTURE_2D leaves the viewport at 0 by 0.
        if (auto* cube = dynamic_cast<textures::CubeTexture*>(t)) w = h = cube->size_;
        else if (t->textureTarget_ == GL::TEXTURE_2D) w = t->width_, h = t->height_;
        setGLViewport_(0, 0, w, h);
        return;
    }
    if (isStageContext_()) {
        double scale = windowScale();
        int32_t width = backBufferWidth, height = backBufferHeight;
        // Without a Stage3D and without best resolution, the back buffer size is in window units
        // and is scaled to pixels: 800 by 600 at scale 2 becomes 1600 by 1200. In the other cases
        // the size is used as it is.
        if (!stage3D_ && !backBufferWantsBestResolution_) {
            width = rt::num::truncToInt32(width * scale);
            height = rt::num::truncToInt32(height * scale);
        }
        int32_t x = stage3D_ ? rt::num::truncToInt32(stage3D_->get_x()) : 0;
        // GL counts y from the bottom edge, so the top offset is converted. A window 600 high at
        // scale 1, with a 400 high back buffer and a Stage3D at y 50, gives 600 - 400 - 50 = 150.
        int32_t y = rt::num::truncToInt32(windowHeight() * scale - height - (stage3D_ ? stage3D_->get_y() : 0));
        setGLViewport_(x, y, width, height);
        return;
    }
    setGLViewport_(0, 0, backBufferWidth, backBufferHeight);
}

// Sends blend factors only if at least one of the four differs. A null or unknown factor throws
// from getGLBlend_ before the blend function is set and before the applied factors are updated, so
// the next flush meets the same difference again.
void Context3D::flushGLBlend_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (A.blendSourceRGBFactor == R.blendSourceRGBFactor && A.blendDestinationRGBFactor == R.blendDestinationRGBFactor &&
        A.blendSourceAlphaFactor == R.blendSourceAlphaFactor &&
        A.blendDestinationAlphaFactor == R.blendDestinationAlphaFactor)
        return;
    setGLBlend_(true);
    if (!gl) return;
    // When colour and alpha use the same pair, a single blendFunc covers both; otherwise the four
    // factors are sent separately.
    if (R.blendDestinationRGBFactor == R.blendDestinationAlphaFactor && R.blendSourceRGBFactor == R.blendSourceAlphaFactor) {
        int32_t s = getGLBlend_(R.blendSourceRGBFactor);
        gl->blendFunc(s, getGLBlend_(R.blendDestinationRGBFactor));
    } else {
        int32_t s = getGLBlend_(R.blendSourceRGBFactor);
        int32_t d = getGLBlend_(R.blendDestinationRGBFactor);
        int32_t sa = getGLBlend_(R.blendSourceAlphaFactor);
        gl->blendFuncSeparate(s, d, sa, getGLBlend_(R.blendDestinationAlphaFactor));
    }
    A.blendSourceRGBFactor = R.blendSourceRGBFactor;
    A.blendDestinationRGBFactor = R.blendDestinationRGBFactor;
    A.blendSourceAlphaFactor = R.blendSourceAlphaFactor;
    A.blendDestinationAlphaFactor = R.blendDestinationAlphaFactor;
}

void Context3D::flushGLColor_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (A.colorMaskRed == R.colorMaskRed && A.colorMaskGreen == R.colorMaskGreen && A.colorMaskBlue == R.colorMaskBlue &&
        A.colorMaskAlpha == R.colorMaskAlpha)
        return;
    if (gl) gl->colorMask(R.colorMaskRed, R.colorMaskGreen, R.colorMaskBlue, R.colorMaskAlpha);
    A.colorMaskRed = R.colorMaskRed;
    A.colorMaskGreen = R.colorMaskGreen;
    A.colorMaskBlue = R.colorMaskBlue;
    A.colorMaskAlpha = R.colorMaskAlpha;
}

// Applies face culling. NONE switches it off; the other faces switch it on and then pick the side.
// The applied value is recorded last, so a throw leaves the difference standing for the next
// flush.
void Context3D::flushGLCulling_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (A.culling == R.culling) return;
    if (R.culling == Context3DTriangleFace::NONE) {
        setGLCullFace_(false);
    } else {
        setGLCullFace_(true);
        int32_t face;
        switch (R.culling.value_or(-1)) {
            case Context3DTriangleFace::BACK: face = GL::BACK; break;
            case Context3DTriangleFace::FRONT: face = GL::FRONT; break;
            case Context3DTriangleFace::FRONT_AND_BACK: face = GL::FRONT_AND_BACK; break;
            // An unset or unknown face ends here. The throw also means that face has a value
            // whenever cullFace is reached.
            default: errors::throwNew<errors::IllegalOperationError>();
        }
        if (gl) gl->cullFace(face);
    }
    A.culling = R.culling;
}

void Context3D::flushGLDepth_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    bool depthBuffer = R.renderToTexture ? R.renderToTextureDepthStencil : R.backBufferEnableDepthAndStencil;
    // Depth writes need a depth buffer on the current target, so the effective mask is compared
    // and recorded, not the requested one. With depthMask true but no depth buffer, false is
    // applied; moving to a target that has one then shows up as a change without another
    // setDepthTest call.
    bool mask = R.depthMask && depthBuffer;
    if (mask != A.depthMask) {
        if (gl) gl->depthMask(mask);
        A.depthMask = mask;
    }
    if (A.depthCompareMode == R.depthCompareMode) return;
    int32_t mode = R.depthCompareMode ? getGLCompareMode_(R.depthCompareMode) : -1;
    // Null and out-of-range modes are rejected here because getGLCompareMode_ would quietly map
    // them to EQUAL. The accepted codes are 0 to 7, and the -1 used for null never gets as far as
    // depthFunc.
    if (!R.depthCompareMode || *R.depthCompareMode < 0 || *R.depthCompareMode > 7)
        errors::throwNew<errors::IllegalOperationError>();
    if (gl) gl->depthFunc(mode);
    A.depthCompareMode = R.depthCompareMode;
}

// Switches the scissor test and sends the rectangle in whole pixels. When the test is turned off
// the applied rectangle is kept, since GL keeps its scissor box too; turning the test on again
// with the same rectangle needs no new scissor call.
void Context3D::flushGLScissor_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (!R.scissorEnabled) {
        if (A.scissorEnabled) {
            setGLScissorTest_(false);
            A.scissorEnabled = false;
        }
        return;
    }
    setGLScissorTest_(true);
    A.scissorEnabled = true;
    const geom::Rectangle& r = R.scissorRectangle;
    int32_t x = rt::num::truncToInt32(r.x), y = rt::num::truncToInt32(r.y), w = rt::num::truncToInt32(r.width), h = rt::num::truncToInt32(r.height);
    // At best resolution the rectangle is scaled to pixels. The original doubles are multiplied
    // before truncation, which keeps fractions: 10.5 at scale 2 gives 21, where truncating first
    // would give 20.
    if (backBufferWantsBestResolution_) {
        double scale = windowScale();
        x = rt::num::truncToInt32(r.x * scale);
        y = rt::num::truncToInt32(r.y * scale);
        w = rt::num::truncToInt32(r.width * scale);
        h = rt::num::truncToInt32(r.height * scale);
    }
    // On the window's own back buffer y is turned to count from the bottom: at scale 1, a window
    // 600 high and a rectangle at y 10 with height 100 give 600 - 100 - 10 = 490. Render textures
    // and Stage3D contexts keep y as it stands.
    if (!R.renderToTexture && !stage3D_) y = rt::num::truncToInt32(windowHeight() * windowScale()) - h - y;
    // The comparison uses the converted values, so a change of window size, scale or target
    // resends the box even if the requested rectangle is the same.
    const geom::Rectangle& applied = A.scissorRectangle;
    if (applied.x == x && applied.y == y && applied.width == w && applied.height == h) return;
    if (gl) gl->scissor(x, y, w, h);
    A.scissorRectangle = geom::Rectangle(x, y, w, h);
}

// Handles three groups separately: the actions with their face, the write mask, and the compare
// function with its reference value and read mask. Changing only the reference value therefore
// costs one stencilFunc call.
void Context3D::flushGLStencil_() {
    flushPendingDraw_();
    auto& R = *state_;
    auto& A = *contextState_;
    if (A.stencilTriangleFace != R.stencilTriangleFace || A.stencilPass != R.stencilPass ||
        A.stencilDepthFail != R.stencilDepthFail || A.stencilFail != R.stencilFail) {
        // GL expects the actions in the order stencil fail, depth fail, both pass.
        if (gl)
            gl->stencilOpSeparate(getGLTriangleFace_(R.stencilTriangleFace), getGLStencilAction_(R.stencilFail),
                                  getGLStencilAction_(R.stencilDepthFail), getGLStencilAction_(R.stencilPass));
        A.stencilTriangleFace = R.stencilTriangleFace;
        A.stencilPass = R.stencilPass;
        A.stencilDepthFail = R.stencilDepthFail;
        A.stencilFail = R.stencilFail;
    }
    if (R.stencilWriteMask != A.stencilWriteMask) {
        if (gl) gl->stencilMask(R.stencilWriteMask);
        A.stencilWriteMask = R.stencilWriteMask;
    }
    if (A.stencilCompareMode == R.stencilCompareMode && A.stencilReferenceValue == R.stencilReferenceValue &&
        A.stencilReadMask == R.stencilReadMask)
        return;
    if (gl) gl->stencilFunc(getGLCompareMode_(R.stencilCompareMode), R.stencilReferenceValue, R.stencilReadMask);
    A.stencilCompareMode = R.stencilCompareMode;
    A.stencilReferenceValue = R.stencilReferenceValue;
    A.stencilReadMask = R.stencilReadMask;
}

// Binds each requested texture to the unit of the same index and applies its sampler state. For
// AGAL programs it also binds a separate alpha texture where the sampler asks for one. Slots are
// rebound on each flush rather than skipped when unchanged.
void Context3D::flushGLTextures_() {
    flushPendingDraw_();
    if (!gl) return;
    auto& R = *state_;
    auto& A = *contextState_;
    bool agal = R.program && R.program->format_ == Context3DProgramFormat::AGAL;
    // TEXTURE_2D is a capability on desktop GL only.
    const bool desktop = gl->type.view() == "opengl";
    for (size_t i = 0; i < R.textures.size(); ++i) {
        const rt::Ref<textures::TextureBase>& texture = R.textures[i];
        SamplerState& state = samplerAt(R, static_cast<int32_t>(i));
        int32_t unit = static_cast<int32_t>(i);
        // The unit is selected even for an empty slot, so that the 0 bound below clears this unit
        // and not the one used before.
        setGLActiveTexture_(unit);
        if (texture) {
            if (texture->textureTarget_ == GL::TEXTURE_2D) bindGLTexture2D_(texture->getTexture_());
            else bindGLTextureCubeMap_(texture->getTexture_());
            if (desktop) gl->enable(GL::TEXTURE_2D);
            if (A.textures.size() <= i) A.textures.resize(i + 1);
            if (A.textures[i] != texture) A.textures[i] = texture;
            // This follows the bind because GL sets texture parameters on the texture bound to the
            // active unit.
            texture->setSamplerState_(&state);
        } else {
            bindGLTexture2D_(0);
        }
        if (!agal || !state.textureAlpha) continue;
        // Alpha textures sit four units above their colour texture, so sampler 1 uses unit 5.
        setGLActiveTexture_(unit + 4);
        auto& enabled = R.program->agalAlphaSamplerEnabled_;
        // The program may have no flag uniform for this sampler; the texture is then still bound
        // and only the uniform write is left out.
        Uniform* flag = i < enabled.size() ? enabled[i].get() : nullptr;
        auto alpha = texture ? texture->alphaTexture_ : nullptr;
        if (alpha) {
            if (alpha->textureTarget_ == GL::TEXTURE_2D) bindGLTexture2D_(alpha->getTexture_());
            else bindGLTextureCubeMap_(alpha->getTexture_());
            alpha->setSamplerState_(&state);
            if (flag) gl->uniform1i(flag->location, 1);
            if (desktop) gl->enable(GL::TEXTURE_2D);
        } else {
            // With no alpha texture the unit is cleared and the flag set to 0, so neither the
            // binding nor the flag of an earlier texture lingers.
            bindGLTexture2D_(0);
            if (flag) gl->uniform1i(flag->location, 0);
        }
    }
}

// ---- Mappings

int32_t Context3D::getGLBlend_(Code factor) {
    // An unset factor becomes -1 and joins unknown codes in the default branch, which throws. The
    // compare, stencil and face mappings below fall back to a value instead.
    switch (factor.value_or(-1)) {
        case Context3DBlendFactor::DESTINATION_ALPHA: return GL::DST_ALPHA;
        case Context3DBlendFactor::DESTINATION_COLOR: return GL::DST_COLOR;
        case Context3DBlendFactor::ONE: return GL::ONE;
        case Context3DBlendFactor::ONE_MINUS_DESTINATION_ALPHA: return GL::ONE_MINUS_DST_ALPHA;
        case Context3DBlendFactor::ONE_MINUS_DESTINATION_COLOR: return GL::ONE_MINUS_DST_COLOR;
        case Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA: return GL::ONE_MINUS_SRC_ALPHA;
        case Context3DBlendFactor::ONE_MINUS_SOURCE_COLOR: return GL::ONE_MINUS_SRC_COLOR;
        case Context3DBlendFactor::SOURCE_ALPHA: return GL::SRC_ALPHA;
        case Context3DBlendFactor::SOURCE_COLOR: return GL::SRC_COLOR;
        case Context3DBlendFactor::ZERO: return GL::ZERO;
        default: errors::throwNew<errors::IllegalOperationError>();
    }
}

int32_t Context3D::getGLCompareMode_(Code mode) {
    switch (mode.value_or(-1)) {
        case Context3DCompareMode::ALWAYS: return GL::ALWAYS;
        case Context3DCompareMode::EQUAL: return GL::EQUAL;
        case Context3DCompareMode::GREATER: return GL::GREATER;
        case Context3DCompareMode::GREATER_EQUAL: return GL::GEQUAL;
        case Context3DCompareMode::LESS: return GL::LESS;
        case Context3DCompareMode::LESS_EQUAL: return GL::LEQUAL;
        case Context3DCompareMode::NEVER: return GL::NEVER;
        case Context3DCompareMode::NOT_EQUAL: return GL::NOTEQUAL;
        // Null and unknown modes become EQUAL. The stencil path relies on this fallback, while
        // flushGLDepth_ does its own check and throws.
        default: return GL::EQUAL;
    }
}

int32_t Context3D::getGLStencilAction_(Code action) {
    switch (action.value_or(-1)) {
        case Context3DStencilAction::DECREMENT_SATURATE: return GL::DECR;
        case Context3DStencilAction::DECREMENT_WRAP: return GL::DECR_WRAP;
        case Context3DStencilAction::INCREMENT_SATURATE: return GL::INCR;
        case Context3DStencilAction::INCREMENT_WRAP: return GL::INCR_WRAP;
        case Context3DStencilAction::INVERT: return GL::INVERT;
        case Context3DStencilAction::SET: return GL::REPLACE;
        case Context3DStencilAction::ZERO: return GL::ZERO;
        // KEEP has no case of its own, so it is also the result for null and unknown actions,
        // which leave the stencil value unchanged.
        default: return GL::KEEP;
    }
}

int32_t Context3D::getGLTriangleFace_(Code face) {
    switch (face.value_or(-1)) {
        case Context3DTriangleFace::BACK: return GL::BACK;
        case Context3DTriangleFace::FRONT: return GL::FRONT;
        case Context3DTriangleFace::NONE: return GL::NONE;
        // Both faces are the fallback, so stencil actions with an unset face apply to front and
        // back alike. flushGLCulling_ does not use this mapping, because it must reject an unset
        // face.
        default: return GL::FRONT_AND_BACK;
    }
}

}  // namespace kite::display3D
