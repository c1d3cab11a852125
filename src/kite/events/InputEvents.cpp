// The mouse, touch, keyboard and focus events.
#include <cmath>
#include <limits>

#include "kite/errors/TypeError.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/events/_internal/Args.h"
#include "kite/geom/Boxed.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::events {

using namespace _internal;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The local point of a by-name create_: a Point; null or another value is refused with a TypeError.
const geom::Point& localOf(const rt::Dynamic& local) {
    if (local.isNull()) errors::throwNew<errors::TypeError>("Parameter local must be non-null");
    const geom::Point* p = rt::unboxOrNull<geom::Point>(local);
    if (!p) geom::throwBadArgument_(local, "kite.geom.Point");
    return *p;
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

bool MouseEvent::altKey_ = false;
bool MouseEvent::commandKey_ = false;
bool MouseEvent::ctrlKey_ = false;
bool MouseEvent::shiftKey_ = false;
bool MouseEvent::buttonDown_ = false;

MouseEvent::MouseEvent(rt::String type, bool bubbles, bool cancelable, double localX, double localY,
                       rt::Ref<rt::Object> relatedObject, bool ctrlKey, bool altKey, bool shiftKey, bool buttonDown,
                       int32_t delta, bool commandKey, int32_t clickCount)
    : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY),
      relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey),
      buttonDown(buttonDown), delta(delta), commandKey(commandKey), clickCount(clickCount), stageX(kNaN),
      stageY(kNaN) {}

rt::Ref<MouseEvent> MouseEvent::create_(const rt::String& type, int32_t, double stageX, double stageY,
                                        const geom::Point& local, const rt::Ref<rt::Object>& target, int32_t delta) {
    return createAt_(type, stageX, stageY, local.x, local.y, target, delta);
}

rt::Ref<MouseEvent> MouseEvent::createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                          double localY, const rt::Ref<rt::Object>& target, int32_t delta) {
    auto e = rt::make<MouseEvent>(type, true, false, localX, localY, nullptr, ctrlKey_, altKey_, shiftKey_,
                                  buttonDown_, delta, commandKey_);
    e->stageX = stageX;
    e->stageY = stageY;
    e->set_target(target);
    return e;
}

rt::Ref<Event> MouseEvent::clone() const {
    auto e = rt::make<MouseEvent>(type, bubbles, cancelable, localX, localY, relatedObject, ctrlKey, altKey,
                                  shiftKey, buttonDown, delta, commandKey, clickCount);
    copyDispatchState_(*e);
    return e;
}

void MouseEvent::init_() {
    Event::init_();
    shiftKey = altKey = buttonDown = ctrlKey = commandKey = false;
    relatedObject = nullptr;
    delta = clickCount = 0;
    localX = localY = 0;
    isRelatedObjectInaccessible = false;
    stageX = stageY = kNaN;
}

rt::String MouseEvent::toString() const {
    return formatToString_("MouseEvent", {"type", "bubbles", "cancelable", "localX", "localY", "relatedObject",
                                          "ctrlKey", "altKey", "shiftKey", "buttonDown", "delta"});
}

void MouseEvent::registerClass() {
    rt::ClassBuilder<MouseEvent> b("kite.events.MouseEvent", rt::Registry::classOf<Event>());
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
         return rt::make<MouseEvent>(strArg(a, 0), boolArg(a, 1, true), boolArg(a, 2, false), numArg(a, 3),
                                     numArg(a, 4), objArg<rt::Object>(a, 5), boolArg(a, 6, false),
                                     boolArg(a, 7, false), boolArg(a, 8, false), boolArg(a, 9, false), intArg(a, 10),
                                     boolArg(a, 11, false), intArg(a, 12));
     })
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
        .staticField("altKey_", &altKey_)
        .staticField("commandKey_", &commandKey_)
        .staticField("ctrlKey_", &ctrlKey_)
        .staticField("shiftKey_", &shiftKey_)
        .staticField("buttonDown_", &buttonDown_)
        .method("updateAfterEvent", &MouseEvent::updateAfterEvent);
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
    // type, button, stageX, stageY, local, target, delta
    b.staticFunction("create_", [](rt::Args a) {
        return rt::Dynamic(create_(strArg(a, 0), intArg(a, 1), numArg(a, 2), numArg(a, 3), localOf(arg(a, 4)),
                                   objArg<rt::Object>(a, 5), intArg(a, 6)));
    });
    rt::Registry::addResetHook([] { altKey_ = commandKey_ = ctrlKey_ = shiftKey_ = buttonDown_ = false; });
}

// ---- TouchEvent

const rt::String TouchEvent::TOUCH_BEGIN("touchBegin"), TouchEvent::TOUCH_END("touchEnd"),
    TouchEvent::TOUCH_MOVE("touchMove"), TouchEvent::TOUCH_OUT("touchOut"), TouchEvent::TOUCH_OVER("touchOver"),
    TouchEvent::TOUCH_ROLL_OUT("touchRollOut"), TouchEvent::TOUCH_ROLL_OVER("touchRollOver"),
    TouchEvent::TOUCH_TAP("touchTap");

TouchEvent::TouchEvent(rt::String type, bool bubbles, bool cancelable, int32_t touchPointID,
                       bool isPrimaryTouchPoint, double localX, double localY, double sizeX, double sizeY,
                       double pressure, rt::Ref<rt::Object> relatedObject, bool ctrlKey, bool altKey, bool shiftKey,
                       bool commandKey, bool controlKey, double, const rt::String&, const rt::Ref<rt::Object>&, bool)
    : Event(std::move(type), bubbles, cancelable), touchPointID(touchPointID),
      isPrimaryTouchPoint(isPrimaryTouchPoint), localX(localX), localY(localY), sizeX(sizeX), sizeY(sizeY),
      pressure(pressure), relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey),
      shiftKey(shiftKey), commandKey(commandKey), controlKey(controlKey), stageX(kNaN), stageY(kNaN) {}

rt::Ref<TouchEvent> TouchEvent::create_(const rt::String& type, const plat::ui::Touch*, double stageX,
                                        double stageY, const geom::Point& local, const rt::Ref<rt::Object>& target) {
    return createAt_(type, stageX, stageY, local.x, local.y, target);
}

rt::Ref<TouchEvent> TouchEvent::createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                          double localY, const rt::Ref<rt::Object>& target) {
    auto e = rt::make<TouchEvent>(type, true, false, 0, true, localX, localY, 1, 1, 1);
    e->stageX = stageX;
    e->stageY = stageY;
    e->set_target(target);
    return e;
}

rt::Ref<Event> TouchEvent::clone() const {
    auto e = rt::make<TouchEvent>(type, bubbles, cancelable, touchPointID, isPrimaryTouchPoint, localX, localY, sizeX,
                                  sizeY, pressure, relatedObject, ctrlKey, altKey, shiftKey, commandKey, controlKey);
    copyDispatchState_(*e);
    return e;
}

void TouchEvent::init_() {
    Event::init_();
    touchPointID = 0;
    isPrimaryTouchPoint = false;
    localX = localY = sizeX = sizeY = pressure = 0;
    relatedObject = nullptr;
    altKey = commandKey = controlKey = ctrlKey = shiftKey = false;
    stageX = stageY = kNaN;
}

rt::String TouchEvent::toString() const {
    return formatToString_("TouchEvent", {"type", "bubbles", "cancelable", "touchPointID", "isPrimaryTouchPoint",
                                          "localX", "localY", "sizeX", "sizeY", "pressure", "relatedObject",
                                          "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey"});
}

void TouchEvent::registerClass() {
    rt::ClassBuilder<TouchEvent> b("kite.events.TouchEvent", rt::Registry::classOf<Event>());
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
         return rt::make<TouchEvent>(strArg(a, 0), boolArg(a, 1, true), boolArg(a, 2, false), intArg(a, 3),
                                     boolArg(a, 4, false), numArg(a, 5), numArg(a, 6), numArg(a, 7), numArg(a, 8),
                                     numArg(a, 9), objArg<rt::Object>(a, 10), boolArg(a, 11, false),
                                     boolArg(a, 12, false), boolArg(a, 13, false), boolArg(a, 14, false),
                                     boolArg(a, 15, false));
     })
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
    for (const auto& [name, value] :
         {std::pair{"TOUCH_BEGIN", &TOUCH_BEGIN}, {"TOUCH_END", &TOUCH_END}, {"TOUCH_MOVE", &TOUCH_MOVE},
          {"TOUCH_OUT", &TOUCH_OUT}, {"TOUCH_OVER", &TOUCH_OVER}, {"TOUCH_ROLL_OUT", &TOUCH_ROLL_OUT},
          {"TOUCH_ROLL_OVER", &TOUCH_ROLL_OVER}, {"TOUCH_TAP", &TOUCH_TAP}})
        b.staticConstant(name, *value);
    // type, touch, stageX, stageY, local, target
    b.staticFunction("create_", [](rt::Args a) {
        return rt::Dynamic(create_(strArg(a, 0), nullptr, numArg(a, 2), numArg(a, 3), localOf(arg(a, 4)),
                                   objArg<rt::Object>(a, 5)));
    });
}

// ---- KeyboardEvent

const rt::String KeyboardEvent::KEY_DOWN("keyDown"), KeyboardEvent::KEY_UP("keyUp");

KeyboardEvent::KeyboardEvent(rt::String type, bool bubbles, bool cancelable, int32_t charCode, int32_t keyCode,
                             const rt::Dynamic& keyLocation, bool ctrlKey, bool altKey, bool shiftKey,
                             bool controlKey, bool commandKey)
    : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode),
      keyLocation(keyLocation.isNull() ? 0
                  : keyLocation.isInt() ? keyLocation.asInt()
                                        : rt::num::wrapToInt32(keyLocation.toNumber())),
      ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey), controlKey(controlKey), commandKey(commandKey) {}

rt::Ref<Event> KeyboardEvent::clone() const {
    auto e = rt::make<KeyboardEvent>(type, bubbles, cancelable, charCode, keyCode, rt::Dynamic(keyLocation), ctrlKey,
                                     altKey, shiftKey, controlKey, commandKey);
    copyDispatchState_(*e);
    return e;
}

void KeyboardEvent::init_() {
    Event::init_();
    ctrlKey = altKey = shiftKey = controlKey = commandKey = false;
    charCode = keyCode = keyLocation = 0;
}

rt::String KeyboardEvent::toString() const {
    return formatToString_("KeyboardEvent", {"type", "bubbles", "cancelable", "charCode", "keyCode", "keyLocation",
                                             "ctrlKey", "altKey", "shiftKey"});
}

void KeyboardEvent::registerClass() {
    rt::ClassBuilder<KeyboardEvent>("kite.events.KeyboardEvent", rt::Registry::classOf<Event>())
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            return rt::make<KeyboardEvent>(strArg(a, 0), boolArg(a, 1, false), boolArg(a, 2, false), intArg(a, 3),
                                           intArg(a, 4), arg(a, 5), boolArg(a, 6, false), boolArg(a, 7, false),
                                           boolArg(a, 8, false), boolArg(a, 9, false), boolArg(a, 10, false));
        })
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

FocusEvent::FocusEvent(rt::String type, bool bubbles, bool cancelable, rt::Ref<rt::Object> relatedObject,
                       bool shiftKey, int32_t keyCode)
    : Event(std::move(type), bubbles, cancelable), relatedObject(std::move(relatedObject)), shiftKey(shiftKey),
      keyCode(keyCode) {}

rt::Ref<Event> FocusEvent::clone() const {
    auto e = rt::make<FocusEvent>(type, bubbles, cancelable, relatedObject, shiftKey, keyCode);
    copyDispatchState_(*e);
    return e;
}

void FocusEvent::init_() {
    Event::init_();
    relatedObject = nullptr;
    shiftKey = false;
    keyCode = 0;
}

rt::String FocusEvent::toString() const {
    return formatToString_("FocusEvent", {"type", "bubbles", "cancelable", "relatedObject", "shiftKey", "keyCode"});
}

void FocusEvent::registerClass() {
    rt::ClassBuilder<FocusEvent>("kite.events.FocusEvent", rt::Registry::classOf<Event>())
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            return rt::make<FocusEvent>(strArg(a, 0), boolArg(a, 1, false), boolArg(a, 2, false),
                                        objArg<rt::Object>(a, 3), boolArg(a, 4, false), intArg(a, 5));
        })
        .field("relatedObject", &FocusEvent::relatedObject)
        .field("shiftKey", &FocusEvent::shiftKey)
        .field("keyCode", &FocusEvent::keyCode)
        .staticConstant("FOCUS_IN", FOCUS_IN)
        .staticConstant("FOCUS_OUT", FOCUS_OUT)
        .staticConstant("KEY_FOCUS_CHANGE", KEY_FOCUS_CHANGE)
        .staticConstant("MOUSE_FOCUS_CHANGE", MOUSE_FOCUS_CHANGE);
}

}  // namespace kite::events
