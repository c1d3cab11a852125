#pragma once
// The display-level application: the application object that the entry point constructs. It makes sure
// the framework has a current application and a root movie clip with the main loader info, and every
// window it creates is a display-level window with a stage.
#include "plat/app/Application.h"

namespace kite::display {

class Application : public plat::app::Application {
public:
    Application();
    ~Application() override;

    // Opens a display-level window, registers it as the application object registers its windows, and
    // announces it (the stage then wires the window and makes its renderer).
    rt::Ref<plat::ui::Window> createWindow(const rt::Ref<rt::Anon>& attributes) override;

    static void registerClass();
};

}  // namespace kite::display
