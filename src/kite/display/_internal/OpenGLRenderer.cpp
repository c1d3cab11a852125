/*
 * Draws a tree of display objects through a Context3D, either to the stage or into a bitmap.
 * resize_ comes first, as it fixes the drawn area and the projections; render_ then puts the
 * context into a known state, sets the clip, hands the root to renderDrawable_ and presents.
 * Dispatch goes by drawable type to the Context3D* helpers, which get this renderer passed in to
 * draw with. Whether there is a default render target decides the vertical orientation and where
 * the drawn area comes from. The arrays of per-draw shader values are static, so all renderers
 * write to the same ones.
 */
#include "kite/display/_internal/OpenGLRenderer.h"

#include <cmath>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/display/CairoRenderer.h"
#include "plat/graphics/cairo/Cairo.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Graphics.h"
#include "kite/display/Stage.h"
#include "kite/display/_internal/Context3DBitmap.h"
#include "kite/display/_internal/Context3DBitmapData.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/Context3DDisplayObjectContainer.h"
#include "kite/display/_internal/Context3DGraphics.h"
#include "kite/display/_internal/Context3DSimpleButton.h"
#include "kite/display/_internal/Context3DTextField.h"
#include "kite/display/_internal/Context3DTilemap.h"
#include "kite/display/_internal/Context3DVideo.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/SavedRenderTarget.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

using display3D::Context3D;
using Factor = display3D::Context3DBlendFactor;

// These stay null until the first renderer is constructed or a reset runs; resetSharedValues fills
// them as a set.
rt::Ref<OpenGLRenderer::FloatValues> OpenGLRenderer::alphaValue_;
rt::Ref<OpenGLRenderer::FloatValues> OpenGLRenderer::colorMultipliersValue_;
rt::Ref<OpenGLRenderer::FloatValues> OpenGLRenderer::colorOffsetsValue_;
rt::Ref<OpenGLRenderer::FloatValues> OpenGLRenderer::emptyColorValue_;
rt::Ref<OpenGLRenderer::BoolValues> OpenGLRenderer::hasColorTransformValue_;
rt::Ref<OpenGLRenderer::FloatValues> OpenGLRenderer::textureSizeValue_;
geom::Rectangle OpenGLRenderer::scissorRectangle_;

namespace {

// The shared per-draw arrays at their first values.
void resetSharedValues() {
    using R = OpenGLRenderer;
    // New arrays are made instead of refilling the old ones, so a reference taken before a reset
    // still points at the earlier array.
    R::alphaValue_ = rt::make<R::FloatValues>(std::initializer_list<double>{1});
    R::colorMultipliersValue_ = rt::make<R::FloatValues>(std::initializer_list<double>{0, 0, 0, 0});
    R::colorOffsetsValue_ = rt::make<R::FloatValues>(std::initializer_list<double>{0, 0, 0, 0});
    R::emptyColorValue_ = rt::make<R::FloatValues>(std::initializer_list<double>{0, 0, 0, 0});
    R::hasColorTransformValue_ = rt::make<R::BoolValues>(std::initializer_list<bool>{false});
    R::textureSizeValue_ = rt::make<R::FloatValues>(std::initializer_list<double>{0, 0});
    R::scissorRectangle_ = geom::Rectangle();
}

// Blend equations as GL numbers, for the modes that blend factors alone can't express.
constexpr int32_t GL_MIN = 0x8007;
constexpr int32_t GL_MAX = 0x8008;
constexpr int32_t GL_FUNC_REVERSE_SUBTRACT = 0x800B;

// An object's own mask and scroll rectangle, off while it is drawn into a bitmap, back on every way out.
struct DetachedClip {
    // A null object is allowed: render_ passes the result of a cast, which is null for a bare
    // BitmapData, and then both constructor and destructor do nothing.
    explicit DetachedClip(DisplayObject* object) : object(object) {
        if (!object) return;
        mask = object->mask_;
        scrollRect = object->scrollRect_;
        object->mask_ = nullptr;
        object->scrollRect_.reset();
    }
    ~DetachedClip() {
        if (!object) return;
        object->mask_ = mask;
        object->scrollRect_ = scrollRect;
    }
    // Not owned. render_ holds its own reference, declared earlier than this guard and so released
    // after it.
    DisplayObject* object;
    // Keeps the mask alive while the object's own reference to it is null.
    rt::Ref<DisplayObject> mask;
    std::optional<geom::Rectangle> scrollRect;
};

}  // namespace

// The context may be null, or have no gl; the drawing methods check for this and return early.
OpenGLRenderer::OpenGLRenderer(rt::Ref<Context3D> context, rt::Ref<BitmapData> defaultRenderTarget)
    : context3D_(std::move(context)) {
    if (context3D_) {
        context_ = context3D_->context_;
        gl = context3D_->gl;
    }
    defaultRenderTarget_ = std::move(defaultRenderTarget);
    // Selects the projection in getMatrix_. With GL's origin at the bottom, the stage needs y
    // turned over to have its first row at the top, while a bitmap's texture takes its first row
    // at the bottom.
    flipped_ = !defaultRenderTarget_;
    // The first renderer with a working gl asks for the texture limit and stores it for everyone.
    // An answer that isn't a positive number leaves it unset, so the next renderer asks again.
    if (!Graphics::maxTextureWidth && gl) {
        const rt::Dynamic size = gl->getParameter(GL::MAX_TEXTURE_SIZE);
        if (size.isNumber() && size.toInt() > 0) {
            Graphics::maxTextureWidth = size.toInt();
            Graphics::maxTextureHeight = size.toInt();
        }
    }
    // alphaValue_ stands for the whole set. Making the arrays again for each renderer would part
    // existing holders from the shared values.
    if (!alphaValue_) resetSharedValues();
    values_ = rt::make<FloatValues>();
    values_->items.assign(16, 0.0);
    identity_ = rt::make<FloatValues>(std::initializer_list<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    runUpload_ = rt::make<plat::utils::ArrayBufferView>(std::nullopt, 8);
    softwareRenderer_ = rt::make<CairoRenderer>();
    type_ = "opengl";
    setBlendMode_(BlendMode::NORMAL);
    if (context3D_) context3D_->setGLBlend_(true);
    initShaders_();
}

OpenGLRenderer::~OpenGLRenderer() {
    // The context's pointer does not keep this renderer alive and would dangle. A run still held
    // back at this point is dropped, not drawn.
    if (context3D_ && context3D_->pendingDraw_ == this) context3D_->pendingDraw_ = nullptr;
}

// ---- Frame

void OpenGLRenderer::clear_() {
    if (!context3D_) return;
    // A run held back is drawn first. When drawing it cleared the stage (the frame's first draw clears it),
    // that is the clear it would have had when it was asked for: clearing again would wipe it.
    const bool wasCleared = cleared_;
    context3D_->flushPendingDraw_();
    if (!wasCleared && cleared_) return;
    if (!stage_ || stage_->transparent_) {
        context3D_->clear(0, 0, 0, 0, 0, 0, 1);
    } else {
        // A missing component counts as 0: a colorSplit_ of just {0.5} clears to (0.5, 0, 0).
        // Alpha is fixed at 1 because this stage is opaque.
        const std::vector<double>& c = stage_->colorSplit_;
        auto at = [&c](size_t i) { return i < c.size() ? c[i] : 0.0; };
        context3D_->clear(at(0), at(1), at(2), 1, 0, 0, 1);
    }
    cleared_ = true;
}

void OpenGLRenderer::render_(IBitmapDrawable& object) {
    if (!context3D_) return;
    // A listener may drop the last other reference to the object while it is being drawn; this one
    // keeps it alive until the call ends.
    rt::Ref<rt::Object> keep(dynamic_cast<rt::Object*>(&object));
    Context3D& context = *context3D_;
    // The context can carry settings from whatever used it before, so every setting that 2D
    // drawing depends on is stated again instead of assumed.
    context.setColorMask(true, true, true, true);
    context.setCulling(display3D::Context3DTriangleFace::NONE);
    context.setDepthTest(false, display3D::Context3DCompareMode::ALWAYS);
    context.setStencilActions();
    context.setStencilReferenceValue(0, 0, 0);
    context.setScissorRectangle(nullptr);

    // setBlendMode_ returns early when the mode is unchanged. Forgetting the mode first forces the
    // factors to be sent again, even if the last frame also ended in NORMAL.
    blendMode_.reset();
    setBlendMode_(BlendMode::NORMAL);

    // Every frame starts with no mask in force: a frame cut short (a listener that threw, children
    // removed mid-walk) leaves nothing behind for the next one.
    stencilReference_ = 0;
    numClipRects_ = 0;
    maskObjects_.clear();
    maskObjectPushes_.clear();

    // Nothing is drawn outside the drawn area, nor outside a draw's own clip (kept in target pixels).
    geom::Rectangle area(offsetX_, offsetY_, displayWidth_, displayHeight_);
    if (targetClip_) {
        geom::Rectangle clip = *targetClip_;
        clip.contract_(area.x, area.y, area.width, area.height);
        // A clip lying wholly outside the area can come out of contract_ with a negative size; it
        // is turned into an empty one, which shows nothing.
        if (clip.width < 0) clip.width = 0;
        if (clip.height < 0) clip.height = 0;
        // The clip becomes the bottom entry of the clip stack. numClipRects_, not the vector's
        // size, says how many entries are in force, so slots left from earlier frames are
        // overwritten and not removed.
        if (clipRects_.empty()) clipRects_.emplace_back();
        clipRects_[0] = clip;
        numClipRects_ = 1;
        scissorRect_(&clip);
    } else {
        scissorRectangle_ = area;
        context.setScissorRectangle(&scissorRectangle_);
    }

    // A frame cut short by a throw still draws the run it held back, where it stands.
    auto draw = [this](IBitmapDrawable& drawable) {
        try {
            renderDrawable_(&drawable);
        } catch (...) {
            // The exception then goes on to the caller, so present is not reached for this frame.
            flushBitmapRun_();
            throw;
        }
    };
    if (defaultRenderTarget_) {
        // This covers the root alone: objects below it keep their masks and scroll rectangles. The
        // guard has to outlive draw, since the root's clip is looked at during drawing.
        DetachedClip detached(dynamic_cast<DisplayObject*>(&object));
        draw(object);
    } else {
        // Looks at the scale on the diagonal only: a world transform with a = 2 counts as
        // upscaled, and so does a = 0.5, while a pure shift does not. Drawing into a bitmap leaves
        // the flag as it was.
        upscaled_ = worldTransform_ && (worldTransform_->a != 1 || worldTransform_->d != 1);
        draw(object);
        // Blacks out the margins around the drawn area. With width_ 1000, offsetX_ 100 and
        // displayWidth_ 800, the left bar covers 0 to 100 and the right one starts at 900; its
        // width of 1000 runs past the window, where there are no pixels to clear.
        if (offsetX_ > 0 || offsetY_ > 0) {
            if (offsetX_ > 0) {
                fillBar(0, 0, offsetX_, height_);
                fillBar(offsetX_ + displayWidth_, 0, width_, height_);
            }
            if (offsetY_ > 0) {
                fillBar(0, 0, width_, offsetY_);
                fillBar(0, offsetY_ + displayHeight_, width_, height_);
            }
            // Without this the last bar's rectangle would stay in force and clip whatever is drawn
            // next.
            context.setScissorRectangle(nullptr);
        }
    }
    context.present();
}

void OpenGLRenderer::fillBar(int32_t x, int32_t y, int32_t width, int32_t height) {
    scissorRectangle_.setTo(x, y, width, height);
    context3D_->setScissorRectangle(&scissorRectangle_);
    // The clear below goes straight to gl, so the scissor set on the context has to reach gl
    // first; otherwise the clear could wipe the picture instead of the bar.
    context3D_->flushGL_();
    if (!gl) return;
    gl->clearColor(0, 0, 0, 1);
    gl->clear(GL::COLOR_BUFFER_BIT);
}

void OpenGLRenderer::resize_(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    // For a bitmap the arguments are merely recorded; the drawn area is the bitmap's own size,
    // with no margins.
    if (defaultRenderTarget_) {
        offsetX_ = offsetY_ = 0;
        displayWidth_ = defaultRenderTarget_->width;
        displayHeight_ = defaultRenderTarget_->height;
    } else {
        const geom::Matrix m = worldTransform_ ? *worldTransform_ : geom::Matrix();
        const double w = stage_ ? stage_->stageWidth : 0, h = stage_ ? stage_->stageHeight : 0;
        // The size is measured from the rounded offset, so the far edge is rounded as a position.
        // With stageWidth 1001, a = 0.4 and tx = 10.4, the edge lies at 410.8; offsetX_ is 10 and
        // the width round(400.8) = 401, ending at 411. Rounding 400.4 by itself would end at 410.
        offsetX_ = rt::num::roundToInt32(m.tx);
        offsetY_ = rt::num::roundToInt32(m.ty);
        displayWidth_ = rt::num::roundToInt32(w * m.a + m.tx - offsetX_);
        displayHeight_ = rt::num::roundToInt32(h * m.d + m.ty - offsetY_);
    }
    // Counts the offset twice, for a margin of equal size on both sides: 800 drawn with an offset
    // of 100 spans 1000.
    const double totalWidth = displayWidth_ + 2.0 * offsetX_, totalHeight = displayHeight_ + 2.0 * offsetY_;
    projection_.createOrtho(0, totalWidth, 0, totalHeight, -1000, 1000);
    // Same span with bottom and top exchanged, which puts y = 0 at the top edge.
    projectionFlipped_.createOrtho(0, totalWidth, totalHeight, 0, -1000, 1000);
}

// The result is one array per renderer, rewritten by the next call: use or copy its numbers before
// asking for another matrix.
const rt::Ref<OpenGLRenderer::FloatValues>& OpenGLRenderer::getMatrix_(const geom::Matrix& transform,
                                                       std::optional<PixelSnapping> pixelSnapping) {
    geom::Matrix m = transform;
    if (worldTransform_) m.concat(*worldTransform_);
    // AUTO snaps only upright content at about its natural size, where a fractional position would
    // blur it. With a and d at 1.0005, tx 10.6 becomes 11; at a scale of 1.5 it stays 10.6.
    // Without a value there is no snapping.
    const bool snap = pixelSnapping == PixelSnapping::ALWAYS ||
                      (pixelSnapping == PixelSnapping::AUTO && m.b == 0 && m.c == 0 && m.a > 0.999 && m.a < 1.001 &&
                       m.d > 0.999 && m.d < 1.001);
    if (snap) {
        m.tx = rt::num::roundToInt32(m.tx);
        m.ty = rt::num::roundToInt32(m.ty);
    }
    matrix_.identity();
    // Column-major order: a and b fill the first column, c and d the second, and the translation
    // sits in the fourth, at 12 and 13.
    matrix_.set(0, m.a);
    matrix_.set(1, m.b);
    matrix_.set(4, m.c);
    matrix_.set(5, m.d);
    matrix_.set(12, m.tx);
    matrix_.set(13, m.ty);
    // The projection goes last because snapping above needs the translation in target pixels,
    // before it is scaled to clip space.
    matrix_.append(flipped_ ? projectionFlipped_ : projection_);
    values_->items.resize(16);
    for (int32_t i = 0; i < 16; ++i) values_->items[i] = matrix_.get(i);
    return values_;
}

// With gl the result includes the world transform and the projection; without it, just the given
// transform. Either way it is a reference to matrix_, which the next call overwrites.
plat::math::Matrix4& OpenGLRenderer::getMatrix(const geom::Matrix& transform) {
    if (gl) {
        const rt::Ref<FloatValues>& values = getMatrix_(transform, PixelSnapping::AUTO);
        for (int32_t i = 0; i < 16; ++i) matrix_.set(i, values->items[i]);
    } else {
        matrix_.identity();
        matrix_.set(0, transform.a);
        matrix_.set(1, transform.b);
        matrix_.set(4, transform.c);
        matrix_.set(5, transform.d);
        matrix_.set(12, transform.tx);
        matrix_.set(13, transform.ty);
    }
    return matrix_;
}

void OpenGLRenderer::setViewport() {
    if (context3D_) context3D_->setGLViewport_(offsetX_, offsetY_, displayWidth_, displayHeight_);
}

// ---- Blend modes

void OpenGLRenderer::setBlendMode_(std::optional<BlendMode> value) {
    // An override beats whatever mode an object asks for, so a whole draw can be forced into one
    // mode.
    if (overrideBlendMode_) value = overrideBlendMode_;
    // Spares the context repeated calls, at a price: factors changed directly on the context go
    // unnoticed here until blendMode_ is reset.
    if (value == blendMode_) return;
    blendMode_ = value;
    if (!context3D_) return;
    Context3D& context = *context3D_;
    switch (value.value_or(BlendMode::NORMAL)) {
        case BlendMode::ADD: context.setBlendFactors(Factor::ONE, Factor::ONE); break;
        case BlendMode::DARKEN:
            // GL's MIN and MAX equations ignore the factors and compare the two colours channel by
            // channel: 0.5 over 0.8 gives 0.5 here and 0.8 for LIGHTEN.
            context.setBlendFactors(Factor::ONE, Factor::ONE);
            context.setGLBlendEquation_(GL_MIN);
            break;
        case BlendMode::LIGHTEN:
            context.setBlendFactors(Factor::ONE, Factor::ONE);
            context.setGLBlendEquation_(GL_MAX);
            break;
        case BlendMode::MULTIPLY:
            // Gives source * destination + destination * (1 - source alpha). Opaque 0.5 over 0.8
            // gives 0.4, and a fully transparent source leaves the destination as it was.
            context.setBlendFactors(Factor::DESTINATION_COLOR, Factor::ONE_MINUS_SOURCE_ALPHA);
            break;
        // Gives source + destination * (1 - source): 0.5 over 0.8 is 0.5 + 0.4 = 0.9, so the sum
        // never passes 1.
        case BlendMode::SCREEN: context.setBlendFactors(Factor::ONE, Factor::ONE_MINUS_SOURCE_COLOR); break;
        case BlendMode::SUBTRACT:
            context.setBlendFactors(Factor::ONE, Factor::ONE);
            // The reversed equation takes the source away from the destination: 0.5 over 0.8
            // leaves 0.3.
            context.setGLBlendEquation_(GL_FUNC_REVERSE_SUBTRACT);
            break;
        // Modes without a case, and no mode at all, blend as NORMAL. The source factor is ONE
        // because colours are expected already multiplied by their alpha.
        default: context.setBlendFactors(Factor::ONE, Factor::ONE_MINUS_SOURCE_ALPHA); break;
    }
}

// ---- Dispatch

void OpenGLRenderer::renderDrawable_(IBitmapDrawable* object) {
    if (!object) return;
    // The type tag picks the helper and the cast then confirms the class; an object whose class
    // does not match its tag is skipped. A type without a case draws nothing.
    switch (drawableTypeOf_(*object)) {
        case BITMAP_DATA:
            if (auto* b = dynamic_cast<BitmapData*>(object)) Context3DBitmapData::renderDrawable(*b, *this);
            break;
        case BITMAP:
            if (auto* b = dynamic_cast<Bitmap*>(object)) Context3DBitmap::renderDrawable(*b, *this);
            break;
        case SHAPE:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DDisplayObject::renderDrawable(*o, *this);
            break;
        case SPRITE:
        case STAGE:
            if (auto* c = dynamic_cast<DisplayObjectContainer*>(object))
                Context3DDisplayObjectContainer::renderDrawable(*c, *this);
            break;
        case SIMPLE_BUTTON:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DSimpleButton::renderDrawable(*o, *this);
            break;
        case TEXT_FIELD:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DTextField::renderDrawable(*o, *this);
            break;
        case VIDEO:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DVideo::renderDrawable(*o, *this);
            break;
        case TILEMAP:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DTilemap::renderDrawable(*o, *this);
            break;
        default: break;
    }
}

// Same choice as renderDrawable_, but calling the helpers' mask versions, which draw an object as
// a mask shape.
void OpenGLRenderer::renderDrawableMask_(IBitmapDrawable* object) {
    if (!object) return;
    switch (drawableTypeOf_(*object)) {
        case BITMAP_DATA:
            if (auto* b = dynamic_cast<BitmapData*>(object)) Context3DBitmapData::renderDrawableMask(*b, *this);
            break;
        case BITMAP:
            if (auto* b = dynamic_cast<Bitmap*>(object)) Context3DBitmap::renderDrawableMask(*b, *this);
            break;
        case SHAPE:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DDisplayObject::renderDrawableMask(*o, *this);
            break;
        case SPRITE:
        case STAGE:
            if (auto* c = dynamic_cast<DisplayObjectContainer*>(object))
                Context3DDisplayObjectContainer::renderDrawableMask(*c, *this);
            break;
        case SIMPLE_BUTTON:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DSimpleButton::renderDrawableMask(*o, *this);
            break;
        case TEXT_FIELD:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DTextField::renderDrawableMask(*o, *this);
            break;
        case TILEMAP:
            if (auto* o = dynamic_cast<DisplayObject*>(object)) Context3DTilemap::renderDrawableMask(*o, *this);
            break;
        default: break;
    }
}

// ---- Render targets

void OpenGLRenderer::setRenderTarget(BitmapData* renderTarget) {
    defaultRenderTarget_ = rt::Ref<BitmapData>(renderTarget);
    flipped_ = !renderTarget;
    // Going back to the stage (null) leaves the bitmap's sizes and projections in place, so
    // resize_ has to be called before the stage is drawn again.
    if (renderTarget) resize_(renderTarget->width, renderTarget->height);
}

void OpenGLRenderer::renderFilterPass(BitmapData* source, Shader* shader, bool smooth, bool clear) {
    // The pass draws into defaultRenderTarget_, so setRenderTarget has to name a bitmap first;
    // without one nothing happens.
    if (!source || !shader || !defaultRenderTarget_ || !context3D_) return;
    Context3D& context = *context3D_;
    {
        // The inner block ends this guard's life before clearShader_ runs, so the context's
        // earlier target is back by then.
        display3D::_internal::SavedRenderTarget saved(context);
        context.setRenderToTexture(defaultRenderTarget_->getTexture(&context), false);
        // Passing false keeps what is already in the target, so this pass is drawn on top of it.
        if (clear) context.clear(0, 0, 0, 0, 0, 0, 1);
        // initShader_ may answer a different shader from the one given, so its result is the one
        // to use; the local reference keeps it alive through the draw.
        rt::Ref<Shader> chosen = initShader_(shader);
        setShader(chosen.get());
        // Full alpha and no colour transform, so that the shader alone changes the picture. These
        // values go in after setShader and before updateShader, which passes them on for the quad.
        applyAlpha(1);
        applyBitmapData(source, smooth);
        applyColorTransform(nullptr);
        applyMatrix(getMatrix_(source->renderTransform_, PixelSnapping::AUTO));
        updateShader();
        drawQuad_(*source);
    }
    clearShader_();
}

void OpenGLRenderer::drawGL_(BitmapData& target, DisplayObject& object) {
    if (!context3D_) return;
    // Declared before the target changes, so the earlier target comes back on return and also when
    // render_ throws.
    display3D::_internal::SavedRenderTarget saved(*context3D_);
    context3D_->setRenderToTexture(target.getTexture(context3D_.get()), true);
    // The drawn area and the orientation still come from defaultRenderTarget_ and the last
    // resize_, not from target, so both should describe the same bitmap.
    render_(object);
}

void OpenGLRenderer::copyShader_(HardwareRenderer& other) {
    // Any other kind of renderer is ignored and the current shader stays.
    if (auto* o = dynamic_cast<OpenGLRenderer*>(&other)) copyShader(*o);
}

// ---- Seams and registration

namespace {

// What BitmapData.draw asks of a hardware renderer: the draw's placement, alpha, colours, blend mode and
// smoothing set on a renderer drawing into the bitmap, its clip kept in the bitmap's pixels.
class BitmapDrawRenderer final : public display::OpenGLRenderer {
public:
    explicit BitmapDrawRenderer(rt::Ref<_internal::OpenGLRenderer> renderer) : renderer(std::move(renderer)) {}
    display3D::Context3D* context3D_() const override { return renderer->context3D_.get(); }
    void resize_(int32_t width, int32_t height) override { renderer->resize_(width, height); }
    // All of the draw's state is copied before rendering starts. It stays on the wrapped renderer
    // afterwards, and the next draw overwrites it. The drawn area is not part of it, so resize_
    // has to come first.
    void render_(IBitmapDrawable& source, const BitmapData::DrawState& state) override {
        _internal::OpenGLRenderer& r = *renderer;
        r.allowSmoothing_ = state.allowSmoothing;
        r.overrideBlendMode_ = state.overrideBlendMode;
        r.setWorldTransform_(state.worldTransform);
        r.worldAlpha_ = state.worldAlpha;
        r.worldColorTransform_ = state.worldColorTransform;
        // The reset matters when a renderer is used again: an earlier draw's clip would otherwise
        // cut this one.
        if (state.clipRect) r.targetClip_ = *state.clipRect;
        else r.targetClip_.reset();
        r.render_(source);
    }
    rt::Ref<_internal::OpenGLRenderer> renderer;
};

}  // namespace

void OpenGLRenderer::registerClass() {
    using R = OpenGLRenderer;
    // The renderers that GPU caches and GPU draws into bitmap data are made with; a reset keeps them.
    auto install = [] {
        HardwareRenderer::factory_ = [](Context3D* context, BitmapData* target) -> rt::Ref<DisplayObjectRenderer> {
            // No context means no renderer, so callers have to handle a null result.
            if (!context) return nullptr;
            return rt::make<R>(rt::Ref<Context3D>(context), rt::Ref<BitmapData>(target));
        };
        HardwareRenderer::compatible_ = [](const Graphics& graphics) { return Context3DGraphics::isCompatible(graphics); };
        BitmapData::makeOpenGLRenderer_ = [](Context3D& context, BitmapData& target) -> rt::Ref<display::OpenGLRenderer> {
            auto renderer = rt::make<R>(rt::Ref<Context3D>(&context), rt::Ref<BitmapData>(&target));
            return rt::make<BitmapDrawRenderer>(renderer);
        };
    };
    install();
    // The hook outlives this function, so it holds its own copy of install.
    rt::Registry::addResetHook([install] {
        install();
        resetSharedValues();
    });
    // Both "gl" and "__gl" reach the same field. By-name callers may leave out the constructor's
    // render target and the scissor rectangle, which are then null, and the last argument of the
    // filter pass, which is then true and clears the target.
    rt::ClassBuilder<R, DisplayObjectRenderer>("kite.display.OpenGLRenderer")
        .constructor<rt::Ref<Context3D>, rt::Ref<BitmapData>>(rt::defaults(rt::Ref<BitmapData>()))
        .field("gl", &R::gl)
        .field("__gl", &R::gl)
        .field("__context3D", &R::context3D_)
        .field("__currentShader", &R::currentShader_)
        .field("__defaultRenderTarget", &R::defaultRenderTarget_)
        .field("__defaultShader", &R::defaultShader_)
        .field("__displayHeight", &R::displayHeight_)
        .field("__displayWidth", &R::displayWidth_)
        .field("__flipped", &R::flipped_)
        .field("__height", &R::height_)
        .field("__numClipRects", &R::numClipRects_)
        .field("__offsetX", &R::offsetX_)
        .field("__offsetY", &R::offsetY_)
        .field("__softwareRenderer", &R::softwareRenderer_)
        .field("__stencilReference", &R::stencilReference_)
        .field("__upscaled", &R::upscaled_)
        .field("__width", &R::width_)
        .method("__renderDrawable", &R::renderDrawable_)
        .method("__renderDrawableMask", &R::renderDrawableMask_)
        .method("__scissorRect", &R::scissorRect_, rt::defaults(static_cast<const geom::Rectangle*>(nullptr)))
        .method("__suspendClipAndMask", &R::suspendClipAndMask)
        .method("__resumeClipAndMask", &R::resumeClipAndMask)
        .method("__cleanup", &R::cleanup_)
        .method("__setRenderTarget", &R::setRenderTarget)
        .method("__renderFilterPass", &R::renderFilterPass, rt::defaults(true))
        .method("setViewport", &R::setViewport)
        .method("applyAlpha", &R::applyAlpha)
        .method("applyHasColorTransform", &R::applyHasColorTransform)
        .method("useAlphaArray", &R::useAlphaArray)
        .method("useColorTransformArray", &R::useColorTransformArray)
        .method("updateShader", &R::updateShader)
        .method("__clearShader", &R::clearShader_);
}

}  // namespace kite::display::_internal
