// 1,000 tiny jobs from queue to onComplete through a threaded pool (the application's updates
// delivering results) against raw std::threads fed by a mutex/condition-variable queue, compared by
// wall time: the work is the jobs' round trips, and a main thread that waits on a lock spends no CPU
// time meanwhile while one that polls does. The default pool (no thread kept) retires its worker when
// the work runs out and starts one for the next thousand, so its baseline starts a thread for each
// thousand and lets it end when they are done; "JobsKept" keeps one worker, as its baseline keeps its
// thread. Jobs was once measured against a kept thread, which skips the thread start that the pool's
// contract requires; that run is still printed as "Jobs/keptThread", its ratio the share of the
// thread start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "plat/app/Application.h"
#include "plat/system/ThreadPool.h"
#include "plat/ui/Window.h"
#include "runtime/Anon.h"

namespace {

constexpr int kJobs = 1000;

// One application with a small window, so that pools take the threaded path.
plat::app::Application* application() {
    static rt::Ref<plat::app::Application> app = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto a = rt::make<plat::app::Application>();
        auto attributes = rt::make<rt::Anon>();
        attributes->set("width", 16).set("height", 16).set("hidden", true);
        a->createWindow(attributes);
        return a;
    }();
    return app.get();
}

void Jobs_pool(benchmark::State& state) {
    plat::app::Application* app = application();
    if (!app->get_window()) {
        state.SkipWithError("no window");
        return;
    }
    auto pool = rt::make<plat::system::ThreadPool>(static_cast<int32_t>(state.range(0)), 1);
    pool->doWork->add([&pool](rt::Dynamic s) { pool->sendComplete(s); });
    int completed = 0;
    pool->onComplete->add([&completed](rt::Dynamic) { ++completed; });
    for (auto _ : state) {
        completed = 0;
        for (int i = 0; i < kJobs; ++i) pool->queue(i);
        while (completed < kJobs) app->onUpdate->dispatch(0);
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

// The queues and flags that main thread and worker share, for one worker's lifetime.
struct RawQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<int> in, out;
    bool stop = false;
};

void rawWorker(RawQueue& q) {
    std::unique_lock<std::mutex> lock(q.m);
    for (;;) {
        q.cv.wait(lock, [&] { return q.stop || !q.in.empty(); });
        if (q.stop) return;
        int job = q.in.front();
        q.in.pop_front();
        q.out.push_back(job);
    }
}

// Queues the thousand jobs and polls like the application's updates do, so both sides spend the main
// thread alike.
void rawRound(RawQueue& q) {
    int completed = 0;
    for (int i = 0; i < kJobs; ++i) {
        std::lock_guard<std::mutex> lock(q.m);
        q.in.push_back(i);
        q.cv.notify_one();
    }
    while (completed < kJobs) {
        std::lock_guard<std::mutex> lock(q.m);
        completed += static_cast<int>(q.out.size());
        q.out.clear();
    }
}

void rawStop(RawQueue& q) {
    {
        std::lock_guard<std::mutex> lock(q.m);
        q.stop = true;
    }
    q.cv.notify_one();
}

// One thread for every thousand, started with the first job and told to end once the last result is
// in, without waiting for it to end: what the default pool does with its worker.
void Jobs_baseline(benchmark::State& state) {
    for (auto _ : state) {
        auto q = std::make_shared<RawQueue>();
        std::thread([q] { rawWorker(*q); }).detach();
        rawRound(*q);
        rawStop(*q);
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}

// One thread for the whole run.
void JobsKept_baseline(benchmark::State& state) {
    RawQueue q;
    std::thread worker([&q] { rawWorker(q); });
    for (auto _ : state) rawRound(q);
    rawStop(q);
    worker.join();
    state.SetItemsProcessed(state.iterations() * kJobs);
}

// The argument is the pool's minThreads.
BENCHMARK(Jobs_pool)->Name("Jobs/pool")->Arg(0)->UseRealTime();
BENCHMARK(Jobs_baseline)->Name("Jobs/baseline")->UseRealTime();
BENCHMARK(JobsKept_baseline)->Name("Jobs/keptThread")->UseRealTime();
BENCHMARK(Jobs_pool)->Name("JobsKept/pool")->Arg(1)->UseRealTime();
BENCHMARK(JobsKept_baseline)->Name("JobsKept/baseline")->UseRealTime();

}  // namespace
