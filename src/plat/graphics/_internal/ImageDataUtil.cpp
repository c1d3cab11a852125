// Formats, premultiplication, single pixels, copying and blending.
#include "plat/graphics/_internal/ImageDataUtil.h"

#include <cmath>
#include <cstring>

#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/Pixel.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

using plat::math::RGBA;
namespace px = pixel;

namespace {

// Gives the byte position of a pixel counted from the image's corner. A row is as long as the
// buffer is wide, not the image: in a buffer 10 wide with offsets (2, 1), pixel (3, 4) is at (5 *
// 10 + 2 + 3) * 4 = 220. The sum is widened to 64 bits first so that large buffers do not
// overflow.
int64_t pixelPos(const Image& image, int32_t x, int32_t y) {
    return ((static_cast<int64_t>(y) + image.offsetY) * image.buffer->width + image.offsetX + x) * 4;
}

// Halves go up, also below zero: -2.5 gives -2, where std::round would give -3.
double round(double v) { return std::floor(v + 0.5); }

// Limits the table index to 0 to 510 before the lookup. The cast drops the fraction, so callers
// round first.
uint32_t clampByte(double v) { return RGBA::clamp_[static_cast<size_t>(v < 0 ? 0 : v > 510 ? 510 : v)]; }

}  // namespace

// --- formats and premultiplication ---
// These walk every pixel of the buffer's data that its storage holds (storedLength): a range written by
// name may pass the storage, and such a range changes only the bytes that exist.

void ImageDataUtil::setFormat(Image& image, PixelFormat format) {
    if (!image.buffer || !image.buffer->data) return;
    auto& buffer = *image.buffer;
    format = px::validFormat(format);
    const auto from = plat::math::detail::offsetsOf(buffer.format);
    const auto to = plat::math::detail::offsetsOf(format);
    uint8_t* d = buffer.data->data();
    // Counts whole pixels; bytes left over at the end stay as they are, so 10 stored bytes give 2
    // pixels.
    const size_t count = static_cast<size_t>(buffer.data->storedLength()) / 4;
    for (size_t i = 0; i < count; ++i, d += 4) {
        // All four bytes are read before one is written, because the old and new positions
        // overlap. From RGBA to BGRA, red goes to byte 2, where blue was.
        const uint8_t r = d[from.r], g = d[from.g], b = d[from.b], a = d[from.a];
        d[to.r] = r;
        d[to.g] = g;
        d[to.b] = b;
        d[to.a] = a;
    }
    // Set after the loop has moved the bytes; the old format was needed above to find them.
    buffer.format = format;
    markChanged(image);
}

// Expects straight colours: the premultiplied flag is not tested, so a second call would scale the
// colours again. A buffer without transparency is left alone, its flag included.
void ImageDataUtil::multiplyAlpha(Image& image) {
    if (!image.buffer || !image.buffer->data || !image.buffer->transparent) return;
    auto& buffer = *image.buffer;
    uint8_t* d = buffer.data->data();
    const size_t count = static_cast<size_t>(buffer.data->storedLength()) / 4;
    // RGBA::multiplyAlpha per pixel, with the byte positions looked up once.
    const auto o = plat::math::detail::offsetsOf(buffer.format);
    for (size_t i = 0; i < count; ++i, d += 4) {
        const uint32_t a = d[o.a];
        if (a == 255) continue;
        if (a == 0) {
            // The colour is lost here for good; unmultiplyAlpha cannot bring it back.
            std::memset(d, 0, 4);
            continue;
        }
        // The factor is a fraction of 65536, undone by the shift of 16 bits: a factor of 32768
        // takes a channel of 200 to 100.
        const uint32_t f = RGBA::alpha16_[a];
        d[o.r] = static_cast<uint8_t>((d[o.r] * f) >> 16);
        d[o.g] = static_cast<uint8_t>((d[o.g] * f) >> 16);
        d[o.b] = static_cast<uint8_t>((d[o.b] * f) >> 16);
    }
    buffer.premultiplied = true;
    markChanged(image);
}

// The reverse of multiplyAlpha, and likewise without a test of the flag, so it expects
// premultiplied colours. Rounding in the bytes means that the two together need not give back the
// exact colours.
void ImageDataUtil::unmultiplyAlpha(Image& image) {
    if (!image.buffer || !image.buffer->data) return;
    auto& buffer = *image.buffer;
    uint8_t* d = buffer.data->data();
    const size_t count = static_cast<size_t>(buffer.data->storedLength()) / 4;
    // RGBA::unmultiplyAlpha per pixel, with the byte positions looked up once; it leaves the pixels of
    // alpha 0 and 255 as they are.
    const auto o = plat::math::detail::offsetsOf(buffer.format);
    for (size_t i = 0; i < count; ++i, d += 4) {
        const uint32_t a = d[o.a];
        if (a == 0 || a == 255) continue;
        // Packs red highest and alpha lowest, the order RGBA keeps whatever the buffer's format.
        // Each byte is widened to 32 unsigned bits first, since a plain byte shifted by 24 would
        // be a signed int.
        RGBA c((uint32_t{d[o.r]} << 24) | (uint32_t{d[o.g]} << 16) | (uint32_t{d[o.b]} << 8) | a);
        c.unmultiplyAlpha();
        d[o.r] = static_cast<uint8_t>(c.get_r());
        d[o.g] = static_cast<uint8_t>(c.get_g());
        d[o.b] = static_cast<uint8_t>(c.get_b());
    }
    buffer.premultiplied = false;
    markChanged(image);
}

// --- single pixels ---

int32_t ImageDataUtil::getPixel32(const Image& image, int32_t x, int32_t y, PixelFormat format) {
    // Tests the image's window before the data is touched. The position itself is not tested here;
    // Image::getPixel32 does that, and a new caller must do the same.
    if (!ImageDataView::windowInside(image)) return 0;
    RGBA c = px::read(image.buffer->data->data(), pixelPos(image, x, y), *image.buffer);
    return px::toInt(px::toFormat(c.value, format));
}

int32_t ImageDataUtil::getPixel(const Image& image, int32_t x, int32_t y, PixelFormat format) {
    if (!ImageDataView::windowInside(image)) return 0;
    RGBA c = px::read(image.buffer->data->data(), pixelPos(image, x, y), *image.buffer);
    // Alpha is cleared while the value is still packed with alpha lowest: 0x112233FF becomes
    // 0x11223300. After the conversion the same mask could hit a colour instead.
    return px::toInt(px::toFormat(c.value & 0xFFFFFF00u, format));
}

void ImageDataUtil::setPixel32(Image& image, int32_t x, int32_t y, int32_t color, PixelFormat format) {
    if (!ImageDataView::windowInside(image)) return;
    RGBA c(px::fromFormat(static_cast<uint32_t>(color), format));
    // A buffer without transparency stores full alpha, whatever alpha the given colour has.
    if (!image.buffer->transparent) c.set_a(255);
    px::write(image.buffer->data->data(), pixelPos(image, x, y), *image.buffer, c);
    markChanged(image);
}

void ImageDataUtil::setPixel(Image& image, int32_t x, int32_t y, int32_t color, PixelFormat format) {
    if (!ImageDataView::windowInside(image)) return;
    RGBA c(px::fromFormat(static_cast<uint32_t>(color), format));
    const int64_t pos = pixelPos(image, x, y);
    uint8_t* d = image.buffer->data->data();
    // The given colour's alpha is ignored and the stored pixel's kept, so the old pixel must be
    // read before the write. This is the difference from setPixel32.
    c.set_a(px::read(d, pos, *image.buffer).get_a());
    px::write(d, pos, *image.buffer, c);
    markChanged(image);
}

// --- copying and blending ---

namespace {

// True when the image's rows follow one another without gaps in the buffer, which a copy as one
// block needs. The buffer must not be null.
bool coversBuffer(const Image& image) {
    const auto& b = *image.buffer;
    return image.offsetX == 0 && image.offsetY == 0 && image.width == b.width && image.height == b.height;
}

// The straight-alpha "over" of s onto d with source alpha sA; 0 when the result has no alpha.
RGBA blendOver(RGBA s, RGBA d, double sA) {
    const double dA = d.get_a() / 255.0;
    const double k = 1 - sA;
    // The result's alpha. With sA 0.5 over an opaque pixel it is 1, and channels of 200 over 100
    // give 150. Over an empty pixel it is 0.5, and 200 stays 200 because the sum is divided by
    // this alpha.
    const double bA = sA + dA * k;
    // Happens when source and destination are both fully clear, and keeps the division below from
    // dividing by zero.
    if (bA == 0) return RGBA(0);
    auto ch = [&](int32_t sc, int32_t dc) { return clampByte(round((sc * sA + dc * dA * k) / bA)); };
    return RGBA((ch(s.get_r(), d.get_r()) << 24) | (ch(s.get_g(), d.get_g()) << 16) |
                (ch(s.get_b(), d.get_b()) << 8) | clampByte(round(255 * bA)));
}

}  // namespace

// Takes the first way that fits: one block for equal whole images, then a mask, blending,
// conversion pixel by pixel, and last plain row moves. The order matters, since the later ways
// leave out work that the earlier ones do.
void ImageDataUtil::copyPixels(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                               Image* alphaImage, const Vector2* alphaPoint, bool mergeAlpha) {
    if (!ImageDataView::windowInside(image) || !ImageDataView::windowInside(sourceImage)) return;
    auto& dst = *image.buffer;
    auto& src = *sourceImage.buffer;

    // Whole-image copy: both images are their whole buffers, of the same layout and alpha form, and no
    // blending would apply, so the bytes can move as one block.
    const bool blendsAnyway = !dst.transparent && src.transparent;
    if (sourceImage.width == image.width && sourceImage.height == image.height && sourceRect.x == 0 &&
        sourceRect.y == 0 && sourceRect.width == sourceImage.width && sourceRect.height == sourceImage.height &&
        destPoint.x == 0 && destPoint.y == 0 && !alphaImage && !alphaPoint && !mergeAlpha && !blendsAnyway &&
        dst.format == src.format && dst.premultiplied == src.premultiplied && coversBuffer(image) &&
        coversBuffer(sourceImage) && dst.data->storedLength() == src.data->storedLength()) {
        std::memmove(dst.data->data(), src.data->data(), static_cast<size_t>(dst.data->storedLength()));
        markChanged(image);
        return;
    }

    ImageDataView sourceView(&sourceImage, &sourceRect);
    // Asks for no more than the source view holds. The loops below run to destView's size, since
    // the destination may leave less room than that.
    Rectangle destRect(destPoint.x, destPoint.y, sourceView.width, sourceView.height);
    ImageDataView destView(&image, &destRect);
    const uint8_t* s = src.data->data();
    uint8_t* d = dst.data->data();

    // An alpha image without transparency, or with its window outside its buffer, is ignored and
    // the copy goes on without a mask.
    const bool useAlphaImage = alphaImage && alphaImage->buffer && alphaImage->buffer->transparent &&
                               ImageDataView::windowInside(*alphaImage);
    const bool blend = mergeAlpha || (!dst.transparent && (useAlphaImage || src.transparent));

    if (useAlphaImage) {
        const double ax = alphaPoint ? alphaPoint->x : 0, ay = alphaPoint ? alphaPoint->y : 0;
        // The alpha point is an offset from the source position, not a position of its own: a
        // source view at 4 with an alpha point of 2 reads the mask from 6.
        Rectangle alphaRect(sourceView.x + ax, sourceView.y + ay, sourceView.width, sourceView.height);
        ImageDataView alphaView(alphaImage, &alphaRect);
        // Cuts the destination to the mask's size as well, so the loops do not read past the mask.
        destView.clip(rt::num::truncToInt32(destPoint.x), rt::num::truncToInt32(destPoint.y), alphaView.width,
                      alphaView.height);
        const uint8_t* a = alphaImage->buffer->data->data();
        const int ai = px::alphaIndex(alphaImage->buffer->format);
        for (int32_t j = 0; j < destView.height; ++j) {
            int64_t sp = sourceView.row(j), dp = destView.row(j), ap = alphaView.row(j);
            for (int32_t i = 0; i < destView.width; ++i, sp += 4, dp += 4, ap += 4) {
                RGBA sc = px::read(s, sp, src);
                const double m = a[ap + ai] / 255.0;
                if (blend) {
                    const double sA = sc.get_a() / 255.0 * m;
                    // A weight of 0 skips the pixel, leaving its bytes as they are instead of
                    // reading, blending and writing them back.
                    if (sA > 0) px::write(d, dp, dst, blendOver(sc, px::read(d, dp, dst), sA));
                } else {
                    // Without blending the source replaces the destination even where the mask is
                    // 0, and the pixel becomes clear there. A source alpha of 200 under a mask
                    // byte of 51, one fifth, is stored as 40.
                    sc.set_a(static_cast<int32_t>(round(sc.get_a() * m)));
                    px::write(d, dp, dst, sc);
                }
            }
        }
    } else if (blend) {
        for (int32_t j = 0; j < destView.height; ++j) {
            int64_t sp = sourceView.row(j), dp = destView.row(j);
            for (int32_t i = 0; i < destView.width; ++i, sp += 4, dp += 4) {
                RGBA sc = px::read(s, sp, src);
                px::write(d, dp, dst, blendOver(sc, px::read(d, dp, dst), sc.get_a() / 255.0));
            }
        }
    } else if (src.format != dst.format || src.premultiplied != dst.premultiplied) {
        // No blending is needed here, but the bytes differ in meaning. Reading with the source's
        // buffer and writing with the destination's converts both the format and the alpha form.
        for (int32_t j = 0; j < destView.height; ++j) {
            int64_t sp = sourceView.row(j), dp = destView.row(j);
            for (int32_t i = 0; i < destView.width; ++i, sp += 4, dp += 4) px::write(d, dp, dst, px::read(s, sp, src));
        }
    } else {
        const size_t rowBytes = static_cast<size_t>(destView.width) * 4;
        for (int32_t j = 0; j < destView.height; ++j) {
            // memmove copes with overlap within one row only. Overlap between rows is the caller's
            // concern, and Image::copyPixels passes a clone for it.
            std::memmove(d + destView.row(j), s + sourceView.row(j), rowBytes);
        }
    }
    markChanged(image);
}

namespace {

// Codes 0, 1 and 2 are red, green and blue; every other code falls to alpha, here and in
// setChannel alike.
uint32_t channelOf(RGBA c, int32_t channel) {
    switch (channel) {
        case 0: return static_cast<uint32_t>(c.get_r());
        case 1: return static_cast<uint32_t>(c.get_g());
        case 2: return static_cast<uint32_t>(c.get_b());
        default: return static_cast<uint32_t>(c.get_a());
    }
}

void setChannel(RGBA& c, int32_t channel, uint32_t v) {
    switch (channel) {
        case 0: c.set_r(static_cast<int32_t>(v)); break;
        case 1: c.set_g(static_cast<int32_t>(v)); break;
        case 2: c.set_b(static_cast<int32_t>(v)); break;
        default: c.set_a(static_cast<int32_t>(v)); break;
    }
}

// Walks the source view and the destination view at destPoint pixel by pixel, handing both colours to f,
// which changes d; d is written back.
template <class F>
void walkPair(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint, F f) {
    // Callers must test both windows first, as the buffers are used below without a null test. If
    // both images share pixels and the areas overlap, later steps read what earlier ones wrote.
    ImageDataView sourceView(&sourceImage, &sourceRect);
    Rectangle destRect(destPoint.x, destPoint.y, sourceView.width, sourceView.height);
    ImageDataView destView(&image, &destRect);
    const auto& src = *sourceImage.buffer;
    auto& dst = *image.buffer;
    const uint8_t* s = src.data->data();
    uint8_t* d = dst.data->data();
    for (int32_t j = 0; j < destView.height; ++j) {
        int64_t sp = sourceView.row(j), dp = destView.row(j);
        for (int32_t i = 0; i < destView.width; ++i, sp += 4, dp += 4) {
            // f starts from the stored colour, so the channels it does not set are written back
            // with their old values.
            RGBA dc = px::read(d, dp, dst);
            f(px::read(s, sp, src), dc);
            px::write(d, dp, dst, dc);
        }
    }
}

}  // namespace

void ImageDataUtil::copyChannel(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                                int32_t sourceChannel, int32_t destChannel) {
    if (!ImageDataView::windowInside(sourceImage) || !ImageDataView::windowInside(image)) return;
    walkPair(image, sourceImage, sourceRect, destPoint,
             [&](RGBA s, RGBA& d) { setChannel(d, destChannel, channelOf(s, sourceChannel)); });
    markChanged(image);
}

void ImageDataUtil::merge(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                          int32_t redMultiplier, int32_t greenMultiplier, int32_t blueMultiplier,
                          int32_t alphaMultiplier) {
    if (!ImageDataView::windowInside(image) || !ImageDataView::windowInside(sourceImage)) return;
    const int32_t m[4] = {redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier};
    walkPair(image, sourceImage, sourceRect, destPoint, [&](RGBA s, RGBA& d) {
        for (int32_t c = 0; c < 4; ++c) {
            // A multiplier is a share of 256: 0 keeps the destination, 256 takes the source, and
            // 128 makes 150 out of 100 and 200. The 64-bit products leave room for large
            // multipliers.
            const int64_t v = (int64_t{channelOf(d, c)} * (256 - int64_t{m[c]}) + int64_t{channelOf(s, c)} * m[c]) / 256;
            // Results outside a byte wrap instead of stopping at 255. A multiplier of 512 on 100
            // and 200 gives 300, stored as 44.
            setChannel(d, c, static_cast<uint32_t>(v) & 255);
        }
    });
    markChanged(image);
}

}  // namespace plat::graphics::_internal
