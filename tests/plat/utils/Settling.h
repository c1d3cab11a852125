#pragma once
// A fixture with the platform classes registered and a hidden window, so the request pools run on
// their worker threads; `settle` dispatches updates until a future completes or fails.
#include <chrono>
#include <thread>

#include "Registered.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"

namespace plat::testing_ {

struct Settling : Registered {
    rt::Ref<app::Application> application;

    void SetUp() override {
        Registered::SetUp();
        application = rt::make<app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set("width", 32).set("height", 32).set("hidden", true);
        application->createWindow(attributes);
    }
    void TearDown() override {
        application->onExit->add([this](int32_t) { application->onExit->cancel(); });
        if (application->get_window()) application->get_window()->close();
        application.reset();
        app::Application::current.reset();
        Registered::TearDown();
    }
    bool settle(const rt::Ref<app::Future>& f) {
        for (int i = 0; i < 5000 && !f->isComplete && !f->isError; ++i) {
            application->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return f->isComplete || f->isError;
    }
};

}  // namespace plat::testing_
