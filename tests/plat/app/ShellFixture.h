#pragma once
// An application with its classes registered, and a way to run its real loop for a few frames.
#include <gtest/gtest.h>

#include <functional>

#include "plat/Classes.h"
#include "plat/app/_internal/NativeApplication.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/graphics/RenderContext.h"
#include "plat/_internal/backend/native/SdlPush.h"
#include "plat/app/Application.h"
#include "plat/system/System.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"

namespace plat::testing {

struct ShellFixture : ::testing::Test {
    void SetUp() override {
        plat::registerClasses();
        app = rt::make<app::Application>();
    }
    void TearDown() override {
        // Closing without listeners: the last window closing would otherwise end the process.
        for (auto& w : std::vector<rt::Ref<ui::Window>>(app->windows_)) {
            w->onClose->removeAll();
            w->backend_->close();
        }
        app = nullptr;
        rt::Registry::reset();
        system::System::unpinClock_();
    }

    static rt::Ref<rt::Anon> attributes(std::initializer_list<std::pair<const char*, rt::Dynamic>> fields) {
        auto a = rt::make<rt::Anon>();
        for (auto& [k, v] : fields) a->set(rt::String(k), v);
        return a;
    }
    rt::Ref<ui::Window> open(rt::Ref<rt::Anon> attrs = nullptr) {
        auto w = app->createWindow(attrs ? attrs : attributes({{"width", 64}, {"height", 48}}));
        plat::_internal::backend::native::plat_flush_events();  // what the new window posted about itself
        return w;
    }
    // Runs the loop until `updates` updates were delivered (the last one's render included).
    int32_t run(int updates, std::function<void()> afterUpdate = nullptr) {
        stop_ = false;
        int seen = 0;
        // These two name this call's locals, so they leave when the loop returns: a later run must not reach
        // a finished call's stack.
        app::Event_Int_Void::Listener count([&, afterUpdate](int32_t) {
            if (afterUpdate) afterUpdate();
            ++seen;
        });
        app::Event_Int_Void::Listener enough([&](int32_t) {
            if (seen >= updates) stop_ = true;
        });
        app->onUpdate->add(count);
        app->onUpdate->add(enough, false, -1000);
        for (auto& w : app->windows_) {
            w->onRender->add(
                [this](rt::Ref<graphics::RenderContext>) {
                    if (stop_) app->backend_->exit();
                },
                false, -1000);
        }
        if (app->windows_.empty())
            app->onUpdate->add([this](int32_t) { if (stop_) app->backend_->exit(); }, false, -2000);
        int32_t code = app->exec();
        app->onUpdate->remove(count);
        app->onUpdate->remove(enough);
        return code;
    }

    rt::Ref<app::Application> app;
    bool stop_ = false;
};

}  // namespace plat::testing
