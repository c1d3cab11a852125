// Movie-clip timelines beside plain loops doing the same work: one frame cycle of 1000 playing clips
// (30 fps, 16 and 17 ms in turn, 100 labels and a script every 10th frame of 1000) against the same
// integer steps and std::function calls over arrays, and a goto by label against a string-compare scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "kite/Classes.h"
#include "kite/display/FrameLabel.h"
#include "kite/display/FrameScript.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/display/Sprite.h"
#include "kite/display/Timeline.h"

namespace {

using namespace kite::display;

constexpr int kClips = 1000;
constexpr int kFrames = 1000;
constexpr int kEvery = 10;  // a label and a script every 10th frame: 100 of each

int64_t scriptCalls = 0;

rt::Ref<Timeline> playingTimeline(bool withLabels = true) {
    auto t = rt::make<Timeline>();
    t->frameRate = 30.0;
    auto labels = rt::make<rt::Array>();
    t->scripts = rt::make<rt::Array>();
    for (int f = 1; f <= kFrames; f += kEvery) {
        if (withLabels) labels->push(rt::Dynamic(rt::make<FrameLabel>(rt::String("label" + std::to_string(f)), f)));
        t->scripts->push(rt::Dynamic(rt::make<FrameScript>([](MovieClip*) { ++scriptCalls; }, f)));
    }
    t->scenes = rt::make<rt::Array>();
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), labels, kFrames)));
    return t;
}

void frameCycle(benchmark::State& state, bool withLabels) {
    auto root = rt::make<Sprite>();
    for (int i = 0; i < kClips; ++i) {
        auto clip = MovieClip::fromTimeline(playingTimeline(withLabels));
        clip->gotoAndPlay(rt::Dynamic(1 + i % kFrames));
        root->addChild(clip);
    }
    int32_t delta = 16;
    size_t before = bench::allocations.load();
    for (auto _ : state) {
        root->enterFrame_(delta);
        delta = 33 - delta;
    }
    state.counters["allocs/cycle"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(scriptCalls);
}

struct Label {
    int32_t frame;
    std::string name;
};

// The first label beyond frame `next` in labels kept in frame order, followed from the last answer `end`:
// one step forward, or a search after a wrap.
size_t labelEndAt(const std::vector<Label>& l, size_t end, int32_t next) {
    if (end > 0 && l[end - 1].frame > next)  // wrapped
        return size_t(std::upper_bound(l.begin(), l.end(), next,
                                       [](int32_t f, const Label& x) { return f < x.frame; }) -
                      l.begin());
    while (end < l.size() && l[end].frame <= next) ++end;
    return end;
}

// The same work per clip as a hand-made loop would do it: elapsed time to steps at 33 ms, the wrap,
// the remainder; on each frame passed, a look at the clip's own scripts (each clip keeps its scripts in
// frame order with the next one to come, as each timeline keeps its own) and a std::function call
// where the frame has one; and on every new frame the clip's current label and the label on the frame.
// With labels, each clip's labels sit in one array in frame order and the current one is followed
// from the last answer (one step forward, or a search after a wrap).
void frameCycleBaseline(benchmark::State& state, bool withLabels) {
    struct Script {
        int32_t frame;
        std::function<void()> run;
    };
    struct Clip {
        int32_t current = 1, elapsed = 0, shown = -1;
        size_t labelEnd = 0;   // the first label beyond the shown frame
        size_t scriptNext = 0;  // the first script beyond the current frame
        const std::string* currentLabel = nullptr;       // the last label on or before the shown frame
        const std::string* currentFrameLabel = nullptr;  // the label on it
        std::vector<Label> labels;
        std::vector<Script> scripts;
    };
    std::vector<Clip> clips(kClips);
    for (int i = 0; i < kClips; ++i) {
        Clip& c = clips[i];
        c.current = 1 + i % kFrames;
        for (int f = 1; f <= kFrames; f += kEvery) {
            if (withLabels) c.labels.push_back({f, "label" + std::to_string(f)});
            c.scripts.push_back({f, [] { ++scriptCalls; }});
            if (f <= c.current) c.scriptNext = c.scripts.size();
        }
    }
    int32_t delta = 16;
    for (auto _ : state) {
        for (Clip& c : clips) {
            c.elapsed += delta;
            int32_t steps = c.elapsed / 33;
            int32_t next = c.current + steps;
            if (next > kFrames) next = (next - 1) % kFrames + 1;
            c.elapsed %= 33;
            for (int32_t k = 0, f = c.current; k < steps; ++k) {
                if (f == kFrames) {
                    f = 1;
                    c.scriptNext = 0;
                } else {
                    ++f;
                }
                if (c.scriptNext < c.scripts.size() && c.scripts[c.scriptNext].frame == f)
                    c.scripts[c.scriptNext++].run();
            }
            c.current = next;
            if (c.shown != next) {
                c.shown = next;
                const std::vector<Label>& l = c.labels;
                const size_t end = c.labelEnd = labelEndAt(l, c.labelEnd, next);
                c.currentLabel = end ? &l[end - 1].name : nullptr;
                c.currentFrameLabel = end && l[end - 1].frame == next ? &l[end - 1].name : nullptr;
            }
        }
        delta = 33 - delta;
    }
    benchmark::DoNotOptimize(clips.data());
    benchmark::DoNotOptimize(scriptCalls);
}

// The first baseline, kept for reference: the same arithmetic per clip, but with one script array
// shared by all clips and no frame label: elapsed time to steps at 33 ms, the wrap, the remainder, and a
// std::function call on each frame passed that has a script. With labels, each clip's labels sit in
// one array in frame order and the current one is followed from the last answer (one step forward,
// or a search after a wrap), as the clips must name their current label on every new frame.
void frameCycleSharedScripts(benchmark::State& state, bool withLabels) {
    std::vector<int32_t> current(kClips), elapsed(kClips, 0), shown(kClips, -1);
    std::vector<std::vector<Label>> labels(kClips);
    std::vector<size_t> labelEnd(kClips, 0);              // the first label beyond the shown frame
    std::vector<const std::string*> currentLabel(kClips);  // the last label on or before it
    for (int i = 0; i < kClips; ++i) {
        current[i] = 1 + i % kFrames;
        if (withLabels)
            for (int f = 1; f <= kFrames; f += kEvery) labels[i].push_back({f, "label" + std::to_string(f)});
    }
    std::vector<std::function<void()>> scripts(kFrames + 1);
    for (int f = 1; f <= kFrames; f += kEvery) scripts[f] = [] { ++scriptCalls; };
    int32_t delta = 16;
    for (auto _ : state) {
        for (int i = 0; i < kClips; ++i) {
            elapsed[i] += delta;
            int32_t steps = elapsed[i] / 33;
            int32_t next = current[i] + steps;
            if (next > kFrames) next = (next - 1) % kFrames + 1;
            elapsed[i] %= 33;
            for (int32_t k = 0, f = current[i]; k < steps; ++k) {
                f = f == kFrames ? 1 : f + 1;
                if (scripts[f]) scripts[f]();
            }
            current[i] = next;
            if (shown[i] != next) {
                shown[i] = next;
                const std::vector<Label>& l = labels[i];
                const size_t end = labelEnd[i] = labelEndAt(l, labelEnd[i], next);
                currentLabel[i] = end ? &l[end - 1].name : nullptr;
            }
        }
        delta = 33 - delta;
    }
    benchmark::DoNotOptimize(current.data());
    benchmark::DoNotOptimize(currentLabel.data());
    benchmark::DoNotOptimize(scriptCalls);
}

std::vector<std::string> labelNames() {
    std::vector<std::string> names;
    for (int f = 1; f <= kFrames; f += kEvery) names.push_back("label" + std::to_string(f));
    return names;
}

void gotoLabel(benchmark::State& state) {
    auto clip = MovieClip::fromTimeline(playingTimeline());
    std::vector<rt::Dynamic> targets;
    for (const std::string& n : labelNames()) targets.emplace_back(rt::String(n));
    size_t i = 0;
    for (auto _ : state) {
        clip->gotoAndStop(targets[i]);
        i = (i + 37) % targets.size();
    }
    benchmark::DoNotOptimize(clip->get_currentFrame());
}

void resolveLabel(benchmark::State& state) {
    auto t = playingTimeline();
    auto clip = MovieClip::fromTimeline(t);
    std::vector<rt::Dynamic> targets;
    for (const std::string& n : labelNames()) targets.emplace_back(rt::String(n));
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += t->resolveFrameReference_(targets[i]);
        i = (i + 37) % targets.size();
    }
    benchmark::DoNotOptimize(sum);
}

// Finding the label's frame by comparing strings in order.
void gotoLabelBaseline(benchmark::State& state) {
    std::vector<std::string> names = labelNames();
    std::vector<int32_t> frames;
    for (int f = 1; f <= kFrames; f += kEvery) frames.push_back(f);
    std::vector<std::string> targets = names;
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        const std::string& want = targets[i];
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == want) {
                sum += frames[k];
                break;
            }
        i = (i + 37) % targets.size();
    }
    benchmark::DoNotOptimize(sum);
}

int registerAll() {
    kite::registerClasses();
    benchmark::RegisterBenchmark("ClipCycle1k/baseline", [](benchmark::State& s) { frameCycleBaseline(s, true); });
    benchmark::RegisterBenchmark("ClipCycle1k/enterFrame", [](benchmark::State& s) { frameCycle(s, true); });
    benchmark::RegisterBenchmark("ClipCycle1k/shared_scripts_reference",
                                 [](benchmark::State& s) { frameCycleSharedScripts(s, true); });
    // The same without labels: what the label walk of each new frame costs.
    benchmark::RegisterBenchmark("ClipCycle1kNoLabels/baseline", [](benchmark::State& s) { frameCycleBaseline(s, false); });
    benchmark::RegisterBenchmark("ClipCycle1kNoLabels/enterFrame", [](benchmark::State& s) { frameCycle(s, false); });
    benchmark::RegisterBenchmark("ClipCycle1kNoLabels/shared_scripts_reference",
                                 [](benchmark::State& s) { frameCycleSharedScripts(s, false); });
    benchmark::RegisterBenchmark("GotoLabel100/baseline", gotoLabelBaseline);
    benchmark::RegisterBenchmark("GotoLabel100/resolve", resolveLabel);
    benchmark::RegisterBenchmark("GotoLabel100/gotoAndStop", gotoLabel);
    return 0;
}
const int registered = registerAll();

}  // namespace
