#pragma once
// The display-level window: a platform window that owns its stage. The constructor only opens the window;
// constructed_() makes the stage with the attributes' background colour, hands it the window parameters
// and the design size, and adds it to the application as a module.
#include "plat/ui/Window.h"

namespace kite::display {

class Stage;

class Window : public plat::ui::Window {
public:
    Window(plat::app::Application* application, rt::Ref<rt::Anon> attributes);
    ~Window() override;
    void constructed_() override;

    rt::Ref<Stage> stage;

    static void registerClass();
};

}  // namespace kite::display
