#pragma once
// Stand-in for the display-level window: a platform window that owns its stage.
#include "plat/ui/Window.h"

namespace kite::display {

class Stage;

class Window : public plat::ui::Window {
public:
    Window(plat::app::Application* application, rt::Ref<rt::Anon> attributes);

    rt::Ref<Stage> stage;

    static void registerClass();
};

}  // namespace kite::display
