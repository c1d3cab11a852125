// Displacement map, interpolation functions, the Gaussian blur and the box-blur passes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/Pixel.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

using plat::math::RGBA;
namespace px = pixel;

// --- displacement map and interpolation ---

uint32_t ImageDataUtil::lerpRGBA(uint32_t a, uint32_t b, double ratio) {
    // Works on one byte at a time, whatever channel it holds. With bytes 10 and 20 and a ratio of
    // 0.25, v is 12.5 and the result byte is 12.
    uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const double v = ((a >> shift) & 255) * (1 - ratio) + ((b >> shift) & 255) * ratio;
        // The clamp comes before the cast because converting a double beyond the int64 range is
        // undefined; NaN and infinity give 0.
        const int64_t i = std::isfinite(v) ? static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15))) : 0;
        // Only the low 8 bits are kept, so a ratio outside 0 to 1 wraps instead of saturating: 200
        // and 250 at ratio 2 give 300, stored as 44.
        out |= (static_cast<uint32_t>(i) & 255u) << shift;
    }
    return out;
}

Vector4 ImageDataUtil::lerp4f(const Vector4& a, const Vector4& b, double ratio) {
    return Vector4(lerp(a.x, b.x, ratio), lerp(a.y, b.y, ratio), lerp(a.z, b.z, ratio), lerp(a.w, b.w, ratio));
}

uint32_t ImageDataUtil::bilinear(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, double px_, double py) {
    // The corners are not in reading order: p3 and p1 are the pair at py 0, p0 and p2 the pair at
    // py 1, with px running from the first to the second of each pair. So (0, 0) yields p3 and (1,
    // 1) yields p2.
    return lerpRGBA(lerpRGBA(p3, p1, px_), lerpRGBA(p0, p2, px_), py);
}

namespace {

// Reads pixel (x, y) of a view straight; outside the view the sample is transparent 0.
uint32_t sample(const ImageDataView& view, int64_t x, int64_t y) {
    // The coordinates are 64-bit so that a large displacement cannot wrap back into the view; past
    // this test y fits the int32 that row takes.
    if (x < 0 || y < 0 || x >= view.width || y >= view.height) return 0;
    return px::read(view.data(), view.row(static_cast<int32_t>(y)) + x * 4, *view.image->buffer).value;
}

// Floors rather than truncates, so the fraction left over stays in 0 to 1 for negative values too:
// -0.25 gives -1 and leaves 0.75.
int64_t floorToInt(double v) { return std::isfinite(v) ? static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15))) : 0; }

}  // namespace

void ImageDataUtil::displaceMap(Image& target, Image& source, Image& map, const Vector2& mapPoint,
                                const Vector4& componentX, const Vector4& componentY, bool smooth) {
    if (!ImageDataView::windowInside(target) || !ImageDataView::windowInside(source) ||
        !ImageDataView::windowInside(map)) {
        return;
    }
    ImageDataView sourceView(&source), mapView(&map), targetView(&target);
    // The source's size sets both the loop and the scale of the displacement. Target pixels beyond
    // that size keep their values.
    const int32_t W = sourceView.width, H = sourceView.height;
    const int64_t mx = rt::num::truncToInt32(mapPoint.x), my = rt::num::truncToInt32(mapPoint.y);
    const double fx = mapPoint.x - mx, fy = mapPoint.y - my;
    auto& tb = *target.buffer;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int64_t mapX = x - mx, mapY = y - my;
            RGBA m(sample(mapView, mapX, mapY));
            if (smooth) {
                m = RGBA(lerpRGBA(lerpRGBA(sample(mapView, mapX, mapY), sample(mapView, mapX + 1, mapY), fx),
                                  lerpRGBA(sample(mapView, mapX, mapY + 1), sample(mapView, mapX + 1, mapY + 1), fx),
                                  fy));
            }
            // Red and green of 128 mean no shift, and alpha scales the shift down. Outside the map
            // the sample is 0, so alpha is 0 and finite components leave the pixel where it was.
            const double alpha = m.get_a() / 255.0;
            const double rv = alpha * ((m.get_r() - 128) / 255.0);
            const double gv = alpha * ((m.get_g() - 128) / 255.0);
            // Red is weighted by componentX and green by componentY; their x fields add up to the
            // horizontal shift, their y fields to the vertical one. The shift is a fraction of the
            // source size: opaque red 255 with componentX.x 0.1 and W 100 gives about 4.98 pixels,
            // so ix is 4 and gx about 0.98.
            const double dx = rv * componentX.x + gv * componentY.x;
            const double dy = rv * componentX.y + gv * componentY.y;
            const int64_t ix = floorToInt(dx * W), iy = floorToInt(dy * H);
            const int64_t sx = x + ix, sy = y + iy;
            uint32_t c = sample(sourceView, sx, sy);
            if (smooth) {
                const double gx = dx * W - ix, gy = dy * H - iy;
                // Neighbours outside the source count as transparent 0, so smoothed samples fade
                // out at its edges.
                c = lerpRGBA(lerpRGBA(sample(sourceView, sx, sy), sample(sourceView, sx + 1, sy), gx),
                             lerpRGBA(sample(sourceView, sx, sy + 1), sample(sourceView, sx + 1, sy + 1), gx), gy);
            }
            if (x < targetView.width && y < targetView.height) {
                // The target is written while the source is still being sampled, so the two must
                // not share pixels, or later samples would pick up displaced ones.
                px::write(targetView.data(), targetView.row(y) + int64_t{x} * 4, tb, RGBA(c));
            }
        }
    }
    markChanged(target);
}

// --- Gaussian blur ---

Image& ImageDataUtil::gaussianBlur(Image& image, Image& sourceImage, Rectangle& sourceRect, Vector2& destPoint,
                                   double blurX, double blurY, int32_t quality, double /*strength*/) {
    const bool premultiplied = image.get_premultiplied();
    // The flag is off while StackBlur runs and is set again at the end, so the caller gets the
    // image back in the premultiplied state it passed in.
    if (premultiplied) image.set_premultiplied(false);
    StackBlur::blur(image, sourceImage, sourceRect, destPoint, blurX, blurY, quality);
    markChanged(image);
    if (premultiplied) image.set_premultiplied(true);
    return image;
}

std::vector<double> ImageDataUtil::getBoxesForGaussianBlur_(double sigma, int32_t n) {
    if (n <= 0) return {};
    // The width at which n equal box averages have the variance of a Gaussian with this sigma.
    // Sigma 2 and n 3 give the root of 17, about 4.12.
    const double wIdeal = std::sqrt(12 * sigma * sigma / n + 1);
    int32_t wl = rt::num::truncToInt32(std::floor(wIdeal));
    // Widths must be odd so that a box has a centre pixel. In the example 4 becomes 3, and the
    // wider box wu is 5.
    if (wl % 2 == 0) wl -= 1;
    // In 64 bits and doubles: a huge sigma saturates wl, whose square or successor would overflow.
    const int64_t wu = int64_t{wl} + 2;
    const double w = wl;
    const double mIdeal = (12 * sigma * sigma - n * w * w - 4.0 * n * w - 3.0 * n) / (-4.0 * w - 4);
    // The number of narrow boxes that brings the total variance closest to the wanted one. In the
    // example mIdeal is 1.5, m is 2 and the sizes are 3, 3, 5.
    const int32_t m = rt::num::truncToInt32(std::floor(mIdeal + 0.5));
    std::vector<double> sizes(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) sizes[static_cast<size_t>(i)] = i < m ? w : static_cast<double>(wu);
    return sizes;
}

namespace {

// One running-sum box pass of one channel over `count` lines of `len` pixels: pixel i of line l is at
// first(l) + i × step pixels. Positions beyond a line's ends repeat its end pixels.
void boxPass(std::span<const uint8_t> source, std::span<uint8_t> target, int64_t lines, int64_t len, int64_t lineStep,
             int64_t step, int32_t r, int32_t channel) {
    if (r < 0 || len <= 0 || lines <= 0 || channel < 0 || channel > 3) return;
    // The last byte the pass touches, in doubles: sizes given by name may multiply past 64 bits.
    const double need = double(lines - 1) * double(lineStep) * 4 + double(len - 1) * double(step) * 4 + channel + 1;
    // A buffer that is too short refuses the whole pass before a byte is written. Two lines of
    // four pixels with channel 3 need 16 + 12 + 4 = 32 bytes.
    if (need > static_cast<double>(source.size()) || need > static_cast<double>(target.size())) return;
    const double k = 1.0 / (2.0 * r + 1);
    for (int64_t l = 0; l < lines; ++l) {
        auto at = [&](int64_t i) {
            // This clamp is what repeats the end pixels, and it keeps each index inside the range
            // checked above.
            i = std::clamp<int64_t>(i, 0, len - 1);
            return (l * lineStep + i * step) * 4 + channel;
        };
        // The window before the first step: r + 1 copies of the first pixel, then positions 0 to r − 1,
        // those past the end repeating the last pixel; summed in steps bounded by the line, not by r.
        const int64_t inside = std::min<int64_t>(r, len);
        double val = (int64_t{r} + 1) * double(source[static_cast<size_t>(at(0))]) +
                     double(r - inside) * source[static_cast<size_t>(at(len - 1))];
        for (int64_t j = 0; j < inside; ++j) val += source[static_cast<size_t>(at(j))];
        for (int64_t i = 0; i < len; ++i) {
            // Slides the window by one pixel. For 10, 20, 30 and r 1, val starts at 30 and becomes
            // 40, 60 and 80, which gives 13, 20 and 27. The subtracted pixel lies behind the one
            // being written, so source and target must not overlap.
            val += source[static_cast<size_t>(at(i + r))] - source[static_cast<size_t>(at(i - r - 1))];
            target[static_cast<size_t>(at(i))] = static_cast<uint8_t>(std::clamp(std::floor(val * k + 0.5), 0.0, 255.0));
        }
    }
}

}  // namespace

void ImageDataUtil::boxBlurH_(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t w, int32_t h,
                              int32_t r, int32_t channel) {
    // Lines are rows: each starts w pixels after the last, and its pixels are 1 apart.
    boxPass(source, target, h, w, w, 1, r, channel);
}

void ImageDataUtil::boxBlurT_(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t w, int32_t h,
                              int32_t r, int32_t channel) {
    // The same pass turned round: lines are columns, 1 pixel apart, and their pixels are w apart.
    boxPass(source, target, w, h, 1, w, r, channel);
}

void ImageDataUtil::boxBlur_(std::span<uint8_t> a, std::span<uint8_t> b, int32_t w, int32_t h, double bx, double by) {
    if (const size_t n = std::min(a.size(), b.size())) std::memcpy(b.data(), a.data(), n);
    // These are radii, not widths: 2.9 becomes 2, a window of 5 pixels. A radius of 0 makes the
    // pass a plain copy, so the result still reaches b.
    const int32_t rx = rt::num::truncToInt32(bx), ry = rt::num::truncToInt32(by);
    // The horizontal pass reads b and writes a, the vertical one reads a and writes b; this
    // alternation keeps source and target apart.
    for (int32_t c = 0; c < 4; ++c) boxBlurH_(b, a, w, h, rx, c);
    for (int32_t c = 0; c < 4; ++c) boxBlurT_(a, b, w, h, ry, c);
}

void ImageDataUtil::translatePixel_(std::span<uint8_t> pixels, const Rectangle& sourceRect, const Rectangle& destRect,
                                    const Vector2& destPoint, int32_t destX, int32_t destY, double strength) {
    const int64_t sx = int64_t{destX} - rt::num::truncToInt32(destPoint.x);
    const int64_t sy = int64_t{destY} - rt::num::truncToInt32(destPoint.y);
    // Rows are as long as destRect's whole width; its x and y do not count. Position (5, 1) with
    // width 10 gives byte 60.
    const int64_t dp = (int64_t{destX} + int64_t{destY} * rt::num::truncToInt32(destRect.width)) * 4;
    auto inside = [&](int64_t p) { return p >= 0 && p + 4 <= static_cast<int64_t>(pixels.size()); };
    if (!inside(dp)) return;
    uint8_t* d = pixels.data() + dp;
    // A position the moved source does not cover is cleared to transparent.
    if (sx < 0 || sy < 0 || sx >= sourceRect.width || sy >= sourceRect.height) {
        std::memset(d, 0, 4);
        return;
    }
    const int64_t sp = (sx + sy * rt::num::truncToInt32(sourceRect.width)) * 4;
    if (!inside(sp)) return;
    const uint8_t* s = pixels.data() + sp;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    // Truncated, then clamped: alpha 101 at strength 0.5 gives 50, and 200 at 1.5 gives 255. NaN
    // is handled apart because clamp lets it through.
    const double a = std::trunc(s[3] * strength);
    d[3] = static_cast<uint8_t>(std::isnan(a) ? 0 : std::clamp(a, 0.0, 255.0));
}

int32_t ImageDataUtil::calculateSourceOffset_(const Rectangle& sourceRect, const Vector2& destPoint, int32_t destX,
                                              int32_t destY) {
    const int64_t sx = int64_t{destX} - rt::num::truncToInt32(destPoint.x);
    const int64_t sy = int64_t{destY} - rt::num::truncToInt32(destPoint.y);
    // Offsets are multiples of 4, so -1 cannot be mistaken for one. Position (5, 3) with destPoint
    // (2, 1) and width 10 gives (3 + 2 × 10) × 4 = 92.
    if (sx < 0 || sy < 0 || sx >= sourceRect.width || sy >= sourceRect.height) return -1;
    return rt::num::wrapToInt32(static_cast<double>((sx + sy * rt::num::truncToInt32(sourceRect.width)) * 4));
}

}  // namespace plat::graphics::_internal
