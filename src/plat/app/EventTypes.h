#pragma once
// The signal classes of the system, one per listener signature, each registered under its own dotted
// name ("plat.app._Event_Int_Void"). Signatures that share C++ argument types (a key code and a modifier
// are two ints, like a width and a height) are still distinct classes, so each keeps its own name.
#include <cstdint>

#include "plat/app/Event.h"
#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace plat::ui {
class Window;
class Gamepad;
class Joystick;
class Touch;
enum class MouseWheelMode : int32_t { PIXELS = 0, LINES = 1, PAGES = 2, UNKNOWN = 3 };
}  // namespace plat::ui
namespace plat::graphics {
class RenderContext;
}

namespace plat::app {

// The registered name of a signal class is "plat.app._" followed by the C++ name below.
#define PLAT_EVENT_CLASS(Name, ...)               \
    class Name final : public Event<__VA_ARGS__> { \
    public:                                       \
        static void registerClass();              \
    };

class Event_Void_Void final : public Event<> {
public:
    static void registerClass();
};
PLAT_EVENT_CLASS(Event_Int_Void, int32_t)
PLAT_EVENT_CLASS(Event_Int_Int_Void, int32_t, int32_t)
PLAT_EVENT_CLASS(Event_Int_Float_Void, int32_t, double)
PLAT_EVENT_CLASS(Event_Int_Float_Float_Void, int32_t, double, double)
PLAT_EVENT_CLASS(Event_Int_plat_ui_JoystickHatPosition_Void, int32_t, int32_t)
PLAT_EVENT_CLASS(Event_Float_Float_Void, double, double)
PLAT_EVENT_CLASS(Event_Float_Float_Float_Void, double, double, double)
PLAT_EVENT_CLASS(Event_Float_Float_plat_ui_MouseButton_Void, double, double, int32_t)
PLAT_EVENT_CLASS(Event_Float_Float_Int_Void, double, double, int32_t)
PLAT_EVENT_CLASS(Event_Float_Float_plat_ui_MouseWheelMode_Void, double, double, ui::MouseWheelMode)
PLAT_EVENT_CLASS(Event_String_Void, rt::String)
PLAT_EVENT_CLASS(Event_String_Int_Int_Void, rt::String, int32_t, int32_t)
PLAT_EVENT_CLASS(Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void, int32_t, int32_t)
PLAT_EVENT_CLASS(Event_plat_graphics_RenderContext_Void, rt::Ref<graphics::RenderContext>)
PLAT_EVENT_CLASS(Event_plat_ui_Window_Void, rt::Ref<ui::Window>)
PLAT_EVENT_CLASS(Event_plat_ui_Gamepad_Void, rt::Ref<ui::Gamepad>)
PLAT_EVENT_CLASS(Event_plat_ui_GamepadAxis_Float_Void, int32_t, double)
PLAT_EVENT_CLASS(Event_plat_ui_GamepadButton_Void, int32_t)
PLAT_EVENT_CLASS(Event_plat_ui_Joystick_Void, rt::Ref<ui::Joystick>)
PLAT_EVENT_CLASS(Event_plat_ui_Touch_Void, rt::Ref<ui::Touch>)
PLAT_EVENT_CLASS(Event_Dynamic_Void, rt::Dynamic)
PLAT_EVENT_CLASS(Event_ofEvents_T_Void, rt::Dynamic)

#undef PLAT_EVENT_CLASS

// Registers the 23 signal classes and the untyped plat.app.Event.
void registerEventClasses();

}  // namespace plat::app
