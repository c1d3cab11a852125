#include "kite/display/Window.h"

#include "kite/display/Stage.h"
#include "plat/app/Application.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::display {

Window::Window(plat::app::Application* application, rt::Ref<rt::Anon> attributes)
    : plat::ui::Window(application, attributes) {
    int32_t background = 0xFFFFFF;
    rt::Dynamic context = attributes ? attributes->get("context") : rt::Dynamic();
    if (rt::Reflect::hasField(context, "background")) background = rt::Reflect::field(context, "background").toInt();
    stage = rt::make<Stage>(this, background);
    application->addModule(stage.get());
}

void Window::registerClass() {
    rt::ClassBuilder<Window>("kite.display.Window").field("stage", &Window::stage);
}

}  // namespace kite::display
