/*
 * Keeps the tab switches of a display object and answers input questions about it. Both setters
 * store a changed value first and then dispatch a bubbling change event, so listeners read the new
 * state. Mouse focus and tab collection go through the virtual get_tabEnabled, so a subclass that
 * overrides it changes both. Hit testing refuses early on the switches and leaves the geometry to
 * DisplayObject.
 */
#include "kite/display/InteractiveObject.h"

#include <string>

#include "kite/display/DisplayObjectContainer.h"
#include "kite/errors/RangeError.h"
#include "kite/events/Event.h"
#include "kite/utils/_internal/Lib.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

InteractiveObject::InteractiveObject() = default;

bool InteractiveObject::get_tabEnabled() { return tabEnabled_.value_or(false); }

bool InteractiveObject::set_tabEnabled(bool value) {
    // An unset optional differs from false, so the first assignment of false dispatches the event
    // even though the getter already returned false.
    if (tabEnabled_ != value) {
        tabEnabled_ = value;
        auto e = rt::make<events::Event>(events::Event::TAB_ENABLED_CHANGE, true, false);
        dispatchEvent(*e);
    }
    return tabEnabled_.value_or(false);
}

int32_t InteractiveObject::set_tabIndex(int32_t value) {
    if (value != tabIndex_) {
        // -1, the initial index, passes while -2 throws. The throw comes before the store, so a
        // refused value leaves tabIndex_ unchanged and dispatches nothing.
        if (value < -1)
            errors::throwNew<errors::RangeError>(
                rt::String("Parameter tabIndex must be a non-negative number; got " + std::to_string(value)));
        tabIndex_ = value;
        auto e = rt::make<events::Event>(events::Event::TAB_INDEX_CHANGE, true, false);
        dispatchEvent(*e);
    }
    return tabIndex_;
}

bool InteractiveObject::requestSoftKeyboard() {
    KITE_INTERNAL_NOT_IMPLEMENTED();
    return false;
}

bool InteractiveObject::allowMouseFocus_() { return mouseEnabled && get_tabEnabled(); }

void InteractiveObject::tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack) {
    if (get_tabEnabled()) stack.push_back(rt::Ref<InteractiveObject>(this));
}

bool InteractiveObject::getInteractive_(std::vector<rt::Ref<DisplayObject>>* stack) {
    // The stack runs from this object outward through its ancestors. With a null stack no parent
    // is asked and the answer is still true.
    if (stack) {
        stack->push_back(rt::Ref<DisplayObject>(this));
        if (parent) parent->getInteractive_(stack);
    }
    return true;
}

bool InteractiveObject::hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                                 bool interactiveOnly, DisplayObject* hitObject) {
    // Visibility is read from hitObject, which must not be null, but the mask and mouse switches
    // are this object's own. mouseEnabled counts only under interactiveOnly.
    if (!hitObject->get_visible() || isMask_ || (interactiveOnly && !mouseEnabled)) return false;
    return DisplayObject::hitTest_(x, y, shapeFlag, stack, interactiveOnly, hitObject);
}


void InteractiveObject::registerClass() {
    rt::ClassBuilder<InteractiveObject, DisplayObject>("kite.display.InteractiveObject")
        .constructor<>()
        .field("doubleClickEnabled", &InteractiveObject::doubleClickEnabled)
        .field("focusRect", &InteractiveObject::focusRect)
        .field("mouseEnabled", &InteractiveObject::mouseEnabled)
        .field("needsSoftKeyboard", &InteractiveObject::needsSoftKeyboard)
        .field("softKeyboardInputAreaOfInterest", &InteractiveObject::softKeyboardInputAreaOfInterest)
        .property("tabEnabled", &InteractiveObject::get_tabEnabled, &InteractiveObject::set_tabEnabled, rt::accessors)
        .property("tabIndex", &InteractiveObject::get_tabIndex, &InteractiveObject::set_tabIndex, rt::accessors)
        .field("__tabEnabled", &InteractiveObject::tabEnabled_)
        .field("__tabIndex", &InteractiveObject::tabIndex_)
        .method("requestSoftKeyboard", &InteractiveObject::requestSoftKeyboard)
        .method("__allowMouseFocus", &InteractiveObject::allowMouseFocus_)
        .method("__tabTest", [](InteractiveObject& self, rt::Array& stack) {
            // tabTest_ fills a typed vector, so its results are gathered here and then appended to
            // the script array in the same order.
            std::vector<rt::Ref<InteractiveObject>> list;
            self.tabTest_(list);
            for (const auto& o : list) stack.push(rt::Dynamic(o));
        });
}

}  // namespace kite::display
