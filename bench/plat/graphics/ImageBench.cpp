// Pixel operations and PNG decoding against the raw work they wrap: memcpy, a plain premultiply loop,
// a plain separable box blur and libpng's own simplified read.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"

namespace {

using plat::graphics::Image;
using plat::math::Rectangle;
using plat::math::Vector2;
using plat::graphics::_internal::ImageDataUtil;

// Runs Image operations next to plain loops or libpng calls that do comparable work, and gives
// both sides of a pair the same byte or item count so that their rates can be compared. The pixel
// benchmarks start from repeatable pseudo-random images, the same in every run, except for the
// copy baseline, which uses constant bytes. Premultiplication changes pixels in place, so its
// input is restored before each pass with the timer paused. The PNG pair decodes one encoded
// picture that is built once and shared.
rt::Ref<Image> noisy(int w, int h) {
    auto image = rt::make<Image>(nullptr, 0, 0, w, h);
    auto& bytes = image->buffer->data->buffer->b->bytes;
    uint32_t seed = 12345;
    for (auto& b : bytes) {
        // A linear congruential step modulo 2^32. Bits 16 to 23 are used because the low bits of
        // such a generator repeat quickly; the lowest one merely alternates.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return image;
}

constexpr int kCopySide = 1024;

// A rectangle one pixel short of the width takes the row-by-row path.
void CopyPixels_rows(benchmark::State& state) {
    auto src = noisy(kCopySide, kCopySide);
    auto dst = noisy(kCopySide, kCopySide);
    for (auto _ : state) {
        Rectangle r(0, 0, kCopySide - 1, kCopySide);
        Vector2 p(0, 0);
        dst->copyPixels(src.get(), &r, &p);
        // Makes the compiler assume that the written pixels are read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    // Counts only what is copied: 1023 of 1024 columns, which is 4,190,208 bytes per pass. The
    // braces widen the first factor so that the product is computed in 64 bits.
    state.SetBytesProcessed(state.iterations() * int64_t{kCopySide - 1} * kCopySide * 4);
}

void CopyPixels_baseline(benchmark::State& state) {
    std::vector<uint8_t> src(size_t{kCopySide} * kCopySide * 4, 1), dst(src.size());
    const size_t row = size_t{kCopySide} * 4;
    for (auto _ : state) {
        // Each row advances by the full 4096 bytes but copies 4092, leaving out the last pixel as
        // the rectangle in CopyPixels_rows does.
        for (int y = 0; y < kCopySide; ++y) std::memcpy(dst.data() + y * row, src.data() + y * row, row - 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kCopySide - 1} * kCopySide * 4);
}

void MultiplyAlpha_image(benchmark::State& state) {
    auto image = noisy(1024, 1024);
    const auto original = image->buffer->data->buffer->b->bytes;
    for (auto _ : state) {
        state.PauseTiming();
        // Pixels and flag are put back together, so every pass meets an image that is not yet
        // premultiplied in either respect.
        image->buffer->data->buffer->b->bytes = original;
        image->buffer->premultiplied = false;
        state.ResumeTiming();
        ImageDataUtil::multiplyAlpha(*image);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void MultiplyAlpha_baseline(benchmark::State& state) {
    auto image = noisy(1024, 1024);
    const auto original = image->buffer->data->buffer->b->bytes;
    std::vector<uint8_t> px = original;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, each pass would multiply the previous result again and the colours would
        // sink towards zero.
        px = original;
        state.ResumeTiming();
        for (size_t i = 0; i < px.size(); i += 4) {
            const unsigned a = px[i + 3];
            // The division truncates: a colour of 200 with alpha 128 gives 25600 / 255 = 100.
            // Alpha itself is left as it is.
            px[i] = static_cast<uint8_t>(px[i] * a / 255);
            px[i + 1] = static_cast<uint8_t>(px[i + 1] * a / 255);
            px[i + 2] = static_cast<uint8_t>(px[i + 2] * a / 255);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

constexpr int kBlurSide = 512;

void GaussianBlur_image(benchmark::State& state) {
    auto src = noisy(kBlurSide, kBlurSide);
    auto dst = rt::make<Image>(nullptr, 0, 0, kBlurSide, kBlurSide);
    for (auto _ : state) {
        Rectangle r(0, 0, kBlurSide, kBlurSide);
        Vector2 p(0, 0);
        ImageDataUtil::gaussianBlur(*dst, *src, r, p, 8, 8, 1);
    }
    state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
}

// One horizontal and one vertical running-sum pass of radius 4 over the four bytes of every pixel.
void GaussianBlur_baseline(benchmark::State& state) {
    auto src = noisy(kBlurSide, kBlurSide);
    std::vector<uint8_t> a = src->buffer->data->buffer->b->bytes, b(a.size());
    const int n = kBlurSide, r = 4;
    // One routine serves both directions. With stepLine n and step 1 a line is a row; with
    // stepLine 1 and step n it is a column.
    auto pass = [&](const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int stepLine, int step) {
        for (int l = 0; l < n; ++l) {
            for (int c = 0; c < 4; ++c) {
                // Positions outside the line are clamped, so the border pixel repeats beyond the
                // edge. The result is a byte index: pixel number times 4, plus the channel.
                auto at = [&](int i) { return (l * stepLine + std::clamp(i, 0, n - 1) * step) * 4 + c; };
                int sum = 0;
                // Seeds the sum with positions -5 to 3, one place behind the first window. The
                // first step then adds position 4 and removes -5, which leaves the nine samples
                // from -4 to 4.
                for (int j = -r - 1; j < r; ++j) sum += in[at(j)];
                for (int i = 0; i < n; ++i) {
                    // One addition and one subtraction move the window on, so the cost per pixel
                    // does not depend on the radius. Nine samples of 255 sum to 2295 and divide
                    // back to 255, so the cast loses nothing.
                    sum += in[at(i + r)] - in[at(i - r - 1)];
                    out[at(i)] = static_cast<uint8_t>(sum / (2 * r + 1));
                }
            }
        }
    };
    for (auto _ : state) {
        pass(a, b, n, 1);
        // Writes back into a, so the next iteration blurs an already blurred picture. The amount
        // of work does not depend on the pixel values.
        pass(b, a, 1, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
}

const std::vector<uint8_t>& pngOf1024() {
    static const std::vector<uint8_t> bytes = [] {
        auto image = rt::make<Image>(nullptr, 0, 0, 1024, 1024);
        auto& px = image->buffer->data->buffer->b->bytes;
        // A horizontal ramp that rises every four pixels, with each channel shifted by 40. Column
        // 100 gives 25, 65, 105 and 145; at column 1023 the last channel reaches 375 and wraps to
        // 119.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i / 4) % 1024 / 4 + (i % 4) * 40);
        auto png = image->encode();
        return std::vector<uint8_t>(png->span().begin(), png->span().end());
    }();
    return bytes;
}

void PngDecode_fromBytes(benchmark::State& state) {
    const auto& bytes = pngOf1024();
    auto buffer = plat::graphics::_internal::bytesOf(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(Image::fromBytes(buffer));
    // The rate is in encoded PNG bytes, not decoded pixels, on both sides of the pair.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void PngDecode_baseline(benchmark::State& state) {
    const auto& bytes = pngOf1024();
    for (auto _ : state) {
        png_image image;
        // libpng's simplified API needs the structure zeroed and its version set before the first
        // call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // Must stand between the two calls: the first one fills in the size and the file's own
        // format, and this replaces that format with the wanted output. PNG_IMAGE_SIZE depends on
        // it, here 1024 * 1024 * 4 bytes.
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows, which matches the size of out.
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(CopyPixels_rows)->Name("CopyPixels/rows");
BENCHMARK(CopyPixels_baseline)->Name("CopyPixels/baseline");
BENCHMARK(MultiplyAlpha_image)->Name("MultiplyAlpha/image");
BENCHMARK(MultiplyAlpha_baseline)->Name("MultiplyAlpha/baseline");
BENCHMARK(GaussianBlur_image)->Name("GaussianBlur/image");
BENCHMARK(GaussianBlur_baseline)->Name("GaussianBlur/baseline");
BENCHMARK(PngDecode_fromBytes)->Name("PngDecode/fromBytes");
BENCHMARK(PngDecode_baseline)->Name("PngDecode/baseline");

}  // namespace
