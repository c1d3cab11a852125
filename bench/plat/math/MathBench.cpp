// Matrix4.append against a raw 4 × 4 product in doubles over float storage that the compiler cannot
// fold, and RGBA premultiplication over one megapixel against the raw integer formula.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "plat/math/Matrix4.h"
#include "plat/math/RGBA.h"

namespace {

using plat::math::Matrix4;
using plat::math::RGBA;

// Compares the matrix product and the alpha conversions of the math classes with hand-written
// loops. The matrix benchmarks start every iteration from identity. The pixel benchmarks read one
// generated array and write to another, so each pass sees the same input. Pixels are packed with
// red in the top byte and alpha in the lowest, and results leave through DoNotOptimize.
void Matrix4Append_append(benchmark::State& state) {
    Matrix4 m, lhs;
    lhs.createOrtho(0, 800, 600, 0, -1000, 1000);
    for (auto _ : state) {
        // Without the reset the products would pile up: the first element is scaled by 0.0025 each
        // time and would fall below the normal float range after 15 appends.
        m.identity();
        m.append(lhs);
        benchmark::DoNotOptimize(m.data()->data());
    }
}

// Matrix4 is defined to widen its float elements to doubles, multiply in doubles and store the
// nearest floats, so the raw baseline does the same over plain arrays. Both inputs pass through
// DoNotOptimize on every iteration and the output leaves through it, so the compiler cannot fold it.
void Matrix4Append_baseline(benchmark::State& state) {
    // l is the column-major orthographic matrix for the same bounds as in Matrix4Append_append: 2
    // / 800 = 0.0025, 2 / (0 - 600) = -1 / 300, -2 / 2000 = -0.001, with the translation -1, 1, 0
    // in elements 12 to 14.
    float m[16], l[16] = {0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
    for (auto _ : state) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 × 4 matrix, so this writes identity.
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(l);
        double L[16], M[16], p[16];
        for (int i = 0; i < 16; ++i) L[i] = l[i], M[i] = m[i];
        // Element 4 * c + r is row r of L times column c of M, which applies l after m. With M as
        // identity, p[12] is L[12] * 1 = -1.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                p[4 * c + r] = L[r] * M[4 * c] + L[4 + r] * M[4 * c + 1] + L[8 + r] * M[4 * c + 2] + L[12 + r] * M[4 * c + 3];
        for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(p[i]);
        benchmark::DoNotOptimize(m);
    }
}

// For reference only, not a baseline: the same product with float arithmetic, whose sums round
// differently from the defined results.
void Matrix4Append_floatProduct(benchmark::State& state) {
    float m[16], l[16] = {0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(l);
        float p[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                p[4 * c + r] = l[r] * m[4 * c] + l[4 + r] * m[4 * c + 1] + l[8 + r] * m[4 * c + 2] + l[12 + r] * m[4 * c + 3];
        // The product goes through p because every element of a column is computed from the whole
        // old column of m; writing in place would feed new values into later sums.
        for (int i = 0; i < 16; ++i) m[i] = p[i];
        benchmark::DoNotOptimize(m);
    }
}

constexpr size_t kPixels = 1 << 20;

std::vector<uint32_t> pixels() {
    std::vector<uint32_t> px(kPixels);
    uint32_t s = 12345;
    for (uint32_t& p : px) {
        // The whole state becomes the pixel, so its low byte is the alpha. With this multiplier
        // and odd increment the low byte runs through all 256 values before repeating, so each
        // alpha, including 0 and 255, occurs 4096 times in the array.
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return px;
}

void Premultiply_rgba(benchmark::State& state) {
    const std::vector<uint32_t> src = pixels();
    std::vector<uint32_t> px(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            RGBA c(src[i]);
            c.multiplyAlpha();
            px[i] = c.value;
        }
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void Premultiply_baseline(benchmark::State& state) {
    const std::vector<uint32_t> src = pixels();
    std::vector<uint32_t> px(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            uint32_t v = src[i], a = v & 255;
            // Each channel is scaled by alpha and truncated. For 0x80402080 alpha is 128, so red
            // 128 becomes 64, green 64 becomes 32 and blue 32 becomes 16, giving 0x40201080.
            uint32_t r = (v >> 24) * a / 255, g = ((v >> 16) & 255) * a / 255, b = ((v >> 8) & 255) * a / 255;
            px[i] = (r << 24) | (g << 16) | (b << 8) | a;
        }
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void Unpremultiply_rgba(benchmark::State& state) {
    const std::vector<uint32_t> src = pixels();
    std::vector<uint32_t> px(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            RGBA c(src[i]);
            c.unmultiplyAlpha();
            px[i] = c.value;
        }
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

void Unpremultiply_baseline(benchmark::State& state) {
    const std::vector<uint32_t> src = pixels();
    std::vector<uint32_t> px(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            uint32_t v = src[i], a = v & 255;
            // Alpha 0 would divide by zero, and alpha 255 would change nothing, so both pass
            // through as they are.
            if (a == 0 || a == 255) {
                px[i] = v;
                continue;
            }
            auto un = [a](uint32_t c) {
                // Adding a / 2 rounds to the nearest value: 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. The generated pixels are not truly premultiplied, so a channel can
                // exceed its alpha; 200 at alpha 100 gives 510 and is limited to 255, which keeps
                // it from spilling into the neighbouring channel.
                uint32_t x = (c * 255 + a / 2) / a;
                return x > 255 ? 255u : x;
            };
            px[i] = (un(v >> 24) << 24) | (un((v >> 16) & 255) << 16) | (un((v >> 8) & 255) << 8) | a;
        }
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
}

BENCHMARK(Matrix4Append_append)->Name("Matrix4Append/append");
BENCHMARK(Matrix4Append_baseline)->Name("Matrix4Append/baseline");
BENCHMARK(Matrix4Append_floatProduct)->Name("Matrix4Append/float_arithmetic_reference");
BENCHMARK(Premultiply_rgba)->Name("Premultiply/rgba");
BENCHMARK(Premultiply_baseline)->Name("Premultiply/baseline");
BENCHMARK(Unpremultiply_rgba)->Name("Unpremultiply/rgba");
BENCHMARK(Unpremultiply_baseline)->Name("Unpremultiply/baseline");

}  // namespace
