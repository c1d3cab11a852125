#pragma once
// What the stage asks of the input services: the key code conversions, the cursor that the application
// asked for, and the entry points of the game-input registry. The registry installs its entry points
// here; while none is installed, gamepad events end at the stage.
#include <cstdint>
#include <functional>

#include "plat/ui/MouseCursor.h"
#include "runtime/Object.h"

namespace plat::ui {
class Gamepad;
}

namespace kite::display::_internal {

struct InputServices {
    using Pad = rt::Ref<plat::ui::Gamepad>;

    // The display key code of a platform key code (Tab 9, Enter 13, Space 32, letters 65..90, ...);
    // codes without a display form pass through.
    static int32_t convertKeyCode(int32_t keyCode);
    // The character of a display key code, 0 for keys that type none.
    static int32_t getCharCode(int32_t keyCode, bool shift);
    // 3 for the numeric pad, 1 for the left and 2 for the right modifier keys, 0 otherwise.
    static int32_t getKeyLocation(int32_t keyCode);

    // The cursor name that the application asked for ("auto" lets the stage choose) and whether it hid
    // the pointer.
    static rt::String cursor;
    static bool hidden;
    // The window cursor of a cursor name: "button" and "hand" show the hand, "ibeam" the text cursor.
    static plat::ui::MouseCursor toPlatCursor(const rt::String& name);

    struct GameInput {
        std::function<void(const Pad&)> connect;
        std::function<void(const Pad&, int32_t, double)> axisMove;
        std::function<void(const Pad&, int32_t)> buttonDown;
        std::function<void(const Pad&, int32_t)> buttonUp;
        std::function<void(const Pad&)> disconnect;
    };
    static GameInput gameInput;

    static void registerClass();
};

}  // namespace kite::display::_internal
