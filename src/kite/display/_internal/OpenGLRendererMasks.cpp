// Clipping of the hardware renderer: stencil masks that nest by counting (a pixel inside every mask in
// force holds the nesting depth), and scissor rectangles in renderer pixels that nest by intersection.
// Axis-aligned scroll rectangles take the scissor; rotated or skewed ones are drawn as stencil masks.
#include <cmath>

#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

namespace {

using Action = display3D::Context3DStencilAction;
// Both faces get the same stencil actions, so the winding of a mask's triangles does not matter.
constexpr int32_t BOTH = display3D::Context3DTriangleFace::FRONT_AND_BACK;
constexpr int32_t EQUAL = display3D::Context3DCompareMode::EQUAL;

// Tests the matrix terms exactly, not the resulting shape: a quarter turn (b = 1, c = -1) counts
// as rotated although its edges stay axis-aligned, while a mirroring scale does not.
bool rotatedOrSkewed(const geom::Matrix& m) { return m.b != 0 || m.c != 0; }

}  // namespace

void OpenGLRenderer::pushMask_(DisplayObject& mask) { pushMaskDrawable_(&mask); }

// Adds one nesting level by drawing the mask into the stencil alone, then leaves the test set so
// that later draws pass only where the stencil equals the new depth. A null mask still takes a
// level and an entry in maskObjects_, so its pop stays paired.
void OpenGLRenderer::pushMaskDrawable_(IBitmapDrawable* mask) {
    if (!context3D_) return;
    display3D::Context3D& context = *context3D_;
    // The pop of the last mask leaves its counts in the stencil, so the first mask of a new nest
    // must start from zeros. The 4 selects the stencil alone; colour and depth are kept.
    if (stencilReference_ == 0) context.clear(0, 0, 0, 0, 0, 0, 4);
    // Only pixels already inside every outer mask are raised. At depth 1, a pixel holding 1
    // becomes 2 and one holding 0 stays. Overlapping parts of one mask count once, because the
    // raised pixel no longer equals the reference.
    context.setStencilActions(BOTH, EQUAL, Action::INCREMENT_SATURATE, Action::KEEP, Action::KEEP);
    context.setStencilReferenceValue(stencilReference_, 0xFF, 0xFF);
    context.setColorMask(false, false, false, false);
    renderDrawableMask_(mask);
    maskObjects_.emplace_back(dynamic_cast<rt::Object*>(mask));
    ++stencilReference_;
    context.setStencilActions(BOTH, EQUAL, Action::KEEP, Action::KEEP, Action::KEEP);
    // The zero write mask lets content be tested against the stencil without changing it.
    context.setStencilReferenceValue(stencilReference_, 0xFF, 0x00);
    context.setColorMask(true, true, true, true);
}

void OpenGLRenderer::popMask_() { popStencil(); }

void OpenGLRenderer::popStencil() {
    if (stencilReference_ == 0 || !context3D_) return;
    display3D::Context3D& context = *context3D_;
    rt::Ref<rt::Object> mask;
    if (!maskObjects_.empty()) {
        mask = maskObjects_.back();
        maskObjects_.pop_back();
    }
    // An inner mask is undone by drawing it again with the reference at the current depth: at
    // depth 2, pixels holding 2 return to 1 and the outer mask is whole again. This relies on the
    // mask covering the same pixels as when it was pushed.
    if (stencilReference_ > 1) {
        context.setStencilActions(BOTH, EQUAL, Action::DECREMENT_SATURATE, Action::DECREMENT_SATURATE, Action::KEEP);
        context.setStencilReferenceValue(stencilReference_, 0xFF, 0xFF);
        context.setColorMask(false, false, false, false);
        renderDrawableMask_(dynamic_cast<IBitmapDrawable*>(mask.get()));
        --stencilReference_;
        context.setStencilActions(BOTH, EQUAL, Action::KEEP, Action::KEEP, Action::KEEP);
        context.setStencilReferenceValue(stencilReference_, 0xFF, 0x00);
        context.setColorMask(true, true, true, true);
    } else {
        // No redraw is needed for the outermost mask: testing stops here, and the next push at
        // depth 0 clears the stencil.
        stencilReference_ = 0;
        context.setStencilActions();
        context.setStencilReferenceValue(0, 0, 0);
    }
}

// The scroll rectangle is applied before the mask, and popMaskObject_ removes them in the opposite
// order. A record is pushed even when the object clips nothing, so pushes and pops stay matched.
void OpenGLRenderer::pushMaskObject_(DisplayObject& object, bool handleScrollRect) {
    MaskObjectPush push;
    if (handleScrollRect && object.scrollRect_) {
        const geom::Rectangle& scroll = *object.scrollRect_;
        if (rotatedOrSkewed(object.renderTransform_)) {
            rt::Ref<Shape> shape;
            if (scrollRectMasks_.empty()) {
                shape = rt::make<Shape>();
            } else {
                shape = scrollRectMasks_.back();
                scrollRectMasks_.pop_back();
            }
            Graphics& graphics = shape->get_graphics();
            // A reused shape still holds the rectangle of its earlier use. The fill colour never
            // shows, since masks are drawn with colour writes off.
            graphics.clear();
            graphics.beginFill(0x00FF00);
            graphics.drawRect(scroll.x, scroll.y, scroll.width, scroll.height);
            shape->renderTransform_ = object.renderTransform_;
            pushMaskDrawable_(shape.get());
            push.scroll = MaskObjectPush::STENCIL;
        } else {
            pushMaskRect_(scroll, object.renderTransform_);
            push.scroll = MaskObjectPush::SCISSOR;
        }
    }
    if (object.mask_) {
        pushMaskDrawable_(object.mask_.get());
        push.mask = true;
    }
    maskObjectPushes_.push_back(push);
}

void OpenGLRenderer::popMaskObject_(DisplayObject& object, bool handleScrollRect) {
    // A pop undoes what its push did, even when a listener changed the object's mask, scroll
    // rectangle or transform in between.
    MaskObjectPush push;
    if (!maskObjectPushes_.empty()) {
        push = maskObjectPushes_.back();
        maskObjectPushes_.pop_back();
    } else {
        // With no recorded push, the object's present state has to decide what is undone.
        push.mask = object.mask_ != nullptr;
        if (handleScrollRect && object.scrollRect_)
            push.scroll = rotatedOrSkewed(object.renderTransform_) ? MaskObjectPush::STENCIL : MaskObjectPush::SCISSOR;
    }
    if (push.mask) popStencil();
    if (push.scroll == MaskObjectPush::STENCIL) {
        // The object's own mask is already popped, so the top entry is the scroll rectangle's
        // shape. It keeps its rectangle while popStencil redraws it, as only a later push clears
        // it.
        if (!maskObjects_.empty())
            if (auto shape = rt::cast<Shape>(maskObjects_.back())) scrollRectMasks_.push_back(shape);
        popStencil();
    } else if (push.scroll == MaskObjectPush::SCISSOR) {
        popMaskRect_();
    }
}

void OpenGLRenderer::pushMaskRect_(const geom::Rectangle& rect, const geom::Matrix& transform) {
    // Growing comes before any reference into the vector is taken, since a resize may move the
    // entries.
    if (static_cast<int32_t>(clipRects_.size()) <= numClipRects_) clipRects_.resize(numClipRects_ + 1);
    geom::Matrix m = transform;
    if (worldTransform_) m.concat(*worldTransform_);
    geom::Rectangle& clipRect = clipRects_[numClipRects_];
    rect.transform_(clipRect, m);
    // Each entry is stored already cut to the one outside it, so the innermost alone describes the
    // whole clip. An outer span of 0 to 100 and an inner one of 80 to 130 leave 80 to 100.
    if (numClipRects_ > 0) {
        const geom::Rectangle& outer = clipRects_[numClipRects_ - 1];
        clipRect.contract_(outer.x, outer.y, outer.width, outer.height);
    }
    if (clipRect.height < 0) clipRect.height = 0;
    if (clipRect.width < 0) clipRect.width = 0;
    scissorRect_(&clipRect);
    ++numClipRects_;
}

void OpenGLRenderer::popMaskRect_() {
    if (numClipRects_ <= 0 || !context3D_) return;
    --numClipRects_;
    // The outer entry already includes all rectangles around it, so setting it again restores the
    // clip.
    if (numClipRects_ > 0) scissorRect_(&clipRects_[numClipRects_ - 1]);
    else context3D_->setScissorRectangle(nullptr);
}

void OpenGLRenderer::scissorRect_(const geom::Rectangle* clipRect) {
    if (!context3D_) return;
    if (!clipRect) {
        context3D_->setScissorRectangle(nullptr);
        return;
    }
    // Rounds outward so that partly covered pixels stay inside: x 10.4 with width 20.2 ends at
    // 30.6, giving left 10, right 31 and width 21. An empty rectangle becomes a zero-sized scissor
    // that hides everything, unlike null, which removes the scissor.
    const double left = std::floor(clipRect->x), top = std::floor(clipRect->y);
    const int32_t x = rt::num::truncToInt32(left), y = rt::num::truncToInt32(top);
    double width = clipRect->width > 0 ? std::ceil(clipRect->x + clipRect->width) - x : 0;
    double height = clipRect->height > 0 ? std::ceil(clipRect->y + clipRect->height) - y : 0;
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(width > 0)) width = 0;
    if (!(height > 0)) height = 0;
    scissorRectangle_.setTo(x, y, width, height);
    context3D_->setScissorRectangle(&scissorRectangle_);
}

// Lifts the clipping on the context only. The depths and the rectangle stack stay as they are,
// which is what resumeClipAndMask rebuilds the state from.
void OpenGLRenderer::suspendClipAndMask() {
    if (!context3D_) return;
    if (stencilReference_ > 0) {
        context3D_->setStencilActions();
        context3D_->setStencilReferenceValue(0, 0, 0);
    }
    if (numClipRects_ > 0) context3D_->setScissorRectangle(nullptr);
}

void OpenGLRenderer::resumeClipAndMask() {
    if (!context3D_) return;
    if (stencilReference_ > 0) {
        context3D_->setStencilActions(BOTH, EQUAL, Action::KEEP, Action::KEEP, Action::KEEP);
        context3D_->setStencilReferenceValue(stencilReference_, 0xFF, 0x00);
    } else {
        // Set even when no mask is in force, so stencil state left by draws made in between does
        // not carry over.
        context3D_->setStencilActions();
        context3D_->setStencilReferenceValue(0, 0, 0);
    }
    if (numClipRects_ > 0) scissorRect_(&clipRects_[numClipRects_ - 1]);
    else context3D_->setScissorRectangle(nullptr);
}

// Drops all nesting at once without redrawing masks. Counts left in the stencil do no harm,
// because the next mask starts at depth 0 and clears them.
void OpenGLRenderer::cleanup_() {
    if (!context3D_) return;
    if (stencilReference_ > 0) {
        stencilReference_ = 0;
        context3D_->setStencilActions();
        context3D_->setStencilReferenceValue(0, 0, 0);
    }
    if (numClipRects_ > 0) {
        numClipRects_ = 0;
        context3D_->setScissorRectangle(nullptr);
    }
}

}  // namespace kite::display::_internal
