// Colour transforms, fills, pixel tests, resampling and pixel import and export.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/Pixel.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/math/ColorMatrix.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace plat::graphics::_internal {

using plat::math::RGBA;
namespace px = pixel;

// Each channel goes through its own 256-entry lookup, so one pixel costs four table reads and no
// matrix arithmetic. The rectangle is clamped in place by the view, so the caller's `rect` may
// hold different values afterwards.
void ImageDataUtil::colorTransform(Image& image, Rectangle& rect, const plat::math::ColorMatrix& colorMatrix) {
    // Must come before the dereference of `image.buffer`: it returns false for a missing buffer,
    // missing data or a window that passes the stored bytes.
    if (!ImageDataView::windowInside(image)) return;
    ImageDataView view(&image, &rect);
    // The matrix's tables are shared, one per channel, refilled on each request; the four are distinct.
    const uint8_t* red = colorMatrix.getRedTable()->data();
    const uint8_t* green = colorMatrix.getGreenTable()->data();
    const uint8_t* blue = colorMatrix.getBlueTable()->data();
    const uint8_t* alpha = colorMatrix.getAlphaTable()->data();
    auto& buffer = *image.buffer;
    uint8_t* d = view.data();
    for (int32_t j = 0; j < view.height; ++j) {
        int64_t p = view.row(j);
        for (int32_t i = 0; i < view.width; ++i, p += 4) {
            RGBA c = px::read(d, p, buffer);
            c = RGBA::create(red[c.get_r()], green[c.get_g()], blue[c.get_b()], alpha[c.get_a()]);
            px::write(d, p, buffer, c);
        }
    }
    markChanged(image);
}

// The colour is encoded to its four stored bytes once, and the loop then only copies them, so no
// pixel is read or blended.
void ImageDataUtil::fillRect(Image& image, Rectangle& rect, int32_t color, PixelFormat format) {
    RGBA c(px::fromFormat(static_cast<uint32_t>(color), format));
    if (!image.buffer || !image.buffer->data) return;
    auto& buffer = *image.buffer;
    // Set before the multiplication below: with alpha 255 an opaque buffer keeps the colour
    // channels at full strength.
    if (!buffer.transparent) c.set_a(255);
    if (!ImageDataView::windowInside(image)) return;
    if (buffer.premultiplied) c.multiplyAlpha();
    uint8_t bytes[4];
    // The last argument is false because `multiplyAlpha` has already been applied where the buffer
    // needs it; passing the flag here would multiply twice.
    c.writeUInt8(bytes, 0, buffer.format, false);
    // The pixel and the width are held in locals, which stores into the image cannot change, so rows
    // fill in wide stores.
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    ImageDataView view(&image, &rect);
    uint8_t* d = view.data();
    const int32_t width = view.width;
    for (int32_t j = 0; j < view.height; ++j) {
        uint8_t* p = d + view.row(j);
        for (int32_t i = 0; i < width; ++i, p += 4) std::memcpy(p, &pixel, 4);
    }
    markChanged(image);
}

// Spreads from the start pixel to its four edge neighbours with an explicit stack instead of
// recursion, so a large area cannot exhaust the call stack. Diagonal neighbours are not joined. A
// start point outside the image changes nothing.
void ImageDataUtil::floodFill(Image& image, int32_t x, int32_t y, int32_t color, PixelFormat format) {
    if (!ImageDataView::windowInside(image)) return;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    RGBA c(px::fromFormat(static_cast<uint32_t>(color), format));
    auto& buffer = *image.buffer;
    ImageDataView view(&image);
    uint8_t* d = view.data();
    auto pos = [&](int32_t px_, int32_t py) { return view.row(py) + static_cast<int64_t>(px_) * 4; };
    // Read before the start pixel is overwritten, since every later comparison is against this
    // original colour.
    RGBA hit = px::read(d, pos(x, y), buffer);
    if (!buffer.transparent) {
        hit.set_a(255);
        c.set_a(255);
    }
    // Filling with the colour already there ends early, without marking the image changed.
    if (c.value == hit.value) return;
    uint8_t bytes[4];
    {
        RGBA v = c;
        v.writeUInt8(bytes, 0, buffer.format, buffer.premultiplied);
    }
    // Each pixel is taken once: a premultiplied value that reads back as `hit` cannot loop.
    const int32_t w = image.width;
    std::vector<bool> taken(static_cast<size_t>(w) * image.height, false);
    // Coordinates lie on the stack as x then y, so the loop pops y first. Pushes and pops must
    // keep this order.
    std::vector<int32_t> stack{x, y};
    std::memcpy(d + pos(x, y), bytes, 4);
    taken[static_cast<size_t>(y) * w + x] = true;
    static constexpr int32_t dirs[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    while (!stack.empty()) {
        const int32_t cy = stack.back();
        stack.pop_back();
        const int32_t cx = stack.back();
        stack.pop_back();
        for (const auto& dir : dirs) {
            const int32_t nx = cx + dir[0], ny = cy + dir[1];
            // The bounds test precedes both the `taken` lookup and the pixel read, which would
            // otherwise index outside their storage.
            if (nx < 0 || ny < 0 || nx >= w || ny >= image.height) continue;
            const size_t k = static_cast<size_t>(ny) * w + nx;
            if (taken[k]) continue;
            const RGBA n = px::read(d, pos(nx, ny), buffer);
            if (n.value != hit.value) continue;
            // Marked when pushed, not when popped, so a pixel reachable from several neighbours
            // enters the stack once and the stack stays bounded by the pixel count.
            taken[k] = true;
            std::memcpy(d + pos(nx, ny), bytes, 4);
            stack.push_back(nx);
            stack.push_back(ny);
        }
    }
    markChanged(image);
}

// Compares as unsigned, so a value with its top bit set ranks high: 0x80000000 against 0x7FFFFFFF
// gives 1, where signed integers would give -1. `threshold` tests for exactly 1 and -1.
int32_t ImageDataUtil::pixelCompare_(uint32_t first, uint32_t second) {
    return first > second ? 1 : first < second ? -1 : 0;
}

// Compares each masked source pixel with the threshold, writes `color` where the test passes, and
// returns how many passed. Failing pixels are copied from the source when `copySource` is set and
// are otherwise left as they were in the destination.
int32_t ImageDataUtil::threshold(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                                 const rt::String& operation, int32_t thresholdValue, int32_t color, int32_t mask,
                                 bool copySource, PixelFormat format) {
    // All three values are brought from `format` to the layout of `RGBA::value`, so the mask and
    // the comparison line up with the pixels read below.
    const uint32_t t = px::fromFormat(static_cast<uint32_t>(thresholdValue), format);
    const uint32_t col = px::fromFormat(static_cast<uint32_t>(color), format);
    const uint32_t m = px::fromFormat(static_cast<uint32_t>(mask), format);
    // A null or unknown operator returns 0 before anything is written. The operator becomes a
    // number once, which spares a string comparison per pixel.
    if (operation.isNull()) return 0;
    const std::string_view op = operation.view();
    int code;
    if (op == "!=") code = 0;
    else if (op == "==") code = 1;
    else if (op == "<") code = 2;
    else if (op == "<=") code = 3;
    else if (op == ">") code = 4;
    else if (op == ">=") code = 5;
    else return 0;
    if (!ImageDataView::windowInside(sourceImage) || !ImageDataView::windowInside(image)) return 0;

    ImageDataView sourceView(&sourceImage, &sourceRect);
    // The destination takes its size from the clipped source and is then clipped itself. A
    // 100-wide source placed at x = 90 in a 100-wide image leaves 10 columns.
    Rectangle destRect(destPoint.x, destPoint.y, sourceView.width, sourceView.height);
    ImageDataView destView(&image, &destRect);
    const auto& src = *sourceImage.buffer;
    auto& dst = *image.buffer;
    const uint8_t* s = src.data->data();
    uint8_t* d = dst.data->data();
    int32_t count = 0;
    // The destination's size bounds the walk. It is never larger than the source view's, so both
    // row positions stay inside their windows.
    for (int32_t j = 0; j < destView.height; ++j) {
        int64_t sp = sourceView.row(j), dp = destView.row(j);
        for (int32_t i = 0; i < destView.width; ++i, sp += 4, dp += 4) {
            const RGBA sc = px::read(s, sp, src);
            // Only the pixel is masked, not the threshold: bits of `t` outside the mask still
            // count, and with such bits set "==" cannot pass.
            const int32_t r = pixelCompare_(sc.value & m, t);
            bool pass = false;
            switch (code) {
                case 0: pass = r != 0; break;
                case 1: pass = r == 0; break;
                case 2: pass = r == -1; break;
                case 3: pass = r <= 0; break;
                case 4: pass = r == 1; break;
                default: pass = r >= 0; break;
            }
            if (pass) {
                px::write(d, dp, dst, RGBA(col));
                ++count;
            } else if (copySource) {
                px::write(d, dp, dst, sc);
            }
        }
    }
    if (count > 0) markChanged(image);
    return count;
}

// Finds the smallest rectangle around the pixels that match, or around those that do not when
// `findColor` is false. Four scans run inwards from the edges and each stops at its first hit, so
// the cost is low when hits lie near the borders.
Rectangle ImageDataUtil::getColorBoundsRect(const Image& image, int32_t mask, int32_t color, bool findColor,
                                            PixelFormat format) {
    uint32_t m = px::fromFormat(static_cast<uint32_t>(mask), format);
    uint32_t c = px::fromFormat(static_cast<uint32_t>(color), format);
    if (!ImageDataView::windowInside(image)) return Rectangle();
    // The low byte is set in both mask and colour, so the alpha given by the caller has no
    // influence for an opaque image.
    if (!image.buffer->transparent) {
        m |= 0xFF;
        c |= 0xFF;
    }
    const int32_t w = image.width, h = image.height;
    auto matches = [&](int32_t x, int32_t y) {
        const auto p = static_cast<uint32_t>(getPixel32(image, x, y));
        return findColor ? (p & m) == c : (p & m) != c;
    };
    // Starting values that no pixel can produce: `left` above `w` or `top` above `h` still means
    // "nothing found" at the end.
    int32_t left = w + 1, top = h + 1, right = 0, bottom = 0;
    [&] {
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < h; ++y)
                if (matches(x, y)) { left = std::min(left, x); return; }
    }();
    [&] {
        for (int32_t x = w - 1; x >= 0; --x)
            for (int32_t y = 0; y < h; ++y)
                if (matches(x, y)) { if (x > right) right = x; return; }
    }();
    [&] {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (matches(x, y)) { top = std::min(top, y); return; }
    }();
    [&] {
        for (int32_t y = h - 1; y >= 0; --y)
            for (int32_t x = 0; x < w; ++x)
                if (matches(x, y)) { if (y > bottom) bottom = y; return; }
    }();
    // Turns inclusive edges into a length: 3 to 7 gives 5, and 4 to 4 gives 1. With no match in a
    // 10-wide image the edges are 11 and 0, which gives 0.
    auto span = [](int32_t lo, int32_t hi) {
        int32_t v = hi - lo;
        if (v > 0) v += 1;
        if (v < 0) v = 0;
        if (lo == hi) v = 1;
        return v;
    };
    const int32_t rw = span(left, right), rh = span(top, bottom);
    return Rectangle(left > w ? 0 : left, top > h ? 0 : top, rw, rh);
}

// --- resampling and buffer growth ---

namespace {

[[noreturn]] void invalidSize() { rt::throwValue(rt::Dynamic(rt::String("Invalid image size"))); }

}  // namespace

// Resamples bilinearly into a new array. The size check comes first, so a disallowed size throws
// even when there is no buffer.
void ImageDataUtil::resize(Image& image, int32_t newWidth, int32_t newHeight) {
    if (!sizeAllowed(newWidth, newHeight)) invalidSize();
    if (!image.buffer) return;
    auto& buffer = *image.buffer;
    if (newWidth == buffer.width && newHeight == buffer.height) return;
    utils::UInt8Array out = pixelArray(int64_t{newWidth} * newHeight * 4);
    // An empty or invalid window has no pixel to sample, so the new array is then used without
    // sampling.
    if (ImageDataView::windowInside(image) && image.width > 0 && image.height > 0) {
        ImageDataView view(&image);
        const uint8_t* s = view.data();
        uint8_t* d = out->data();
        const int32_t W = image.width, H = image.height;
        for (int32_t y = 0; y < newHeight; ++y) {
            // Maps pixel centres, not corners. Going from 2 rows to 4, y = 0 gives -0.25 and y = 3
            // gives 1.25. The cast truncates towards zero, so `iv` stays within 0 and H - 1.
            const double v = ((y + 0.5) / newHeight) * H - 0.5;
            const auto iv = static_cast<int32_t>(v);
            const double dv = v - iv;
            for (int32_t x = 0; x < newWidth; ++x) {
                const double u = ((x + 0.5) / newWidth) * W - 0.5;
                const auto iu = static_cast<int32_t>(u);
                const double du = u - iu;
                const int64_t i00 = view.row(iv) + static_cast<int64_t>(iu) * 4;
                // At the last column or row the neighbour is the pixel itself, so no read passes
                // the window.
                const int64_t i10 = iu < W - 1 ? i00 + 4 : i00;
                const int64_t i01 = iv < H - 1 ? i00 + view.stride : i00;
                const int64_t i11 = i10 != i00 ? i01 + 4 : i01;
                uint8_t* o = d + (static_cast<int64_t>(y) * newWidth + x) * 4;
                for (int k = 0; k < 3; ++k) {
                    const double val = dv * ((1 - du) * s[i01 + k] + du * s[i11 + k]) +
                                       (1 - dv) * ((1 - du) * s[i00 + k] + du * s[i10 + k]);
                    // The clamp is needed because the fraction can be negative at the first row or
                    // column: with -0.25, values 255 and 0 give 1.25 * 255 = 318.75.
                    o[k] = static_cast<uint8_t>(std::clamp(std::trunc(val), 0.0, 255.0));
                }
                // The fourth byte is not blended: it is copied from the upper left sample, or 0 if
                // any of the four samples has 0 there.
                o[3] = (s[i10 + 3] != 0 && s[i01 + 3] != 0 && s[i11 + 3] != 0) ? s[i00 + 3] : 0;
            }
        }
    }
    // Replaced only after sampling, which reads the old array. The image's own width, height and
    // offsets are not changed here.
    buffer.data = out;
    buffer.width = newWidth;
    buffer.height = newHeight;
    markChanged(image);
}

// Changes the buffer's size without scaling: pixels keep their position from the top left, and
// what no longer fits is dropped. It works on the whole buffer and ignores the image's window.
void ImageDataUtil::resizeBuffer(Image& image, int32_t newWidth, int32_t newHeight) {
    if (!sizeAllowed(newWidth, newHeight)) invalidSize();
    if (!image.buffer) return;
    auto& buffer = *image.buffer;
    utils::UInt8Array out = pixelArray(int64_t{newWidth} * newHeight * 4);
    if (buffer.data && buffer.width > 0 && newWidth > 0) {
        const size_t oldRow = static_cast<size_t>(buffer.width) * 4;
        // Counts only whole rows really stored: at width 10 a row takes 40 bytes, so 100 stored
        // bytes yield 2 rows whatever the height says.
        const size_t rows = std::min<size_t>(std::max<int32_t>(buffer.height, 0), static_cast<size_t>(buffer.data->storedLength()) / oldRow);
        const size_t copyRows = std::min<size_t>(rows, newHeight);
        const size_t copyBytes = std::min<size_t>(oldRow, static_cast<size_t>(newWidth) * 4);
        for (size_t y = 0; y < copyRows; ++y) {
            // Source and target step by their own row lengths. From 4x4 to 6x2, two runs of 16
            // bytes land at 0 and 24.
            std::memcpy(out->data() + y * newWidth * 4, buffer.data->data() + y * oldRow, copyBytes);
        }
    }
    buffer.height = newHeight;
    buffer.data = out;
    buffer.width = newWidth;
    markChanged(image);
}

// --- pixel import and export ---

rt::Ref<utils::Bytes> ImageDataUtil::getPixels(Image& image, Rectangle& rect, PixelFormat format) {
    if (!image.buffer || !image.buffer->data) return nullptr;
    // One pixel for each of the rectangle as given, also where it reaches outside the image: the pixels
    // that exist come first, packed at the clipped width, and the bytes after them are zero. The count
    // is cut to the largest image, so that a huge rectangle cannot allocate without bound.
    const double area = rect.width * rect.height;
    // The finite test and the 9e15 cap keep the cast within the 64-bit range. The area has to be
    // taken before the view below clamps `rect` in place.
    int64_t n = std::isfinite(area) && area > 0 ? static_cast<int64_t>(std::min(area, 9e15)) : 0;
    n = std::min(n, MAX_PIXELS);
    auto out = utils::Bytes::alloc(static_cast<int32_t>(n * 4));
    if (!ImageDataView::windowInside(image)) return out;
    ImageDataView view(&image, &rect);
    const auto& buffer = *image.buffer;
    const uint8_t* s = view.data();
    uint8_t* o = out->getData();
    int64_t at = 0;
    for (int32_t j = 0; j < view.height; ++j) {
        int64_t p = view.row(j);
        // The byte test ends the row once the output is full, which matters when the count was cut
        // to `MAX_PIXELS`.
        for (int32_t i = 0; i < view.width && at + 4 <= n * 4; ++i, p += 4, at += 4) {
            const uint32_t v = px::toFormat(px::read(s, p, buffer).value, format);
            // Most significant byte first, the order `setPixels` reads with `bigEndian` true.
            o[at] = static_cast<uint8_t>(v >> 24);
            o[at + 1] = static_cast<uint8_t>(v >> 16);
            o[at + 2] = static_cast<uint8_t>(v >> 8);
            o[at + 3] = static_cast<uint8_t>(v);
        }
    }
    return out;
}

void ImageDataUtil::setPixels(Image& image, Rectangle& rect, std::span<const uint8_t> bytes, int64_t offset,
                              PixelFormat format, bool bigEndian) {
    if (!ImageDataView::windowInside(image)) return;
    ImageDataView view(&image, &rect);
    auto& buffer = *image.buffer;
    uint8_t* d = view.data();
    const auto size = static_cast<int64_t>(bytes.size());
    // Bytes outside the input, including those before a negative offset, read as 0, so short input
    // fills the remaining pixels from zeros instead of stopping.
    auto byteAt = [&](int64_t i) -> uint32_t { return i >= 0 && i < size ? bytes[static_cast<size_t>(i)] : 0; };
    int64_t at = offset;
    for (int32_t j = 0; j < view.height; ++j) {
        int64_t p = view.row(j);
        // `at` advances only for pixels inside the view, so the input is taken as packed at the
        // clipped width, as `getPixels` packs it.
        for (int32_t i = 0; i < view.width; ++i, p += 4, at += 4) {
            const uint32_t b0 = byteAt(at), b1 = byteAt(at + 1), b2 = byteAt(at + 2), b3 = byteAt(at + 3);
            // Bytes 11 22 33 44 (hex) become 0x11223344 when big-endian and 0x44332211 otherwise.
            const uint32_t v = bigEndian
                                   ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3
                                   : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
            RGBA c(px::fromFormat(v, format));
            if (!buffer.transparent) c.set_a(255);
            px::write(d, p, buffer, c);
        }
    }
    markChanged(image);
}

}  // namespace plat::graphics::_internal
