// Calling listeners: bound callbacks (weakly held objects, identity) against plain std::function.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "AllocCounter.h"
#include "runtime/Callback.h"

namespace {

struct Target : rt::Object {
    // Each iteration adds 64, so a 32-bit sum would overflow after about 33.5 million iterations.
    int64_t sum = 0;
    void onValue(int v) { sum += v; }
};

constexpr int kListeners = 64;

void Callback_bound(benchmark::State& state) {
    auto target = rt::make<Target>();
    std::vector<rt::Callback<void(int)>> list;
    // The callbacks hold the object weakly, so the local `target` must keep it alive through the
    // timed loop.
    for (int i = 0; i < kListeners; ++i) list.push_back(rt::bind(target.get(), &Target::onValue));
    // Read once the list is built, so what binding and vector growth allocate stays out of the
    // per-call figure.
    size_t before = bench::allocations.load();
    for (auto _ : state)
        for (size_t i = 0; i < list.size(); ++i) list[i](1);
    benchmark::DoNotOptimize(target->sum);
    // Divides by calls, not iterations: 640 allocations over 10 iterations of 64 calls give 1.
    state.counters["allocs/call"] = static_cast<double>(bench::allocations.load() - before) /
                                    static_cast<double>(state.iterations() * kListeners);
    state.SetItemsProcessed(state.iterations() * kListeners);
}

void Callback_baseline(benchmark::State& state) {
    Target target;
    std::vector<std::function<void(int)>> list;
    // The lambda captures a stack object by reference, with no lifetime check on the call;
    // `target` is declared before `list` and so outlives it.
    for (int i = 0; i < kListeners; ++i) list.emplace_back([&target](int v) { target.onValue(v); });
    for (auto _ : state)
        for (size_t i = 0; i < list.size(); ++i) list[i](1);
    benchmark::DoNotOptimize(target.sum);
    state.SetItemsProcessed(state.iterations() * kListeners);
}

BENCHMARK(Callback_bound)->Name("Callback/bound");
BENCHMARK(Callback_baseline)->Name("Callback/baseline");

}  // namespace
