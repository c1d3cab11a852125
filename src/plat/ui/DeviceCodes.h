#pragma once
// Gamepad buttons and axes and joystick hat positions: plain ints with named values.
#include <cstdint>

#include "runtime/String.h"

namespace plat::ui {

using GamepadButton = int32_t;
using GamepadAxis = int32_t;
using JoystickHatPosition = int32_t;
using MouseButton = int32_t;

// Registered as "plat.ui._GamepadButton.GamepadButton_Impl_".
struct GamepadButton_Impl_ {
    static constexpr int32_t A = 0, B = 1, X = 2, Y = 3, BACK = 4, GUIDE = 5, START = 6, LEFT_STICK = 7,
                             RIGHT_STICK = 8, LEFT_SHOULDER = 9, RIGHT_SHOULDER = 10, DPAD_UP = 11, DPAD_DOWN = 12,
                             DPAD_LEFT = 13, DPAD_RIGHT = 14;
    // The value's name, or "UNKNOWN (" + value + ")".
    static rt::String toString(int32_t value);
    static void registerClass();
};

// Registered as "plat.ui._GamepadAxis.GamepadAxis_Impl_".
struct GamepadAxis_Impl_ {
    static constexpr int32_t LEFT_X = 0, LEFT_Y = 1, RIGHT_X = 2, RIGHT_Y = 3, TRIGGER_LEFT = 4, TRIGGER_RIGHT = 5;
    static rt::String toString(int32_t value);
    static void registerClass();
};

// A bit set: registered as "plat.ui._JoystickHatPosition.JoystickHatPosition_Impl_".
struct JoystickHatPosition_Impl_ {
    static constexpr int32_t CENTER = 0, UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8, UP_RIGHT = 3, DOWN_RIGHT = 6,
                             UP_LEFT = 9, DOWN_LEFT = 12;
    static bool get_center(int32_t p) { return p == 0; }
    static bool get_up(int32_t p) { return (p & UP) != 0; }
    static bool get_right(int32_t p) { return (p & RIGHT) != 0; }
    static bool get_down(int32_t p) { return (p & DOWN) != 0; }
    static bool get_left(int32_t p) { return (p & LEFT) != 0; }
    static int32_t _new(int32_t p) noexcept { return p; }
    // A position is a value: setting one of its flags changes nothing and gives the flag back.
    static bool setFlag(int32_t, bool value) noexcept { return value; }
    static void registerClass();
};

}  // namespace plat::ui
