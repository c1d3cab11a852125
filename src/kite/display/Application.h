#pragma once
// Stand-in for the display-level application: the application object that opens display-level windows
// and sets up the root movie clip.
#include "plat/app/Application.h"

namespace kite::display {

class Application : public plat::app::Application {
public:
    Application();
    ~Application() override;

    // Opens a display-level window and registers it as the application object registers its windows.
    rt::Ref<plat::ui::Window> createWindow(const rt::Ref<rt::Anon>& attributes) override;

    static void registerClass();
};

}  // namespace kite::display
