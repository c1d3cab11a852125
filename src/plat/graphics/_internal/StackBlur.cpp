/*
 * Copies a source window into an image and softens a window of pixels in place with integer box
 * averages. Both entry points end in blurWindow, which premultiplies straight pixels while it
 * measures which of them hold anything, then works only on that area. Horizontal and vertical
 * passes share one routine that keeps a running sum and a ring of the original values, since each
 * result overwrites its input. A straight buffer stays premultiplied between iterations and is
 * converted back only in the last vertical pass.
 */
#include "plat/graphics/_internal/StackBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/Pixel.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

// Indexed by radius, 0 to 256. MUL_TABLE is computed from these shifts, so a changed entry changes
// its multiplier too.
const std::array<int32_t, 257> StackBlur::SHG_TABLE = {
    0,  9,  10, 11, 9,  12, 10, 11, 12, 9,  13, 13, 10, 9,  13, 13, 14, 14, 14, 14, 10, 13, 14, 14, 14, 13, 13, 13, 9,
    14, 14, 14, 15, 14, 15, 14, 15, 15, 14, 15, 15, 15, 14, 15, 15, 15, 15, 15, 14, 15, 15, 15, 15, 15, 15, 12, 14, 15,
    15, 13, 15, 15, 15, 15, 16, 16, 16, 15, 16, 14, 16, 16, 14, 16, 13, 16, 16, 16, 15, 16, 13, 16, 15, 16, 14, 9,  16,
    16, 16, 16, 16, 16, 16, 16, 16, 13, 14, 16, 16, 15, 16, 16, 10, 16, 15, 16, 14, 16, 16, 14, 16, 16, 14, 16, 16, 14,
    15, 16, 16, 16, 14, 15, 14, 15, 13, 16, 16, 15, 17, 17, 17, 17, 17, 17, 14, 15, 17, 17, 16, 16, 17, 16, 15, 17, 16,
    17, 11, 17, 16, 17, 16, 17, 16, 17, 17, 16, 17, 17, 16, 17, 17, 16, 16, 17, 17, 17, 16, 14, 17, 17, 17, 17, 15, 16,
    14, 16, 15, 16, 13, 16, 15, 16, 14, 16, 15, 16, 12, 16, 15, 16, 17, 17, 17, 17, 17, 13, 16, 15, 17, 17, 17, 16, 15,
    17, 17, 17, 16, 15, 17, 17, 14, 16, 17, 17, 16, 17, 17, 16, 15, 17, 16, 14, 17, 16, 15, 17, 16, 17, 17, 16, 17, 15,
    16, 17, 14, 17, 16, 15, 17, 16, 17, 13, 17, 16, 17, 17, 16, 17, 14, 17, 16, 17, 16, 17, 16, 17, 9};

// MUL_TABLE[r] = ceil(2^SHG_TABLE[r] / (2r + 1)), so that (sum × mul) >> shg approximates sum / (2r + 1).
const std::array<int32_t, 257> StackBlur::MUL_TABLE = [] {
    std::array<int32_t, 257> t{};
    for (int r = 0; r <= 256; ++r) {
        const int64_t num = int64_t{1} << SHG_TABLE[r];
        const int64_t den = 2 * r + 1;
        // Rounding up keeps full white white. For r = 1 the shift is 9 and the multiplier (512 +
        // 2) / 3 = 171, so three bytes of 255 give (765 × 171) >> 9 = 255; with 170 they would
        // give 254.
        t[r] = static_cast<int32_t>((num + den - 1) / den);
    }
    return t;
}();

void StackBlur::blur(Image& image, Image& sourceImage, plat::math::Rectangle& sourceRect,
                     plat::math::Vector2& destPoint, double blurX, double blurY, int32_t quality) {
    image.copyPixels(&sourceImage, &sourceRect, &destPoint, nullptr, nullptr, false);
    // Read only after the copy, which clips the rectangle and the point in place. Sizes taken
    // earlier could take in pixels that were not copied.
    const int32_t w = rt::num::truncToInt32(sourceRect.width);
    const int32_t h = rt::num::truncToInt32(sourceRect.height);
    blurWindow(image, rt::num::truncToInt32(destPoint.x), rt::num::truncToInt32(destPoint.y), w, h, blurX, blurY,
               quality);
}

void StackBlur::stackBlurCanvasRGBA_(Image& image, int32_t width, int32_t height, double radiusX, double radiusY,
                                     int32_t iterations) {
    blurWindow(image, 0, 0, width, height, radiusX, radiusY, iterations);
}

namespace {

// One ring slot: the four bytes of a pixel in buffer order, as they were before the pass overwrote
// them.
struct Entry {
    int32_t v[4];
};

// Rounds the blur to a whole number and halves it, capped at 256, the last table index. A blur of
// 4 or 5 gives radius 2, a window of 5 pixels; 1 gives radius 0, which averages a pixel with
// nothing else. A blur of -1 gives -1, which blurWindow rejects.
int32_t radiusOf(double blur) {
    const int32_t r = rt::num::truncToInt32(std::floor(blur + 0.5)) >> 1;
    return r > 256 ? 256 : r;
}

}  // namespace

void StackBlur::blurWindow(Image& image, int32_t x0, int32_t y0, int32_t width, int32_t height, double radiusX,
                           double radiusY, int32_t iterations) {
    const int32_t rx = radiusOf(radiusX), ry = radiusOf(radiusY);
    if (rx < 0 || ry < 0) return;
    // Zero or a negative count still runs one iteration, and more than 3 counts as 3.
    iterations = std::clamp(iterations, 1, 3);
    if (width < 1 || height < 1 || !ImageDataView::windowInside(image)) return;
    plat::math::Rectangle rect(x0, y0, width, height);
    ImageDataView view(&image, &rect);
    // From here on the size is the view's, because the row offsets in at() belong to the view.
    width = view.width;
    height = view.height;
    if (width < 1 || height < 1) return;

    auto& buffer = *image.buffer;
    uint8_t* d = view.data();
    const int ai = pixel::alphaIndex(buffer.format);
    const bool straight = !buffer.premultiplied;
    auto at = [&](int32_t x, int32_t y) { return d + view.row(y) + static_cast<int64_t>(x) * 4; };

    // Premultiplied on the way in, and the bounds of the pixels that hold anything found on the way. A box
    // pass spreads a pixel by its radius, so the passes run only over those bounds grown by the radius times
    // the iterations (cut at the window): every pixel beyond stays clear, as it would had the passes covered
    // the whole window, and so does every pixel of a window that holds nothing.
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = at(x, y);
            if (straight) {
                plat::math::RGBA c;
                c.readUInt8(p, 0, buffer.format, false);
                c.writeUInt8(p, 0, buffer.format, true);
            }
            // Tested on the premultiplied bytes, the ones the passes average, so the conversion
            // has to come first.
            if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // No pixel had a nonzero byte, so the window is already all zero and nothing needs converting
    // back to straight colour.
    if (right < 0) return;
    // With radius 2 and 3 iterations the spread is 6, so content in columns 10 to 12 of a window
    // 100 wide is processed from column 4 to 18.
    const int64_t spreadX = int64_t{rx} * iterations, spreadY = int64_t{ry} * iterations;
    left = static_cast<int32_t>(std::max<int64_t>(0, left - spreadX));
    right = static_cast<int32_t>(std::min<int64_t>(width - 1, right + spreadX));
    top = static_cast<int32_t>(std::max<int64_t>(0, top - spreadY));
    bottom = static_cast<int32_t>(std::min<int64_t>(height - 1, bottom + spreadY));
    const int32_t spanX = right - left + 1, spanY = bottom - top + 1;

    // One slot per pixel of the averaging window. Each pass refills the whole ring, so one ring
    // serves all lines of its direction.
    std::vector<Entry> ringX(2 * rx + 1), ringY(2 * ry + 1);
    const uint64_t mulX = MUL_TABLE[rx], mulY = MUL_TABLE[ry];
    const int shgX = SHG_TABLE[rx], shgY = SHG_TABLE[ry];

    // One pass along a line of n pixels reached through `pix(i)`; `store` writes the means of one pixel.
    auto pass = [](int32_t n, int32_t r, std::vector<Entry>& ring, auto pix, auto store) {
        const int32_t last = n - 1;
        int64_t sum[4];
        const uint8_t* p0 = pix(0);
        for (int k = 0; k < 4; ++k) sum[k] = int64_t{r + 1} * p0[k];
        size_t e = 0;
        for (int32_t i = 0; i <= r; ++i, ++e)
            for (int k = 0; k < 4; ++k) ring[e].v[k] = p0[k];
        for (int32_t i = 1; i <= r; ++i, ++e) {
            // A line shorter than the radius repeats its last pixel, so the ring is still filled
            // completely.
            const uint8_t* p = pix(std::min(i, last));
            for (int k = 0; k < 4; ++k) {
                ring[e].v[k] = p[k];
                sum[k] += p[k];
            }
        }
        size_t out = 0;
        for (int32_t i = 0; i < n; ++i) {
            store(i, sum);
            // The incoming pixel lies beyond i, so store has not changed it yet. Only after the
            // last pixel is a stored value read, and that sum is not used again.
            const uint8_t* q = pix(static_cast<int32_t>(std::min<int64_t>(int64_t{i} + r + 1, last)));
            for (int k = 0; k < 4; ++k) {
                sum[k] += q[k] - ring[out].v[k];
                ring[out].v[k] = q[k];
            }
            // The ring wraps so that `out` points at the oldest entry, the next to leave the sum.
            if (++out == ring.size()) out = 0;
        }
    };

    for (int32_t it = 0; it < iterations; ++it) {
        const bool lastIteration = it == iterations - 1;
        for (int32_t y = top; y <= bottom; ++y) {
            pass(spanX, rx, ringX, [&](int32_t i) { return at(left + i, y); },
                 [&](int32_t i, const int64_t* sum) {
                     uint8_t* p = at(left + i, y);
                     for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>((uint64_t(sum[k]) * mulX) >> shgX);
                 });
        }
        for (int32_t x = left; x <= right; ++x) {
            pass(spanY, ry, ringY, [&](int32_t i) { return at(x, top + i); },
                 [&](int32_t i, const int64_t* sum) {
                     uint8_t* p = at(x, top + i);
                     // Alpha is worked out first because the colour channels are divided by it.
                     const auto alpha = static_cast<uint32_t>((uint64_t(sum[ai]) * mulY) >> shgY);
                     p[ai] = static_cast<uint8_t>(alpha);
                     for (int k = 0; k < 4; ++k) {
                         if (k == ai) continue;
                         const auto v = static_cast<uint32_t>((uint64_t(sum[k]) * mulY) >> shgY);
                         // Zero alpha clears the colour and avoids dividing by zero. Straight
                         // colour returns only in the last iteration, as an earlier one would make
                         // the next average unweighted colour: alpha 128 with a premultiplied 64
                         // becomes trunc(127.5) = 127.
                         if (alpha == 0) p[k] = 0;
                         else if (!lastIteration || !straight) p[k] = static_cast<uint8_t>(v);
                         else p[k] = static_cast<uint8_t>(std::min(255.0, std::trunc(255.0 / alpha * v)));
                     }
                 });
        }
    }
}

}  // namespace plat::graphics::_internal
