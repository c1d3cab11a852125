// 1,000 tiny jobs from queue to onComplete through a threaded pool (the application's updates
// delivering results) against a raw std::thread fed by a mutex/condition-variable queue, compared by
// wall time: the work is the jobs' round trips, and a main thread that waits on a lock spends no CPU
// time meanwhile while one that polls does. The default pool (no thread kept) retires its worker when
// the work runs out and starts one for the next thousand; "JobsKept" keeps one worker, as the
// baseline keeps its thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <condition_variable>
#include <deque>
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

void Jobs_baseline(benchmark::State& state) {
    std::mutex m;
    std::condition_variable cv;
    std::deque<int> in, out;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            cv.wait(lock, [&] { return stop || !in.empty(); });
            if (stop) return;
            int job = in.front();
            in.pop_front();
            out.push_back(job);
        }
    });
    for (auto _ : state) {
        int completed = 0;
        for (int i = 0; i < kJobs; ++i) {
            std::lock_guard<std::mutex> lock(m);
            in.push_back(i);
            cv.notify_one();
        }
        // Polls like the application's updates do, so both sides spend the main thread alike.
        while (completed < kJobs) {
            std::lock_guard<std::mutex> lock(m);
            completed += static_cast<int>(out.size());
            out.clear();
        }
    }
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
    }
    cv.notify_one();
    worker.join();
    state.SetItemsProcessed(state.iterations() * kJobs);
}

// The argument is the pool's minThreads.
BENCHMARK(Jobs_pool)->Name("Jobs/pool")->Arg(0)->UseRealTime();
BENCHMARK(Jobs_baseline)->Name("Jobs/baseline")->UseRealTime();
BENCHMARK(Jobs_pool)->Name("JobsKept/pool")->Arg(1)->UseRealTime();
BENCHMARK(Jobs_baseline)->Name("JobsKept/baseline")->UseRealTime();

}  // namespace
