// The CPU forms of the filters and the Perlin fill against the plain work they stand for: a colour
// matrix loop over a straight buffer, a separable box blur run three times on the raw buffer, a plain
// 3 × 3 convolution loop and the same noise sums written into a plain buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kite/display/BitmapData.h"
#include "kite/display/_internal/PerlinNoise.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/ConvolutionFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/filters/_internal/FilterMath.h"

namespace {

using kite::display::BitmapData;
using namespace kite::filters;

// A linear congruential generator with a fixed seed, so each run works on the same bytes; the
// first is 220. Unsigned arithmetic wraps by definition, and bits 16 to 23 are taken because the
// low bits of such a generator repeat quickly.
std::vector<uint8_t> noise(size_t bytes) {
    std::vector<uint8_t> out(bytes);
    uint32_t seed = 12345;
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// An opaque bitmap of noisy colours with a transparent border, so that halos have edges to work on.
rt::Ref<BitmapData> picture(int32_t side) {
    // The margin is an eighth of the side: at 512 pixels, columns and rows 64 to 447 are filled
    // and the rest stays transparent. One noise byte in four goes unused, as alpha is fixed at
    // 255.
    auto b = rt::make<BitmapData>(side, side, true, 0);
    auto bytes = noise(size_t(side) * side * 4);
    for (int32_t y = side / 8; y < side - side / 8; ++y)
        for (int32_t x = side / 8; x < side - side / 8; ++x) {
            const uint8_t* p = &bytes[(size_t(y) * side + x) * 4];
            b->setPixel32(x, y, static_cast<int32_t>(0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]));
        }
    return b;
}

// ---- Colour matrix, 1024 × 1024

constexpr int32_t kMatrixSide = 1024;
// Four rows of five, one row per output channel: weights for the four input channels, then an
// offset. The last row passes alpha through unchanged.
const double kSepia[20] = {0.39, 0.77, 0.19, 0, 10, 0.35, 0.69, 0.17, 0, 0, 0.27, 0.53, 0.13, 0, -10, 0, 0, 0, 1, 0};

void ColorMatrix_cpu(benchmark::State& state) {
    auto b = picture(kMatrixSide);
    auto m = rt::make<rt::Array>();
    for (double v : kSepia) m->push(rt::Dynamic(v));
    ColorMatrixFilter f(m);
    const kite::geom::Rectangle all(0, 0, kMatrixSide, kMatrixSide);
    for (auto _ : state) {
        // Source and destination are the same bitmap, so each iteration filters the previous
        // result, as the baseline does with its buffer.
        f.applyFilter_(b, b, all, kite::geom::Point());
        benchmark::ClobberMemory();
    }
    // Items are pixels. The iteration count is 64 bits wide and comes first, so the product is not
    // computed in 32 bits.
    state.SetItemsProcessed(state.iterations() * kMatrixSide * kMatrixSide);
}

void ColorMatrix_baseline(benchmark::State& state) {
    auto bytes = noise(size_t(kMatrixSide) * kMatrixSide * 4);
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    for (auto _ : state) {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            // All four channels are copied before any is written, because each output reads every
            // input and the loop works in place.
            const double in[4] = {double(bytes[i]), double(bytes[i + 1]), double(bytes[i + 2]), double(bytes[i + 3])};
            for (int k = 0; k < 4; ++k) {
                const double* r = kSepia + 5 * k;
                const double v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4];
                // Clamping must come before the cast, since converting an out-of-range double to a
                // byte is undefined. White gives red 1.35 * 255 + 10 = 354.25, stored as 255;
                // black gives blue -10, stored as 0.
                bytes[i + k] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixSide * kMatrixSide);
}

BENCHMARK(ColorMatrix_cpu)->Name("ColorMatrix/cpu")->Unit(benchmark::kMillisecond);
BENCHMARK(ColorMatrix_baseline)->Name("ColorMatrix/baseline")->Unit(benchmark::kMillisecond);

// ---- Blur, glow and drop shadow, 512 × 512

constexpr int32_t kBlurSide = 512;

// One running-sum box pass of radius r over every channel of every line.
void boxPass(const uint8_t* in, uint8_t* out, int32_t lines, int32_t len, int32_t lineStep, int32_t step, int32_t r) {
    // Steps are counted in pixels and turned into bytes by the factor 4. A horizontal pass uses
    // lineStep = side and step = 1, a vertical one swaps them. The two buffers must differ,
    // because the sliding window still reads samples at positions already written.
    const double k = 1.0 / (2 * r + 1);
    for (int32_t l = 0; l < lines; ++l) {
        const uint8_t* src = in + size_t(l) * lineStep * 4;
        uint8_t* dst = out + size_t(l) * lineStep * 4;
        // Indices past either end are clamped, so the edge pixel repeats and the window always
        // holds 2 * r + 1 samples.
        auto at = [&](int32_t i) { return size_t(std::clamp(i, 0, len - 1)) * step * 4; };
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int32_t i = -r; i <= r; ++i) sum += src[at(i) + c];
            for (int32_t i = 0; i < len; ++i) {
                dst[at(i) + c] = static_cast<uint8_t>(sum * k + 0.5);
                // The window slides by adding the sample that enters and subtracting the one that
                // leaves, so the cost per pixel does not grow with r. For r = 2 at i = 0, sample 3
                // enters and index -2, clamped to 0, leaves.
                sum += src[at(i + r + 1) + c] - src[at(i - r) + c];
            }
        }
    }
}

void boxBlur3(std::vector<uint8_t>& a, std::vector<uint8_t>& scratch, int32_t side, int32_t r) {
    // Each round goes from a to scratch and back, so the result ends up in a whatever the number
    // of rounds.
    for (int i = 0; i < 3; ++i) {
        boxPass(a.data(), scratch.data(), side, side, side, 1, r);
        boxPass(scratch.data(), a.data(), side, side, 1, side, r);
    }
}

void registerHalos() {
    // Registers names such as Blur10/glow/q2: three filters at three qualities for each blur size,
    // plus one baseline per size.
    for (int blur : {4, 10, 32}) {
        const std::string group = "Blur" + std::to_string(blur);
        for (int quality = 1; quality <= 3; ++quality) {
            // Captured by value, because the benchmarks run long after these loop variables are
            // gone. The filter arrives as an extra argument bound at registration, so one lambda
            // serves all three filter kinds.
            auto run = [blur, quality](benchmark::State& state, rt::Ref<BitmapFilter> filter) {
                auto source = picture(kBlurSide);
                // A separate destination keeps the source unchanged, so each iteration does the
                // same work.
                auto dest = rt::make<BitmapData>(kBlurSide, kBlurSide, true, 0);
                const kite::geom::Rectangle all(0, 0, kBlurSide, kBlurSide);
                for (auto _ : state) {
                    filter->applyFilter_(dest, source, all, kite::geom::Point());
                    benchmark::ClobberMemory();
                }
                state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
            };
            const std::string q = "/q" + std::to_string(quality);
            benchmark::RegisterBenchmark((group + "/blur" + q).c_str(), run,
                                         rt::make<BlurFilter>(blur, blur, quality))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((group + "/glow" + q).c_str(), run,
                                         rt::make<GlowFilter>(0xFF0000, 1, blur, blur, 2, quality))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((group + "/shadow" + q).c_str(), run,
                                         rt::make<DropShadowFilter>(4, 45, 0, 1, blur, blur, 1, quality))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((group + "/baseline").c_str(), [blur](benchmark::State& state) {
            // The copy only gives scratch the right size; the first pass overwrites it.
            auto a = noise(size_t(kBlurSide) * kBlurSide * 4), scratch = a;
            for (auto _ : state) {
                // Half the blur size is the radius: 4, 10 and 32 give windows of 5, 11 and 33
                // pixels. Three rounds are run whatever the quality of the filters beside it.
                boxBlur3(a, scratch, kBlurSide, blur / 2);
                benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
        })->Unit(benchmark::kMillisecond);
    }
}

// ---- Convolution: the software path leaves the raster, against the plain loop it does not run

void Convolution_cpu(benchmark::State& state) {
    auto b = picture(kBlurSide);
    // The weights add up to 5 - 4 = 1, so flat areas keep their colour while edges are sharpened.
    // The baseline repeats the same kernel.
    ConvolutionFilter f(3, 3, _internal::numberList({0, -1, 0, -1, 5, -1, 0, -1, 0}));
    const kite::geom::Rectangle all(0, 0, kBlurSide, kBlurSide);
    for (auto _ : state) {
        // Goes through the bitmap's own applyFilter, unlike the benchmarks above that call the
        // filter's applyFilter_ directly.
        b->applyFilter(b.get(), all, kite::geom::Point(), &f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
}

void Convolution_baseline(benchmark::State& state) {
    const auto in = noise(size_t(kBlurSide) * kBlurSide * 4);
    // Output needs its own buffer, as each pixel reads neighbours that would otherwise already be
    // overwritten.
    std::vector<uint8_t> out(in.size());
    const int k[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    const int32_t n = kBlurSide;
    for (auto _ : state) {
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i) {
                            // Neighbours outside the picture are replaced by the nearest edge
                            // pixel.
                            const int32_t sx = std::clamp(x + i - 1, 0, n - 1), sy = std::clamp(y + j - 1, 0, n - 1);
                            sum += k[3 * j + i] * in[(size_t(sy) * n + sx) * 4 + c];
                        }
                    // With this kernel the sum can run from -4 * 255 = -1020 to 5 * 255 = 1275, so
                    // it is clamped before narrowing to a byte.
                    out[(size_t(y) * n + x) * 4 + c] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
                }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

BENCHMARK(Convolution_cpu)->Name("Convolution/cpu")->Unit(benchmark::kMillisecond);
BENCHMARK(Convolution_baseline)->Name("Convolution/baseline")->Unit(benchmark::kMillisecond);

// ---- Perlin noise, 256 × 256, four octaves, three channels

constexpr int32_t kNoiseSide = 256;

void Perlin_fill(benchmark::State& state) {
    auto b = rt::make<BitmapData>(kNoiseSide, kNoiseSide, true, 0);
    // The baseline builds its generator from the same arguments; change both together or the two
    // no longer do comparable work.
    kite::display::_internal::PerlinNoise n(7, 4, 7, false, 0.5);
    for (auto _ : state) {
        n.fill(b.get(), 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNoiseSide * kNoiseSide);
}

void Perlin_baseline(benchmark::State& state) {
    kite::display::_internal::PerlinNoise n(7, 4, 7, false, 0.5);
    std::vector<uint32_t> out(size_t(kNoiseSide) * kNoiseSide);
    // Each octave doubles the frequency and halves the weight. The weights total 1.875, the
    // divisor used below when a pixel is packed.
    const double f[4] = {1, 2, 4, 8}, w[4] = {1, 0.5, 0.25, 0.125};
    for (auto _ : state) {
        double y = n.y_offset;
        for (int32_t py = 0; py < kNoiseSide; ++py, y += n.base_factor) {
            double x = n.x_offset;
            for (int32_t px = 0; px < kNoiseSide; ++px, x += n.base_factor) {
                double s[3] = {0, 0, 0};
                for (int i = 0; i < 4; ++i)
                    for (int c = 0; c < 3; ++c) s[c] += n.noise(f[i] * (x + c), f[i] * (y + c), f[i] * n.z_offset) * w[i];
                uint32_t p = 0xFF000000u;
                // A normalised sum of 0 becomes 128, -1 becomes 0, and 1 becomes 256, which the
                // clamp brings to 255. The shift is 16, 8 and 0 for red, green and blue.
                for (int c = 0; c < 3; ++c) p |= uint32_t(std::clamp(int((s[c] / 1.875 + 1) * 128), 0, 255)) << (16 - 8 * c);
                out[size_t(py) * kNoiseSide + px] = p;
            }
        }
        // Exposing the pointer lets the clobber below count as a reader of the buffer, so the
        // stores cannot be optimised away.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNoiseSide * kNoiseSide);
}

BENCHMARK(Perlin_fill)->Name("Perlin/fill")->Unit(benchmark::kMillisecond);
BENCHMARK(Perlin_baseline)->Name("Perlin/baseline")->Unit(benchmark::kMillisecond);

// The comma expression runs the registration during static initialisation, so these benchmarks are
// known before main starts; the stored 0 has no other use.
const int kRegistered = (registerHalos(), 0);

}  // namespace
