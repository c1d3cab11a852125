/*
 * Draws a button by handing the display object of its current state back to the renderer, between
 * a push and a pop of the button's own mask, and then fires the button's render event.
 */
#include "kite/display/_internal/Context3DSimpleButton.h"

#include "kite/display/SimpleButton.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

void Context3DSimpleButton::renderDrawable(DisplayObject& object, OpenGLRenderer& renderer) {
    auto* button = dynamic_cast<SimpleButton*>(&object);
    if (!button || !button->renderable_ || !(button->worldAlpha_ > 0) || !button->currentState_) return;
    rt::Ref<DisplayObject> keep(button);
    // The local references keep the button and this state alive until the calls return, even if
    // currentState_ is changed while they run.
    rt::Ref<DisplayObject> state = button->currentState_;
    renderer.pushMaskObject_(*button);
    renderer.renderDrawable_(state.get());
    renderer.popMaskObject_(*button);
    renderer.renderEvent_(*button);
}

void Context3DSimpleButton::renderDrawableMask(DisplayObject& object, OpenGLRenderer& renderer) {
    auto* button = dynamic_cast<SimpleButton*>(&object);
    // Unlike the draw path, this does not test renderable_ or alpha, so a fully transparent button
    // still masks.
    if (!button || !button->currentState_) return;
    rt::Ref<DisplayObject> state = button->currentState_;
    renderer.renderDrawableMask_(state.get());
}

void Context3DSimpleButton::registerClass() {
    using C = Context3DSimpleButton;
    rt::ClassBuilder<C>("kite.display._internal.Context3DSimpleButton")
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask);
}

}  // namespace kite::display::_internal
