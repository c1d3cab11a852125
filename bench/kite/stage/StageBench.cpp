// The stage's per-frame and per-pointer costs beside plain loops doing the same work: a frame whose
// 10k objects listen for the three frame events against 30k std::function calls, an unchanged frame
// over 100k objects against a walk of 100k pointers, and a pointer move over 10k sprites against a
// linear scan of their boxes.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "AllocCounter.h"
#include "kite/Classes.h"
#include "kite/display/Graphics.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "plat/graphics/RenderContext.h"

namespace {

using kite::display::Sprite;
using kite::display::Stage;
using kite::geom::Matrix;

constexpr int kListeners = 10000;

void frameListeners(benchmark::State& state) {
    auto stage = rt::make<Stage>(nullptr);
    int64_t calls = 0;
    kite::events::EventListener count([&calls](kite::events::Event&) { ++calls; });
    std::vector<rt::Ref<Sprite>> objects;
    for (int i = 0; i < kListeners; ++i) {
        auto s = rt::make<Sprite>();
        for (const char* type : {"enterFrame", "frameConstructed", "exitFrame"}) s->addEventListener(type, count);
        stage->addChild(s);
        objects.push_back(s);
    }
    stage->onPlatRender_(nullptr);
    // No renderer clears the flag here: as after a drawn frame, nothing is left to update.
    stage->renderDirty_ = false;
    size_t before = bench::allocations.load();
    for (auto _ : state) stage->onPlatRender_(nullptr);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(calls);
    if (calls != 3 * kListeners * static_cast<int64_t>(state.iterations() + 1)) state.SkipWithError("missed calls");
    // Off the stage they would go on hearing frames, with a listener pointing at this run's counter.
    for (auto& s : objects)
        for (const char* type : {"enterFrame", "frameConstructed", "exitFrame"}) s->removeEventListener(type, count);
}

void frameListenersBaseline(benchmark::State& state) {
    int64_t calls = 0;
    auto e = rt::make<kite::events::Event>("enterFrame");
    std::vector<std::function<void(kite::events::Event&)>> list;
    for (int i = 0; i < 3 * kListeners; ++i) list.emplace_back([&calls](kite::events::Event&) { ++calls; });
    for (auto _ : state)
        for (size_t i = 0; i < list.size(); ++i) list[i](*e);
    benchmark::DoNotOptimize(calls);
}

constexpr int kObjects = 100000;

void unchangedFrame(benchmark::State& state) {
    auto stage = rt::make<Stage>(nullptr);
    auto holder = rt::make<Sprite>();
    stage->addChild(holder);
    for (int i = 0; i < kObjects; ++i) holder->addChild(rt::make<Sprite>());
    stage->onPlatRender_(nullptr);
    stage->renderDirty_ = false;
    size_t before = bench::allocations.load();
    for (auto _ : state) stage->onPlatRender_(nullptr);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// The least an unchanged frame does: visit every object once.
void unchangedFrameBaseline(benchmark::State& state) {
    std::vector<std::unique_ptr<int>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<int>(i));
    int64_t sum = 0;
    for (auto _ : state)
        for (const auto& o : objects) sum += *o;
    benchmark::DoNotOptimize(sum);
}

constexpr int kSprites = 10000;

// 10k 10-pixel squares on a 100-wide grid; the pointer is over the first one, so every sprite is tried.
void pointerMove(benchmark::State& state) {
    auto stage = rt::make<Stage>(nullptr);
    auto holder = rt::make<Sprite>();
    stage->addChild(holder);
    for (int i = 0; i < kSprites; ++i) {
        auto s = rt::make<Sprite>();
        s->get_graphics().beginFill(0);
        s->get_graphics().drawRect(0, 0, 10, 10);
        s->set_x((i % 100) * 12);
        s->set_y((i / 100) * 12);
        holder->addChild(s);
    }
    stage->update_(false, true);
    int flip = 0;
    for (auto _ : state) stage->onMouse_("mouseMove", 5 + (flip ^= 1), 5, 0);
    if (stage->mouseOverTarget_.get() == stage.get()) state.SkipWithError("the sprite was not hit");
}

void pointerMoveBaseline(benchmark::State& state) {
    struct Box {
        Matrix m;
        double w, h;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < kSprites; ++i) boxes.push_back({Matrix(1, 0, 0, 1, (i % 100) * 12, (i / 100) * 12), 10, 10});
    int flip = 0;
    for (auto _ : state) {
        double x = 5 + (flip ^= 1);
        const Box* hit = nullptr;
        for (size_t i = boxes.size(); i-- > 0;) {
            const Box& b = boxes[i];
            double px = b.m.transformInverseX_(x, 5), py = b.m.transformInverseY_(x, 5);
            if (px > 0 && py > 0 && px < b.w && py < b.h) {
                hit = &b;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
    }
}

int registerAll() {
    kite::registerClasses();
    benchmark::RegisterBenchmark("FrameListeners10k/baseline", frameListenersBaseline);
    benchmark::RegisterBenchmark("FrameListeners10k/stage", frameListeners);
    benchmark::RegisterBenchmark("UnchangedFrame100k/baseline", unchangedFrameBaseline);
    benchmark::RegisterBenchmark("UnchangedFrame100k/stage", unchangedFrame);
    benchmark::RegisterBenchmark("PointerMove10k/baseline", pointerMoveBaseline);
    benchmark::RegisterBenchmark("PointerMove10k/stage", pointerMove);
    return 0;
}
const int registered = registerAll();

}  // namespace
