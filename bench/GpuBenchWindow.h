#pragma once
// What the GL benchmarks share: a headless window on Mesa's software driver (unless the environment
// already names a driver), with a stage and the stage's GPU context.
#include <cstdint>
#include <cstdlib>

#include "kite/Classes.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace bench_gpu {

inline const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// A GL window of the given size with a stage of the given colour and its context; `ok` is false where
// no hardware window opens. Closing it resets the class registry.
struct Window {
    Window(int32_t width, int32_t height, uint32_t color) {
        plat::registerClasses();
        kite::registerClasses();
        app = rt::make<plat::app::Application>();
        auto a = rt::make<rt::Anon>();
        a->set("width", width).set("height", height);
        window = app->createWindow(a);
        if (!window || !window->backend_->useHardware) return;
        window->backend_->render();
        stage = rt::make<kite::display::Stage>(window.get(), color);
        context = rt::make<kite::display3D::Context3D>(stage.get());
        stage->context3D = context;
    }
    ~Window() {
        if (stage) stage->context3D = nullptr;
        if (window) {
            window->onClose->removeAll();
            window->backend_->close();
        }
        rt::Registry::reset();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    bool ok() const { return static_cast<bool>(context); }

    rt::Ref<plat::app::Application> app;
    rt::Ref<plat::ui::Window> window;
    rt::Ref<kite::display::Stage> stage;
    rt::Ref<kite::display3D::Context3D> context;
};

}  // namespace bench_gpu
