// The timer pass of each update over 1,000 running timers, all due, against a raw loop over an array of
// due times doing the same bookkeeping.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "plat/app/Timer.h"
#include "plat/system/System.h"

namespace {

constexpr int kTimers = 1000;

void Timers_pass(benchmark::State& state) {
    plat::system::System::pinClock_(0);
    int64_t fired = 0;
    std::vector<rt::Ref<plat::app::Timer>> keep;
    for (int i = 0; i < kTimers; ++i) {
        keep.push_back(rt::make<plat::app::Timer>(0));
        keep.back()->run = [&fired] { ++fired; };
    }
    for (auto _ : state) plat::app::Timer::update_();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * kTimers);
    plat::app::Timer::sRunningTimers.clear();
    plat::system::System::unpinClock_();
}

void Timers_baseline(benchmark::State& state) {
    struct Raw {
        double fireAt, interval;
        bool running;
        std::function<void()> run;
    };
    int64_t fired = 0;
    std::vector<Raw> timers(kTimers, Raw{0, 0, true, [&fired] { ++fired; }});
    for (auto _ : state) {
        const double now = static_cast<double>(plat::system::System::getTimer64_());
        for (size_t i = 0; i < timers.size(); ++i) {
            Raw& t = timers[i];
            if (t.running && now >= t.fireAt) {
                t.fireAt += t.interval;
                t.run();
            }
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * kTimers);
}

BENCHMARK(Timers_pass)->Name("Timers/pass");
BENCHMARK(Timers_baseline)->Name("Timers/baseline");

}  // namespace
