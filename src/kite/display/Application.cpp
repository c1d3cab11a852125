#include "kite/display/Application.h"

#include "kite/Lib.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Window.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Application::Application() {
    if (!Lib::application) Lib::application = this;
    if (!Lib::current) Lib::current = rt::make<MovieClip>();
}

Application::~Application() {
    if (Lib::application == this) Lib::application = nullptr;
}

rt::Ref<plat::ui::Window> Application::createWindow(const rt::Ref<rt::Anon>& attributes) {
    rt::Ref<plat::ui::Window> window = rt::make<Window>(this, attributes);
    addWindow_(window);
    return window;
}

void Application::registerClass() {
    rt::ClassBuilder<Application>("kite.display.Application", rt::Registry::classOf<plat::app::Application>())
        .constructor<>();
}

}  // namespace kite::display
