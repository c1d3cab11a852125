// The mouse, touch, keyboard and focus events.
#include <cmath>
#include <limits>

#include "kite/errors/TypeError.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/geom/Point.h"
#include "runtime/Number.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::events {

namespace {
// Marks a stage coordinate that has not been set. NaN compares unequal even to itself, so test for
// it with std::isnan and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The local point of a by-name create_: a Point; null or another value is refused with a TypeError.
const geom::Point& localOf(const rt::Dynamic& local) {
    // Checked ahead of the unboxing so that a null gets an error naming the parameter; a value of
    // another type is left for rt::unbox to refuse.
    if (local.isNull()) errors::throwNew<errors::TypeError>("Parameter local must be non-null");
    return rt::unbox<geom::Point>(local);
}
}  // namespace

// ---- MouseEvent

const rt::String MouseEvent::CLICK("click"), MouseEvent::DOUBLE_CLICK("doubleClick"),
    MouseEvent::MIDDLE_CLICK("middleClick"), MouseEvent::MIDDLE_MOUSE_DOWN("middleMouseDown"),
    MouseEvent::MIDDLE_MOUSE_UP("middleMouseUp"), MouseEvent::MOUSE_DOWN("mouseDown"),
    MouseEvent::MOUSE_MOVE("mouseMove"), MouseEvent::MOUSE_OUT("mouseOut"), MouseEvent::MOUSE_OVER("mouseOver"),
    MouseEvent::MOUSE_UP("mouseUp"), MouseEvent::MOUSE_WHEEL("mouseWheel"),
    MouseEvent::RELEASE_OUTSIDE("releaseOutside"), MouseEvent::RIGHT_CLICK("rightClick"),
    MouseEvent::RIGHT_MOUSE_DOWN("rightMouseDown"), MouseEvent::RIGHT_MOUSE_UP("rightMouseUp"),
    MouseEvent::ROLL_OUT("rollOut"), MouseEvent::ROLL_OVER("rollOver");

// The current modifier and button state, shared by the whole class. createAt_ copies these flags
// into each event it makes, so a later change here does not reach events that already exist. The
// public constructor does not read them: it uses what its caller passes.
bool MouseEvent::altKey_ = false;
bool MouseEvent::commandKey_ = false;
bool MouseEvent::ctrlKey_ = false;
bool MouseEvent::shiftKey_ = false;
bool MouseEvent::buttonDown_ = false;

// Takes no stage coordinates: both start as NaN, and a creator that knows them assigns them
// afterwards, as createAt_ does.
MouseEvent::MouseEvent(rt::String type, bool bubbles, bool cancelable, double localX, double localY,
                       rt::Ref<rt::Object> relatedObject, bool ctrlKey, bool altKey, bool shiftKey, bool buttonDown,
                       int32_t delta, bool commandKey, int32_t clickCount)
    : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY),
      relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey),
      buttonDown(buttonDown), delta(delta), commandKey(commandKey), clickCount(clickCount), stageX(kNaN),
      stageY(kNaN) {
    // Tags the local point as a mouse event's, where the touch constructor sets the other tag.
    // createAt_ and clone both construct through here, so their events carry it without further
    // work.
    localPoint_ = LocalPoint_::mouse;
}

// The unnamed integer is the button argument of the by-name __create; it is accepted and not used.
// The point is only read for its two numbers, so the event keeps no link to it.
rt::Ref<MouseEvent> MouseEvent::create_(const rt::String& type, int32_t, double stageX, double stageY,
                                        const geom::Point& local, const rt::Ref<rt::Object>& target, int32_t delta) {
    return createAt_(type, stageX, stageY, local.x, local.y, target, delta);
}

// Builds a bubbling, non-cancelable event from the shared key state. With stage 300, 200 and local
// 12, 8 the constructor stores 12 and 8, and the assignments below then replace the NaN stage
// values with 300 and 200.
rt::Ref<MouseEvent> MouseEvent::createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                          double localY, const rt::Ref<rt::Object>& target, int32_t delta) {
    // The arguments go by position, and bools and integers convert into each other silently. Note
    // that the command key comes after delta, apart from the other keys; a swapped pair would
    // still compile.
    auto e = rt::make<MouseEvent>(type, true, false, localX, localY, nullptr, ctrlKey_, altKey_, shiftKey_,
                                  buttonDown_, delta, commandKey_);
    e->stageX = stageX;
    e->stageY = stageY;
    e->set_target(target);
    return e;
}

// Builds the copy through the constructor, so a new field that is also a constructor parameter
// must be added to this call. The related object is shared with the copy, not duplicated.
rt::Ref<Event> MouseEvent::clone() const {
    auto e = rt::make<MouseEvent>(type, bubbles, cancelable, localX, localY, relatedObject, ctrlKey, altKey,
                                  shiftKey, buttonDown, delta, commandKey, clickCount);
    // Comes last because this state is not among the constructor's arguments and needs the
    // finished event to be written to.
    copyDispatchState_(*e);
    return e;
}

// Returns the event's own fields to blank values, the base class first. The shared key state is
// left alone, so the flags here become false even while a static one is true.
void MouseEvent::init_() {
    Event::init_();
    shiftKey = altKey = buttonDown = ctrlKey = commandKey = false;
    relatedObject = nullptr;
    delta = clickCount = 0;
    localX = localY = 0;
    isRelatedObjectInaccessible = false;
    // NaN and not 0, so that a blank event differs from one at the stage's origin. The local
    // coordinates above do go to 0.
    stageX = stageY = kNaN;
}

// The fields are named as text, so the compiler does not notice when one is renamed. commandKey,
// clickCount and the stage coordinates are not in the list and do not show in the output.
rt::String MouseEvent::toString() const {
    return formatToString_("MouseEvent", {"type", "bubbles", "cancelable", "localX", "localY", "relatedObject",
                                          "ctrlKey", "altKey", "shiftKey", "buttonDown", "delta"});
}

void MouseEvent::registerClass() {
    rt::ClassBuilder<MouseEvent, Event> b("kite.events.MouseEvent");
    // Twelve defaults stand for the last twelve of thirteen parameters, so by name only the type
    // has to be given. The first of them, true, belongs to bubbles. Adding a parameter means
    // extending both lists in step.
    b.constructor<rt::String, bool, bool, double, double, rt::Ref<rt::Object>, bool, bool, bool, bool, int32_t, bool,
                  int32_t>(rt::defaults(true, false, 0.0, 0.0, nullptr, false, false, false, false, 0, false, 0), rt::wrapInts)
        .field("localX", &MouseEvent::localX)
        .field("localY", &MouseEvent::localY)
        .field("relatedObject", &MouseEvent::relatedObject)
        .field("ctrlKey", &MouseEvent::ctrlKey)
        .field("altKey", &MouseEvent::altKey)
        .field("shiftKey", &MouseEvent::shiftKey)
        .field("buttonDown", &MouseEvent::buttonDown)
        .field("delta", &MouseEvent::delta)
        .field("commandKey", &MouseEvent::commandKey)
        .field("clickCount", &MouseEvent::clickCount)
        .field("isRelatedObjectInaccessible", &MouseEvent::isRelatedObjectInaccessible)
        .field("stageX", &MouseEvent::stageX)
        .field("stageY", &MouseEvent::stageY)
        .staticField("__altKey", &altKey_)
        .staticField("__commandKey", &commandKey_)
        .staticField("__ctrlKey", &ctrlKey_)
        .staticField("__shiftKey", &shiftKey_)
        .staticField("__buttonDown", &buttonDown_)
        .method("updateAfterEvent", &MouseEvent::updateAfterEvent);
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the bare braces after it are converted to that type. The entries hold addresses, so no
    // string is copied into the list.
    for (const auto& [name, value] : {std::pair{"CLICK", &CLICK}, {"DOUBLE_CLICK", &DOUBLE_CLICK},
                                      {"MIDDLE_CLICK", &MIDDLE_CLICK}, {"MIDDLE_MOUSE_DOWN", &MIDDLE_MOUSE_DOWN},
                                      {"MIDDLE_MOUSE_UP", &MIDDLE_MOUSE_UP}, {"MOUSE_DOWN", &MOUSE_DOWN},
                                      {"MOUSE_MOVE", &MOUSE_MOVE}, {"MOUSE_OUT", &MOUSE_OUT},
                                      {"MOUSE_OVER", &MOUSE_OVER}, {"MOUSE_UP", &MOUSE_UP},
                                      {"MOUSE_WHEEL", &MOUSE_WHEEL}, {"RELEASE_OUTSIDE", &RELEASE_OUTSIDE},
                                      {"RIGHT_CLICK", &RIGHT_CLICK}, {"RIGHT_MOUSE_DOWN", &RIGHT_MOUSE_DOWN},
                                      {"RIGHT_MOUSE_UP", &RIGHT_MOUSE_UP}, {"ROLL_OUT", &ROLL_OUT},
                                      {"ROLL_OVER", &ROLL_OVER}})
        b.staticConstant(name, *value);
    // The point arrives as a dynamic value and passes through localOf, so a bad one throws before
    // any event is made.
    b.staticMethod(
        "__create",
        [](const rt::String& type, int32_t button, double stageX, double stageY, const rt::Dynamic& local,
           const rt::Ref<rt::Object>& target,
           int32_t delta) { return create_(type, button, stageX, stageY, localOf(local), target, delta); },
        rt::wrapInts);
    // The statics outlive every event, so without this hook a key or button held before a reset
    // would still show as down in the events created after it.
    rt::Registry::addResetHook([] { altKey_ = commandKey_ = ctrlKey_ = shiftKey_ = buttonDown_ = false; });
}

// ---- TouchEvent

const rt::String TouchEvent::TOUCH_BEGIN("touchBegin"), TouchEvent::TOUCH_END("touchEnd"),
    TouchEvent::TOUCH_MOVE("touchMove"), TouchEvent::TOUCH_OUT("touchOut"), TouchEvent::TOUCH_OVER("touchOver"),
    TouchEvent::TOUCH_ROLL_OUT("touchRollOut"), TouchEvent::TOUCH_ROLL_OVER("touchRollOver"),
    TouchEvent::TOUCH_TAP("touchTap");

// The four unnamed parameters at the end are accepted and dropped, so passing them has no effect
// on the event. The stage coordinates start as NaN, as for the mouse.
TouchEvent::TouchEvent(rt::String type, bool bubbles, bool cancelable, int32_t touchPointID,
                       bool isPrimaryTouchPoint, double localX, double localY, double sizeX, double sizeY,
                       double pressure, rt::Ref<rt::Object> relatedObject, bool ctrlKey, bool altKey, bool shiftKey,
                       bool commandKey, bool controlKey, double, const rt::String&, const rt::Ref<rt::Object>&, bool)
    : Event(std::move(type), bubbles, cancelable), touchPointID(touchPointID),
      isPrimaryTouchPoint(isPrimaryTouchPoint), localX(localX), localY(localY), sizeX(sizeX), sizeY(sizeY),
      pressure(pressure), relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey),
      shiftKey(shiftKey), commandKey(commandKey), controlKey(controlKey), stageX(kNaN), stageY(kNaN) {
    localPoint_ = LocalPoint_::touch;
}

// The touch record is not read, so null may be passed for it, and the event does not take its id
// from it.
rt::Ref<TouchEvent> TouchEvent::create_(const rt::String& type, const plat::ui::Touch*, double stageX,
                                        double stageY, const geom::Point& local, const rt::Ref<rt::Object>& target) {
    return createAt_(type, stageX, stageY, local.x, local.y, target);
}

// Like the mouse version, but with no shared key state to copy in: the key flags keep the
// constructor's defaults.
rt::Ref<TouchEvent> TouchEvent::createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                          double localY, const rt::Ref<rt::Object>& target) {
    // Fixed values: bubbling, not cancelable, touch id 0, primary touch, and 1 for both sizes and
    // the pressure. A caller that knows the real id, size or pressure has to assign them on the
    // returned event.
    auto e = rt::make<TouchEvent>(type, true, false, 0, true, localX, localY, 1, 1, 1);
    e->stageX = stageX;
    e->stageY = stageY;
    e->set_target(target);
    return e;
}

// Passes the constructor's sixteen named parameters; the ones it ignores are left out, since there
// is nothing stored to copy for them.
rt::Ref<Event> TouchEvent::clone() const {
    auto e = rt::make<TouchEvent>(type, bubbles, cancelable, touchPointID, isPrimaryTouchPoint, localX, localY, sizeX,
                                  sizeY, pressure, relatedObject, ctrlKey, altKey, shiftKey, commandKey, controlKey);
    copyDispatchState_(*e);
    return e;
}

// The blank state is not what createAt_ starts from: here the touch is not primary and its sizes
// and pressure are 0, where createAt_ gives true and 1.
void TouchEvent::init_() {
    Event::init_();
    touchPointID = 0;
    isPrimaryTouchPoint = false;
    localX = localY = sizeX = sizeY = pressure = 0;
    relatedObject = nullptr;
    altKey = commandKey = controlKey = ctrlKey = shiftKey = false;
    stageX = stageY = kNaN;
}

// Unlike the mouse event's text, this one also lists the command and control keys.
rt::String TouchEvent::toString() const {
    return formatToString_("TouchEvent", {"type", "bubbles", "cancelable", "touchPointID", "isPrimaryTouchPoint",
                                          "localX", "localY", "sizeX", "sizeY", "pressure", "relatedObject",
                                          "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey"});
}

void TouchEvent::registerClass() {
    rt::ClassBuilder<TouchEvent, Event> b("kite.events.TouchEvent");
    // Registers the sixteen named parameters without the ignored ones. Fifteen defaults cover all
    // but the type; isPrimaryTouchPoint defaults to false here, though createAt_ passes true.
    b.constructor<rt::String, bool, bool, int32_t, bool, double, double, double, double, double, rt::Ref<rt::Object>,
                  bool, bool, bool, bool, bool>(
         rt::defaults(true, false, 0, false, 0.0, 0.0, 0.0, 0.0, 0.0, nullptr, false, false, false, false, false),
         rt::wrapInts)
        .field("touchPointID", &TouchEvent::touchPointID)
        .field("isPrimaryTouchPoint", &TouchEvent::isPrimaryTouchPoint)
        .field("localX", &TouchEvent::localX)
        .field("localY", &TouchEvent::localY)
        .field("sizeX", &TouchEvent::sizeX)
        .field("sizeY", &TouchEvent::sizeY)
        .field("pressure", &TouchEvent::pressure)
        .field("relatedObject", &TouchEvent::relatedObject)
        .field("ctrlKey", &TouchEvent::ctrlKey)
        .field("altKey", &TouchEvent::altKey)
        .field("shiftKey", &TouchEvent::shiftKey)
        .field("commandKey", &TouchEvent::commandKey)
        .field("controlKey", &TouchEvent::controlKey)
        .field("stageX", &TouchEvent::stageX)
        .field("stageY", &TouchEvent::stageY)
        .field("delta", &TouchEvent::delta)
        .method("updateAfterEvent", &TouchEvent::updateAfterEvent);
    // As for the mouse constants, the first entry gives the list its type and the addresses avoid
    // copies.
    for (const auto& [name, value] :
         {std::pair{"TOUCH_BEGIN", &TOUCH_BEGIN}, {"TOUCH_END", &TOUCH_END}, {"TOUCH_MOVE", &TOUCH_MOVE},
          {"TOUCH_OUT", &TOUCH_OUT}, {"TOUCH_OVER", &TOUCH_OVER}, {"TOUCH_ROLL_OUT", &TOUCH_ROLL_OUT},
          {"TOUCH_ROLL_OVER", &TOUCH_ROLL_OVER}, {"TOUCH_TAP", &TOUCH_TAP}})
        b.staticConstant(name, *value);
    // By name the touch is not read: the platform's touch records do not travel as values.
    b.staticMethod("__create", [](const rt::String& type, const rt::Dynamic&, double stageX, double stageY,
                                  const rt::Dynamic& local, const rt::Ref<rt::Object>& target) {
        return create_(type, nullptr, stageX, stageY, localOf(local), target);
    });
}

// ---- KeyboardEvent

const rt::String KeyboardEvent::KEY_DOWN("keyDown"), KeyboardEvent::KEY_UP("keyUp");

// The key location comes as a dynamic value: null gives 0, an integer is taken as it is, and
// another value is converted to a number and wrapped to 32 bits. Inside the initialiser,
// keyLocation means the parameter, which hides the field of the same name.
KeyboardEvent::KeyboardEvent(rt::String type, bool bubbles, bool cancelable, int32_t charCode, int32_t keyCode,
                             const rt::Dynamic& keyLocation, bool ctrlKey, bool altKey, bool shiftKey,
                             bool controlKey, bool commandKey)
    : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode),
      keyLocation(keyLocation.isNull() ? 0
                  : keyLocation.isInt() ? keyLocation.asInt()
                                        : rt::num::wrapToInt32(keyLocation.toNumber())),
      ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey), controlKey(controlKey), commandKey(commandKey) {}

rt::Ref<Event> KeyboardEvent::clone() const {
    // The stored location is wrapped again because the constructor takes a dynamic value. The
    // control key comes before the command key here, the reverse of the touch constructor; both
    // are bools, so a mix-up would compile.
    auto e = rt::make<KeyboardEvent>(type, bubbles, cancelable, charCode, keyCode, rt::Dynamic(keyLocation), ctrlKey,
                                     altKey, shiftKey, controlKey, commandKey);
    copyDispatchState_(*e);
    return e;
}

// Clears the keys and codes after the base class; location 0 is also what the constructor gives
// for null.
void KeyboardEvent::init_() {
    Event::init_();
    ctrlKey = altKey = shiftKey = controlKey = commandKey = false;
    charCode = keyCode = keyLocation = 0;
}

// The control and command keys are fields too, but are not part of this text.
rt::String KeyboardEvent::toString() const {
    return formatToString_("KeyboardEvent", {"type", "bubbles", "cancelable", "charCode", "keyCode", "keyLocation",
                                             "ctrlKey", "altKey", "shiftKey"});
}

void KeyboardEvent::registerClass() {
    // The location is registered as a dynamic parameter, so a call by name can pass null and have
    // the constructor turn it into 0. No defaults are listed here, unlike for mouse and touch.
    rt::ClassBuilder<KeyboardEvent, Event>("kite.events.KeyboardEvent")
        .constructor<rt::String, bool, bool, int32_t, int32_t, rt::Dynamic, bool, bool, bool, bool, bool>(rt::wrapInts)
        .field("charCode", &KeyboardEvent::charCode)
        .field("keyCode", &KeyboardEvent::keyCode)
        .field("keyLocation", &KeyboardEvent::keyLocation)
        .field("ctrlKey", &KeyboardEvent::ctrlKey)
        .field("altKey", &KeyboardEvent::altKey)
        .field("shiftKey", &KeyboardEvent::shiftKey)
        .field("controlKey", &KeyboardEvent::controlKey)
        .field("commandKey", &KeyboardEvent::commandKey)
        .staticConstant("KEY_DOWN", KEY_DOWN)
        .staticConstant("KEY_UP", KEY_UP);
}

// ---- FocusEvent

const rt::String FocusEvent::FOCUS_IN("focusIn"), FocusEvent::FOCUS_OUT("focusOut"),
    FocusEvent::KEY_FOCUS_CHANGE("keyFocusChange"), FocusEvent::MOUSE_FOCUS_CHANGE("mouseFocusChange");

// The related object is taken by value and moved into the field, so a caller that hands over its
// reference pays for no extra count.
FocusEvent::FocusEvent(rt::String type, bool bubbles, bool cancelable, rt::Ref<rt::Object> relatedObject,
                       bool shiftKey, int32_t keyCode)
    : Event(std::move(type), bubbles, cancelable), relatedObject(std::move(relatedObject)), shiftKey(shiftKey),
      keyCode(keyCode) {}

// Each field this class adds is a constructor argument, which leaves only the dispatch state to
// copy afterwards. Both events then refer to the same related object.
rt::Ref<Event> FocusEvent::clone() const {
    auto e = rt::make<FocusEvent>(type, bubbles, cancelable, relatedObject, shiftKey, keyCode);
    copyDispatchState_(*e);
    return e;
}

void FocusEvent::init_() {
    Event::init_();
    // Drops the reference, so a blank event no longer keeps the related object alive.
    relatedObject = nullptr;
    shiftKey = false;
    keyCode = 0;
}

rt::String FocusEvent::toString() const {
    return formatToString_("FocusEvent", {"type", "bubbles", "cancelable", "relatedObject", "shiftKey", "keyCode"});
}

// The parameter types must match the constructor's in order. A field added to the class needs a
// line here to be reachable by name, and its place in clone, init_ and toString.
void FocusEvent::registerClass() {
    rt::ClassBuilder<FocusEvent, Event>("kite.events.FocusEvent")
        .constructor<rt::String, bool, bool, rt::Ref<rt::Object>, bool, int32_t>(rt::wrapInts)
        .field("relatedObject", &FocusEvent::relatedObject)
        .field("shiftKey", &FocusEvent::shiftKey)
        .field("keyCode", &FocusEvent::keyCode)
        .staticConstant("FOCUS_IN", FOCUS_IN)
        .staticConstant("FOCUS_OUT", FOCUS_OUT)
        .staticConstant("KEY_FOCUS_CHANGE", KEY_FOCUS_CHANGE)
        .staticConstant("MOUSE_FOCUS_CHANGE", MOUSE_FOCUS_CHANGE);
}

}  // namespace kite::events
