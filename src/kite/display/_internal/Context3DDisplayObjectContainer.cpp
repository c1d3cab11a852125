#include "kite/display/_internal/Context3DDisplayObjectContainer.h"

#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/_internal/Context3DDisplayObject.h"
#include "kite/display/_internal/Context3DShape.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// Children removed since the last draw let go of their GPU resources, unless another stage took them.
void cleanRemoved(DisplayObjectContainer& container) {
    for (size_t i = 0; i < container.removedChildren_.size(); ++i) {
        rt::Ref<DisplayObject> child = container.removedChildren_[i];
        if (child && !child->stage) child->cleanup_();
    }
    container.removedChildren_.clear();
}

}  // namespace

void Context3DDisplayObjectContainer::renderDrawable(DisplayObjectContainer& container, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObjectContainer> keep(&container);
    cleanRemoved(container);
    if (!container.renderable_ || !(container.worldAlpha_ > 0)) return;
    Context3DDisplayObject::renderDrawable(container, renderer);
    if (container.cacheBitmap_ && !container.isCacheBitmapRender_) return;
    if (container.children_.empty()) return;

    // A listener may add or remove children while they are drawn: the walk re-reads the size, holds the
    // child it draws, and the pop undoes the push whatever the children are by then.
    renderer.pushMaskObject_(container);
    const bool clearFlags = renderer.stage_ != nullptr;
    for (size_t i = 0; i < container.children_.size(); ++i) {
        rt::Ref<DisplayObject> child = container.children_[i];
        renderer.renderDrawable_(child.get());
        if (clearFlags) child->renderDirty_ = false;
    }
    if (clearFlags) container.renderDirty_ = false;
    renderer.popMaskObject_(container);
}

void Context3DDisplayObjectContainer::renderDrawableMask(DisplayObjectContainer& container, OpenGLRenderer& renderer) {
    rt::Ref<DisplayObjectContainer> keep(&container);
    cleanRemoved(container);
    if (container.graphics_) Context3DShape::renderMask(container, renderer);
    for (size_t i = 0; i < container.children_.size(); ++i) {
        rt::Ref<DisplayObject> child = container.children_[i];
        renderer.renderDrawableMask_(child.get());
    }
}

void Context3DDisplayObjectContainer::registerClass() {
    using C = Context3DDisplayObjectContainer;
    rt::ClassBuilder<C>("kite.display._internal.Context3DDisplayObjectContainer")
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask);
}

}  // namespace kite::display::_internal
