// The stage's input routing: the mouse (hit tests, clicks, over/out/roll tracking, cursors), the two
// dispatch operations every route uses, keyboard focus with the tab order and text input, dragging,
// gamepad forwarding and touch points.
#include <algorithm>

#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/ui/GameInput.h"
#include "kite/ui/Keyboard.h"
#include "kite/ui/Mouse.h"
#include "kite/ui/MouseCursor.h"
#include "kite/utils/_internal/TouchData.h"
#include "kite/Lib.h"
#include "plat/ui/KeyModifier.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "runtime/Number.h"

namespace kite::display {

using rt::Ref;
using events::MouseEvent;

namespace {

// Entries are compared by identity, not by value. The result is -1 when the object is absent.
template <class T>
int32_t indexOf(const std::vector<Ref<T>>& list, const rt::Object* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<int32_t>(i);
    return -1;
}

// A window coordinate in device pixels: times the window's scale, truncated.
int32_t scaled(const plat::ui::Window& window, double v) { return rt::num::truncToInt32(v * window.get_scale()); }

// The event target form of an object that is not interactive: none.
Ref<rt::Object> asTarget(const Ref<DisplayObject>& object) {
    // Callers still dispatch to such an object; it is the event's target that stays null.
    return dynamic_cast<InteractiveObject*>(object.get()) ? Ref<rt::Object>(object) : nullptr;
}

}  // namespace

// ---- Dispatch along a chain and on one object

void Stage::dispatchStack_(events::Event& event, const Stack& stack) {
    // One guard covers the whole walk, so an exception from one listener also skips the objects
    // that would have come later in the chain.
    guarded_([&] {
        // Without a chain the event goes to the target it already carries, as a plain target
        // phase. A target that is no DisplayObject gets nothing.
        if (stack.empty()) {
            event.eventPhase = 2;
            if (auto* target = dynamic_cast<DisplayObject*>(event.get_target().get())) target->dispatch_(event);
            return;
        }
        event.eventPhase = 1;
        // The chain runs from the outermost object to the target. For [stage, panel, button] the
        // order is stage and panel in phase 1, button in phase 2, then panel and stage in phase 3.
        // Holding a Ref keeps each object alive while its listeners change the tree.
        Ref<DisplayObject> target = stack.back();
        event.set_target(target);
        for (size_t i = 0; i + 1 < stack.size(); ++i) {
            Ref<DisplayObject> o = stack[i];
            o->dispatch_(event);
            // Cancellation is looked at between objects, so it ends the walk before the next one
            // and also drops the later phases.
            if (event.isCanceled_) return;
        }
        event.eventPhase = 2;
        target->dispatch_(event);
        if (event.isCanceled_ || !event.bubbles) return;
        event.eventPhase = 3;
        // The test runs before the decrement, so the unsigned index stops after 0. With three
        // entries the body sees 1 and 0; with one entry it does not run.
        for (size_t i = stack.size() - 1; i-- > 0;) {
            Ref<DisplayObject> o = stack[i];
            o->dispatch_(event);
            if (event.isCanceled_) return;
        }
    });
}

// Dispatches on one object without a chain. False covers a null target, an error caught by the
// guard and a false result of the dispatch itself, so callers can't tell these apart.
bool Stage::dispatchTarget_(events::EventDispatcher* target, events::Event& event) {
    if (!target) return false;
    Ref<rt::Object> keep(target);
    bool result = false;
    if (!guarded_([&] { result = target->dispatchEvent_(event); })) return false;
    return result;
}

// ---- Mouse

void Stage::onPlatMouseDown_(plat::ui::Window* w, double x, double y, int32_t button) {
    if (!matches_(w)) return;
    // A move still waiting goes out first, so listeners see the pointer arrive before the press
    // and the over and out tracking is current.
    dispatchPendingMouseEvent_();
    const char* type = button == 1 ? "middleMouseDown" : button == 2 ? "rightMouseDown" : "mouseDown";
    onMouse_(type, scaled(*w, x), scaled(*w, y), button);
    // The window is tested again because listeners ran in between and it may have gone. Cancelling
    // here keeps the right button from going further when the default menu is not wanted.
    if (!showDefaultContextMenu && button == 2 && window) window->onMouseDown->cancel();
}

void Stage::onPlatMouseUp_(plat::ui::Window* w, double x, double y, int32_t button) {
    if (!matches_(w)) return;
    dispatchPendingMouseEvent_();
    const char* type = button == 1 ? "middleMouseUp" : button == 2 ? "rightMouseUp" : "mouseUp";
    onMouse_(type, scaled(*w, x), scaled(*w, y), button);
    if (!showDefaultContextMenu && button == 2 && window) window->onMouseUp->cancel();
}

void Stage::onPlatMouseMove_(plat::ui::Window* w, double x, double y) {
    if (!matches_(w)) return;
    // Moves are not dispatched here but folded into one: three moves between two updates give a
    // single MOUSE_MOVE at the last position. onPlatUpdate_ sends it, or an earlier press,
    // release, wheel, key or leave does.
    pendingMouseEvent_ = true;
    pendingMouseX_ = scaled(*w, x);
    pendingMouseY_ = scaled(*w, y);
}

void Stage::onPlatMouseMoveRelative_(plat::ui::Window*, double, double) {}

void Stage::onPlatMouseWheel_(plat::ui::Window* w, double deltaX, double deltaY, plat::ui::MouseWheelMode mode) {
    if (!matches_(w)) return;
    dispatchPendingMouseEvent_();
    // Pixel deltas grow with the window's scale as positions do; deltas in other units are just
    // truncated, so 0.9 becomes 0.
    if (mode == plat::ui::MouseWheelMode::PIXELS)
        onMouseWheel_(scaled(*w, deltaX), scaled(*w, deltaY), mode);
    else
        onMouseWheel_(rt::num::truncToInt32(deltaX), rt::num::truncToInt32(deltaY), mode);
}

void Stage::dispatchPendingMouseEvent_() {
    if (!pendingMouseEvent_) return;
    onMouse_(MouseEvent::MOUSE_MOVE, pendingMouseX_, pendingMouseY_, 0);
    pendingMouseEvent_ = false;
}

// Finds what lies under a stage position and fills the chain leading to it. The result is never
// null: a miss, or a last entry that is not interactive, gives the stage. In the second case the
// chain keeps the entries the hit test found.
Ref<InteractiveObject> Stage::hitTarget_(double x, double y, bool shapeFlag, Stack& stack) {
    if (hitTest_(x, y, shapeFlag, &stack, true, this)) {
        if (!stack.empty())
            if (auto t = rt::cast<InteractiveObject>(stack.back())) return t;
        return Ref<InteractiveObject>(this);
    }
    // Replaces whatever the failed test left in the chain, so dispatchStack_ finds the stage
    // alone.
    stack.assign(1, Ref<DisplayObject>(this));
    return Ref<InteractiveObject>(this);
}

// Handles one mouse event in a fixed order: focus and press bookkeeping, the event itself, click
// and double click, the cursor, then out, roll out, roll over and over, and last the drag.
// Listeners run between the steps, so the target and the chain found at the start are used
// throughout.
void Stage::onMouse_(const rt::String& type, double x, double y, int32_t button) {
    if (button >= 3) return;
    // Device pixels go back through the matrix built by resize_. For a logical 800x600 stage
    // centred at scale 1.5 in an 1800x900 window, the matrix adds 200 and multiplies by 1.5, so
    // device x 900 becomes 900 / 1.5 - 200 = 400. The wheel, key clicks and dragging reuse the
    // stored position.
    mouseX_ = displayMatrix_.transformInverseX_(x, y);
    mouseY_ = displayMatrix_.transformInverseY_(x, y);
    geom::Point point(mouseX_, mouseY_), local;
    Stack stack;
    Ref<InteractiveObject> target = hitTarget_(mouseX_, mouseY_, true, stack);
    std::string_view t = type.view();
    rt::String clickType;
    if (t == "mouseDown") {
        Ref<InteractiveObject> focus = focus_;
        bool change = focus.get() != target.get();
        // The object about to lose the focus is asked first and can keep it by preventing the
        // event. With nothing focused there is nobody to ask and the change goes ahead.
        if (focus && change) {
            auto event = rt::make<events::FocusEvent>(events::FocusEvent::MOUSE_FOCUS_CHANGE, true, true, target, false, 0);
            focus->dispatchEvent(*event);
            change = !event->isDefaultPrevented();
        }
        // Pressing an object that does not take mouse focus clears the focus instead of leaving it
        // where it was.
        if (change) set_focus(target->allowMouseFocus_() ? target : nullptr);
        mouseDownLeft_ = target;
        MouseEvent::buttonDown_ = true;
    } else if (t == "mouseUp") {
        // A release without a recorded left press changes no state and makes no click, though the
        // mouseUp event below still goes out.
        if (Ref<InteractiveObject> down = mouseDownLeft_) {
            MouseEvent::buttonDown_ = false;
            if (down == target) {
                clickType = MouseEvent::CLICK;
            } else {
                // The pressed object hears of a release elsewhere before the object under the
                // pointer gets its mouseUp.
                auto outside = MouseEvent::create_(MouseEvent::RELEASE_OUTSIDE, 0, mouseX_, mouseY_,
                                                   geom::Point(mouseX_, mouseY_), Ref<rt::Object>(this));
                down->dispatchEvent(*outside);
            }
            mouseDownLeft_ = nullptr;
        }
    } else if (t == "middleMouseDown") {
        mouseDownMiddle_ = target;
    } else if (t == "middleMouseUp") {
        // The middle and right buttons compare press and release targets in the same way, but send
        // no RELEASE_OUTSIDE and leave the focus alone.
        if (mouseDownMiddle_ == target) clickType = MouseEvent::MIDDLE_CLICK;
        mouseDownMiddle_ = nullptr;
    } else if (t == "rightMouseDown") {
        mouseDownRight_ = target;
    } else if (t == "rightMouseUp") {
        if (mouseDownRight_ == target) clickType = MouseEvent::RIGHT_CLICK;
        mouseDownRight_ = nullptr;
    }

    target->globalToLocal_(point, local);
    // The raw event precedes what is derived from it: mouseUp, then click, then double click.
    dispatchStack_(*MouseEvent::create_(type, button, mouseX_, mouseY_, local, target), stack);
    if (!clickType.isNull()) {
        dispatchStack_(*MouseEvent::create_(clickType, button, mouseX_, mouseY_, local, target), stack);
        if (t == "mouseUp" && target->doubleClickEnabled) {
            int32_t now = Lib::getTimer();
            // The clock's 32-bit view wraps; the difference wraps with it.
            int32_t since = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastClickTime_));
            // A pair needs the same target and less than 500 between its clicks. Clicks at 1000,
            // 1300 and 1500 give one double click, at 1300: the record is then cleared, so the
            // click at 1500 starts a new pair.
            if (since < 500 && lastClickTarget_ == target) {
                dispatchStack_(*MouseEvent::create_(MouseEvent::DOUBLE_CLICK, button, mouseX_, mouseY_, local, target),
                               stack);
                lastClickTime_ = 0;
                lastClickTarget_ = nullptr;
            } else {
                lastClickTarget_ = target;
                lastClickTime_ = now;
            }
        }
    }

    if (ui::Mouse::cursor_.view() == "auto" && !ui::Mouse::hidden_ && window) {
        // While the left button is held the cursor follows the pressed object, not the one under
        // the pointer: it turns to an arrow if that object names no cursor and is otherwise left
        // as it is.
        if (mouseDownLeft_) {
            if (mouseDownLeft_->getCursor_().isNull()) window->set_cursor(plat::ui::MouseCursor::ARROW);
        } else {
            std::optional<plat::ui::MouseCursor> cursor = plat::ui::MouseCursor::ARROW;
            // The chain is searched from its outermost entry, so a container's cursor wins over
            // that of an object inside it.
            for (size_t i = 0; i < stack.size(); ++i) {
                rt::String name = stack[i]->getCursor_();
                if (!name.isNull()) {
                    cursor = ui::MouseCursor_Impl_::toPlatCursor(name);
                    break;
                }
            }
            window->set_cursor(cursor);
        }
    }

    Ref<InteractiveObject> over = mouseOverTarget_;
    if (over && over != target) {
        over->globalToLocal_(point, local);
        // A copy, because a listener may change mouseOutStack_ while dispatchStack_ is still
        // walking it. It holds the chain saved when the old target was entered, which may differ
        // from the tree now.
        Stack outStack = mouseOutStack_;
        dispatchStack_(*MouseEvent::create_(MouseEvent::MOUSE_OUT, button, mouseX_, mouseY_, local, over), outStack);
    }
    geom::Point overLocal;
    if (over) over->globalToLocal_(point, overLocal);
    // Objects that left the chain roll out. Going from [stage, a, b] to [stage, a, c] sends
    // ROLL_OUT to b alone, if it is listed. After an erase the next entry sits at the same index,
    // so i advances just for entries that stay.
    for (size_t i = 0; i < rollOutStack_.size();) {
        Ref<DisplayObject> o = rollOutStack_[i];
        if (indexOf(stack, o.get()) != -1) {
            ++i;
            continue;
        }
        // Taken off the list before the dispatch, so a listener that brings on another mouse event
        // does not roll the object out twice.
        rollOutStack_.erase(rollOutStack_.begin() + static_cast<std::ptrdiff_t>(i));
        auto event = MouseEvent::create_(MouseEvent::ROLL_OUT, button, mouseX_, mouseY_, overLocal, asTarget(o));
        event->bubbles = false;
        dispatchTarget_(o.get(), *event);
    }
    // With no earlier target nothing rolls over yet. The first call sets mouseOverTarget_ below,
    // and the next mouse event then serves the chain.
    if (over) {
        for (size_t i = 0; i < stack.size(); ++i) {
            Ref<DisplayObject> o = stack[i];
            if (indexOf(rollOutStack_, o.get()) != -1) continue;
            if (o->hasEventListener(MouseEvent::ROLL_OVER)) {
                auto event =
                    MouseEvent::create_(MouseEvent::ROLL_OVER, button, mouseX_, mouseY_, overLocal, asTarget(o));
                event->bubbles = false;
                dispatchTarget_(o.get(), *event);
            }
            // An object with neither listener stays off the list and is looked at again on the
            // next event, so a listener added while the pointer rests on it still gets its turn.
            if (o->hasEventListener(MouseEvent::ROLL_OUT) || o->hasEventListener(MouseEvent::ROLL_OVER))
                rollOutStack_.push_back(o);
        }
    }
    if (target != mouseOverTarget_) {
        target->globalToLocal_(point, local);
        dispatchStack_(*MouseEvent::create_(MouseEvent::MOUSE_OVER, button, mouseX_, mouseY_, local, target), stack);
        mouseOverTarget_ = target;
        // Kept for the MOUSE_OUT that will be sent when the pointer leaves this target.
        mouseOutStack_ = stack;
    }
    // This comes last because dragStep_ reads the updated mouseOverTarget_ and drag_ overwrites
    // the point.
    if (dragObject_) dragStep_(point);
}

// The wheel brings no position of its own, so the one stored by onMouse_ is used. The horizontal
// delta and the mode do not reach the event.
void Stage::onMouseWheel_(double, double deltaY, plat::ui::MouseWheelMode) {
    Stack stack;
    Ref<InteractiveObject> target = hitTarget_(mouseX_, mouseY_, true, stack);
    geom::Point local(mouseX_, mouseY_);
    target->globalToLocal_(local, local);
    auto event =
        MouseEvent::create_(MouseEvent::MOUSE_WHEEL, 0, mouseX_, mouseY_, local, target, rt::num::truncToInt32(deltaY));
    // Set by hand so that a listener can prevent the default, which is then passed on to the
    // window's own event.
    event->cancelable = true;
    dispatchStack_(*event, stack);
    if (event->isDefaultPrevented() && window) window->onMouseWheel->cancel();
}

// ---- Keyboard, focus and text

Stage::Stack Stage::focusChain_() {
    // The chain is gathered from the focused object outwards, or from the stage when nothing is
    // focused, and reversed into the outermost-first order dispatchStack_ expects.
    Stack chain;
    if (focus_) focus_->getInteractive_(&chain);
    else getInteractive_(&chain);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

rt::Ref<InteractiveObject> Stage::set_focus(const Ref<InteractiveObject>& value) {
    // Setting the same object again sends no events.
    if (value == focus_) return value;
    Ref<InteractiveObject> old = focus_;
    // The new focus is stored before either event, so listeners that read it already see the new
    // object. FOCUS_OUT carries the object gaining the focus and FOCUS_IN the one losing it;
    // either may be null.
    focus_ = value;
    if (old) {
        Stack chain;
        old->getInteractive_(&chain);
        std::reverse(chain.begin(), chain.end());
        dispatchStack_(*rt::make<events::FocusEvent>(events::FocusEvent::FOCUS_OUT, true, false, value, false, 0), chain);
    }
    if (value) {
        Stack chain;
        value->getInteractive_(&chain);
        std::reverse(chain.begin(), chain.end());
        dispatchStack_(*rt::make<events::FocusEvent>(events::FocusEvent::FOCUS_IN, true, false, old, false, 0), chain);
    }
    return value;
}

void Stage::onPlatKeyDown_(plat::ui::Window* w, int32_t keyCode, int32_t modifier) {
    if (matches_(w)) onKey_(events::KeyboardEvent::KEY_DOWN, keyCode, modifier);
}

void Stage::onPlatKeyUp_(plat::ui::Window* w, int32_t keyCode, int32_t modifier) {
    if (matches_(w)) onKey_(events::KeyboardEvent::KEY_UP, keyCode, modifier);
}

void Stage::onKey_(const rt::String& type, int32_t keyCode, int32_t modifier) {
    using M = plat::ui::KeyModifier_Impl_;
    dispatchPendingMouseEvent_();
    bool alt = M::get_altKey(modifier), ctrl = M::get_ctrlKey(modifier), meta = (modifier & M::META) != 0;
    bool shift = (modifier & M::SHIFT) != 0;
    // These shared flags hold until the next key event or until the window loses the focus, where
    // they are cleared.
    MouseEvent::altKey_ = alt;
    MouseEvent::commandKey_ = meta;
    MouseEvent::ctrlKey_ = ctrl;
    MouseEvent::shiftKey_ = shift;
    // Taken once, so the key event follows the same chain even if a listener of the click below
    // moves the focus.
    Stack chain = focusChain_();
    if (chain.empty()) return;
    int32_t location = ui::Keyboard::getKeyLocation_(keyCode);
    int32_t code = ui::Keyboard::convertKeyCode_(keyCode);
    int32_t charCode = ui::Keyboard::getCharCode_(code, shift);
    bool down = type == events::KeyboardEvent::KEY_DOWN;

    if (!down && (code == 32 || code == 13)) {
        auto sprite = rt::cast<Sprite>(focus_);
        // Releasing code 32 or 13 clicks the focused sprite if it is in button mode and its
        // focusRect is exactly true. The click precedes the KEY_UP event and uses the last mouse
        // position, wherever that is.
        if (sprite && sprite->buttonMode_ && sprite->focusRect == rt::Dynamic(true)) {
            geom::Point point(mouseX_, mouseY_), local;
            sprite->globalToLocal_(point, local);
            dispatchStack_(*MouseEvent::create_(MouseEvent::CLICK, 0, mouseX_, mouseY_, local, sprite), chain);
        }
    }
    // On a Mac keyboard the first control flag is also set by the meta key; the last two arguments
    // keep the two keys apart.
    auto event = rt::make<events::KeyboardEvent>(type, true, true, charCode, code, location,
                                                 macKeyboard_ ? ctrl || meta : ctrl, alt, shift, ctrl, meta);
    dispatchStack_(*event, chain);
    if (event->isDefaultPrevented()) {
        if (window) (down ? window->onKeyDown : window->onKeyUp)->cancel();
        return;
    }
    // The focus moves on the press, and not when a listener prevented the event.
    if (down && code == 9) tabStep_(modifier);
}

// Moves the focus one place along the tab order, backwards with shift. It collects and sorts the
// candidates, works out an index, wraps it, asks the focused object and then sets the focus.
void Stage::tabStep_(int32_t modifier) {
    bool shift = (modifier & plat::ui::KeyModifier_Impl_::SHIFT) != 0;
    int32_t offset = shift ? -1 : 1;
    int32_t nextIndex = -1;
    Ref<InteractiveObject> next;
    bool cancel = false;
    std::vector<Ref<InteractiveObject>> list;
    tabTest_(list);
    if (list.size() >= 2) {
        // A stable sort keeps objects with equal indices in the order tabTest_ gave them, which
        // matters when none has an index of its own and all are -1.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a->get_tabIndex() < b->get_tabIndex(); });
        // The largest index is last now. If it is not -1, some object has an explicit place and
        // those with negative indices drop out: [-1, -1, 1, 2] becomes [1, 2].
        if (list.back()->get_tabIndex() != -1) {
            size_t first = 0;
            while (first < list.size() && list[first]->get_tabIndex() < 0) ++first;
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(first));
        }
        if (!focus_) {
            // With nothing focused the walk resumes at the place stored by the previous step.
            nextIndex = currentTabOrderIndex_;
        } else {
            int32_t index = indexOf(list, focus_.get());
            Ref<DisplayObject> current = focus_;
            // A focused object outside the order has no index, so its place is sought nearby:
            // first among its siblings in the direction of travel, then among those of each
            // ancestor.
            while (index == -1 && current) {
                Ref<DisplayObjectContainer> parent(current->parent);
                if (parent && parent->get_tabChildren()) {
                    int32_t c = parent->getChildIndex(current.get());
                    if (c != -1) {
                        for (int32_t i = c + offset; shift ? i >= 0 : i < parent->get_numChildren(); i += offset) {
                            auto child = rt::cast<InteractiveObject>(parent->getChildAt(i));
                            int32_t at = child ? indexOf(list, child.get()) : -1;
                            if (at != -1) {
                                index = at;
                                // The sibling found is already the next stop, so no further step
                                // is added. With children [a, f, b], f focused and b at index 1,
                                // Tab goes to index 1, not 2.
                                offset = 0;
                                break;
                            }
                        }
                    }
                } else if (shift) {
                    // Stepping back out of a container whose children take no tabs can land on the
                    // container itself.
                    index = indexOf(list, parent.get());
                    if (index != -1) offset = 0;
                }
                current = parent;
            }
            nextIndex = index >= 0 ? index + offset : 0;
        }
        // Judged before the index wraps. With three objects, Tab from index 2 gives 3: the focus
        // goes round to index 0, but the window's key event is not cancelled on that account.
        cancel = nextIndex >= 0 && nextIndex < static_cast<int32_t>(list.size());
    }
    // One object left in the order, from the start or after the cut, takes the focus.
    if (list.size() == 1) next = list[0] == focus_ ? nullptr : list[0];
    int32_t length = static_cast<int32_t>(list.size());
    if (length == 1) {
        nextIndex = 0;
    } else if (length == 0) {
        if (focus_) nextIndex = 0;
    } else {
        // Brings an index just past either end back into the list: with three objects -1 becomes 2
        // and 3 becomes 0.
        auto pick = [&] {
            if (nextIndex < 0) nextIndex += length;
            nextIndex %= length;
            next = nextIndex >= 0 && nextIndex < length ? list[nextIndex] : nullptr;
        };
        pick();
        if (next == focus_) {
            nextIndex += offset;
            pick();
        }
    }
    if (focus_) {
        // The focused object may refuse the move. The focus and the stored place then stay as they
        // were, and the window's key event is cancelled.
        auto event = rt::make<events::FocusEvent>(events::FocusEvent::KEY_FOCUS_CHANGE, true, true, next, shift, 0);
        dispatchStack_(*event, focusChain_());
        if (event->isDefaultPrevented()) {
            if (window) window->onKeyDown->cancel();
            return;
        }
    }
    currentTabOrderIndex_ = nextIndex;
    if (next) set_focus(next);
    if (cancel && window) window->onKeyDown->cancel();
}

void Stage::onPlatTextInput_(plat::ui::Window* w, rt::String text) {
    if (!matches_(w)) return;
    Stack chain = focusChain_();
    auto event = rt::make<events::TextEvent>(events::TextEvent::TEXT_INPUT, true, true, text);
    if (!chain.empty()) dispatchStack_(*event, chain);
    else dispatchEvent_(*event);
    if (event->isDefaultPrevented() && window) window->onTextInput->cancel();
}

void Stage::onPlatTextEdit_(plat::ui::Window*, rt::String, int32_t, int32_t) {}

// ---- Drag

void Stage::startDrag_(Sprite* sprite, bool lockCenter, const geom::Rectangle* bounds) {
    // The bounds are copied with negative sizes turned round, since drag_ needs the smaller edge
    // first: x 100 with width -40 becomes x 60 with width 40.
    if (!bounds) dragBounds_.reset();
    else
        dragBounds_ = geom::Rectangle(std::min(bounds->x, bounds->x + bounds->width),
                                      std::min(bounds->y, bounds->y + bounds->height), std::abs(bounds->width),
                                      std::abs(bounds->height));
    dragObject_ = Ref<Sprite>(sprite);
    // A null sprite leaves no drag object, which ends a drag in progress.
    if (!sprite) return;
    if (lockCenter) {
        dragOffsetX_ = dragOffsetY_ = 0;
        return;
    }
    geom::Point point(mouseX_, mouseY_);
    // A sprite's x and y are in its parent's coordinates, so the pointer is taken there before the
    // two are compared.
    if (sprite->parent) sprite->parent->getWorldTransform_().transformInversePoint_(point);
    // The distance from pointer to sprite is kept during the drag. A sprite at 50 grabbed at 70
    // has offset -20, so a pointer at 100 puts it at 80.
    dragOffsetX_ = sprite->get_x() - point.x;
    dragOffsetY_ = sprite->get_y() - point.y;
}

void Stage::drag_(geom::Point& point) {
    Ref<Sprite> sprite = dragObject_;
    if (!sprite) return;
    // This overwrites the caller's point, which is in the parent's coordinates afterwards.
    if (sprite->parent) sprite->parent->getWorldTransform_().transformInversePoint_(point);
    double x = point.x + dragOffsetX_, y = point.y + dragOffsetY_;
    if (dragBounds_) {
        const geom::Rectangle& b = *dragBounds_;
        // Limits the sprite's position, not its outline: with b.x 0 and width 100, 130 becomes 100
        // and -5 becomes 0.
        x = x < b.x ? b.x : std::min(b.x + b.width, x);
        y = y < b.y ? b.y : std::min(b.y + b.height, y);
    }
    sprite->set_x(x);
    sprite->set_y(y);
}

// Moves the dragged sprite and notes what it hovers over. It needs a drag object, which onMouse_
// checks before the call.
void Stage::dragStep_(geom::Point& point) {
    Ref<Sprite> sprite = dragObject_;
    drag_(point);
    Ref<DisplayObject> dropTarget;
    if (mouseOverTarget_.get() == sprite.get()) {
        bool mouseEnabled = sprite->mouseEnabled, mouseChildren = sprite->mouseChildren;
        // The sprite under the pointer would hide what lies beneath it, so it is taken out of the
        // hit test for a moment. Its two flags are put back right after.
        sprite->mouseEnabled = sprite->mouseChildren = false;
        Stack stack;
        if (hitTest_(mouseX_, mouseY_, true, &stack, true, this) && !stack.empty()) dropTarget = stack.back();
        sprite->mouseEnabled = mouseEnabled;
        sprite->mouseChildren = mouseChildren;
    } else if (mouseOverTarget_.get() != this) {
        dropTarget = mouseOverTarget_;
    }
    sprite->dropTarget = dropTarget;
}

// The argument plays no part: whichever sprite is being dragged is let go. Its dropTarget keeps
// the last value.
void Stage::stopDrag_(Sprite*) {
    dragBounds_.reset();
    dragObject_ = nullptr;
}

// ---- Gamepads

void Stage::onPlatGamepadAxisMove_(Ref<plat::ui::Gamepad> gamepad, int32_t axis, double value) {
    // Errors thrown while the gamepad event is handled pass through the same guard as those of
    // display listeners.
    guarded_([&] { ui::GameInput::onGamepadAxisMove_(gamepad, axis, value); });
}

void Stage::onPlatGamepadButtonDown_(Ref<plat::ui::Gamepad> gamepad, int32_t button) {
    guarded_([&] { ui::GameInput::onGamepadButtonDown_(gamepad, button); });
}

void Stage::onPlatGamepadButtonUp_(Ref<plat::ui::Gamepad> gamepad, int32_t button) {
    guarded_([&] { ui::GameInput::onGamepadButtonUp_(gamepad, button); });
}

void Stage::onPlatGamepadDisconnect_(Ref<plat::ui::Gamepad> gamepad) {
    guarded_([&] { ui::GameInput::onGamepadDisconnect_(gamepad); });
}

// ---- Touch

void Stage::onPlatTouchStart_(Ref<plat::ui::Touch> touch) {
    if (!touch) return;
    // The first touch to start while there is no primary one takes that role and holds it until it
    // ends. Touches already down are not promoted; the next one to start is.
    if (!primaryTouch_) primaryTouch_ = touch;
    onTouch_(events::TouchEvent::TOUCH_BEGIN, touch, touch == primaryTouch_);
}

void Stage::onPlatTouchMove_(Ref<plat::ui::Touch> touch) {
    if (!touch) return;
    onTouch_(events::TouchEvent::TOUCH_MOVE, touch, touch == primaryTouch_);
}

void Stage::onPlatTouchEnd_(Ref<plat::ui::Touch> touch) {
    if (!touch) return;
    // Read before the role is given up, so the final event still reports the touch as primary.
    bool primary = touch == primaryTouch_;
    if (primary) primaryTouch_ = nullptr;
    onTouch_(events::TouchEvent::TOUCH_END, touch, primary);
}

// A cancelled touch takes the path of an ended one, which also returns its record to the pool.
void Stage::onPlatTouchCancel_(Ref<plat::ui::Touch> touch) { onPlatTouchEnd_(std::move(touch)); }

void Stage::releaseTouches_() {
    // The records move to a local map first, so the member is already empty while they are handed
    // back. The clear is needed because a moved-from map has no guaranteed content.
    auto records = std::move(touchData_);
    touchData_.clear();
    for (auto& [id, record] : records) {
        record->reset();
        utils::_internal::TouchData::pool_->release(record);
    }
}

void Stage::onTouch_(const rt::String& type, const Ref<plat::ui::Touch>& touch, bool isPrimaryTouchPoint) {
    // Positions are fractions of the window: without one there is nothing to map them to.
    if (!window || !touch) return;
    using utils::_internal::TouchData;
    double scale = window->get_scale();
    // A fraction times the window's size and scale gives device pixels: 0.5 in a window 800 wide
    // at scale 2 is 800. The display matrix then maps this to the stage, as for the mouse.
    double x = rt::num::roundHalfUp(touch->x * window->get_width() * scale);
    double y = rt::num::roundHalfUp(touch->y * window->get_height() * scale);
    double touchX = displayMatrix_.transformInverseX_(x, y), touchY = displayMatrix_.transformInverseY_(x, y);
    geom::Point point(touchX, touchY), local;
    Stack stack;
    Ref<InteractiveObject> target = hitTarget_(touchX, touchY, false, stack);

    Ref<TouchData> record;
    // Each touch id has one record, which carries its begin target, over target and roll-out list
    // from event to event. An id not seen before gets one from the pool, whatever the event type.
    auto found = touchData_.find(touch->id);
    if (found != touchData_.end()) {
        record = found->second;
    } else {
        record = TouchData::pool_->get();
        record->reset();
        record->touch = touch.get();
        touchData_[touch->id] = record;
    }
    std::string_view t = type.view();
    bool tap = false, release = false;
    if (t == "touchBegin") {
        record->touchDownTarget = target;
    } else if (t == "touchEnd") {
        // A tap is a touch that ends on the object it began on; TOUCH_TAP follows TOUCH_END.
        tap = record->touchDownTarget.get() == target.get();
        record->touchDownTarget = nullptr;
        release = true;
    }
    auto make = [&](const rt::String& kind, const geom::Point& at, const Ref<rt::Object>& eventTarget) {
        auto event = events::TouchEvent::create_(kind, touch.get(), touchX, touchY, at, eventTarget);
        event->touchPointID = touch->id;
        event->isPrimaryTouchPoint = isPrimaryTouchPoint;
        event->pressure = touch->pressure;
        return event;
    };
    target->globalToLocal_(point, local);
    dispatchStack_(*make(type, local, target), stack);
    if (tap) dispatchStack_(*make(events::TouchEvent::TOUCH_TAP, local, target), stack);

    Ref<InteractiveObject> over = rt::cast<InteractiveObject>(record->touchOverTarget);
    geom::Point overLocal;
    if (over) over->globalToLocal_(point, overLocal);
    // Sent to the old target directly, without the saved chain that MOUSE_OUT uses.
    if (over && over != target) dispatchTarget_(over.get(), *make(events::TouchEvent::TOUCH_OUT, overLocal, over));
    // A reference into the record, which stays valid during the dispatches because the local Ref
    // holds the record even if a listener empties touchData_.
    auto& rollOut = record->rollOutStack;
    for (size_t i = 0; i < rollOut.size();) {
        Ref<rt::Object> o = rollOut[i];
        if (indexOf(stack, o.get()) != -1) {
            ++i;
            continue;
        }
        rollOut.erase(rollOut.begin() + static_cast<std::ptrdiff_t>(i));
        auto event = make(events::TouchEvent::TOUCH_ROLL_OUT, overLocal, over);
        event->bubbles = false;
        dispatchTarget_(dynamic_cast<events::EventDispatcher*>(o.get()), *event);
    }
    if (over) {
        for (size_t i = 0; i < stack.size(); ++i) {
            Ref<DisplayObject> o = stack[i];
            if (indexOf(rollOut, o.get()) != -1) continue;
            if (o->hasEventListener(events::TouchEvent::TOUCH_ROLL_OVER)) {
                auto event = make(events::TouchEvent::TOUCH_ROLL_OVER, overLocal, asTarget(o));
                event->bubbles = false;
                dispatchTarget_(o.get(), *event);
            }
            if (o->hasEventListener(events::TouchEvent::TOUCH_ROLL_OUT)) rollOut.push_back(o);
        }
    }
    if (target != over) {
        auto event = make(events::TouchEvent::TOUCH_OVER, local, target);
        event->bubbles = true;
        dispatchTarget_(target.get(), *event);
        record->touchOverTarget = target;
    }
    if (release) {
        // Looked up again because listeners may have changed the map since the first search. The
        // entry goes just when it still holds this record, so a newer one under the same id is
        // kept.
        auto it = touchData_.find(touch->id);
        if (it != touchData_.end() && it->second == record) touchData_.erase(it);
        record->reset();
        TouchData::pool_->release(record);
    }
}

}  // namespace kite::display
