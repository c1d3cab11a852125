#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <numeric>
#include <string>

#include "plat/_internal/backend/native/PosixSignal.h"
#include "plat/app/ShellFixture.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/app/Timer.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/RenderContext.h"
#include "runtime/Thrown.h"

namespace plat::app {
namespace {

using testing::ShellFixture;
namespace native = plat::_internal::backend::native;

struct LoopTest : ShellFixture {};

TEST_F(LoopTest, TimersRunBeforeUpdateAndEachUpdateIsFollowedByOneRenderPerWindow) {
    auto a = open(attributes({{"width", 32}, {"height", 32}, {"context", attributes({{"type", "cairo"}})}}));
    auto b = open(attributes({{"width", 32}, {"height", 32}, {"context", attributes({{"type", "cairo"}})}}));
    std::string log;
    auto timer = rt::make<Timer>(0);
    timer->run = [&] { log += 't'; };
    app->onUpdate->add([&](int32_t) { log += 'u'; }, false, 10);
    a->onRender->add([&](rt::Ref<graphics::RenderContext> c) {
        EXPECT_EQ(c, a->context);
        log += 'A';
    });
    b->onRender->add([&](rt::Ref<graphics::RenderContext>) { log += 'B'; });
    EXPECT_EQ(run(3), 0);
    timer->stop();
    EXPECT_EQ(log, "tuABtuABtuAB");
}

TEST_F(LoopTest, ACancelledRenderSkipsThatWindowsFlipOnly) {
    auto a = open(attributes({{"width", 16}, {"height", 8}, {"context", attributes({{"type", "cairo"}})}}));
    auto b = open(attributes({{"width", 16}, {"height", 8}, {"context", attributes({{"type", "cairo"}})}}));
    // A flip releases the surface lock; a skipped one keeps it, so the next frame reuses the same lock.
    a->onRender->add([&](rt::Ref<graphics::RenderContext>) { a->onRender->cancel(); }, false, 100);
    run(1);
    EXPECT_TRUE(a->onRender->canceled);
    EXPECT_FALSE(b->onRender->canceled);
    auto pixels = b->readPixels();
    ASSERT_TRUE(pixels);
}

TEST_F(LoopTest, ExecReturnsTheLoopsCodeAfterOneExitDispatch) {
    std::vector<int32_t> exits;
    app->onExit->add([&](int32_t code) { exits.push_back(code); });
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(exits, std::vector<int32_t>{0});
}

TEST_F(LoopTest, DeltaTimesAddUpToTheClockSinceTheFirstUpdate) {
    // The clock is driven by the test, so the loop's own readings are known exactly: each update moves
    // it on by 7 ms (the loop still paces frames by real time).
    std::vector<int32_t> deltas;
    std::vector<int32_t> clocks;
    system::System::pinClock_(1000);
    app->onUpdate->add([&](int32_t d) {
        deltas.push_back(d);
        clocks.push_back(system::System::getTimer());
        system::System::pinClock_(clocks.back() + 7);
    });
    run(5);
    ASSERT_EQ(deltas.size(), 5u);
    EXPECT_EQ(deltas[0], 0);
    EXPECT_EQ(deltas[1], 7);
    EXPECT_EQ(std::accumulate(deltas.begin() + 1, deltas.end(), 0), clocks.back() - clocks.front());
}

TEST_F(LoopTest, AnOsQuitRequestEndsTheLoop) {
    ASSERT_TRUE(native::plat_push_quit());
    int updates = 0;
    app->onUpdate->add([&](int32_t) { ++updates; });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(updates, 0);
}

// SIGTERM and SIGINT end the process whatever a frame costs. Each case runs in a child whose window's
// render listener first tells the parent that the frame began, then takes `frame` to end (never, for -1).
TEST(QuitSignalTest, EndTheProcessWhateverAFrameCosts) {
    struct Case {
        const char* name;
        int frameMs;
        std::vector<int> signals;
        int32_t graceMs;
        int endedBy;  // the signal that ends the child; 0 for an exit with status 0
    };
    const Case cases[] = {
        // Between cheap frames the loop sees the request and ends as the last window's close would.
        {"SIGTERM between frames", 1, {SIGTERM}, 3600000, 0},
        {"SIGINT between frames", 1, {SIGINT}, 3600000, 0},
        // A frame that never ends: the process ends by the signal once the grace period is over.
        {"SIGTERM in an endless frame", -1, {SIGTERM}, 200, SIGTERM},
        {"SIGINT in an endless frame", -1, {SIGINT}, 200, SIGINT},
        // A second signal ends it at once, long before the grace period would.
        {"two signals in an endless frame", -1, {SIGTERM, SIGINT}, 3600000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int began[2];
        ASSERT_EQ(pipe(began), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(60);  // a child that does not end is ended by SIGALRM, which the parent reports
            close(began[0]);
            plat::registerClasses();
            auto application = rt::make<Application>();
            native::plat_signal_set_quit_grace(c.graceMs);
            auto w = application->createWindow(testing::ShellFixture::attributes(
                {{"width", 16}, {"height", 16}, {"context", testing::ShellFixture::attributes({{"type", "cairo"}})}}));
            if (!w) _exit(120);
            bool told = false;
            w->onRender->add([&](rt::Ref<graphics::RenderContext>) {
                if (!told) {
                    told = true;
                    char b = 1;
                    if (write(began[1], &b, 1) != 1) _exit(121);
                }
                for (int waited = 0; c.frameMs < 0 || waited < c.frameMs; ++waited) usleep(1000);
            });
            _exit(application->exec() == 0 ? 0 : 122);
        }
        close(began[1]);
        char b = 0;
        ssize_t got;
        do got = read(began[0], &b, 1);
        while (got < 0 && errno == EINTR);
        close(began[0]);
        EXPECT_EQ(got, 1) << "the child's frame never began";
        for (int s : c.signals) kill(pid, s);
        int status = 0;
        pid_t waited;
        do waited = waitpid(pid, &status, 0);
        while (waited < 0 && errno == EINTR);
        ASSERT_EQ(waited, pid);
        if (c.endedBy == 0) {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0);
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        if (c.endedBy > 0) EXPECT_EQ(WTERMSIG(status), c.endedBy);
        // Both signals are pending at once, and either may be taken first: the other one ends the child.
        else EXPECT_TRUE(WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT) << "signal " << WTERMSIG(status);
    }
}

TEST_F(LoopTest, ListenerErrorsLeaveExecAndTheLoopCanRunAgain) {
    app->onUpdate->add([](int32_t) { rt::throwValue(rt::String("boom")); });
    EXPECT_THROW(app->exec(), rt::Thrown);
    app->onUpdate->removeAll();
    EXPECT_EQ(run(1), 0);
}

}  // namespace
}  // namespace plat::app

namespace plat::app {
namespace {

struct RenderEventTest : testing::ShellFixture {};

// No GL driver loses its context here; the loop's own render event stands in for the driver's report.
TEST_F(RenderEventTest, ALostContextIsDroppedAndRebuiltBeforeRestoredListenersRun) {
    auto gl = open(attributes({{"width", 16}, {"height", 16}}));
    auto soft = open(attributes({{"width", 16}, {"height", 16}, {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(gl->backend_->useHardware);
    auto lost = gl->context;
    auto softContext = soft->context;
    int lostCalls = 0;
    rt::Ref<graphics::RenderContext> restored;
    gl->onRenderContextLost->add([&] { ++lostCalls; });
    gl->onRenderContextRestored->add([&](rt::Ref<graphics::RenderContext> c) { restored = c; });
    int softCalls = 0;
    soft->onRenderContextLost->add([&] { ++softCalls; });
    soft->onRenderContextRestored->add([&](rt::Ref<graphics::RenderContext>) { ++softCalls; });

    auto& backend = *app->backend_;
    backend.renderEventInfo->type = native::RenderEventKind::RENDER_CONTEXT_LOST;
    backend.handleRenderEvent();
    EXPECT_EQ(lostCalls, 1);
    EXPECT_FALSE(gl->context);
    EXPECT_TRUE(lost->gl->isContextLost_);
    EXPECT_EQ(soft->context, softContext);

    // A render while the context is gone draws nothing for that window.
    int renders = 0;
    gl->onRender->add([&](rt::Ref<graphics::RenderContext>) { ++renders; });
    backend.renderEventInfo->type = native::RenderEventKind::RENDER;
    backend.handleRenderEvent();
    EXPECT_EQ(renders, 0);

    backend.renderEventInfo->type = native::RenderEventKind::RENDER_CONTEXT_RESTORED;
    backend.handleRenderEvent();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored, gl->context);
    EXPECT_NE(restored, lost);
    EXPECT_EQ(restored->type, "opengles");
    EXPECT_FALSE(restored->gl->isContextLost_);
    EXPECT_EQ(softCalls, 0);
}

TEST_F(RenderEventTest, OnlyUpdateEventsAdvanceTimersAndUpdate) {
    int updates = 0;
    app->onUpdate->add([&](int32_t) { ++updates; });
    app->backend_->applicationEventInfo->type = static_cast<native::ApplicationEventKind>(1);  // not an update
    app->backend_->handleApplicationEvent();
    EXPECT_EQ(updates, 0);
    app->backend_->applicationEventInfo->type = native::ApplicationEventKind::UPDATE;
    app->backend_->applicationEventInfo->deltaTime = 16;
    app->backend_->handleApplicationEvent();
    EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace plat::app
