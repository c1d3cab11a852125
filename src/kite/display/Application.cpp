#include "kite/display/Application.h"

#include "kite/utils/_internal/Lib.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Window.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Application::Application() {
    auto& lib = utils::_internal::Lib::application;
    if (!lib) lib = rt::Ref<rt::Object>(this);
    if (!utils::_internal::Lib::current) utils::_internal::Lib::current = rt::make<MovieClip>();
}

Application::~Application() {
    if (utils::_internal::Lib::application.get() == this) utils::_internal::Lib::application = nullptr;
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
