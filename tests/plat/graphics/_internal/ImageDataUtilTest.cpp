/*
 * Runs each pixel operation on small images whose results can be worked out by hand, then compares
 * stored bytes, clipped rectangles and the image version. Some calls go through the Image methods,
 * which take pointers and accept null, others straight to the static functions, which take
 * references. Both may clip the caller's rectangle in place, so tests assign a fresh one before
 * using it again. The version tells whether an operation counted as a change, which is how calls
 * that must do nothing are checked. Several cases use a window onto a larger buffer, where image
 * size and buffer stride differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/_internal/StackBlur.h"
#include "plat/math/ColorMatrix.h"
#include "plat/utils/BytePointer.h"
#include "runtime/Thrown.h"

namespace plat::graphics::_internal {
namespace {

using plat::graphics::ImageBuffer;
using plat::graphics::ImageChannel;

// The bytes a pixel array or byte buffer holds, for comparisons.
[[maybe_unused]] std::vector<uint8_t> vec(const utils::UInt8Array& a) {
    // Null arrays and null storage read as an empty list, so a failed operation shows up as a
    // mismatch.
    const uint8_t* p = a ? a->data() : nullptr;
    return p ? std::vector<uint8_t>(p, p + a->byteLength) : std::vector<uint8_t>();
}
[[maybe_unused]] std::vector<uint8_t> vec(const rt::Ref<utils::Bytes>& b) {
    return b ? std::vector<uint8_t>(b->span().begin(), b->span().end()) : std::vector<uint8_t>();
}

// An RGBA32 image of w × h pixels, filled from `rgba` (4 bytes a pixel) when given.
rt::Ref<Image> makeImage(int w, int h, std::vector<uint8_t> rgba = {}) {
    auto image = rt::make<Image>(nullptr, 0, 0, w, h);
    // Without bytes the pixels stay as the constructor left them, zero in every channel, which is
    // transparent black. Given bytes must cover w * h * 4.
    if (!rgba.empty()) image->buffer->data = pixelArrayOf(std::move(rgba));
    return image;
}

std::vector<uint8_t> pixelAt(const Image& image, int x, int y) {
    const auto& b = *image.buffer;
    // The position uses the buffer's width and the image's offsets. In an 8-wide buffer with
    // offsets (2, 1), pixel (0, 0) is at (1 * 8 + 2) * 4 = 40. The bytes come back in storage
    // order, whatever the format, and nothing checks the bounds.
    const uint8_t* p = b.data->data() + ((y + image.offsetY) * b.width + x + image.offsetX) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> flat(int n, std::vector<uint8_t> px) {
    std::vector<uint8_t> out;
    // Repeats the one pixel n times, so the result is n * 4 bytes for a pixel of 4.
    for (int i = 0; i < n; ++i) out.insert(out.end(), px.begin(), px.end());
    return out;
}

// --- views ---

TEST(ImageDataViewTest, ClampsTheCallersRectangleInPlace) {
    auto image = makeImage(10, 10);
    // Here out is the caller's rectangle afterwards and the integers are the view's own fields. In
    // a 10 × 10 image a box at 8 is cut from 5 to 2, and one starting at 12 gets width 0 but keeps
    // its height. The fractional rectangle is left as it is, while the view takes 2 and 3 from it.
    struct Case {
        Rectangle in, out;
        int x, y, w, h;
    } cases[] = {
        {{-3, 2, 5, 5}, {0, 2, 5, 5}, 0, 2, 5, 5},
        {{8, 8, 5, 5}, {8, 8, 2, 2}, 8, 8, 2, 2},
        {{12, 0, 3, 3}, {12, 0, 0, 3}, 12, 0, 0, 3},
        {{1.5, 1.5, 3.7, 3.7}, {1.5, 1.5, 3.7, 3.7}, 2, 2, 3, 3},
    };
    for (auto& c : cases) {
        // The view writes into the rectangle it is given, so it gets a copy and the table entry
        // stays whole.
        Rectangle r = c.in;
        ImageDataView view(image.get(), &r);
        EXPECT_TRUE(r.equals(&c.out)) << r.x << "," << r.y << "," << r.width << "," << r.height;
        EXPECT_EQ(view.x, c.x);
        EXPECT_EQ(view.y, c.y);
        EXPECT_EQ(view.width, c.w);
        EXPECT_EQ(view.height, c.h);
    }
}

TEST(ImageDataViewTest, AddressesThroughOffsetsAndStride) {
    auto buffer = rt::make<ImageBuffer>(pixelArray(20 * 10 * 4), 20, 10);
    auto image = rt::make<Image>(buffer, 4, 3, 10, 5);
    Rectangle r(1, 2, 3, 3);
    ImageDataView view(image.get(), &r);
    // The stride follows the buffer, 20 * 4 = 80; the image's own width of 10 would give 40 and
    // shear every row after the first.
    EXPECT_EQ(view.stride, 80);
    // Row 3 + 2 = 5 and column 4 + 1 = 5 give 5 * 80 + 5 * 4 = 420.
    EXPECT_EQ(view.byteOffset, 420);
    EXPECT_EQ(view.row(0), view.byteOffset);
    EXPECT_FALSE(view.hasRow(view.height));
}

TEST(ImageDataViewTest, ClipOffsetAndNonFiniteRectangles) {
    auto image = makeImage(10, 10);
    ImageDataView whole(image.get());
    // The requested box runs far past the image and is cut at its edges, leaving 10 - 5 = 5 on
    // each axis.
    whole.clip(5, 5, 100, 100);
    EXPECT_EQ(std::vector<int>({whole.x, whole.y, whole.width, whole.height}), std::vector<int>({5, 5, 5, 5}));
    // No overlap resets position and size to zero, rather than leaving a position outside the
    // image with an empty size.
    whole.clip(20, 20, 5, 5);
    EXPECT_EQ(std::vector<int>({whole.x, whole.y, whole.width, whole.height}), std::vector<int>({0, 0, 0, 0}));

    Rectangle r(2, 2, 6, 6);
    ImageDataView view(image.get(), &r);
    // x becomes -1, is held at 0 and keeps width 6. y moves down by 2 to 4, and the height shrinks
    // by the same 2 to 4.
    view.offset(-3, 2);
    EXPECT_EQ(std::vector<int>({view.x, view.y, view.width, view.height}), std::vector<int>({0, 4, 6, 4}));

    // Every ordered comparison with NaN is false, so clamping by comparisons alone would let it
    // through. The view must come out empty.
    Rectangle nan(std::nan(""), 0, 5, 5);
    ImageDataView empty(image.get(), &nan);
    EXPECT_EQ(empty.width * empty.height, 0);
}

TEST(ImageDataViewTest, AWindowOutsideItsDataFailsTheGuard) {
    // A buffer that claims more pixels than its data holds: every operation returns through its guard.
    auto buffer = rt::make<ImageBuffer>(pixelArray(16), 4, 4);
    auto image = rt::make<Image>(buffer);
    Rectangle r(0, 0, 4, 4);
    ImageDataUtil::fillRect(*image, r, 0xFF0000FF);
    Vector2 p(0, 0);
    Rectangle s(0, 0, 4, 4);
    // Source and destination are the same image here, so the copy has to refuse it in either role.
    ImageDataUtil::copyPixels(*image, *image, s, p);
    ImageDataUtil::floodFill(*image, 0, 0, 0x123456FF);
    EXPECT_EQ(image->version, 0);
    EXPECT_EQ(vec(buffer->data), std::vector<uint8_t>(16, 0));

    // A width written past 2^30 wraps the 32-bit stride to 4 bytes, which two 1-pixel rows of data would
    // seem to satisfy; the rows really lie 2^32 bytes apart, so the guard refuses the image.
    auto wrapped = rt::make<ImageBuffer>(pixelArray(8), (1 << 30) + 1, 2);
    EXPECT_EQ(wrapped->get_stride(), 4);
    auto window = rt::make<Image>(wrapped, 0, 0, 1, 2);
    EXPECT_FALSE(ImageDataView::windowInside(*window));
    ImageDataUtil::setPixel32(*window, 0, 1, 0x11223344);
    EXPECT_EQ(window->version, 0);
}

// --- formats and single pixels ---

TEST(ImageDataUtilTest, PixelsInEachFormat) {
    auto image = makeImage(1, 1, {0x11, 0x22, 0x33, 0x44});
    struct Case {
        PixelFormat format;
        // The first value is the pixel packed in the order asked for; the second is the same with
        // the alpha byte cleared, which is the lowest byte for RGBA and BGRA but the highest for
        // ARGB.
        uint32_t pixel32, pixel;
    } cases[] = {{PixelFormat::RGBA32, 0x11223344, 0x11223300},
                 {PixelFormat::ARGB32, 0x44112233, 0x00112233},
                 {PixelFormat::BGRA32, 0x33221144, 0x33221100}};
    for (auto& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(0, 0, c.format)), c.pixel32);
        EXPECT_EQ(static_cast<uint32_t>(image->getPixel(0, 0, c.format)), c.pixel);
    }
    // Changing the format rearranges the stored bytes. The second change starts from the BGRA
    // bytes and not from the original ones, so both conversions have to be right to reach 44 11 22
    // 33.
    image->set_format(PixelFormat::BGRA32);
    EXPECT_EQ(pixelAt(*image, 0, 0), std::vector<uint8_t>({0x33, 0x22, 0x11, 0x44}));
    image->set_format(PixelFormat::ARGB32);
    EXPECT_EQ(pixelAt(*image, 0, 0), std::vector<uint8_t>({0x44, 0x11, 0x22, 0x33}));
}

TEST(ImageDataUtilTest, SetPixelOnPremultipliedAndOpaqueBuffers) {
    auto image = makeImage(2, 1);
    image->buffer->premultiplied = true;
    // The colour is red 255 at alpha 128. The buffer is premultiplied, so red is stored as 255 *
    // 128 / 255 = 128, and reading divides it back to 255.
    image->setPixel32(0, 0, static_cast<int32_t>(0x80FF0000), PixelFormat::ARGB32);
    EXPECT_EQ(pixelAt(*image, 0, 0), std::vector<uint8_t>({0x80, 0, 0, 0x80}));
    EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(0, 0)), 0xFF000080u);
    // With alpha 0 a premultiplied pixel cannot hold a colour, so 11 22 33 is dropped and four
    // zeros are stored.
    image->setPixel32(1, 0, 0x11223300);
    EXPECT_EQ(pixelAt(*image, 1, 0), std::vector<uint8_t>({0, 0, 0, 0}));

    auto opaque = makeImage(1, 1, {0, 0, 0, 17});
    // setPixel ignores the alpha in its value: FF is passed and the stored 17 stays.
    opaque->setPixel(0, 0, 0x00FF00FF);
    EXPECT_EQ(pixelAt(*opaque, 0, 0), std::vector<uint8_t>({0, 255, 0, 17}));
    opaque->set_transparent(false);
    // An image marked not transparent stores alpha FF whatever is passed, and the colour is kept
    // even though the value has alpha 0.
    opaque->setPixel32(0, 0, 0x11223300);
    EXPECT_EQ(pixelAt(*opaque, 0, 0), std::vector<uint8_t>({0x11, 0x22, 0x33, 0xFF}));
    // Reads left and right of the one-pixel image give 0 instead of touching memory outside it.
    EXPECT_EQ(opaque->getPixel32(-1, 0), 0);
    EXPECT_EQ(opaque->getPixel32(1, 0), 0);
}

TEST(ImageDataUtilTest, PremultiplyRoundTripAndGuards) {
    auto image = makeImage(2, 1, {64, 0, 0, 128, 10, 20, 30, 255});
    // Setting the field directly declares the bytes to be premultiplied and converts nothing. The
    // setter used further down does convert.
    image->buffer->premultiplied = true;
    // Red 64 at alpha 128 reads as 64 * 255 / 128 = 127.5, rounded to 128, which is 0x80.
    EXPECT_EQ(static_cast<uint32_t>(image->getPixel32(0, 0)), 0x80000080u);
    image->set_premultiplied(false);
    EXPECT_EQ(pixelAt(*image, 0, 0), std::vector<uint8_t>({128, 0, 0, 128}));
    // At alpha 255 the division changes nothing.
    EXPECT_EQ(pixelAt(*image, 1, 0), std::vector<uint8_t>({10, 20, 30, 255}));
    EXPECT_EQ(image->version, 1);

    image->set_transparent(false);
    image->set_premultiplied(true);  // not transparent: nothing happens
    EXPECT_FALSE(image->get_premultiplied());
    EXPECT_EQ(image->version, 1);
}

// A whole buffer divides by alpha as one premultiplied pixel read and written straight does, for every
// alpha and channel value in each byte order.
TEST(ImageDataUtilTest, UnmultiplyingABufferMatchesThePixelConversion) {
    for (PixelFormat format : {PixelFormat::RGBA32, PixelFormat::ARGB32, PixelFormat::BGRA32}) {
        std::vector<uint8_t> bytes;
        // Each image row has one value of a and each column one of v, so all 65536 pairs occur. In
        // ARGB32 the first byte is alpha, so v becomes the alpha and a a colour; the pairs are
        // still complete. Colours greater than their alpha occur too, so the overflow of the
        // division is compared as well.
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v) bytes.insert(bytes.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v / 3), uint8_t(a)});
        auto image = makeImage(256, 256, bytes);
        image->buffer->format = format;
        image->buffer->premultiplied = true;
        image->set_premultiplied(false);
        const uint8_t* out = image->buffer->data->data();
        for (size_t i = 0; i < bytes.size(); i += 4) {
            plat::math::RGBA c;
            // The expected pixel comes from the original bytes, read as premultiplied and written
            // as straight, and not from the converted buffer.
            c.readUInt8(bytes.data(), i, format, true);
            uint8_t expected[4];
            c.writeUInt8(expected, 0, format, false);
            ASSERT_EQ(std::vector<uint8_t>(out + i, out + i + 4), std::vector<uint8_t>(expected, expected + 4))
                << "format " << static_cast<int>(format) << ", pixel " << i / 4;
        }
    }
}

// --- copying and blending ---

TEST(ImageDataUtilTest, CopyPixelsPlainAndBlended) {
    auto dst = makeImage(1, 1, {0, 0, 255, 255});
    auto src = makeImage(1, 1, {255, 0, 0, 128});
    Rectangle r(0, 0, 1, 1);
    Vector2 p(0, 0);
    dst->copyPixels(src.get(), &r, &p, nullptr, nullptr, true);
    // The source covers 128 / 255 of the result: red is 255 * 128 / 255 = 128 and blue 255 * 127 /
    // 255 = 127. The destination was opaque and stays so.
    EXPECT_EQ(pixelAt(*dst, 0, 0), std::vector<uint8_t>({128, 0, 127, 255}));

    auto plain = makeImage(1, 1, {0, 0, 255, 255});
    r = Rectangle(0, 0, 1, 1);
    plain->copyPixels(src.get(), &r, &p);
    // Without blending the source pixel replaces the destination, its alpha 128 included.
    EXPECT_EQ(pixelAt(*plain, 0, 0), std::vector<uint8_t>({255, 0, 0, 128}));

    // An opaque destination blends a transparent source even without mergeAlpha.
    auto opaque = makeImage(1, 1, {0, 0, 255, 255});
    opaque->set_transparent(false);
    r = Rectangle(0, 0, 1, 1);
    opaque->copyPixels(src.get(), &r, &p);
    EXPECT_EQ(pixelAt(*opaque, 0, 0), std::vector<uint8_t>({128, 0, 127, 255}));
}

TEST(ImageDataUtilTest, CopyPixelsThroughAnAlphaImage) {
    auto src = makeImage(2, 1, {255, 0, 0, 200, 255, 0, 0, 200});
    auto alpha = makeImage(2, 1, {0, 0, 0, 128, 0, 0, 0, 0});
    auto dst = makeImage(2, 1, {0, 0, 255, 255, 0, 0, 255, 255});
    Rectangle r(0, 0, 2, 1);
    Vector2 p(0, 0);
    dst->copyPixels(src.get(), &r, &p, alpha.get(), nullptr, false);
    // The alpha image scales the source alpha: 200 * 128 / 255 is about 100. Without blending the
    // colour is copied and the old blue is gone.
    EXPECT_EQ(pixelAt(*dst, 0, 0), std::vector<uint8_t>({255, 0, 0, 100}));
    auto blended = makeImage(2, 1, {0, 0, 255, 255, 0, 0, 255, 255});
    r = Rectangle(0, 0, 2, 1);
    blended->copyPixels(src.get(), &r, &p, alpha.get(), nullptr, true);
    EXPECT_EQ(pixelAt(*blended, 1, 0), std::vector<uint8_t>({0, 0, 255, 255}));  // alpha byte 0: unchanged
}

TEST(ImageDataUtilTest, SelfCopyShiftsWithoutSmearing) {
    std::vector<uint8_t> bytes;
    // Red counts 1 to 9 row by row, so each value names the place a pixel came from.
    for (int i = 0; i < 9; ++i) bytes.insert(bytes.end(), {uint8_t(i + 1), 0, 0, 255});
    auto image = makeImage(3, 3, bytes);
    // Copies the image onto itself one pixel right and down. Pixel (2, 2) needs the old 5 from (1,
    // 1), which is itself overwritten with 1; a plain forward copy would read the new value and
    // repeat 1 along the diagonal.
    image->scroll(1, 1);
    EXPECT_EQ(pixelAt(*image, 1, 1)[0], 1);
    EXPECT_EQ(pixelAt(*image, 2, 1)[0], 2);
    EXPECT_EQ(pixelAt(*image, 1, 2)[0], 4);
    EXPECT_EQ(pixelAt(*image, 2, 2)[0], 5);
    EXPECT_EQ(pixelAt(*image, 0, 0)[0], 1);  // the uncovered strip keeps its pixels
    EXPECT_EQ(pixelAt(*image, 0, 2)[0], 7);
}

TEST(ImageDataUtilTest, WholeImageCopyIntoAWindowStaysInTheWindow) {
    auto atlas = rt::make<ImageBuffer>(pixelArray(8 * 8 * 4), 8, 8);
    // The window covers columns 2 to 5 and rows 1 to 4 of the 8 × 8 buffer.
    auto window = rt::make<Image>(atlas, 2, 1, 4, 4);
    auto src = makeImage(4, 4, flat(16, {9, 9, 9, 255}));
    Rectangle r(0, 0, 4, 4);
    Vector2 p(0, 0);
    // Source and window have the same size and the whole of it is copied, which invites one block
    // copy. Since the buffer's rows are longer than the window's, that would spill into the
    // neighbouring columns.
    window->copyPixels(src.get(), &r, &p);
    int changed = 0;
    for (size_t i = 0; i < 64; ++i) {
        const bool inside = (i % 8) >= 2 && (i % 8) < 6 && (i / 8) >= 1 && (i / 8) < 5;
        const bool set = atlas->data->data()[i * 4] == 9;
        EXPECT_EQ(inside, set) << i;
        changed += set;
    }
    // 4 × 4 pixels; the loop also checked that each lies where it should.
    EXPECT_EQ(changed, 16);

    // Mixed alpha forms go through the converting path, not a byte copy.
    auto pre = makeImage(1, 1, {64, 0, 0, 128});
    pre->buffer->premultiplied = true;
    auto straight = makeImage(1, 1);
    Rectangle one(0, 0, 1, 1);
    straight->copyPixels(pre.get(), &one, &p);
    // Red 64 at alpha 128 is divided back to 128; copying the bytes would have left 64.
    EXPECT_EQ(pixelAt(*straight, 0, 0), std::vector<uint8_t>({128, 0, 0, 128}));
}

TEST(ImageDataUtilTest, CopyChannelAndMerge) {
    auto src = makeImage(1, 1, {255, 0, 0, 77});
    auto dst = makeImage(1, 1, {1, 2, 3, 255});
    Rectangle r(0, 0, 1, 1);
    Vector2 p(0, 0);
    // The source's alpha 77 goes into the destination's red, and the other three bytes are left
    // alone.
    dst->copyChannel(src.get(), &r, &p, ImageChannel::ALPHA, ImageChannel::RED);
    EXPECT_EQ(pixelAt(*dst, 0, 0), std::vector<uint8_t>({77, 2, 3, 255}));

    // The multiplier is out of 256: 128 mixes half of each, (255 * 128) / 256 = 127.5, cut to 127.
    // 256 takes the source entirely and 0 keeps the destination.
    struct Case {
        int m;
        std::vector<uint8_t> out;
    } cases[] = {{128, {127, 0, 0, 255}}, {256, {255, 0, 0, 255}}, {0, {0, 0, 0, 255}}};
    for (auto& c : cases) {
        auto s = makeImage(1, 1, {255, 0, 0, 255});
        auto d = makeImage(1, 1, {0, 0, 0, 255});
        r = Rectangle(0, 0, 1, 1);
        d->merge(s.get(), &r, &p, c.m, c.m, c.m, c.m);
        EXPECT_EQ(pixelAt(*d, 0, 0), c.out) << c.m;
    }
}

TEST(ImageFrontEndTest, ClippingAndGuards) {
    // clipRect_: inside stays the same object; overhangs are cut; outside is null.
    auto image = makeImage(10, 10);
    Rectangle inside(2, 3, 4, 5), right(8, 0, 4, 1), outside(10, 0, 5, 5);
    // The same pointer comes back, so callers can use the result both as the clipped rectangle and
    // as the test for null.
    EXPECT_EQ(image->clipRect_(&inside), &inside);
    EXPECT_TRUE(inside.x == 2 && inside.y == 3 && inside.width == 4 && inside.height == 5);
    ASSERT_EQ(image->clipRect_(&right), &right);
    // The box ran from 8 to 12 in an image 10 wide, so 2 of its 4 columns remain.
    EXPECT_EQ(right.width, 2);
    EXPECT_EQ(image->clipRect_(&outside), nullptr);
    // Assigned again because clipping may have changed it; the fill should start from the full
    // rectangle outside the image.
    outside = Rectangle(10, 0, 5, 5);
    image->fillRect(&outside, -1);
    EXPECT_EQ(image->version, 0);

    // A negative destination point copies from further into the source.
    std::vector<uint8_t> bytes;
    for (int x = 0; x < 5; ++x) bytes.insert(bytes.end(), {uint8_t(x), 0, 0, 255});
    auto src = makeImage(5, 1, bytes);
    auto dst = makeImage(5, 1);
    Rectangle r(0, 0, 5, 1);
    Vector2 p(-3, 0);
    // Destination x starts at -3, so the first three source pixels fall outside and pixel 0
    // receives source pixel 3. Two pixels are copied, which leaves pixel 2 clear.
    dst->copyPixels(src.get(), &r, &p);
    EXPECT_EQ(pixelAt(*dst, 0, 0), std::vector<uint8_t>({3, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*dst, 2, 0), std::vector<uint8_t>({0, 0, 0, 0}));

    // A threshold that passes nothing leaves version alone, even when it copies the source.
    r = Rectangle(0, 0, 5, 1);
    p = Vector2(0, 0);
    const int version = dst->version;
    EXPECT_EQ(dst->threshold(src.get(), &r, &p, "==", 0x12345678, 0, -1, true), 0);
    EXPECT_EQ(dst->version, version);
    // A null rectangle is accepted and counts no pixels.
    EXPECT_EQ(dst->threshold(src.get(), nullptr, &p, "==", 0), 0);

    // Setting the current format or a power-of-two size changes nothing.
    auto pow2 = makeImage(64, 32);
    pow2->set_format(PixelFormat::RGBA32);
    // 64 and 32 are already powers of two, so the buffer keeps its size and the version does not
    // move.
    pow2->set_powerOfTwo(true);
    EXPECT_EQ(pow2->version, 0);
    EXPECT_EQ(pow2->buffer->width, 64);

    // Without a buffer every front end is a no-op.
    auto none = rt::make<Image>();
    Rectangle any(0, 0, 1, 1);
    none->fillRect(&any, -1);
    EXPECT_EQ(none->getPixel32(0, 0), 0);
    EXPECT_FALSE(none->getPixels(&any));
    EXPECT_FALSE(none->getColorBoundsRect(-1, 0));
}

TEST(ImageFrontEndTest, ColorBoundsOnTransparentImagesWithFindColorFalse) {
    auto image = makeImage(4, 3, flat(12, {1, 2, 3, 4}));
    // With false the search looks for pixels that differ from the colour. Masked with 0 every
    // pixel is 0, so nothing differs from 0 and the box is empty, while every pixel differs from 5
    // and the box is the whole image.
    auto nothing = image->getColorBoundsRect(0, 0, false);
    EXPECT_TRUE(nothing->x == 0 && nothing->y == 0 && nothing->width == 0 && nothing->height == 0);
    auto all = image->getColorBoundsRect(0, 5, false);
    EXPECT_TRUE(all->x == 0 && all->y == 0 && all->width == 4 && all->height == 3);
}

// --- colour transforms, fills and pixel tests ---

TEST(ImageDataUtilTest, FillRectClipsAndConverts) {
    auto image = makeImage(10, 10);
    Rectangle r(-5, -5, 10, 10);
    image->fillRect(&r, static_cast<int32_t>(0xFF0000FF));
    // The box ran from -5 to 5 and is cut to 0 to 5. Unlike the view, which would move it and keep
    // its width, the Image method takes off the overhang, so 5 × 5 = 25 pixels are filled.
    EXPECT_TRUE(r.x == 0 && r.y == 0 && r.width == 5 && r.height == 5);
    int filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) filled += pixelAt(*image, x, y)[0] == 255;
    EXPECT_EQ(filled, 25);
    EXPECT_EQ(pixelAt(*image, 4, 4), std::vector<uint8_t>({255, 0, 0, 255}));

    auto pre = makeImage(1, 1);
    pre->buffer->premultiplied = true;
    Rectangle one(0, 0, 1, 1);
    pre->fillRect(&one, static_cast<int32_t>(0x80FF0000), PixelFormat::ARGB32);
    EXPECT_EQ(pixelAt(*pre, 0, 0), std::vector<uint8_t>({0x80, 0, 0, 0x80}));

    auto opaque = makeImage(1, 1);
    opaque->set_transparent(false);
    one = Rectangle(0, 0, 1, 1);
    // The colour has alpha 0, but an image that is not transparent stores 255.
    opaque->fillRect(&one, 0x10203000);
    EXPECT_EQ(pixelAt(*opaque, 0, 0)[3], 255);
}

TEST(ImageDataUtilTest, FloodFill) {
    std::vector<uint8_t> bytes = flat(9, {255, 255, 255, 255});
    // Bytes 16 to 18 are the colours of pixel 4, the centre of the 3 × 3; its alpha at 19 stays
    // 255.
    bytes[16] = bytes[17] = bytes[18] = 0;  // black centre
    auto image = makeImage(3, 3, bytes);
    // The start is a corner, and the ring around the centre is connected edge to edge, so 8 pixels
    // are filled.
    image->floodFill(0, 0, static_cast<int32_t>(0xFF0000FF));
    int red = 0;
    for (int i = 0; i < 9; ++i) red += pixelAt(*image, i % 3, i / 3) == std::vector<uint8_t>({255, 0, 0, 255});
    EXPECT_EQ(red, 8);
    EXPECT_EQ(pixelAt(*image, 1, 1), std::vector<uint8_t>({0, 0, 0, 255}));
    const int version = image->version;
    image->floodFill(0, 0, static_cast<int32_t>(0xFF0000FF));  // already that colour
    image->floodFill(-1, 0, 0x00FF00FF);                       // outside
    EXPECT_EQ(image->version, version);

    // Corner-touching areas stay apart.
    auto diag = makeImage(2, 2, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255});
    diag->floodFill(0, 0, static_cast<int32_t>(0xFF0000FF));
    EXPECT_EQ(pixelAt(*diag, 1, 1)[1], 255);

    // A premultiplied fill whose value reads back as the hit colour still ends.
    auto pre = makeImage(4, 4, flat(16, {0, 0, 0, 1}));
    pre->buffer->premultiplied = true;
    // Red 1 at alpha 1 premultiplies to 1 * 1 / 255, which rounds to 0, so the value stored equals
    // the 0, 0, 0, 1 already there. A fill that told finished pixels by their changed colour would
    // visit them again without end.
    pre->floodFill(0, 0, 0x01000001);
    EXPECT_EQ(pre->version, 1);
}

TEST(ImageDataUtilTest, ThresholdAndColorBounds) {
    auto src = makeImage(3, 1, {128, 0, 0, 255, 127, 0, 0, 255, 200, 0, 0, 255});
    auto dst = makeImage(3, 1);
    Rectangle r(0, 0, 3, 1);
    Vector2 p(0, 0);
    // An operator that is not known, here with its characters swapped, matches nothing and leaves
    // the destination unchanged.
    EXPECT_EQ(dst->threshold(src.get(), &r, &p, "=>", 0, 0, -1, false), 0);
    EXPECT_EQ(dst->version, 0);
    r = Rectangle(0, 0, 3, 1);
    // The mask leaves red alone to be compared, and the comparison is unsigned, since 0x80000000
    // would be negative as an int. 128 and 200 pass and become green; 127 fails and is copied from
    // the source because the last argument is true.
    EXPECT_EQ(dst->threshold(src.get(), &r, &p, ">=", static_cast<int32_t>(0x80000000),
                             static_cast<int32_t>(0x00FF00FF), static_cast<int32_t>(0xFF000000), true),
              2);
    EXPECT_EQ(pixelAt(*dst, 0, 0), std::vector<uint8_t>({0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*dst, 1, 0), std::vector<uint8_t>({127, 0, 0, 255}));
    EXPECT_EQ(dst->version, 1);
    r = Rectangle(0, 0, 3, 1);
    // The mask is applied to the pixel and not to the threshold. Red 128 gives 0x80000000, less
    // than 0x80FF0000, while red 200 gives 0xC8000000 and passes.
    EXPECT_EQ(dst->threshold(src.get(), &r, &p, ">=", static_cast<int32_t>(0x80FF0000), 0,
                             static_cast<int32_t>(0xFF000000)),
              1);  // red 128 fails: its masked green 0 is below 255

    auto image = makeImage(10, 10);
    // Fills columns 2 to 6 and rows 1 to 4, which the bounds report as 5 × 4.
    for (int y = 1; y <= 4; ++y)
        for (int x = 2; x <= 6; ++x) image->setPixel32(x, y, static_cast<int32_t>(0xFF0000FF));
    auto bounds = image->getColorBoundsRect(-1, static_cast<int32_t>(0xFF0000FF));
    EXPECT_EQ(std::vector<double>({bounds->x, bounds->y, bounds->width, bounds->height}),
              std::vector<double>({2, 1, 5, 4}));
    // A colour that does not occur gives an empty rectangle, not null.
    auto none = image->getColorBoundsRect(-1, 0x12345678);
    EXPECT_EQ(std::vector<double>({none->x, none->y, none->width, none->height}), std::vector<double>({0, 0, 0, 0}));
}

TEST(ImageDataUtilTest, ColorTransformMapsThroughTheTables) {
    auto image = makeImage(2, 1, {10, 20, 30, 255, 100, 100, 100, 0});
    plat::math::ColorMatrix m;
    m.set_redOffset(50);
    m.set_greenMultiplier(0.5);
    Rectangle r(0, 0, 2, 1);
    image->colorTransform(&r, m);
    // Red is shifted by 50 to 60, green is halved to 10 and blue is unchanged.
    EXPECT_EQ(pixelAt(*image, 0, 0), std::vector<uint8_t>({60, 10, 30, 255}));
    EXPECT_EQ(pixelAt(*image, 1, 0)[3], 0);
}

// --- resampling and bytes ---

TEST(ImageDataUtilTest, ResizeInterpolatesAndClamps) {
    std::vector<uint8_t> bytes(4 * 4 * 4, 255);
    const uint8_t block[4] = {10, 20, 30, 40};  // the top-left 2 × 2 block
    // Writes the reds of the four top-left pixels: i = 3 gives row 1, column 1, which is pixel 5
    // and byte 20.
    for (int i = 0; i < 4; ++i) bytes[((i / 2) * 4 + (i % 2)) * 4] = block[i];
    auto image = makeImage(4, 4, bytes);
    image->resize(2, 2);
    // Halving puts the sample point in the middle of the 2 × 2 block, so the result is its mean,
    // (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(pixelAt(*image, 0, 0)[0], 25);
    EXPECT_EQ(pixelAt(*image, 0, 0)[3], 255);
    EXPECT_EQ(image->buffer->data->byteLength, 16);

    auto row = makeImage(2, 1, {255, 0, 0, 255, 0, 0, 0, 255});
    row->resize(4, 1);
    std::vector<uint8_t> red;
    for (int x = 0; x < 4; ++x) red.push_back(pixelAt(*row, x, 0)[0]);
    // Sample centres fall at -0.25, 0.25, 0.75 and 1.25 of the source. The outer two are held at
    // the edge pixels; the inner two give 255 * 0.75 = 191.25 and 255 * 0.25 = 63.75, both cut
    // down.
    EXPECT_EQ(red, std::vector<uint8_t>({255, 191, 63, 0}));

    const int version = row->version;
    // Asking for the current size does nothing and does not count as a change.
    row->resize(4, 1);
    EXPECT_EQ(row->version, version);
    EXPECT_THROW(row->resize(20000, 10), rt::Thrown);
    EXPECT_THROW(row->resize(-1, 1), rt::Thrown);
}

TEST(ImageDataUtilTest, ResizeReadsTheImagesOwnPixelsInAGrownBuffer) {
    auto image = makeImage(100, 60, flat(6000, {7, 7, 7, 255}));
    // The buffer grows to the next powers of two, 128 × 64, while the image keeps its 100 × 60.
    // The extra columns and rows are padding.
    image->set_powerOfTwo(true);
    EXPECT_EQ(image->buffer->width, 128);
    EXPECT_EQ(image->buffer->height, 64);
    EXPECT_EQ(pixelAt(*image, 99, 59)[0], 7);
    image->resize(50, 30);
    // Any sample taken from the padding would pull a pixel away from 7, above all along the right
    // and bottom edges.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(pixelAt(*image, x, y)[0], 7) << x << "," << y;

    auto small = makeImage(4, 4, flat(16, {1, 2, 3, 4}));
    // Changes the storage without resampling, so pixel (1, 1) is the old pixel (1, 1) and 2 * 2 *
    // 4 = 16 bytes are left.
    ImageDataUtil::resizeBuffer(*small, 2, 2);  // shrinking keeps what fits
    EXPECT_EQ(small->buffer->data->byteLength, 16);
    EXPECT_EQ(pixelAt(*small, 1, 1), std::vector<uint8_t>({1, 2, 3, 4}));
}

TEST(ImageDataUtilTest, GetPixelsAndSetPixels) {
    auto image = makeImage(2, 1, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    Rectangle r(0, 0, 2, 1);
    auto argb = image->getPixels(&r, PixelFormat::ARGB32);
    EXPECT_EQ(vec(argb), std::vector<uint8_t>({0x44, 0x11, 0x22, 0x33, 0x88, 0x55, 0x66, 0x77}));

    auto big = makeImage(10, 10, flat(100, {1, 1, 1, 1}));
    Rectangle corner(8, 8, 4, 4);
    auto bytes = big->getPixels(&corner);
    // The length comes from the size asked for, 4 * 4 * 4 = 64. Just 2 × 2 pixels lie inside the
    // image and supply 16 ones, so the other 48 bytes are 0, and the rectangle is cut afterwards.
    ASSERT_EQ(bytes->length, 64);
    const std::vector<uint8_t> got = vec(bytes);
    EXPECT_EQ(std::count(got.begin(), got.end(), 0), 48);
    EXPECT_TRUE(corner.x == 8 && corner.y == 8 && corner.width == 2 && corner.height == 2);
    // A negative size gives an empty buffer rather than null or a huge length.
    Rectangle negative(0, 0, -3, 4);
    EXPECT_EQ(big->getPixels(&negative)->length, 0);
    // A size written past the largest image (by name) cannot make the count exceed that image.
    auto claimed = makeImage(2, 2);
    claimed->width = claimed->height = 1 << 30;
    Rectangle huge(0, 0, 1e5, 1e5);
    EXPECT_EQ(claimed->getPixels(&huge)->length, ImageDataUtil::MAX_PIXELS * 4);

    auto target = makeImage(2, 1);
    // Read as a little-endian word, 44 33 22 11 is 0x11223344, so the pixel is stored in the
    // opposite order to the input.
    auto in = utils::BytePointer::fromBytes(bytesOf({0x44, 0x33, 0x22, 0x11}));
    Rectangle one(0, 0, 1, 1);
    target->setPixels(&one, in.get(), PixelFormat::RGBA32, system::Endian::LITTLE);
    EXPECT_EQ(pixelAt(*target, 0, 0), std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44}));

    // The pointer starts at byte 2 of 6, which leaves one whole pixel; the second lies past the
    // end and reads as 0.
    auto six = utils::BytePointer::_new(bytesOf({0, 0, 1, 2, 3, 4}), 2);
    Rectangle two(0, 0, 2, 1);
    target->setPixels(&two, six.get());
    EXPECT_EQ(pixelAt(*target, 0, 0), std::vector<uint8_t>({1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(*target, 1, 0), std::vector<uint8_t>({0, 0, 0, 0}));
    two = Rectangle(0, 0, 2, 1);
    six->offset = -2;
    // From -2 the first pixel covers positions -2 to 1, which are two places before the data and
    // its two leading zeros. The second covers 2 to 5 and gets 1, 2, 3, 4.
    target->setPixels(&two, six.get());  // positions before the bytes read as 0
    EXPECT_EQ(pixelAt(*target, 0, 0), std::vector<uint8_t>({0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*target, 1, 0), std::vector<uint8_t>({1, 2, 3, 4}));
    two = Rectangle(0, 0, 2, 1);
    target->setPixels(&two, nullptr);  // no pointer reads as 0
    EXPECT_EQ(pixelAt(*target, 1, 0), std::vector<uint8_t>({0, 0, 0, 0}));
}

// --- blur and displacement ---

TEST(ImageDataUtilTest, BoxesAndBoxPasses) {
    // Box widths are odd so that each window has a centre. A box of width w adds (w² - 1) / 12 to
    // the variance: 3, 3 and 5 give 40 / 12, about 3.3, near the 4 that a sigma of 2 stands for.
    struct Case {
        double sigma;
        std::vector<double> boxes;
    } cases[] = {{2, {3, 3, 5}}, {1, {1, 1, 3}}, {4, {7, 7, 9}}, {0, {1, 1, 1}},
                 {1e5, {199999, 199999, 200001}}};  // n × wl² is past 32 bits
    for (auto& c : cases) EXPECT_EQ(ImageDataUtil::getBoxesForGaussianBlur_(c.sigma, 3), c.boxes) << c.sigma;

    std::vector<uint8_t> row = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> out(row.size());
    // The numbers are width, height, radius and channel. With radius 1 the red 255 at pixel 2 is
    // shared among pixels 1 to 3, 85 each.
    ImageDataUtil::boxBlurH_(row, out, 5, 1, 1, 0);
    EXPECT_EQ(std::vector<uint8_t>({out[0], out[4], out[8], out[12], out[16]}),
              std::vector<uint8_t>({0, 85, 85, 85, 0}));
    // Radius 0 makes a window of one pixel, so the channel is copied as it is.
    ImageDataUtil::boxBlurH_(row, out, 5, 1, 0, 0);
    EXPECT_EQ(out[8], 255);
    // A window wider than the row repeats the edge pixels and stays inside the arrays.
    ImageDataUtil::boxBlurH_(row, out, 5, 1, 10, 0);
    // Radius 10 makes a window of 21 entries. One of them is 255 and the repeated edges are 0, so
    // the result is 255 / 21, about 12.
    EXPECT_EQ(out[0], 12);
    // However wide the window, the pass costs a few steps a pixel: a radius of 2^30 over edges 100 and
    // 200 averages to their mean without walking the window.
    std::vector<uint8_t> edges = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0};
    ImageDataUtil::boxBlurH_(edges, out, 5, 1, 1 << 30, 0);
    EXPECT_EQ(std::vector<uint8_t>({out[0], out[4], out[8], out[12], out[16]}),
              std::vector<uint8_t>({150, 150, 150, 150, 150}));
    // The source pixel is the destination pixel less the destination point, (4 - 2, 5 - 3) = (2,
    // 2), so the offset in a row of 10 pixels is (2 * 10 + 2) * 4 = 88. With x = 1 it would be
    // column -1, reported as -1.
    EXPECT_EQ(ImageDataUtil::calculateSourceOffset_(Rectangle(0, 0, 10, 10), Vector2(2, 3), 4, 5), 88);
    EXPECT_EQ(ImageDataUtil::calculateSourceOffset_(Rectangle(0, 0, 10, 10), Vector2(2, 3), 1, 5), -1);
}

TEST(ImageDataUtilTest, StackBlurRowsAndFlatImages) {
    const std::pair<int, int> mul[] = {{0, 1}, {1, 171}, {2, 205}, {3, 293}, {4, 57}, {5, 373}, {255, 257}, {256, 1}};
    for (auto [r, m] : mul) EXPECT_EQ(StackBlur::MUL_TABLE[r], m) << r;

    auto row = makeImage(5, 1, {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    Rectangle r(0, 0, 5, 1);
    Vector2 p(0, 0);
    // The blur reads from one image and writes to another, so the source is a copy taken before
    // the call.
    auto src = row->clone();
    // Blur 2 across and 0 down at quality 1 is one horizontal pass over three pixels, which is why
    // 85 appears at 1, 2 and 3 and the ends stay 0.
    ImageDataUtil::gaussianBlur(*row, *src, r, p, 2, 0, 1);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(pixelAt(*row, x, 0)[0], (x == 0 || x == 4) ? 0 : 85) << x;
        EXPECT_EQ(pixelAt(*row, x, 0)[3], 255);
    }

    auto straight = makeImage(6, 6, flat(36, {100, 0, 0, 128}));
    r = Rectangle(0, 0, 6, 6);
    p = Vector2(0, 0);
    auto copy = straight->clone();
    ImageDataUtil::gaussianBlur(*straight, *copy, r, p, 4, 4, 3);
    // A flat picture should survive a blur. The tolerance covers the way through premultiplied
    // bytes, where 100 at alpha 128 is held as about 50 and scaled back.
    EXPECT_NEAR(pixelAt(*straight, 3, 3)[0], 100, 1);
    EXPECT_EQ(pixelAt(*straight, 3, 3)[3], 128);
    EXPECT_FALSE(straight->get_premultiplied());

    auto pre = makeImage(6, 6, flat(36, {50, 20, 10, 128}));
    pre->buffer->premultiplied = true;
    pre->buffer->format = PixelFormat::BGRA32;
    auto preSource = pre->clone();
    r = Rectangle(0, 0, 6, 6);
    p = Vector2(0, 0);
    ImageDataUtil::gaussianBlur(*pre, *preSource, r, p, 4, 4, 2);
    EXPECT_TRUE(pre->get_premultiplied());
    EXPECT_EQ(pre->version, 4);  // the two conversions, the copy into place and the blur
    // The bytes are read in storage order, so finding 50, 20, 10 in the same places shows that the
    // BGRA order was kept as well as the values.
    const auto px = pixelAt(*pre, 2, 2);
    EXPECT_NEAR(px[0], 50, 1);
    EXPECT_NEAR(px[1], 20, 1);
    EXPECT_NEAR(px[2], 10, 1);
    EXPECT_EQ(px[3], 128);
}

TEST(ImageDataUtilTest, BlurIntoAWindowChangesOnlyThatWindow) {
    auto image = makeImage(10, 10, flat(100, {9, 9, 9, 255}));
    auto src = makeImage(4, 4, flat(16, {200, 0, 0, 255}));
    // One blue corner keeps the source from being flat, so the blur has something to mix.
    src->setPixel32(0, 0, static_cast<int32_t>(0x0000FFFF));
    Rectangle r(0, 0, 4, 4);
    Vector2 p(3, 3);
    ImageDataUtil::gaussianBlur(*image, *src, r, p, 4, 4, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The 4 × 4 source lands on columns and rows 3 to 6. The value 9 marks the pixels that
            // the blur must not touch.
            const bool inside = x >= 3 && x < 7 && y >= 3 && y < 7;
            if (!inside) {
                EXPECT_EQ(pixelAt(*image, x, y), std::vector<uint8_t>({9, 9, 9, 255})) << x << "," << y;
            } else {
                EXPECT_NE(pixelAt(*image, x, y)[0], 9);
            }
        }
}

// The passes cover only what the visible pixels can reach: a square blurred in a clear raster gives the
// pixels it gives beside two corner dots that make the passes cover the whole raster, and a raster with
// nothing visible comes out clear (its invisible colours dropped, as the premultiplied passes drop them).
TEST(ImageDataUtilTest, BlurPassesCoverWhatTheVisiblePixelsReach) {
    // Each of the three passes spreads by the radius, so a pixel can influence others up to 3 * 4
    // = 12 away.
    const int n = 60, reach = 12;  // blur 8 (radius 4) at quality 3; the square is 27..33 on both axes
    auto blurred = [&](bool square, bool corners) {
        // The background has alpha 0 but colour 9, so it is invisible yet would show in the result
        // if the blur let its colour through.
        auto image = makeImage(n, n, flat(n * n, {9, 9, 9, 0}));
        // Having square in the loop condition turns the loop off when no square is wanted.
        for (int y = 27; square && y <= 33; ++y)
            for (int x = 27; x <= 33; ++x) image->setPixel32(x, y, static_cast<int32_t>(0xC0FF8040u));
        if (corners) {
            image->setPixel32(0, 0, static_cast<int32_t>(0xFF0000FFu));
            image->setPixel32(n - 1, n - 1, static_cast<int32_t>(0xFF0000FFu));
        }
        auto source = image->clone();
        Rectangle r(0, 0, n, n);
        Vector2 p(0, 0);
        ImageDataUtil::gaussianBlur(*image, *source, r, p, 8, 8, 3);
        return image;
    };
    auto spot = blurred(true, false);
    auto whole = blurred(true, true);
    const std::vector<uint8_t> clear = {0, 0, 0, 0};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixels within 12 of a dot are left out, as the dots themselves change them. The
            // blurred square spans 15 to 45, clear of the zones 0 to 12 and 47 to 59, so its whole
            // spread is compared.
            const bool nearCorner = (x <= reach && y <= reach) || (x >= n - 1 - reach && y >= n - 1 - reach);
            if (!nearCorner) {
                EXPECT_EQ(pixelAt(*spot, x, y), pixelAt(*whole, x, y)) << x << "," << y;
            }
            // The square reaches 3 from its centre at 30 and the blur 12 more, so beyond 15 on
            // either axis the result must be clear.
            const bool reached = std::abs(x - 30) <= 3 + reach && std::abs(y - 30) <= 3 + reach;
            if (!reached) {
                EXPECT_EQ(pixelAt(*spot, x, y), clear) << x << "," << y;
            }
        }
    EXPECT_NE(pixelAt(*spot, 30, 30)[3], 0);
    // Column 39 is six past the square's edge at 33, well inside the reach of 12.
    EXPECT_NE(pixelAt(*spot, 33 + 6, 30)[3], 0) << "spread past the square";

    auto empty = blurred(false, false);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) EXPECT_EQ(pixelAt(*empty, x, y), clear) << x << "," << y;
}

TEST(ImageDataUtilTest, DisplaceMap) {
    std::vector<uint8_t> bytes;
    // Red equals the column, so the red of a result tells which source column it was read from.
    for (int x = 0; x < 100; ++x) bytes.insert(bytes.end(), {uint8_t(x), 0, 0, 255});
    auto source = makeImage(100, 1, bytes);
    struct Case {
        uint8_t red;
        int shift;
    } cases[] = {{255, 4}, {0, -6}, {128, 0}};
    // The factor 0.1 of a 100-pixel width is 10 pixels, and a map value of 128 means no shift. Red
    // 255 gives 127 / 255 * 10 = 4.98 and reads 4 to the right; red 0 gives -5.02 and reads 6 to
    // the left, so both are rounded down.
    for (auto& c : cases) {
        auto map = makeImage(100, 1, flat(100, {c.red, 128, 0, 255}));
        auto target = makeImage(100, 1);
        ImageDataUtil::displaceMap(*target, *source, *map, Vector2(0, 0), Vector4(0.1, 0, 0, 0), Vector4(0, 0, 0, 0),
                                   false);
        EXPECT_EQ(pixelAt(*target, 50, 0)[0], 50 + c.shift) << int(c.red);
        // Samples beyond the source read as transparent 0.
        const int edge = c.shift > 0 ? 99 : 0;
        // With a shift of 4 the last column would read source column 103, and with -6 the first
        // would read -6. Without a shift no sample leaves the source.
        if (c.shift != 0) {
            EXPECT_EQ(pixelAt(*target, edge, 0), std::vector<uint8_t>({0, 0, 0, 0}));
        }
    }
    // A map shifted away reads transparent: alpha 0 leaves every pixel where it is.
    auto map = makeImage(10, 1, flat(10, {255, 128, 0, 255}));
    auto target = makeImage(100, 1);
    // The map is 10 wide and starts at 50, so it does not cover column 10, which must come through
    // unmoved.
    ImageDataUtil::displaceMap(*target, *source, *map, Vector2(50, 0), Vector4(0.1, 0, 0, 0), Vector4(0, 0, 0, 0), true);
    EXPECT_EQ(pixelAt(*target, 10, 0)[0], 10);
    // Halfway to alpha 255 is 127.5, cut down to 0x7F in the top byte.
    EXPECT_EQ(ImageDataUtil::lerpRGBA(0x00000000, 0xFF000000, 0.5), 0x7F000000u);
    // With both fractions 0 the result is the fourth value, so the arguments start from the far
    // corner, not the near one.
    EXPECT_EQ(ImageDataUtil::bilinear(1, 2, 3, 4, 0, 0), 4u);
}

}  // namespace
}  // namespace plat::graphics::_internal
