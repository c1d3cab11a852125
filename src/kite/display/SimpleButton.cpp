/*
 * Shows one state object at a time according to the mouse and can use another as its hit area. The
 * constructor adds listeners for the mouse events; they and the state setters change the picture
 * through set_currentState_. A state is tied to the button by `renderParent_`, not by `parent`, so
 * each change of state has to move that link, and one object may fill several roles at once. The
 * display-object overrides pass bounds, stage, transform and update work on to the shown state,
 * and where needed to the hit area as well.
 */
#include "kite/display/SimpleButton.h"

#include "kite/display/DisplayObjectContainer.h"
#include "kite/events/MouseEvent.h"
#include "kite/media/SoundTransform.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

rt::Ref<rt::Function> SimpleButton::constructor_;

SimpleButton::SimpleButton(rt::Ref<DisplayObject> upState, rt::Ref<DisplayObject> overState,
                           rt::Ref<DisplayObject> downState, rt::Ref<DisplayObject> hitTestState) {
    drawableType_ = 6;
    // The up and hit-test states get an empty object when none is given, whereas the over and down
    // states may stay null.
    upState_ = upState ? std::move(upState) : rt::make<DisplayObject>();
    overState_ = std::move(overState);
    downState_ = std::move(downState);
    set_hitTestState(hitTestState ? std::move(hitTestState) : rt::make<DisplayObject>());
    addEventListener("mouseDown", rt::bind(this, &SimpleButton::this_onMouseDown_));
    addEventListener("mouseOut", rt::bind(this, &SimpleButton::this_onMouseOut_));
    addEventListener("mouseOver", rt::bind(this, &SimpleButton::this_onMouseOver_));
    addEventListener("mouseUp", rt::bind(this, &SimpleButton::this_onMouseUp_));
    tabEnabled_ = true;  // in the tab order by default, without the change event
    // Goes through the setter and not the field, so that the state is taken out of any container
    // it is in and linked to the button.
    set_currentState_(upState_);
}

SimpleButton::~SimpleButton() {
    // The states may outlive the button: they must not point back at it.
    for (DisplayObject* s : {currentState_.get(), hitTestState_.get(), upState_.get(), overState_.get(),
                             downState_.get()})
        if (s && s->renderParent_ == this) s->renderParent_ = nullptr;
}

void SimpleButton::constructed_() {
    InteractiveObject::constructed_();
    if (!constructor_) return;
    // The hook serves one button. It is taken out of the static before the call, so a button
    // constructed inside the hook does not run it again.
    rt::Ref<rt::Function> hook = std::move(constructor_);
    constructor_ = nullptr;
    hook->call({rt::Dynamic(rt::Ref<rt::Object>(this))});
}

bool SimpleButton::wouldCycle_(const DisplayObject* state) const {
    // Walks from the button up through its render parents or parents. A null state matches
    // nothing, so clearing a state is accepted.
    for (const DisplayObject* o = this; o; o = o->renderParentOrParent_())
        if (o == state) return true;
    return false;
}

// ---- States

rt::Ref<DisplayObject> SimpleButton::set_upState(const rt::Ref<DisplayObject>& value) {
    if (wouldCycle_(value.get())) return value;  // it would contain itself
    // This comes before the field is assigned, because the test needs the old up state to tell
    // whether it is the one on show. If it is, the picture follows at once; otherwise the new
    // state waits for its mouse event. The over and down setters work the same way.
    if (upState_ && upState_ == currentState_) set_currentState_(value);
    upState_ = value;
    return value;
}

rt::Ref<DisplayObject> SimpleButton::set_overState(const rt::Ref<DisplayObject>& value) {
    if (wouldCycle_(value.get())) return value;
    if (overState_ && overState_ == currentState_) set_currentState_(value);
    overState_ = value;
    return value;
}

rt::Ref<DisplayObject> SimpleButton::set_downState(const rt::Ref<DisplayObject>& value) {
    if (wouldCycle_(value.get())) return value;
    if (downState_ && downState_ == currentState_) set_currentState_(value);
    downState_ = value;
    return value;
}

rt::Ref<DisplayObject> SimpleButton::set_hitTestState(const rt::Ref<DisplayObject>& value) {
    if (wouldCycle_(value.get())) return value;
    rt::Ref<DisplayObject> old = hitTestState_;
    // The old hit area keeps its link while it still serves as the up, over or down state, and
    // also when another object has become its render parent.
    if (old && old != value && old != downState_ && old != upState_ && old != overState_ &&
        old->renderParent_ == this)
        old->renderParent_ = nullptr;
    if (value) {
        value->renderParent_ = this;
        // The new area is marked dirty, but the button is not, as in set_currentState_: the area
        // is not part of the picture unless it is also the shown state.
        value->setRenderDirty_();
    }
    hitTestState_ = value;
    return value;
}

rt::Ref<DisplayObject> SimpleButton::set_currentState_(const rt::Ref<DisplayObject>& value) {
    if (wouldCycle_(value.get())) return value;
    rt::Ref<DisplayObject> shown = currentState_;
    // The outgoing state stays linked if it is also the hit area, which needs the button as its
    // render parent even when not shown.
    if (shown && shown != hitTestState_ && shown != value && shown->renderParent_ == this)
        shown->renderParent_ = nullptr;
    // A state cannot sit in a container and be shown by the button at once, so it leaves its
    // container before it is linked.
    if (value && value->parent) rt::Ref<DisplayObjectContainer>(value->parent)->removeChild(value);
    // Setting the state that is already shown causes no redraw.
    if (value != shown) {
        if (value) {
            value->renderParent_ = this;
            value->setRenderDirty_();
        }
        setRenderDirty_();
    }
    currentState_ = value;
    return value;
}

// ---- Sound settings

rt::Ref<media::SoundTransform> SimpleButton::get_soundTransform() {
    if (!soundTransform_) soundTransform_ = rt::make<media::SoundTransform>();
    // The caller gets a copy of volume and pan. Changing that copy does not affect the button
    // until it is passed to set_soundTransform.
    return rt::make<media::SoundTransform>(soundTransform_->volume, soundTransform_->pan);
}

rt::Ref<media::SoundTransform> SimpleButton::set_soundTransform(const rt::Ref<media::SoundTransform>& value) {
    // Copied here too, so later changes to the caller's object have no effect; null brings back
    // the default settings.
    soundTransform_ = value ? rt::make<media::SoundTransform>(value->volume, value->pan)
                            : rt::make<media::SoundTransform>();
    return value;
}

// ---- Mouse handlers

void SimpleButton::this_onMouseDown_(events::Event&) {
    if (enabled) set_currentState_(downState_);
}

void SimpleButton::this_onMouseOut_(events::Event&) {
    ignoreEvent_ = false;
    // Does not ask for `enabled`, so a button disabled while over or down still returns to its up
    // state when the pointer leaves.
    if (upState_ != currentState_) set_currentState_(upState_);
}

void SimpleButton::this_onMouseOver_(events::Event& event) {
    auto* mouse = dynamic_cast<events::MouseEvent*>(&event);
    // The pointer came in with the button already pressed, as in a drag that began elsewhere. The
    // over state and the hand cursor are held back until a mouse-out or mouse-up clears the flag.
    if (mouse && mouse->buttonDown) ignoreEvent_ = true;
    if (overState_ && overState_ != currentState_ && !ignoreEvent_ && enabled) set_currentState_(overState_);
}

void SimpleButton::this_onMouseUp_(events::Event&) {
    ignoreEvent_ = false;
    // The pointer is still over the button after a release, so the over state is shown if there is
    // one; a disabled button falls back to its up state.
    set_currentState_(enabled && overState_ ? overState_ : upState_);
}

// ---- Display-object operations

void SimpleButton::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    DisplayObject::getBounds_(rect, matrix);
    if (rt::Ref<DisplayObject> shown = currentState_) {
        geom::Matrix m;
        // The state's own transform is combined with the button's matrix, so that its bounds are
        // added to `rect` in the same space as the button's.
        calculateAbsoluteTransform_(shown->transform_, matrix, m);
        shown->getBounds_(rect, m);
    }
}

void SimpleButton::getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    // With a scroll rectangle the base class's answer stands alone and the state's bounds are not
    // added.
    if (scrollRect_) {
        DisplayObject::getRenderBounds_(rect, matrix);
        return;
    }
    DisplayObject::getBounds_(rect, matrix);
    if (rt::Ref<DisplayObject> shown = currentState_) {
        geom::Matrix m;
        calculateAbsoluteTransform_(shown->transform_, matrix, m);
        shown->getRenderBounds_(rect, m);
    }
}

rt::String SimpleButton::getCursor_() {
    // The null string means that the button asks for no cursor of its own.
    return useHandCursor && enabled && !ignoreEvent_ ? rt::String("button") : rt::String();
}

bool SimpleButton::hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                            bool interactiveOnly, DisplayObject* hitObject) {
    bool hit = false;
    // When there is a hit area it decides alone: a miss there does not fall back to the shown
    // state.
    if (rt::Ref<DisplayObject> area = hitTestState_) {
        if (area->hitTest_(x, y, shapeFlag, stack, interactiveOnly, hitObject)) {
            // The button is reported, not whatever inside the hit area was hit.
            if (stack) {
                if (stack->empty()) stack->push_back(rt::Ref<DisplayObject>(hitObject));
                else stack->back() = rt::Ref<DisplayObject>(hitObject);
            }
            // The stack has been changed by now even if the button ignores the mouse; only the
            // result depends on `mouseEnabled`.
            hit = !interactiveOnly || mouseEnabled;
        }
    } else if (rt::Ref<DisplayObject> shown = currentState_) {
        if (hitObject->get_visible() && !isMask_ && (!interactiveOnly || mouseEnabled) &&
            (!mask_ || mask_->hitTestMask_(x, y)) &&
            shown->hitTest_(x, y, shapeFlag, stack, interactiveOnly, hitObject))
            hit = interactiveOnly;
    }
    if (stack)
        while (stack->size() >= 2 && (*stack)[stack->size() - 1] == (*stack)[stack->size() - 2]) stack->pop_back();
    return hit;
}

bool SimpleButton::hitTestMask_(double x, double y) {
    // As a mask the button has the form of its shown state; the hit area plays no part, and with
    // nothing shown no point is inside.
    rt::Ref<DisplayObject> shown = currentState_;
    return shown && shown->hitTestMask_(x, y);
}

void SimpleButton::setStageReference_(Stage* s) {
    DisplayObject::setStageReference_(s);
    if (rt::Ref<DisplayObject> shown = currentState_) shown->setStageReference_(s);
    // The hit area needs the stage even when it is not shown. It is skipped when it is also the
    // shown state, which has just been handled; the three methods below do the same.
    if (rt::Ref<DisplayObject> area = hitTestState_; area && area != currentState_) area->setStageReference_(s);
}

void SimpleButton::setTransformDirty_() {
    DisplayObject::setTransformDirty_();
    if (rt::Ref<DisplayObject> shown = currentState_) shown->setTransformDirty_();
    if (rt::Ref<DisplayObject> area = hitTestState_; area && area != currentState_) area->setTransformDirty_();
}

void SimpleButton::update_(bool transformOnly, bool updateChildren) {
    DisplayObject::update_(transformOnly, updateChildren);
    // Without `updateChildren` the states are left alone, as they stand in the place of children
    // here.
    if (!updateChildren) return;
    if (rt::Ref<DisplayObject> shown = currentState_) shown->update_(transformOnly, true);
    if (rt::Ref<DisplayObject> area = hitTestState_; area && area != currentState_) area->update_(transformOnly, true);
}

void SimpleButton::updateTransforms_(const geom::Matrix* overrideTransform) {
    DisplayObject::updateTransforms_(overrideTransform);
    // The override applies to the button alone; the states get null and work out their transforms
    // without it.
    if (rt::Ref<DisplayObject> shown = currentState_) shown->updateTransforms_(nullptr);
    if (rt::Ref<DisplayObject> area = hitTestState_; area && area != currentState_) area->updateTransforms_(nullptr);
}

// ---- Registration

void SimpleButton::registerClass() {
    rt::ClassBuilder<SimpleButton, InteractiveObject>("kite.display.SimpleButton")
        .constructor<rt::Ref<DisplayObject>, rt::Ref<DisplayObject>, rt::Ref<DisplayObject>, rt::Ref<DisplayObject>>()
        .field("enabled", &SimpleButton::enabled)
        .field("trackAsMenu", &SimpleButton::trackAsMenu)
        .field("useHandCursor", &SimpleButton::useHandCursor)
        .field("__currentState", &SimpleButton::currentState_)
        .field("__downState", &SimpleButton::downState_)
        .field("__hitTestState", &SimpleButton::hitTestState_)
        .field("__ignoreEvent", &SimpleButton::ignoreEvent_)
        .field("__overState", &SimpleButton::overState_)
        .field("__soundTransform", &SimpleButton::soundTransform_)
        .field("__upState", &SimpleButton::upState_)
        .property("downState", &SimpleButton::get_downState, &SimpleButton::set_downState, rt::accessors)
        .property("hitTestState", &SimpleButton::get_hitTestState, &SimpleButton::set_hitTestState, rt::accessors)
        .property("overState", &SimpleButton::get_overState, &SimpleButton::set_overState, rt::accessors)
        .property("upState", &SimpleButton::get_upState, &SimpleButton::set_upState, rt::accessors)
        .property("soundTransform", &SimpleButton::get_soundTransform, &SimpleButton::set_soundTransform,
                  rt::accessors)
        .method("set___currentState", &SimpleButton::set_currentState_)
        .method("__this_onMouseDown", &SimpleButton::this_onMouseDown_)
        .method("__this_onMouseOut", &SimpleButton::this_onMouseOut_)
        .method("__this_onMouseOver", &SimpleButton::this_onMouseOver_)
        .method("__this_onMouseUp", &SimpleButton::this_onMouseUp_)
        .staticField("__constructor", &SimpleButton::constructor_);
    // The static hook would otherwise survive a registry reset and run for the first button made
    // afterwards.
    rt::Registry::addResetHook([] { constructor_ = nullptr; });
}

}  // namespace kite::display
