// The display tree's hot paths beside plain loops doing the same arithmetic: the update pass against
// 2×3 matrix products, the interactive hit test against a scan of boxes, and a bubbling dispatch
// against calls of std::function.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "kite/Classes.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"

namespace {

using kite::display::DisplayObject;
using kite::display::Shape;
using kite::display::Sprite;
using kite::geom::Matrix;

// n objects under one sprite: flat, or in chains of `depth` nested sprites.
rt::Ref<Sprite> tree(int n, int depth) {
    auto root = rt::make<Sprite>();
    // `made` counts over the whole tree and `level` within one chain, so each outer pass starts a
    // new chain at the root. For n = 10000 and depth = 10 that gives 1000 chains; a depth of 1
    // hangs every sprite on the root itself.
    for (int made = 0; made < n;) {
        rt::Ref<Sprite> at = root;
        for (int level = 0; level < depth && made < n; ++level, ++made) {
            auto s = rt::make<Sprite>();
            s->set_x(level + 1);
            s->set_rotation(made % 7);
            at->addChild(s);
            at = s;
        }
    }
    return root;
}

// Moves the root before each timed pass, which shifts the world matrix of everything below it, so
// the pass has the whole tree to bring up to date.
void update(benchmark::State& state, int n, int depth) {
    rt::Ref<Sprite> root = tree(n, depth);
    // One pass runs before the count is read, so what a new tree allocates the first time stays
    // out of allocs/frame.
    root->update_(false, true);
    size_t before = bench::allocations.load();
    for (auto _ : state) {
        root->set_x(root->get_x() + 1);
        root->update_(false, true);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// The pass's own work on records in one array, each knowing its parent's index, in the same tree shape:
// the world and render products, the inherited alpha, colour transform, blend mode and nine-slice grid,
// and the renderable flag.
void updateBaseline(benchmark::State& state, int n, int depth) {
    struct Colour {
        double rm = 1, gm = 1, bm = 1, am = 1, ro = 0, go = 0, bo = 0, ao = 0;
    };
    struct Node {
        Matrix local, world, render;
        Colour colour;
        double alpha = 1, worldAlpha = 1;
        const void* grid = nullptr;
        size_t parent = 0;
        int blend = 0;
        bool visible = true, renderable = false;
    };
    // Slot 0 is the root, hence n + 1 records. A parent sits at a lower index than its children,
    // so one forward walk finds the parent's products already done. With depth = 3, records 1 to 6
    // get the parents 0, 1, 2, 0, 4, 5.
    std::vector<Node> nodes(static_cast<size_t>(n) + 1);
    for (size_t i = 1, level = 0; i < nodes.size(); ++i, level = (level + 1) % static_cast<size_t>(depth)) {
        nodes[i].local = Matrix(0.5, 0.1, -0.1, 0.5, static_cast<double>(level + 1), 2);
        nodes[i].parent = level == 0 ? 0 : i - 1;
    }
    // Applies l first, then p: the child's offset goes through the parent's matrix before the
    // parent's own offset is added. With l.tx = 2, l.ty = 0, p.a = 0.5 and p.tx = 3, out.tx is 4.
    auto product = [](const Matrix& l, const Matrix& p, Matrix& out) {
        out.setTo(l.a * p.a + l.b * p.c, l.a * p.b + l.b * p.d, l.c * p.a + l.d * p.c, l.c * p.b + l.d * p.d,
                  l.tx * p.a + l.ty * p.c + p.tx, l.tx * p.b + l.ty * p.d + p.ty);
    };
    for (auto _ : state) {
        Node& root = nodes[0];
        root.local.tx += 1;
        // The root has no parent to multiply by, and its products must be in place before the walk
        // reads them.
        root.world = root.render = root.local;
        root.worldAlpha = root.alpha;
        for (size_t i = 1; i < nodes.size(); ++i) {
            Node& o = nodes[i];
            const Node& p = nodes[o.parent];
            o.renderable = o.visible && p.visible;
            product(o.local, p.world, o.world);
            product(o.local, p.render, o.render);
            o.worldAlpha = p.worldAlpha * o.alpha;
            o.colour = p.colour;
            o.blend = p.blend;
            o.grid = p.grid;
        }
        benchmark::DoNotOptimize(nodes.back());
    }
}

constexpr int kSprites = 10000;

// 10k 10-pixel squares on a 100-wide grid; the point hits the bottom one, so every sprite is tried.
void hitTest(benchmark::State& state) {
    auto stage = rt::make<kite::display::Stage>(nullptr, 0);
    auto holder = rt::make<Sprite>();
    stage->addChild(holder);
    // Squares 10 wide at a step of 12 leave gaps of 2: sprite 0 spans 0 to 10 and sprite 1 starts
    // at 12, so (5, 5) lies in sprite 0 alone, the first one added.
    for (int i = 0; i < kSprites; ++i) {
        auto s = rt::make<Sprite>();
        s->get_graphics().drawRect(0, 0, 10, 10);
        s->set_x((i % 100) * 12);
        s->set_y((i / 100) * 12);
        holder->addChild(s);
    }
    stage->update_(false, true);
    std::vector<rt::Ref<DisplayObject>> stack;
    // clear() keeps this room, so the three entries of a hit cause no growth in the timed loop.
    stack.reserve(8);
    for (auto _ : state) {
        stack.clear();
        bool hit = stage->hitTest_(5, 5, false, &stack, true, stage.get());
        benchmark::DoNotOptimize(hit);
    }
    // The stack is emptied at the start of a pass, so the last result is still here to check.
    // Three entries fit the path of stage, holder and sprite.
    if (stack.size() != 3) state.SkipWithError("the bottom sprite was not hit");
}

// Scans from the last box to the first, so the match at index 0 comes at the very end here too.
// The point is taken into each box's own coordinates: (5, 5) stays as it is in box 0 but becomes
// (-7, 5) in box 1 and fails px > 0.
void hitTestBaseline(benchmark::State& state) {
    struct Box {
        Matrix m;
        double w, h;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < kSprites; ++i) boxes.push_back({Matrix(1, 0, 0, 1, (i % 100) * 12, (i / 100) * 12), 10, 10});
    std::vector<const Box*> stack;
    for (auto _ : state) {
        stack.clear();
        // The comparison comes before the decrement, so the unsigned index reaches 0 in the body
        // and no wrapped value is used.
        for (size_t i = boxes.size(); i-- > 0;) {
            const Box& b = boxes[i];
            double px = b.m.transformInverseX_(5, 5), py = b.m.transformInverseY_(5, 5);
            if (px > 0 && py > 0 && px < b.w && py < b.h) {
                stack.push_back(&b);
                break;
            }
        }
        benchmark::DoNotOptimize(stack.data());
    }
}

constexpr int kDepth = 10;

// A bubbling event from a target 10 levels down, with one bubble listener per object on the way.
void bubble(benchmark::State& state) {
    auto stage = rt::make<kite::display::Stage>(nullptr, 0);
    rt::Ref<kite::display::DisplayObjectContainer> at = stage;
    int64_t calls = 0;
    rt::Ref<Sprite> target;
    for (int i = 0; i < kDepth; ++i) {
        auto s = rt::make<Sprite>();
        s->addEventListener("click", kite::events::EventListener([&calls](kite::events::Event&) { ++calls; }));
        at->addChild(s);
        at = s;
        target = s;
    }
    auto e = rt::make<kite::events::Event>("click", true);
    target->dispatchEvent(*e);
    size_t before = bench::allocations.load();
    for (auto _ : state) {
        // One event serves all passes, which keeps its construction out of the timing; its cancel
        // flags are lowered so that each dispatch starts from the same state.
        e->isCanceled_ = e->isCanceledNow_ = false;
        target->dispatchEvent(*e);
    }
    benchmark::DoNotOptimize(calls);
    state.counters["allocs/dispatch"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// Makes the same ten listener calls from a flat list, without any walk through a tree.
void bubbleBaseline(benchmark::State& state) {
    auto e = rt::make<kite::events::Event>("click", true);
    int64_t calls = 0;
    std::vector<std::function<void(kite::events::Event&)>> list;
    for (int i = 0; i < kDepth; ++i) list.emplace_back([&calls](kite::events::Event&) { ++calls; });
    for (auto _ : state)
        for (size_t i = 0; i < list.size(); ++i) list[i](*e);
    benchmark::DoNotOptimize(calls);
}

// Names are put together at run time: n = 10000 with depth = 1 gives Update10kFlat. The lambdas
// hold n and depth by value because they run after these loops have ended.
int registerAll() {
    kite::registerClasses();
    for (int n : {10000, 100000}) {
        std::string size = std::to_string(n / 1000) + "k";
        for (int depth : {1, 10}) {
            std::string group = "Update" + size + (depth == 1 ? "Flat" : "Depth10");
            benchmark::RegisterBenchmark((group + "/baseline").c_str(),
                                         [n, depth](benchmark::State& s) { updateBaseline(s, n, depth); });
            benchmark::RegisterBenchmark((group + "/pass").c_str(), [n, depth](benchmark::State& s) { update(s, n, depth); });
        }
    }
    benchmark::RegisterBenchmark("HitTest10k/baseline", hitTestBaseline);
    benchmark::RegisterBenchmark("HitTest10k/interactive", hitTest);
    benchmark::RegisterBenchmark("Bubble10/baseline", bubbleBaseline);
    benchmark::RegisterBenchmark("Bubble10/dispatch", bubble);
    return 0;
}
// The initialiser is what triggers the registration, during static initialisation; the value
// itself carries no meaning.
const int registered = registerAll();

}  // namespace
