// The timer pass of each update over 1,000 running timers, all due, against a raw loop over an array of
// due times doing the same bookkeeping; and 10,000 timers started and stopped within one frame (newest
// first) against the same made and dropped raw records.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "plat/app/Timer.h"
#include "plat/system/System.h"

namespace {

// Measures two timer workloads, firing many due timers and stopping many pending ones, on Timer
// and on plain records with similar bookkeeping. The Timer side pins the System clock, calls the
// update pass by hand and unpins the clock at the end. Its timers sit in one static list, so each
// of these benchmarks has to leave that list empty for the next.
constexpr int kTimers = 1000;

void Timers_pass(benchmark::State& state) {
    plat::system::System::pinClock_(0);
    int64_t fired = 0;
    std::vector<rt::Ref<plat::app::Timer>> keep;
    for (int i = 0; i < kTimers; ++i) {
        // With an interval of 0 and the clock pinned, a timer that has fired is due again on the
        // next pass, so each pass has the same work.
        keep.push_back(rt::make<plat::app::Timer>(0));
        keep.back()->run = [&fired] { ++fired; };
    }
    for (auto _ : state) plat::app::Timer::update_();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * kTimers);
    // The callbacks hold a reference to the local fired, so the still running timers must leave
    // the static list before this function returns.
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
                // Adding an interval of 0 leaves fireAt at 0, which keeps the record due for the
                // next pass.
                t.fireAt += t.interval;
                t.run();
            }
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * kTimers);
}

constexpr int kStopped = 10000;

void Timers_stopMany(benchmark::State& state) {
    plat::system::System::pinClock_(0);
    std::vector<rt::Ref<plat::app::Timer>> made;
    made.reserve(kStopped);
    for (auto _ : state) {
        // The clock stands at 0 and the interval is 1000, so none of these comes due before it is
        // stopped.
        for (int i = 0; i < kStopped; ++i) made.push_back(rt::make<plat::app::Timer>(1000));
        // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
        // and an empty vector is skipped: size 3 visits 2, 1, 0.
        for (size_t i = made.size(); i-- > 0;) made[i]->stop();
        made.clear();
        plat::app::Timer::update_();  // compacts the emptied slots
    }
    // Leftover timers would make the list grow from pass to pass and distort the timing, so they
    // turn the run into an error.
    if (!plat::app::Timer::sRunningTimers.empty()) state.SkipWithError("timers left running");
    state.SetItemsProcessed(state.iterations() * kStopped);
    plat::system::System::unpinClock_();
}

void Timers_stopManyBaseline(benchmark::State& state) {
    struct Raw {
        double fireAt, interval;
        bool running;
        std::function<void()> run;
        size_t slot;
    };
    std::vector<std::shared_ptr<Raw>> running, made;
    made.reserve(kStopped);
    for (auto _ : state) {
        for (int i = 0; i < kStopped; ++i) {
            // The size before the push is the index that the record is about to take in running,
            // which lets the stop loop find it without a search.
            made.push_back(std::make_shared<Raw>(Raw{1000, 1000, true, [] {}, running.size()}));
            running.push_back(made.back());
        }
        for (size_t i = made.size(); i-- > 0;) {
            made[i]->running = false;
            // Empties the slot instead of erasing it, because erasing would shift later records
            // and make their stored slots wrong.
            running[made[i]->slot].reset();
        }
        made.clear();
        std::vector<std::shared_ptr<Raw>> kept;
        for (auto& r : running)
            if (r) kept.push_back(std::move(r));
        // All records were stopped, so kept is empty and the next iteration numbers its slots from
        // 0 again.
        running = std::move(kept);
    }
    benchmark::DoNotOptimize(running.data());
    state.SetItemsProcessed(state.iterations() * kStopped);
}

BENCHMARK(Timers_pass)->Name("Timers/pass");
BENCHMARK(Timers_stopMany)->Name("TimersStop10k/stopped");
BENCHMARK(Timers_stopManyBaseline)->Name("TimersStop10k/baseline");
BENCHMARK(Timers_baseline)->Name("Timers/baseline");

}  // namespace
