#pragma once
// The program's entry class: `main` registers and calls `create`, which builds the display-level
// application, its meta and window attributes, opens the window, wires the preloaders and runs the
// loop; `start` runs once preloading is done and builds the document on the stage.
#include "runtime/Dynamic.h"

namespace rt {
class Anon;
}
namespace plat::app {
class Application;
}
namespace kite::display {
class Stage;
}

namespace player {

class ApplicationMain {
public:
    static void main();
    static void create(const rt::Dynamic& config);
    static void start(const rt::Ref<kite::display::Stage>& stage);

    // The steps of `create` that shape the window, apart so they can be checked on their own.
    static void setMeta_(plat::app::Application& application);
    static rt::Ref<rt::Anon> windowAttributes_();
    // Copies each config field onto the attributes key of that name, else the context key, else nothing.
    static void applyConfig_(const rt::Ref<rt::Anon>& attributes, const rt::Dynamic& config);

    static void registerClass();
};

}  // namespace player
