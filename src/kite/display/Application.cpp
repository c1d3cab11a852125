/*
 * Ties an application to the framework's global state. Construction claims the current-application
 * slot if it is free, makes sure a root clip exists and gives that clip a new loader info;
 * destruction releases the slot.
 */
#include "kite/display/Application.h"

#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Window.h"
#include "kite/utils/_internal/Lib.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Application::Application() {
    using utils::_internal::Lib;
    if (!Lib::application) Lib::application = rt::Ref<rt::Object>(this);
    if (!Lib::current) Lib::current = rt::make<MovieClip>();
    // Every application replaces the root clip's main loader info, also when the clip existed before.
    auto* root = dynamic_cast<DisplayObject*>(Lib::current.get());
    // The root is held as a plain object, so one that is not a display object gets no loader info.
    if (!root) return;
    auto info = LoaderInfo::create(nullptr);
    info->set_content(root);
    root->loaderInfo_ = info;
}

Application::~Application() {
    // An application constructed while another held the slot must leave that entry alone.
    if (utils::_internal::Lib::application.get() == this) utils::_internal::Lib::application = nullptr;
}

rt::Ref<plat::ui::Window> Application::createWindow(const rt::Ref<rt::Anon>& attributes) {
    rt::Ref<plat::ui::Window> window = rt::make<Window>(this, attributes);
    addWindow_(window);
    return window;
}

void Application::registerClass() {
    rt::ClassBuilder<Application>("kite.display.Application", rt::Registry::classOf<plat::app::Application>())
        .constructor<>()
        .method("createWindow", &Application::createWindow);
}

}  // namespace kite::display
