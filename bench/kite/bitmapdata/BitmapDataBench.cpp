// Bitmap data hot paths beside their raw baselines in the same run: 1 M single-pixel reads and writes
// against a loop over a raw premultiplied buffer, fillRect and copyPixels of 1024² against std::fill and
// memcpy, the texture upload of 1024² against raw glTexImage2D, and draw of 256² against raw cairo_paint.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GpuBenchWindow.h"
#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/TextureBase.h"
#include "plat/Classes.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "runtime/Anon.h"

namespace {

using kite::display::BitmapData;
using kite::geom::Point;
using kite::geom::Rectangle;

constexpr int kPixels = 1'000'000;
constexpr int kSide = 1024;

// --- 1 M getPixel32 / setPixel32 on a 1000 × 1000 bitmap ---
// The colour of pixel i: alpha 0x80 throughout (the baseline's divisions by it then fold into shifts and
// its loop vectorises), or an alpha that changes from pixel to pixel.
uint32_t colorHalf(int i) { return 0x80FF0000u | (i & 0xFF); }
uint32_t colorAny(int i) { return uint32_t(i * 37 & 0xFF) << 24 | 0xFF0000u | (i & 0xFF); }

template <uint32_t (*Color)(int)>
void Pixels_kite(benchmark::State& state) {
    auto b = rt::make<BitmapData>(1000, 1000, true, 0);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kPixels; ++i) {
            b->setPixel32(i % 1000, i / 1000, static_cast<int32_t>(Color(i)));
            sum += static_cast<uint32_t>(b->getPixel32(i % 1000, i / 1000));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
template <uint32_t (*Color)(int)>
void Pixels_baseline(benchmark::State& state) {
    // The same work by hand, a pixel at a time as the calls must do it: the point (x, y) checked against
    // the buffer's size (known only at run time, as a bitmap's is) and its offset found, premultiply on
    // write, unpremultiply on read, 4 bytes a pixel.
    int32_t width = 1000, height = 1000;
    benchmark::DoNotOptimize(width);
    benchmark::DoNotOptimize(height);
    std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 4);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kPixels; ++i) {
            const int32_t x = i % 1000, y = i / 1000;
            if (uint32_t(x) >= uint32_t(width) || uint32_t(y) >= uint32_t(height)) continue;
            const uint32_t c = Color(i), a = c >> 24;
            uint8_t* p = buffer.data() + (size_t(y) * uint32_t(width) + uint32_t(x)) * 4;
            p[0] = uint8_t((c & 0xFF) * a / 255), p[1] = uint8_t((c >> 8 & 0xFF) * a / 255);
            p[2] = uint8_t((c >> 16 & 0xFF) * a / 255), p[3] = uint8_t(a);
            const uint32_t pa = p[3];
            sum += pa << 24 | (pa ? p[2] * 255u / pa : 0) << 16 | (pa ? p[1] * 255u / pa : 0) << 8 |
                   (pa ? p[0] * 255u / pa : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// --- fillRect of 1024² ---
void Fill_kite(benchmark::State& state) {
    auto b = rt::make<BitmapData>(kSide, kSide, true, 0);
    Rectangle all(0, 0, kSide, kSide);
    for (auto _ : state) {
        b->fillRect(&all, static_cast<int32_t>(0xFF336699));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
void Fill_baseline(benchmark::State& state) {
    std::vector<uint32_t> buffer(size_t(kSide) * kSide);
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), 0xFF336699u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

// --- copyPixels of 1024² ---
void Copy_kite(benchmark::State& state) {
    auto from = rt::make<BitmapData>(kSide, kSide, true, static_cast<int32_t>(0xFF336699));
    auto to = rt::make<BitmapData>(kSide, kSide, true, 0);
    Rectangle all(0, 0, kSide, kSide);
    Point origin;
    for (auto _ : state) {
        to->copyPixels(from.get(), &all, &origin);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
void Copy_baseline(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(kSide) * kSide * 4, 0x66), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

// --- draw of 256² into 256² ---
void Draw_kite(benchmark::State& state) {
    auto from = rt::make<BitmapData>(256, 256, true, static_cast<int32_t>(0x80336699));
    auto to = rt::make<BitmapData>(256, 256, true, 0);
    for (auto _ : state) {
        to->draw(from.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
void Draw_baseline(benchmark::State& state) {
    cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
    cairo_t* fill = cairo_create(from);
    cairo_set_source_rgba(fill, 0.2, 0.4, 0.6, 0.5);
    cairo_paint(fill);
    cairo_destroy(fill);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(to);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(to);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(from);
    cairo_surface_destroy(to);
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

// A GL window with a stage and its context, open until the process ends.
bench_gpu::Window& gpu() {
    static bench_gpu::Window& g = *new bench_gpu::Window(64, 64, 0);
    return g;
}

// --- getTexture of 1024² after a pixel change (one upload each) ---
void Upload_kite(benchmark::State& state) {
    if (!gpu().context) return state.SkipWithError("no GL context");
    auto b = rt::make<BitmapData>(kSide, kSide, true, static_cast<int32_t>(0xFF336699));
    for (auto _ : state) {
        b->setPixel32(0, 0, 0);
        benchmark::DoNotOptimize(b->getTexture(gpu().context.get()));
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
void Upload_baseline(benchmark::State& state) {
    if (!gpu().context) return state.SkipWithError("no GL context");
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0x66);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (auto _ : state) {
        pixels[0] ^= 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

}  // namespace

BENCHMARK(Pixels_kite<colorHalf>)->Name("Pixels/kite")->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels_baseline<colorHalf>)->Name("Pixels/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels_kite<colorAny>)->Name("PixelsAnyAlpha/kite")->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels_baseline<colorAny>)->Name("PixelsAnyAlpha/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Fill_kite)->Name("Fill/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill_baseline)->Name("Fill/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_kite)->Name("Copy/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_baseline)->Name("Copy/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_kite)->Name("Draw/kite")->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_baseline)->Name("Draw/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Upload_kite)->Name("Upload/kite")->Unit(benchmark::kMillisecond);
BENCHMARK(Upload_baseline)->Name("Upload/baseline")->Unit(benchmark::kMillisecond);
