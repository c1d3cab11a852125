#include "kite/Classes.h"

#include "kite/Lib.h"
#include "kite/display/Application.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Preloader.h"
#include "kite/display/Stage.h"
#include "kite/display/Window.h"
#include "kite/events/Event.h"
#include "kite/events/FullScreenEvent.h"
#include "runtime/Registry.h"

namespace kite {

void registerClasses() {
    rt::Registry::addResetHook([] { Lib::reset_(); });
    events::Event::registerClass();
    events::FullScreenEvent::registerClass();
    display::MovieClip::registerClass();
    display::Stage::registerClass();
    display::Window::registerClass();
    display::Application::registerClass();
    display::Preloader::registerClass();
}

}  // namespace kite
