// Vector drawing hot paths beside their raw baselines: the command list against a vector of plain
// structs, the rasteriser against the same path drawn with raw cairo, and the shape hit test against a
// raw cairo_in_fill on the same path.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "kite/Classes.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/display/_internal/DrawCommandReader.h"

namespace {

using kite::display::Graphics;
using kite::display::Shape;
using kite::display::_internal::CairoGraphics;
using kite::display::_internal::DrawCommandBuffer;
using kite::display::_internal::DrawCommandReader;
using kite::display::_internal::DrawCommandType;

// Measures three stages of vector drawing: recording and replaying commands, rasterising a filled
// and stroked outline, and testing a point against a filled outline. The command group builds its
// buffer inside the timed loop, while the library's drawing and hit-test groups record their shape
// once and time only the later work. polygon() supplies the same points to both sides of the last
// two groups.
constexpr int kCommands = 1'000'000;

// The static initialiser runs the registration once per process, however many benchmarks call
// this; the comma expression only supplies a value to store.
void ensureRegistered() {
    static bool done = (kite::registerClasses(), true);
    (void)done;
}

// --- writing and reading 1 M commands ---
void Commands_kite(benchmark::State& state) {
    for (auto _ : state) {
        // Created inside the loop, so growth and release of the storage are timed, as they are for
        // the vector in the baseline.
        DrawCommandBuffer buffer;
        for (int i = 0; i < kCommands; ++i) {
            if (i % 4 == 0) buffer.moveTo(i, i);
            else buffer.lineTo(i, -i);
        }
        double sum = 0;
        DrawCommandReader r(buffer);
        for (DrawCommandType t : buffer.types()) {
            // The reader is advanced by the read calls while the types come from the buffer, so
            // each read has to match the type at hand. Moves contribute x and lines y; commands 0
            // to 3 add 0 - 1 - 2 - 3 = -6.
            if (t == DrawCommandType::MOVE_TO) sum += r.readMoveTo().get_x();
            else sum += r.readLineTo().get_y();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
void Commands_baseline(benchmark::State& state) {
    struct Command {
        DrawCommandType type;
        double x, y;
    };
    for (auto _ : state) {
        std::vector<Command> buffer;
        for (int i = 0; i < kCommands; ++i)
            buffer.push_back({i % 4 == 0 ? DrawCommandType::MOVE_TO : DrawCommandType::LINE_TO, double(i),
                              i % 4 == 0 ? double(i) : double(-i)});
        double sum = 0;
        for (const Command& c : buffer) sum += c.type == DrawCommandType::MOVE_TO ? c.x : c.y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

// A star-like polygon of n segments inside 200 × 200.
std::vector<std::pair<double, double>> polygon(int n) {
    std::vector<std::pair<double, double>> points;
    // Runs to n inclusive, giving n + 1 points for n segments. With an even n, as in all uses
    // here, the last point has radius 100 again and lands on the first, (200, 100), up to
    // rounding.
    for (int i = 0; i <= n; ++i) {
        double angle = 2 * M_PI * i / n, r = i % 2 ? 60 : 100;
        points.push_back({100 + r * std::cos(angle), 100 + r * std::sin(angle)});
    }
    return points;
}

// --- rasterising n segments, filled and stroked ---
template <int N>
void Render_kite(benchmark::State& state) {
    ensureRegistered();
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.lineStyle(2.0, 0x000000);
    g.beginFill(0x3366CC);
    auto points = polygon(N);
    g.moveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) g.lineTo(points[i].first, points[i].second);
    CairoGraphics::Renderer renderer;
    for (auto _ : state) {
        // Marks the drawing as changed before each render, so that an unchanged shape still asks
        // for a redraw on every iteration.
        g.set_dirty_(true);
        CairoGraphics::render(g, renderer);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
template <int N>
void Render_baseline(benchmark::State& state) {
    auto points = polygon(N);
    // The raster the graphics would use: the polygon's extent padded by the stroke, plus one pixel.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 203, 203);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        // CLEAR with a paint wipes the previous iteration's pixels to transparent. OVER must be
        // restored before drawing, or the fill and stroke would erase as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
        // The same colour as 0x3366CC in the library half: 51, 102 and 204 out of 255.
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.8, 1);
        // Keeps the path for the stroke below, which then consumes it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
    // The context holds its own reference to the surface, so both have to be released.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * N);
}

// --- shape hit test ---
void HitTest_kite(benchmark::State& state) {
    ensureRegistered();
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.beginFill(0x3366CC);
    auto points = polygon(100);
    g.moveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) g.lineTo(points[i].first, points[i].second);
    const kite::geom::Matrix identity;
    // (100, 100) is the centre of the polygon, so the test is a hit. One test runs per iteration,
    // so the reported time is already per test.
    for (auto _ : state) benchmark::DoNotOptimize(g.hitTest_(100, 100, true, identity));
}
void HitTest_baseline(benchmark::State& state) {
    auto points = polygon(100);
    // One pixel is enough, because cairo_in_fill works on the path alone and ignores the surface's
    // size.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        // cairo_in_fill leaves the path in place; without this reset each iteration would add
        // another outline to it.
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].first, points[0].second);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
        benchmark::DoNotOptimize(cairo_in_fill(cr, 100, 100));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

// Milliseconds suit these two, since one iteration handles a million commands.
BENCHMARK(Commands_kite)->Name("Commands1M/kite")->Unit(benchmark::kMillisecond);
BENCHMARK(Commands_baseline)->Name("Commands1M/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Render_kite<10>)->Name("Render10/kite");
BENCHMARK(Render_baseline<10>)->Name("Render10/baseline");
BENCHMARK(Render_kite<100>)->Name("Render100/kite");
BENCHMARK(Render_baseline<100>)->Name("Render100/baseline");
BENCHMARK(Render_kite<1000>)->Name("Render1000/kite");
BENCHMARK(Render_baseline<1000>)->Name("Render1000/baseline");
BENCHMARK(HitTest_kite)->Name("HitTest/kite");
BENCHMARK(HitTest_baseline)->Name("HitTest/baseline");
