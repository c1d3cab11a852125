// Dispatching display events against the same work done with the standard library (a map from type
// name to a vector of std::function, looked up by the event's type, then a loop over the vector), and
// making and printing a mouse event against a plain struct and snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AllocCounter.h"
#include "kite/Classes.h"
#include "kite/events/EventDispatcher.h"
#include "kite/events/MouseEvent.h"
#include "kite/geom/Point.h"

namespace {

using kite::events::Event;
using kite::events::EventDispatcher;
using kite::events::EventListener;
using kite::events::MouseEvent;

// With halfCapture, the odd-numbered listeners register for the capture phase: 4 of 8, or 32 of
// 64. A single listener has index 0, so none does.
void dispatch(benchmark::State& state, int listeners, bool halfCapture) {
    auto d = rt::make<EventDispatcher>();
    int64_t calls = 0;
    for (int i = 0; i < listeners; ++i)
        d->addEventListener("tick", EventListener([&calls](Event&) { ++calls; }), halfCapture && i % 2 == 1);
    auto e = rt::make<Event>("tick");
    // One dispatch before the counter is read keeps any allocation made only the first time out of
    // the reported figure.
    d->dispatchEvent(*e);
    size_t before = bench::allocations.load();
    for (auto _ : state) d->dispatchEvent(*e);
    benchmark::DoNotOptimize(calls);
    state.counters["allocs/dispatch"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// Together with std::equal_to<>, is_transparent lets find() take a string_view, so the baseline
// builds no std::string per lookup.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

void baseline(benchmark::State& state, int listeners) {
    auto e = rt::make<Event>("tick");
    int64_t calls = 0;
    std::unordered_map<std::string, std::vector<std::function<void(Event&)>>, TextHash, std::equal_to<>> map;
    auto& list = map["tick"];
    for (int i = 0; i < listeners; ++i) list.emplace_back([&calls](Event&) { ++calls; });
    for (auto _ : state) {
        // Looked up anew on each pass, because finding the list by the event's type is part of the
        // work compared.
        auto it = map.find(e->type.view());
        if (it == map.end()) continue;
        // The size is read again at each step, and indexing stays valid even if a handler appends
        // to the list.
        for (size_t i = 0; i < it->second.size(); ++i) it->second[i](*e);
    }
    benchmark::DoNotOptimize(calls);
}

using Local = kite::geom::Point;

void mouseEvent(benchmark::State& state) {
    auto target = rt::make<EventDispatcher>();
    for (auto _ : state) {
        // Positions match those in mouseBaseline: local 3 and 4, stage 10.5 and 20.
        auto e = MouseEvent::create_("click", 0, 10.5, 20, Local{3, 4}, target);
        rt::String s = e->toString();
        benchmark::DoNotOptimize(s.view().data());
    }
}

// Derives from rt::Object so that rt::make can create it, which gives both sides the same kind of
// allocation and ownership.
struct PlainMouse : rt::Object {
    std::string type;
    double localX, localY, stageX, stageY;
    bool ctrl = false, alt = false, shift = false, button = false;
    int delta = 0;
};

void mouseBaseline(benchmark::State& state) {
    for (auto _ : state) {
        auto e = rt::make<PlainMouse>();
        e->type = "click";
        e->localX = 3, e->localY = 4, e->stageX = 10.5, e->stageY = 20;
        char buf[256];
        // With these values the text is under 200 characters, so the buffer holds it whole. %.15g
        // drops trailing zeros and prints 3 as "3".
        std::snprintf(buf, sizeof buf,
                      "[MouseEvent type=\"%s\" bubbles=%s cancelable=%s localX=%.15g localY=%.15g relatedObject=null "
                      "ctrlKey=%s altKey=%s shiftKey=%s buttonDown=%s delta=%d]",
                      e->type.c_str(), "true", "false", e->localX, e->localY, e->ctrl ? "true" : "false",
                      e->alt ? "true" : "false", e->shift ? "true" : "false", e->button ? "true" : "false", e->delta);
        // Ends in an rt::String, as toString() does, so both sides pay for making one.
        rt::String s(buf);
        benchmark::DoNotOptimize(s.view().data());
    }
}

// Each listener count forms its own group, such as "Dispatch8", with its own baseline for the
// ratio.
int registerAll() {
    kite::registerClasses();
    for (int n : {1, 8, 64}) {
        std::string group = "Dispatch" + std::to_string(n);
        // The lambdas take n by value because they run long after this loop has ended.
        benchmark::RegisterBenchmark((group + "/baseline").c_str(), [n](benchmark::State& s) { baseline(s, n); });
        benchmark::RegisterBenchmark((group + "/dispatcher").c_str(), [n](benchmark::State& s) { dispatch(s, n, false); });
        benchmark::RegisterBenchmark((group + "/halfCapture").c_str(), [n](benchmark::State& s) { dispatch(s, n, true); });
    }
    benchmark::RegisterBenchmark("MouseEventText/baseline", mouseBaseline);
    benchmark::RegisterBenchmark("MouseEventText/createAndToString", mouseEvent);
    return 0;
}
// Exists for its initialiser, which registers the benchmarks before main runs them.
const int registered = registerAll();

}  // namespace
