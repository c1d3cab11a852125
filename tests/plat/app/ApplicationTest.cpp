/*
 * Tests how an application wires its windows, modules and preloader, and when it quits. The first
 * window becomes the main one and gets the application's handlers; every window gets a close
 * listener that runs late, updates the window records and ends the process once no window is left.
 * Tests therefore have to keep another window open, strip the close listeners or run in a child
 * process before they close one. The fixture supplies the application and opens windows for it.
 */
#include "plat/app/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/_internal/backend/native/Error.h"
#include "plat/app/ShellFixture.h"
#include "plat/ui/Window.h"
#include "plat/utils/Preloader.h"
#include "runtime/Reflect.h"

namespace plat::app {
namespace {

using testing::ShellFixture;

struct ApplicationTest : ShellFixture {};

// Every signal of the window that the application wires, in the order its listeners go in.
std::vector<size_t> listenerCounts(ui::Window& w) {
    // The position of each count matters: the first 25 signals have a handler on the main window,
    // and onMaximize and onClose stand last because the expected lists append their counts
    // separately.
    return {w.onActivate->size(),      w.onRenderContextLost->size(), w.onRenderContextRestored->size(),
            w.onDeactivate->size(),    w.onDropFile->size(),          w.onEnter->size(),
            w.onExpose->size(),        w.onFocusIn->size(),           w.onFocusOut->size(),
            w.onFullscreen->size(),    w.onKeyDown->size(),           w.onKeyUp->size(),
            w.onLeave->size(),         w.onMinimize->size(),          w.onMouseDown->size(),
            w.onMouseMove->size(),     w.onMouseMoveRelative->size(), w.onMouseUp->size(),
            w.onMouseWheel->size(),    w.onMove->size(),              w.onRender->size(),
            w.onResize->size(),        w.onRestore->size(),           w.onTextEdit->size(),
            w.onTextInput->size(),     w.onMaximize->size(),          w.onClose->size()};
}

TEST_F(ApplicationTest, MainWindowGetsTheHandlersAndLaterWindowsOnlyTheCloseListener) {
    std::vector<rt::Ref<ui::Window>> created;
    app->onCreateWindow->add([&](rt::Ref<ui::Window> w) { created.push_back(w); });
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);

    std::vector<size_t> main = listenerCounts(*first);
    std::vector<size_t> expected(25, 1);
    expected.push_back(0);  // onMaximize: no handler
    expected.push_back(1);  // onClose: the application's own close listener
    EXPECT_EQ(main, expected);
    // The handlers are the application's methods, found again when bound anew.
    EXPECT_TRUE(first->onRender->has(rt::bind(app.get(), &Application::render)));
    EXPECT_TRUE(first->onKeyDown->has(rt::bind(app.get(), &Application::onKeyDown)));
    // Listeners run from the highest priority down, so this value puts the application's own
    // listener behind ordinary ones, which can still act before the window is dropped.
    EXPECT_EQ(first->onClose->priorities_list_(), std::vector<int32_t>{-10000});

    // All the signals up to onMaximize stay empty on a later window, and the one listener is on
    // onClose.
    std::vector<size_t> other(26, 0);
    other.push_back(1);
    EXPECT_EQ(listenerCounts(*second), other);
    EXPECT_EQ(app->window_, first);
    EXPECT_EQ(app->windows_, (std::vector<rt::Ref<ui::Window>>{first, second}));
    EXPECT_EQ(app->windowByID_.at(second->id), second);
    EXPECT_EQ(created, (std::vector<rt::Ref<ui::Window>>{first, second}));
}

TEST_F(ApplicationTest, AWindowThatDidNotOpenIsDropped) {
    int created = 0;
    app->onCreateWindow->add([&](rt::Ref<ui::Window>) { ++created; });
    // A size SDL refuses: the native window fails and the id stays -1.
    auto w = app->createWindow(attributes({{"width", 1 << 30}, {"height", 1 << 30}}));
    EXPECT_FALSE(w);
    EXPECT_TRUE(app->windows_.empty());
    EXPECT_TRUE(app->windowByID_.empty());
    EXPECT_FALSE(app->window_);
    // The creation signal stays silent for a failed window, so its listeners do not receive one
    // without an id.
    EXPECT_EQ(created, 0);
}

// With no display to reach, SDL falls back to a headless driver, where the piece would play unseen: the
// loop refuses a headless driver that was not asked for by name, and no window opens, for that reason.
TEST_F(ApplicationTest, WithoutADisplayNoWindowOpensUnlessAHeadlessDriverIsAskedFor) {
    // The fixture's application started SDL with the headless driver the tests ask for: it goes first.
    app = nullptr;
    // A current application keeps its place when another is constructed, so it is cleared for
    // those made below.
    Application::current = nullptr;
    // The environment as it was comes back at the end.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // Copies the text, because later changes to the environment may invalidate the pointer
        // from getenv. The optional tells a variable that was unset from one set to an empty
        // string.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* driver;  // SDL_VIDEODRIVER; null for none
        bool opens;
    };
    // With no driver named, the headless fallback is refused. The second case names the headless
    // driver in a list and in capitals, and that counts as asking for it. The third names just a
    // driver that needs a display.
    for (const Case& c : {Case{nullptr, false}, Case{"x11,OFFSCREEN", true}, Case{"x11", false}}) {
        SCOPED_TRACE(c.driver ? c.driver : "(no driver asked for)");
        if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1);
        else unsetenv("SDL_VIDEODRIVER");
        // Clears any earlier message, so the text checked below belongs to this case.
        plat::_internal::backend::native::plat_clear_error();
        app = rt::make<Application>();
        auto w = app->createWindow(attributes({{"width", 64}, {"height", 48}}));
        EXPECT_EQ(bool(app->backend_->handle), c.opens);
        EXPECT_EQ(bool(w), c.opens);
        if (!c.driver) {
            EXPECT_EQ(system::System::nativeError_(), "There is no display to open a window on: DISPLAY is not set");
        }
        if (w) {
            // The application's close listener would end the test process along with its last
            // window. With the listeners gone, the native window can be closed directly.
            w->onClose->removeAll();
            w->backend_->close();
        }
        app = nullptr;
        Application::current = nullptr;
    }
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    // Made after the variables are restored, so this application starts under the driver setting
    // the tests ask for.
    app = rt::make<Application>();
}

TEST_F(ApplicationTest, ClosingTheMainWindowLeavesNoMainWindowWhileAnotherIsOpen) {
    auto first = open();
    auto second = open();
    first->close();
    // The role of main window is not passed on to the window that is still open.
    EXPECT_FALSE(app->window_);
    EXPECT_EQ(app->windows_, std::vector<rt::Ref<ui::Window>>{second});
    EXPECT_EQ(app->windowByID_.count(first->id), 0u);
    // The test's reference keeps the Window object alive after closing; what is gone is its native
    // handle.
    EXPECT_FALSE(first->backend_->handle);
}

TEST_F(ApplicationTest, ClosingTheLastWindowExitsWithStatusZeroAfterTheOtherCloseListeners) {
    // The child process starts the test program afresh instead of carrying on from a fork, which
    // matters when the parent may have running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The added listener has priority -9999, one above the application's -10000, so it prints
    // before the exit. If close() returned, the child would run to the end of the block and the
    // check would fail.
    EXPECT_EXIT(
        {
            auto w = open();
            w->onClose->add([] { std::fputs("other listener ran\n", stderr); }, false, -9999);
            w->close();
            std::fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(0), "other listener ran");
}

TEST_F(ApplicationTest, ModulesAreRegisteredThenListed) {
    struct Probe : Module {
        void registerPlatModule_(Application*) override { log += 'r'; }
        void unregisterPlatModule_(Application*) override { log += 'u'; }
        std::string log;
    };
    auto m = rt::make<Probe>();
    auto stranger = rt::make<Probe>();
    // The module list holds plain pointers, so the references in this test are what keep the
    // modules alive while they are listed.
    app->addModule(m.get());
    EXPECT_EQ(app->modules, std::vector<IModule*>{m.get()});
    app->removeModule(stranger.get());  // never added: still unregistered, list unchanged
    EXPECT_EQ(stranger->log, "u");
    EXPECT_EQ(app->modules.size(), 1u);
    app->removeModule(m.get());
    // One registration and one removal, in that order: a module registered twice would give a
    // longer log.
    EXPECT_EQ(m->log, "ru");
    EXPECT_TRUE(app->modules.empty());
    // Removing null has to return quietly, so reaching the end of the test is the check.
    app->removeModule(nullptr);
}

TEST_F(ApplicationTest, CurrentStaysWithTheFirstApplicationUntilAnotherExecs) {
    auto second = rt::make<Application>();
    EXPECT_EQ(Application::current, app);
    // Ends the loop from its first update; exec() would otherwise keep running and the test would
    // not finish.
    second->onUpdate->add([&](int32_t) { second->backend_->exit(); });
    EXPECT_EQ(second->exec(), 0);
    EXPECT_EQ(Application::current, second);
}

TEST_F(ApplicationTest, PreloaderHandlersFollowOnlyThePreloadersOwnListener) {
    rt::Ref<utils::Preloader> preloader = app->get_preloader();
    ASSERT_TRUE(preloader);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(app), "preloader").asObject(), preloader.get());
    const auto& progress = preloader->onProgress->listeners_list_();
    ASSERT_EQ(progress.size(), 2u);
    // The preloader's own update has to come before the application's handler, so that the handler
    // sees progress already recorded. Bound functions are equal when object and method match,
    // which lets a fresh bind find the stored one.
    EXPECT_TRUE(progress[0] == rt::bind(preloader.get(), &utils::Preloader::update));
    EXPECT_TRUE(progress[1] == rt::bind(app.get(), &Application::onPreloadProgress));
    const auto& complete = preloader->onComplete->listeners_list_();
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_TRUE(complete[0] == rt::bind(app.get(), &Application::onPreloadComplete));

    // With nothing queued, loading reports (0, 0) and completes, reaching listeners added later.
    std::string log;
    preloader->onProgress->add([&](int32_t loaded, int32_t total) {
        log += std::to_string(loaded) + "/" + std::to_string(total) + " ";
    });
    preloader->onComplete->add([&] { log += "complete"; });
    preloader->load();
    // The log is complete as soon as load() returns, so with an empty queue both signals are
    // dispatched within the call.
    EXPECT_EQ(log, "0/0 complete");
}

}  // namespace
}  // namespace plat::app
