/*
 * Draws a button, or adds to a mask, through the display object of its current state, which is
 * looked up afresh at each call; a button without a state draws nothing.
 */
#include "kite/display/_internal/CairoSimpleButton.h"

#include "kite/display/DisplayObject.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

namespace kite::display::_internal {

namespace {

// The display object of the button's current state, read by name; null when there is none.
rt::Ref<DisplayObject> currentState(DisplayObject& button) {
    return rt::Reflect::field(rt::Dynamic(rt::Ref<DisplayObject>(&button)), "__currentState").as<DisplayObject>();
}

}  // namespace

void CairoSimpleButton::renderDrawable(DisplayObject& button, CairoRenderer& renderer) {
    if (!button.renderable_ || !(button.worldAlpha_ > 0)) return;
    rt::Ref<DisplayObject> state = currentState(button);
    // Leaving before the push keeps the mask calls paired; a button without a state sends no
    // render event either.
    if (!state) return;
    renderer.pushMaskObject_(button);
    renderer.renderDrawable_(state.get());
    renderer.popMaskObject_(button);
    renderer.renderEvent_(button);
}

void CairoSimpleButton::renderDrawableMask(DisplayObject& button, CairoRenderer& renderer) {
    if (rt::Ref<DisplayObject> state = currentState(button)) renderer.renderNestedMask_(*state);
}

}  // namespace kite::display::_internal
