#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "plat/app/_internal/NativeApplication.h"
#include "plat/app/Application.h"
#include "plat/app/Promise.h"
#include "plat/app/Timer.h"
#include "plat/system/ThreadPool.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"
#include "runtime/Thrown.h"

namespace plat::system {
namespace {

using rt::Dynamic;
using rt::Ref;

TEST(ThreadPoolSyncTest, WithoutAWindowEverythingRunsInsideQueue) {
    ASSERT_FALSE(app::Application::current);
    auto pool = rt::make<ThreadPool>();
    std::string log;
    pool->onRun->add([&](Dynamic s) { log += "run" + s.toString().str() + " "; });
    pool->doWork->add([&](Dynamic s) {
        log += "work" + s.toString().str() + " ";
        pool->sendProgress(s);
        pool->sendComplete(s);
    });
    pool->onProgress->add([&](Dynamic s) { log += "progress" + s.toString().str() + " "; });
    pool->onComplete->add([&](Dynamic s) { log += "complete" + s.toString().str() + " "; });
    pool->queue(1);
    EXPECT_EQ(log, "run1 work1 progress1 complete1 ");
    EXPECT_TRUE(pool->synchronous_);
    pool->queue(2);
    EXPECT_EQ(log, "run1 work1 progress1 complete1 run2 work2 progress2 complete2 ");
    EXPECT_EQ(pool->currentThreads, 0);
}

// An application with one small offscreen window, so pools take the threaded path; updates are
// dispatched by hand until what a test waits for has arrived.
struct ThreadPoolTest : ::testing::Test {
    Ref<app::Application> application;
    std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        application = rt::make<app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set("width", 64).set("height", 64).set("hidden", true);
        application->createWindow(attributes);
        ASSERT_TRUE(application->get_window());
    }
    void TearDown() override {
        // Closing the last window asks to exit: keep the test process alive.
        application->onExit->add([this](int32_t) { application->onExit->cancel(); });
        if (application->get_window()) application->get_window()->close();
        app::FutureWork::threadPool.reset();
        app::Application::current.reset();
        application.reset();
    }
    // Dispatches updates until `done` holds; the bound keeps a broken pool from hanging the run.
    template <class F>
    bool pumpUntil(F done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            application->onUpdate->dispatch(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(ThreadPoolTest, WorkersStartOnDemandAndRetireWhenWorkRunsOut) {
    auto pool = rt::make<ThreadPool>(0, 2);
    std::atomic<bool> release[3] = {false, false, false};
    pool->doWork->add([&](Dynamic s) {
        int i = s.toInt();
        while (!release[i]) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pool->sendComplete(s);
    });
    std::vector<int> completed;
    pool->onComplete->add([&](Dynamic s) { completed.push_back(s.toInt()); });
    for (int i = 0; i < 3; ++i) pool->queue(i);
    EXPECT_EQ(pool->currentThreads, 2);  // the third job waits for a worker
    EXPECT_TRUE(completed.empty());

    release[0] = true;
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 1; }));
    EXPECT_EQ(pool->currentThreads, 2);  // two jobs still outstanding
    release[1] = true;
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(pool->currentThreads, 1);
    release[2] = true;
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 3; }));
    EXPECT_EQ(pool->currentThreads, 0);
    EXPECT_FALSE(pool->synchronous_);
    application->onUpdate->dispatch(1);  // nothing outstanding: the pool leaves onUpdate
    EXPECT_FALSE(application->onUpdate->has(rt::bind(pool.get(), &ThreadPool::update_)));
}

// The one worker is told to exit while its job still runs, and the next jobs queue behind that EXIT
// as a new worker starts: whichever worker takes the EXIT ends there, and every job behind it runs.
TEST_F(ThreadPoolTest, JobsQueuedBehindARetiringWorkersExitAllRun) {
    auto pool = rt::make<ThreadPool>();
    std::atomic<bool> release{false};
    pool->doWork->add([&](Dynamic s) {
        pool->sendComplete(s);
        if (s.toInt() == 0)
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::vector<int> completed;
    pool->onComplete->add([&](Dynamic s) { completed.push_back(s.toInt()); });
    pool->queue(0);
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 1; }));
    EXPECT_EQ(pool->currentThreads, 0);  // retired, still inside job 0
    for (int i = 1; i <= 3; ++i) pool->queue(i);
    EXPECT_EQ(pool->currentThreads, 1);
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 4; }));
    EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pool->currentThreads, 0);
}

// A result listener that throws leaves the results behind it for the next update; results keep their
// order across updates and across a worker's retirement and its successor's start.
TEST_F(ThreadPoolTest, ResultsBehindAThrowingListenerComeInTheNextUpdate) {
    auto pool = rt::make<ThreadPool>();
    std::atomic<int> worked{0};
    pool->doWork->add([&](Dynamic s) {
        pool->sendProgress(s);
        pool->sendComplete(s);
        ++worked;
    });
    std::string log;
    bool thrown = false;
    pool->onRun->add([&](Dynamic s) { log += "r" + s.toString().str(); });
    pool->onProgress->add([&](Dynamic s) { log += "p" + s.toString().str(); });
    pool->onComplete->add([&](Dynamic s) {
        log += "c" + s.toString().str() + " ";
        if (s.toInt() == 1 && !std::exchange(thrown, true)) rt::throwValue("listener");
    });
    for (int i = 0; i < 3; ++i) pool->queue(i);
    for (int i = 0; i < 5000 && worked < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(worked, 3);
    EXPECT_THROW(application->onUpdate->dispatch(1), rt::Thrown);
    EXPECT_EQ(log, "r0p0c0 r1p1c1 ");
    application->onUpdate->dispatch(1);
    EXPECT_EQ(log, "r0p0c0 r1p1c1 r2p2c2 ");
    EXPECT_EQ(pool->currentThreads, 0);
    for (int i = 3; i < 5; ++i) pool->queue(i);
    ASSERT_TRUE(pumpUntil([&] { return pool->currentThreads == 0; }));
    EXPECT_EQ(log, "r0p0c0 r1p1c1 r2p2c2 r3p3c3 r4p4c4 ");
}

TEST_F(ThreadPoolTest, ReportsArriveInOrderOnTheMainThread) {
    auto pool = rt::make<ThreadPool>();
    std::string log;
    bool offMain = false;
    auto note = [&](const char* what) {
        return [&, what](Dynamic) {
            offMain |= std::this_thread::get_id() != mainThread;
            log += what;
        };
    };
    pool->doWork->add([&](Dynamic s) {
        pool->sendProgress(s);
        pool->sendProgress(s);
        pool->sendComplete(s);
    });
    pool->onRun->add(note("R"));
    pool->onProgress->add(note("P"));
    pool->onComplete->add(note("C"));
    pool->queue(1);
    EXPECT_EQ(log, "");  // nothing before an update
    // The real loop this time: a timer ends it once the four reports are in.
    auto watch = rt::make<app::Timer>(0);
    int updates = 0;
    watch->run = [&] {
        if (log.size() < 4 && ++updates < 5000) return;
        watch->stop();
        application->backend_->exit();
    };
    application->exec();
    EXPECT_EQ(log, "RPPC");
    EXPECT_FALSE(offMain);
}

// Two jobs inside the work signal at once: each walks the listeners on its own, so the first job's
// cancel stops only itself, and listeners added and removed meanwhile leave the list intact.
TEST_F(ThreadPoolTest, JobsOnDifferentWorkersDispatchWorkIndependently) {
    auto pool = rt::make<ThreadPool>(0, 2);
    std::atomic<int> inside{0};
    std::atomic<bool> canceled{false};
    pool->doWork->add([&](Dynamic s) {
        ++inside;
        while (inside < 2) std::this_thread::yield();
        auto extra = app::Event_Dynamic_Void::Listener([](Dynamic) {});
        for (int i = 0; i < 200; ++i) {
            pool->doWork->add(extra, false, -1);
            pool->doWork->remove(extra);
        }
        if (s.toInt() == 0) {
            pool->sendComplete(s);
            pool->doWork->cancel();
            canceled = true;
        } else {
            while (!canceled) std::this_thread::yield();
        }
    });
    std::atomic<int> secondListener{-1};
    pool->doWork->add([&](Dynamic s) {
        secondListener = s.toInt();
        pool->sendComplete(s);
    });
    int completed = 0;
    pool->onComplete->add([&](Dynamic) { ++completed; });
    pool->queue(0);
    pool->queue(1);
    ASSERT_TRUE(pumpUntil([&] { return completed == 2; }));
    EXPECT_EQ(secondListener, 1);
    EXPECT_EQ(pool->doWork->size(), 2u);
}

TEST_F(ThreadPoolTest, WorkThatThrowsOnAWorkerFailsItsJob) {
    auto pool = rt::make<ThreadPool>();
    pool->doWork->add([](Dynamic) { rt::throwValue("boom"); });
    Dynamic error;
    int errors = 0;
    pool->onError->add([&](Dynamic e) {
        error = e;
        ++errors;
    });
    pool->queue(Dynamic());
    ASSERT_TRUE(pumpUntil([&] { return errors == 1; }));
    EXPECT_EQ(error.toString(), "boom");
    EXPECT_EQ(pool->currentThreads, 0);
}

TEST_F(ThreadPoolTest, AsyncFuturesSettleDuringALaterUpdate) {
    std::atomic<bool> ran{false};
    Ref<app::Future> f = rt::make<app::Future>(
        [&] {
            ran = true;
            return Dynamic(42);
        },
        true);
    while (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker is done, yet only an update delivers its result.
    EXPECT_FALSE(f->ready(0)->isComplete);
    ASSERT_TRUE(pumpUntil([&] { return f->isComplete.load(); }));
    EXPECT_EQ(f->value.toInt(), 42);
}

}  // namespace
}  // namespace plat::system
