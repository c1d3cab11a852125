#pragma once
// A display-level application on the real back end (SDL offscreen), windows with stages, the real loop
// run for single frames, and a log of display events for checking routes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kite/Classes.h"
#include "kite/display/Application.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/display/Window.h"
#include "kite/events/Event.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/SdlPush.h"
#include "plat/app/_internal/NativeApplication.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/System.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace kite::display::testing {

namespace native = plat::_internal::backend::native;

struct StageFixture : ::testing::Test {
    void SetUp() override {
        plat::registerClasses();
        kite::registerClasses();
        app = rt::make<Application>();
    }
    void TearDown() override {
        // Closing without listeners: the last window closing would otherwise end the process.
        for (auto& w : std::vector<rt::Ref<plat::ui::Window>>(app->windows_)) {
            w->onClose->removeAll();
            w->backend_->close();
        }
        app = nullptr;
        plat::app::Application::current = nullptr;
        rt::Registry::reset();
        plat::system::System::unpinClock_();
    }

    static rt::Ref<rt::Anon> attributes(std::initializer_list<std::pair<const char*, rt::Dynamic>> fields) {
        auto a = rt::make<rt::Anon>();
        for (auto& [k, v] : fields) a->set(rt::String(k), v);
        return a;
    }
    // A window of the given size; "cairo" or "" (the GL ES context) as its render context.
    rt::Ref<Window> open(int32_t width, int32_t height, const char* context = "cairo",
                         rt::Ref<rt::Anon> extra = nullptr) {
        auto a = extra ? extra : rt::make<rt::Anon>();
        a->set("width", width).set("height", height);
        if (*context) a->set("context", attributes({{"type", context}}));
        auto w = rt::cast<Window>(app->createWindow(a));
        native::plat_flush_events();  // what the new window posted about itself
        return w;
    }
    // Runs the real loop for one frame: the events pushed so far, one update, one render per window.
    void frame() {
        bool stop = false;
        int seen = 0;
        rt::Callback<void(int32_t)> count([&](int32_t) { ++seen; });
        rt::Callback<void(int32_t)> check([&](int32_t) {
            if (seen >= 1) stop = true;
            if (stop && app->windows_.empty()) app->backend_->exit();
        });
        rt::Callback<void(rt::Ref<plat::graphics::RenderContext>)> end([&](rt::Ref<plat::graphics::RenderContext>) {
            if (stop) app->backend_->exit();
        });
        app->onUpdate->add(count);
        app->onUpdate->add(check, false, -1000);
        // First among the render listeners: a stage that cancels its render must not keep the loop running.
        for (auto& w : app->windows_) w->onRender->add(end, false, 1000);
        app->exec();
        app->onUpdate->remove(count);
        app->onUpdate->remove(check);
        for (auto& w : app->windows_) w->onRender->remove(end);
    }

    // A sprite with a filled rectangle, named, added to the parent.
    static rt::Ref<Sprite> box(DisplayObjectContainer& parent, const char* name, double x, double y, double w,
                               double h) {
        auto s = rt::make<Sprite>();
        s->set_name(name);
        s->get_graphics().beginFill(0xFF0000);
        s->get_graphics().drawRect(0, 0, w, h);
        s->set_x(x);
        s->set_y(y);
        parent.addChild(s);
        return s;
    }

    rt::Ref<Application> app;
};

// Records "type@name" for each listener call, in order.
struct EventLog {
    std::string text;
    void watch(events::EventDispatcher& target, std::initializer_list<const char*> types, const char* name,
               bool capture = false) {
        for (const char* t : types)
            target.addEventListener(t, [this, name](events::Event& e) {
                if (!text.empty()) text += ' ';
                text += e.type.str() + "@" + name;
            }, capture);
    }
    std::string take() { return std::exchange(text, std::string()); }
};

}  // namespace kite::display::testing
