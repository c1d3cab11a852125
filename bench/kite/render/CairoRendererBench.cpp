// The software renderer beside raw cairo drawing the same picture in the same run: a frame of bitmaps
// and shapes, the frame clear (also against memset), and unchanged cached objects against the same
// flag checks with one paint each.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <vector>

#include "AllocCounter.h"
#include "kite/Classes.h"
#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "plat/graphics/cairo/Cairo.h"

namespace {

using namespace kite::display;
namespace native = plat::_internal::backend::native;
using Cairo = plat::graphics::cairo::Cairo;

// Times the software renderer and plain cairo on matching work, so that each group of results
// shows what the renderer adds. A Scene owns the pixel buffer, the cairo target over it and a
// filled stage; its constructor updates the stage once, and the timed loops then only clear,
// render and flush. The raw loops take their positions from the same px and py. Where allocations
// are reported, one frame is drawn before the counter is read.
constexpr int kWidth = 800, kHeight = 600, kBitmaps = 200, kShapes = 100, kCached = 1000;

// Registers once, on the first call: the comma expression turns the call into a value that can
// initialise the static. It has to run before a Scene is built, since the Scene makes kite
// objects.
void ensureRegistered() {
    static bool done = (kite::registerClasses(), true);
    (void)done;
}

// Scatters objects without a random source, so every run and both sides get the same layout.
// Results lie in 0 to span - 1: for i = 20 and span = 736, 740 % 736 gives 4.
double px(int i, int span) { return (i * 37) % span; }
double py(int i, int span) { return (i * 53) % span; }

// The scene: 200 bitmaps 64 × 64 and 100 filled 40 × 30 rectangles over a white 800 × 600 target.
struct Scene {
    // Must stay ahead of target, which is created over this buffer: members are built in
    // declaration order and destroyed in reverse.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight);
    native::CairoSurfaceHandle target =
        native::plat_cairo_image_surface_create_for_data(pixels.data(), kWidth, kHeight, kWidth * 4);
    rt::Ref<Cairo> cairo = rt::make<Cairo>(target);
    // One picture shared by all the bitmaps, in the colour Frame_baseline paints into its own 64 ×
    // 64 surface.
    rt::Ref<BitmapData> data = rt::make<BitmapData>(64, 64, true, static_cast<int32_t>(0xFF3366CCu));
    rt::Ref<Stage> stage = rt::make<Stage>(nullptr, 0xFFFFFF);
    rt::Ref<CairoRenderer> renderer = rt::make<CairoRenderer>(cairo);

    Scene() {
        renderer->stage_ = stage.get();
        for (int i = 0; i < kBitmaps; ++i) {
            auto b = rt::make<Bitmap>(data);
            // The span is reduced by the bitmap's size to keep it whole inside the target: x is at
            // most 735, so the right edge is at most 799.
            b->set_x(px(i, kWidth - 64));
            b->set_y(py(i, kHeight - 64));
            stage->addChild(b);
        }
        for (int i = 0; i < kShapes; ++i) {
            auto s = rt::make<Shape>();
            s->get_graphics().beginFill(0xCC3300);
            s->get_graphics().drawRect(0, 0, 40, 30);
            // The shift by 7 moves the rectangles off the bitmaps' sequence: the first lands at
            // (259, 371) instead of (0, 0). Frame_baseline has to use the same shift.
            s->set_x(px(i + 7, kWidth - 40));
            s->set_y(py(i + 7, kHeight - 30));
            stage->addChild(s);
        }
        // frame() does not repeat this, so the update stays out of the timings. Code that changes
        // the stage's children afterwards calls it again, as Cached_kite does.
        stage->update_(false, true);
    }
    void frame() {
        renderer->clear_();
        renderer->render_(*stage);
        cairo->flush();
    }
};

void Frame_kite(benchmark::State& state) {
    ensureRegistered();
    Scene scene;
    scene.frame();  // rasterises the shapes once, as a running player has
    const size_t before = bench::allocations.load();
    for (auto _ : state) scene.frame();
    state.counters["allocs"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

// Uses the Scene only for its pixel buffer, over which a second surface is laid; its stage is
// never rendered here.
void Frame_baseline(benchmark::State& state) {
    ensureRegistered();
    Scene scene;
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(scene.pixels.data()),
                                                                  CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    {
        cairo_t* b = cairo_create(bitmap);
        cairo_set_source_rgb(b, 0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0);
        cairo_paint(b);
        cairo_destroy(b);
    }
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int i = 0; i < kBitmaps; ++i) {
            cairo_matrix_t m = {1, 0, 0, 1, px(i, kWidth - 64), py(i, kHeight - 64)};
            cairo_set_matrix(cr, &m);
            // Making a pattern per bitmap is part of the measured work. cairo_set_source takes its
            // own reference, so the destroy below drops only this loop's.
            cairo_pattern_t* p = cairo_pattern_create_for_surface(bitmap);
            cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
        for (int i = 0; i < kShapes; ++i) {
            // Removes the translation left by the last bitmap. The rectangles carry their position
            // in the path, so a leftover matrix would shift them.
            cairo_identity_matrix(cr);
            cairo_set_source_rgb(cr, 0xCC / 255.0, 0x33 / 255.0, 0);
            cairo_rectangle(cr, px(i + 7, kWidth - 40), py(i + 7, kHeight - 30), 40, 30);
            cairo_fill(cr);
        }
        cairo_surface_flush(target);
    }
    // Context and surfaces are released while scene is still alive, because target points into
    // scene.pixels.
    cairo_destroy(cr);
    cairo_surface_destroy(bitmap);
    cairo_surface_destroy(target);
}

void Clear_kite(benchmark::State& state) {
    ensureRegistered();
    Scene scene;
    for (auto _ : state) {
        scene.renderer->clear_();
        scene.cairo->flush();
    }
}

void Clear_memset(benchmark::State& state) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (auto _ : state) {
        // A byte fill can stand for a white clear because all four bytes of an opaque white pixel
        // are 0xFF.
        std::memset(pixels.data(), 0xFF, pixels.size() * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void Clear_baseline(benchmark::State& state) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                  CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        cairo_identity_matrix(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

// 1000 unchanged cached shapes 16 × 16: each frame costs the cache checks and one paint.
void Cached_kite(benchmark::State& state) {
    ensureRegistered();
    Scene scene;
    // Drops the Scene's 300 objects so that only cached shapes remain. The new children then need
    // their own update and a first frame, which comes before the allocation counter is read.
    scene.stage->removeChildren();
    for (int i = 0; i < kCached; ++i) {
        auto s = rt::make<Shape>();
        s->get_graphics().beginFill(0x336699);
        s->get_graphics().drawRect(0, 0, 16, 16);
        s->set_x(px(i, kWidth - 16));
        s->set_y(py(i, kHeight - 16));
        s->set_cacheAsBitmap(true);
        scene.stage->addChild(s);
    }
    scene.stage->update_(false, true);
    scene.frame();
    const size_t before = bench::allocations.load();
    for (auto _ : state) {
        // Calls render_ directly instead of frame(), which leaves the clear out of the timing; the
        // raw loop does not clear either.
        scene.renderer->render_(*scene.stage);
        scene.cairo->flush();
    }
    state.counters["allocs"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

void Cached_baseline(benchmark::State& state) {
    struct Flags {
        bool dirty = false, background = false, filters = false;
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };
    std::vector<Flags> flags(kCached);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                  CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    // One pixel larger each way than the 16 × 16 shape, so the last row and column stay
    // transparent.
    cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 17, 17);
    {
        // The raster holds the shape, as the cached one does: cairo skips painting a surface never drawn.
        cairo_t* r = cairo_create(raster);
        cairo_set_source_rgb(r, 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0);
        cairo_rectangle(r, 0, 0, 16, 16);
        cairo_fill(r);
        cairo_destroy(r);
    }
    cairo_t* cr = cairo_create(target);
    for (int i = 0; i < kCached; ++i) flags[i].tx = px(i, kWidth - 16), flags[i].ty = py(i, kHeight - 16);
    for (auto _ : state) {
        for (const Flags& f : flags) {
            // Only tx and ty are ever changed from their defaults, so this never skips an object:
            // all 1000 are checked and painted.
            if (f.dirty || f.background || f.filters || f.a != 1 || f.b != 0 || f.c != 0 || f.d != 1) continue;
            cairo_matrix_t m = {1, 0, 0, 1, f.tx, f.ty};
            cairo_set_matrix(cr, &m);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(raster);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(raster);
    cairo_surface_destroy(target);
}

}  // namespace

// The part before the slash is shared by the sides of one comparison, so filtering on Cached1000
// runs both of them.
BENCHMARK(Frame_kite)->Name("Frame800x600/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame_baseline)->Name("Frame800x600/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Clear_kite)->Name("Clear800x600/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Clear_memset)->Name("Clear800x600/memset")->Unit(benchmark::kMicrosecond);
BENCHMARK(Clear_baseline)->Name("Clear800x600/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Cached_kite)->Name("Cached1000/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Cached_baseline)->Name("Cached1000/baseline")->Unit(benchmark::kMicrosecond);
