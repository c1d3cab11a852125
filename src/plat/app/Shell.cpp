/*
 * Gathers the class registrations of the application shell into one call, so that start-up code
 * need not know the separate classes. It runs from the signal classes through the application,
 * window, input and system classes to the native back ends, and each class describes its own
 * members in its registerClass.
 */
#include "plat/app/Shell.h"

#include "plat/app/_internal/EventInfoClasses.h"
#include "plat/app/_internal/NativeApplication.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/app/Application.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/CFFI.h"
#include "plat/system/Clipboard.h"
#include "plat/system/Display.h"
#include "plat/system/Sensor.h"
#include "plat/ui/DeviceCodes.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Joystick.h"
#include "plat/ui/KeyCode.h"
#include "plat/ui/KeyModifier.h"
#include "plat/ui/ScanCode.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"

namespace plat::app {

// A class added to this layer needs a line here, or a call from one of these functions, to be
// reachable by name. Future::registerClass is not called directly from this list.
void registerShellClasses() {
    registerEventClasses();
    // Also registers the IModule interface, which therefore has no line of its own.
    Module::registerClass();
    Application::registerClass();
    graphics::RenderContext::registerClass();
    ui::Window::registerClass();
    ui::registerMouseEnums();
    ui::Gamepad::registerClass();
    ui::Joystick::registerClass();
    ui::Touch::registerClass();
    ui::KeyCode_Impl_::registerClass();
    ui::ScanCode_Impl_::registerClass();
    ui::KeyModifier_Impl_::registerClass();
    ui::GamepadButton_Impl_::registerClass();
    ui::GamepadAxis_Impl_::registerClass();
    ui::JoystickHatPosition_Impl_::registerClass();
    system::DisplayMode::registerClass();
    system::Display::registerClass();
    system::CFFI::registerClass();
    system::Clipboard::registerClass();
    system::Sensor::registerClass();
    plat::app::_internal::registerEventInfoClasses();
    plat::app::_internal::NativeApplication::registerClass();
    plat::ui::_internal::NativeWindow::registerClass();
    plat::graphics::_internal::NativeOpenGLRenderContext::registerClass();
}

}  // namespace plat::app
