/*
 * Gives the runtime the input codes by name: gamepad buttons and axes, hat positions, key
 * modifiers and the mouse enums. The gamepad tables stand twice, once in toString and once in
 * registerClass, both indexed by code, so a change to one must be made in the other. Hat and
 * modifier values come from their class constants instead.
 */
#include "plat/ui/DeviceCodes.h"

#include <string>

#include "plat/ui/KeyModifier.h"
#include "plat/ui/MouseCursor.h"
#include "runtime/ClassBuilder.h"

namespace plat::ui {

namespace {

// A name's place in the list is its code. With the six axis names, 4 gives "TRIGGER_LEFT", while 6
// and -1 fall outside and give "UNKNOWN (6)" and "UNKNOWN (-1)".
rt::String nameOr(int32_t value, std::initializer_list<const char*> names) {
    if (value >= 0 && value < static_cast<int32_t>(names.size())) return rt::String(names.begin()[value]);
    return rt::String("UNKNOWN (" + std::to_string(value) + ")");
}

}  // namespace

// Codes run from 0 for "A" to 14 for "DPAD_RIGHT"; a name inserted in the middle would shift the
// ones after it.
rt::String GamepadButton_Impl_::toString(int32_t v) {
    return nameOr(v, {"A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFT_STICK", "RIGHT_STICK", "LEFT_SHOULDER",
                      "RIGHT_SHOULDER", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT"});
}

rt::String GamepadAxis_Impl_::toString(int32_t v) {
    return nameOr(v, {"LEFT_X", "LEFT_Y", "RIGHT_X", "RIGHT_Y", "TRIGGER_LEFT", "TRIGGER_RIGHT"});
}

void GamepadButton_Impl_::registerClass() {
    rt::ClassBuilder<GamepadButton_Impl_> b("plat.ui._GamepadButton.GamepadButton_Impl_");
    const char* names[] = {"A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFT_STICK", "RIGHT_STICK", "LEFT_SHOULDER",
                           "RIGHT_SHOULDER", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT"};
    // The bound must equal the length of names: a larger one reads past the array, a smaller one
    // leaves the last buttons unregistered. Index i is also the constant's value, so "BACK"
    // becomes 4.
    for (int32_t i = 0; i < 15; ++i) b.staticConstant(names[i], i);
    b.staticMethod("toString", &GamepadButton_Impl_::toString);
}

void GamepadAxis_Impl_::registerClass() {
    rt::ClassBuilder<GamepadAxis_Impl_> b("plat.ui._GamepadAxis.GamepadAxis_Impl_");
    const char* names[] = {"LEFT_X", "LEFT_Y", "RIGHT_X", "RIGHT_Y", "TRIGGER_LEFT", "TRIGGER_RIGHT"};
    // As with the buttons, the bound has to follow the length of names, and the index is the
    // registered value.
    for (int32_t i = 0; i < 6; ++i) b.staticConstant(names[i], i);
    b.staticMethod("toString", &GamepadAxis_Impl_::toString);
}

// The diagonals are registered as constants only; the accessors cover the center and the four
// plain directions. The five set_ names share one setFlag, so the binding does not tell it which
// flag was written.
void JoystickHatPosition_Impl_::registerClass() {
    rt::ClassBuilder<JoystickHatPosition_Impl_>("plat.ui._JoystickHatPosition.JoystickHatPosition_Impl_")
        .staticConstant("CENTER", CENTER)
        .staticConstant("UP", UP)
        .staticConstant("RIGHT", RIGHT)
        .staticConstant("DOWN", DOWN)
        .staticConstant("LEFT", LEFT)
        .staticConstant("UP_RIGHT", UP_RIGHT)
        .staticConstant("DOWN_RIGHT", DOWN_RIGHT)
        .staticConstant("UP_LEFT", UP_LEFT)
        .staticConstant("DOWN_LEFT", DOWN_LEFT)
        .staticMethod("_new", &_new)
        .staticMethod("get_center", &get_center)
        .staticMethod("get_up", &get_up)
        .staticMethod("get_right", &get_right)
        .staticMethod("get_down", &get_down)
        .staticMethod("get_left", &get_left)
        .staticMethod("set_center", &setFlag)
        .staticMethod("set_up", &setFlag)
        .staticMethod("set_right", &setFlag)
        .staticMethod("set_down", &setFlag)
        .staticMethod("set_left", &setFlag);
}

// Accessors exist for six modifiers; the left and right variants, NONE and MODE can be reached
// only as constants. As with the hat, the set_ names all bind one setFlag.
void KeyModifier_Impl_::registerClass() {
    rt::ClassBuilder<KeyModifier_Impl_>("plat.ui._KeyModifier.KeyModifier_Impl_")
        .staticConstant("NONE", NONE)
        .staticConstant("LEFT_SHIFT", LEFT_SHIFT)
        .staticConstant("RIGHT_SHIFT", RIGHT_SHIFT)
        .staticConstant("LEFT_CTRL", LEFT_CTRL)
        .staticConstant("RIGHT_CTRL", RIGHT_CTRL)
        .staticConstant("LEFT_ALT", LEFT_ALT)
        .staticConstant("RIGHT_ALT", RIGHT_ALT)
        .staticConstant("LEFT_META", LEFT_META)
        .staticConstant("RIGHT_META", RIGHT_META)
        .staticConstant("NUM_LOCK", NUM_LOCK)
        .staticConstant("CAPS_LOCK", CAPS_LOCK)
        .staticConstant("MODE", MODE)
        .staticConstant("CTRL", CTRL)
        .staticConstant("SHIFT", SHIFT)
        .staticConstant("ALT", ALT)
        .staticConstant("META", META)
        .staticMethod("get_altKey", &get_altKey)
        .staticMethod("get_capsLock", &get_capsLock)
        .staticMethod("get_ctrlKey", &get_ctrlKey)
        .staticMethod("get_metaKey", &get_metaKey)
        .staticMethod("get_numLock", &get_numLock)
        .staticMethod("get_shiftKey", &get_shiftKey)
        .staticMethod("set_altKey", &setFlag)
        .staticMethod("set_capsLock", &setFlag)
        .staticMethod("set_ctrlKey", &setFlag)
        .staticMethod("set_metaKey", &setFlag)
        .staticMethod("set_numLock", &setFlag)
        .staticMethod("set_shiftKey", &setFlag);
}

// These calls pass names without numbers, so list order is the only numbering they supply: "ARROW"
// comes first at 0 and "CUSTOM" last at 12. Reordering or inserting a name moves the positions
// after it.
void registerMouseEnums() {
    rt::registerEnum("plat.ui.MouseCursor", {"ARROW", "CROSSHAIR", "DEFAULT", "MOVE", "POINTER", "RESIZE_NESW",
                                             "RESIZE_NS", "RESIZE_NWSE", "RESIZE_WE", "TEXT", "WAIT", "WAIT_ARROW",
                                             "CUSTOM"});
    rt::registerEnum("plat.ui.MouseWheelMode", {"PIXELS", "LINES", "PAGES", "UNKNOWN"});
}

}  // namespace plat::ui
