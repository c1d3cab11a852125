/*
 * Registers the input classes by calling each one's registerClass() in turn, with the control and
 * device types before GameInput itself.
 */
#include "kite/ui/Classes.h"

#include "kite/ui/GameInput.h"
#include "kite/ui/Keyboard.h"
#include "kite/ui/Mouse.h"
#include "kite/ui/MouseCursor.h"

namespace kite::ui {

void registerClasses() {
    MouseCursor_Impl_::registerClass();
    Mouse::registerClass();
    Keyboard::registerClass();
    GameInputControl::registerClass();
    GameInputDevice::registerClass();
    GameInput::registerClass();
}

}  // namespace kite::ui
