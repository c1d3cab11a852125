// The process entry: for now one white window that stays open until the user closes it.

#include "plat/_internal/backend/native/Application.h"
#include "plat/_internal/backend/native/Gl.h"
#include "plat/_internal/backend/native/GlContext.h"
#include "plat/_internal/backend/native/Window.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace plat::_internal::backend::native;

constexpr auto kFramePeriod = std::chrono::microseconds(1'000'000 / 30);

// Redraws at about 30 frames a second until the window is closed. The window and its context are locals, so
// they are gone (context first) before the application stops.
int runWindow() {
    WindowHandle window =
        plat_window_create({.title = "Vorpelline", .width = 800, .height = 600, .resizable = true, .gl = true});
    if (!window) return 1;
    GlContextHandle context = plat_gl_context_create(window);
    if (!context || !plat_gl_make_current(window, context)) return 1;
    auto next = std::chrono::steady_clock::now();
    while (!plat_application_poll_quit()) {
        plat_gl_clear(1, 1, 1, 1);
        plat_gl_swap(window);
        next += kFramePeriod;
        auto now = std::chrono::steady_clock::now();
        // After a stall, start counting again rather than rushing frames to catch up.
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace

// Anything thrown out of start-up or the loop ends here: its text goes to standard error and the
// process fails.
int main(int argc, char** argv) {
    try {
        plat::utils::Log::init(argc, argv);
        plat::registerClasses();
        if (!plat_application_init()) return 1;
        int status = runWindow();
        plat_application_quit();
        return status;
    } catch (...) {
        std::fprintf(stderr, "%s\n", rt::describeCurrentException().c_str());
        return 255;
    }
}
