/*
 * Checks a bitmap's pixels on the CPU: construction, single and bulk reads and writes, channel and
 * threshold operations, drawing, fills, noise, encoding and loading. The tests build small bitmaps
 * of known colours, run one operation and compare all the pixels, or the stored bytes where
 * premultiplying matters. Where an exact result is hard to write down, a second route serves as
 * the measure: the platform image's own pixel calls, raw cairo, or the noise generator used
 * directly. An image version, raised by writes, is compared where an operation must change
 * nothing.
 */
#include "kite/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/Vector.h"
#include "kite/display/Bitmap.h"
#include "kite/display/_internal/PerlinNoise.h"
#include "kite/errors/Error.h"
#include "kite/filters/BitmapFilter.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/_internal/format/Base64.h"
#include "plat/app/Future.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Settling.h"
#include "plat/utils/TempDir.h"
#include "runtime/Anon.h"
#include "runtime/Convert.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using geom::Point;
using geom::Rectangle;

struct BitmapDataTest : KiteTest {
    // Takes the colour as uint32_t so that values such as 0xFF000000 can be written without a cast
    // at each call.
    static rt::Ref<BitmapData> filled(int32_t w, int32_t h, uint32_t argb, bool transparent = true) {
        return rt::make<BitmapData>(w, h, transparent, static_cast<int32_t>(argb));
    }
    // The stored bytes themselves: blue, green, red, alpha, with the colours premultiplied. They
    // show what getPixel32 hides by converting back. The bitmap must still have its image.
    static std::vector<uint8_t> bytes(const BitmapData& b) {
        const auto& data = b.image->buffer->data;
        return std::vector<uint8_t>(data->data(), data->data() + data->byteLength);
    }
    // Row by row through getPixel32, so the values are straight 0xAARRGGBB, with whatever rounding
    // the premultiplied storage caused.
    static std::vector<uint32_t> pixels(const BitmapData& b) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x) out.push_back(static_cast<uint32_t>(b.getPixel32(x, y)));
        return out;
    }
    static utils::ByteArray::Ref array(std::initializer_list<int> values) {
        auto a = utils::ByteArray::_new();
        for (int v : values) a->writeByte(v);
        // Writing moved the position to the end; back at 0, a reader starts with the first value.
        a->position = 0;
        return a;
    }
    // Fills the surface through raw cairo with straight RGBA.
    static void paint(const BitmapData::Surface& surface, double r, double g, double b, double a) {
        auto cr = native::plat_cairo_create(surface);
        native::plat_cairo_set_source_rgba(cr, r, g, b, a);
        native::plat_cairo_paint(cr);
        // Cairo may hold drawing back, so without the flush the bytes could still be the old ones
        // when a test reads them.
        native::plat_cairo_flush_target(cr);
    }
};

TEST_F(BitmapDataTest, ConstructionNormalisesSizeAndFill) {
    // A negative width counts as 0 while the height is kept. With no area there is no image, and
    // the bitmap is neither readable nor valid.
    auto empty = rt::make<BitmapData>(-5, 10);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, 10);
    Rectangle expected(0, 0, 0, 10);
    EXPECT_TRUE(empty->rect->equals(&expected));
    EXPECT_FALSE(empty->image);
    EXPECT_FALSE(empty->readable);
    EXPECT_FALSE(empty->isValid_);

    EXPECT_EQ(pixels(*rt::make<BitmapData>(2, 2)), std::vector<uint32_t>(4, 0xFFFFFFFF));
    // A transparent bitmap filled with alpha 0 loses the colour: premultiplied, it is all zero
    // bytes. An opaque bitmap ignores the alpha given and stores 0xFF, so the same fill is full
    // red below.
    EXPECT_EQ(bytes(*filled(2, 2, 0x00FF0000)), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(pixels(*filled(2, 2, 0x00FF0000, false)), std::vector<uint32_t>(4, 0xFFFF0000));
    // Red 0xFF at alpha 0x80 is stored as 0x80, in the order blue, green, red, alpha.
    EXPECT_EQ(bytes(*filled(1, 1, 0x80FF0000)), (std::vector<uint8_t>{0, 0, 0x80, 0x80}));

    try {
        // 40000 × 40000 × 4 is 6,400,000,000 bytes, more than an int32_t can count. This has to
        // end in an error and not in a small buffer of a wrapped size.
        rt::make<BitmapData>(40000, 40000);
        FAIL() << "a 40000 × 40000 bitmap was made";
    } catch (const rt::Thrown& e) {
        EXPECT_STREQ(e.what(), "Invalid constructor arguments for UInt8Array");
    }
}

TEST_F(BitmapDataTest, SurfaceDrawsIntoTheImageBytes) {
    auto b = filled(2, 2, 0);
    paint(b->getSurface(), 1, 0, 0, 0.5);
    // Cairo wrote into the image's bytes without the image knowing. surfaceChanged_ raises the
    // version, by which others can see that the pixels are new.
    const int32_t before = b->image->version;
    b->surfaceChanged_();
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(1, 1)), 0x80FF0000u);
    EXPECT_GT(b->image->version, before);

    // A context made on the old surface keeps the old bytes alive; the new image gets a surface of its own.
    auto stale = rt::make<plat::graphics::cairo::Cairo>(b->getSurface());
    b->fromImage_(filled(3, 1, 0)->image);
    // The bitmap has already moved on to the 3 by 1 image. This green goes to the old 2 by 2
    // bytes, which must still exist, and must not show in the new pixels.
    stale->setSourceRGBA(0, 1, 0, 1);
    stale->paint();
    stale->flush();
    stale = nullptr;
    paint(b->getSurface(), 0, 0, 1, 1);
    b->surfaceChanged_();
    EXPECT_EQ(pixels(*b), std::vector<uint32_t>(3, 0xFF0000FF));

    // After disposeImage the bitmap gives no surface and reads 0, yet the pixels are not gone: a
    // clone still copies them and is readable itself.
    b->disposeImage();
    EXPECT_FALSE(b->getSurface());
    EXPECT_EQ(b->getPixel32(0, 0), 0);
    auto copy = b->clone();
    EXPECT_TRUE(copy->readable);
    EXPECT_EQ(pixels(*copy), std::vector<uint32_t>(3, 0xFF0000FF));

    b->dispose();
    // dispose goes further and drops even the rectangle; a clone of what is left measures 0 by 0.
    EXPECT_FALSE(b->rect);
    auto gone = b->clone();
    EXPECT_EQ(gone->width, 0);
    EXPECT_EQ(gone->height, 0);
}

TEST_F(BitmapDataTest, PixelReadsAndWrites) {
    // What is read can differ from what was written, because colours are stored scaled by alpha.
    // At alpha 0x7F, red 0x12 = 18 becomes 18 × 127 / 255 = 8.96, stored as 8, and 8 × 255 / 127
    // reads back as 16, which is 0x10. At alpha 0 nothing of the colour is left.
    struct Case {
        uint32_t written, read;
    } cases[] = {{0x80FF0000, 0x80FF0000}, {0x7F123456, 0x7F103254}, {0xFF00FF00, 0xFF00FF00}, {0x00123456, 0}};
    for (const Case& c : cases) {
        auto b = filled(1, 1, 0);
        b->setPixel32(0, 0, static_cast<int32_t>(c.written));
        EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(0, 0)), c.read) << std::hex << c.written;
    }
    auto red = filled(1, 1, 0xFFFF0000);
    // A null rectangle means the whole bitmap. The bytes come out as alpha, red, green, blue and
    // not in the order of the storage.
    auto px = red->getPixels(nullptr);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->length, 4);
    EXPECT_EQ(std::vector<uint8_t>(px->getData(), px->getData() + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
}

// The inline single-pixel path agrees with the platform image's for every alpha and channel value, written
// and read, on transparent and opaque bitmaps; outside the bitmap it reads 0 and writes nothing.
TEST_F(BitmapDataTest, SinglePixelsMatchTheImageOperations) {
    constexpr auto ARGB = plat::math::PixelFormat::ARGB32;
    // b is written through the inline path and twin through the image's own call. Equal bytes are
    // not enough: the versions must agree too, so the inline path has to raise the version just as
    // the image does.
    for (bool transparent : {true, false}) {
        auto b = rt::make<BitmapData>(256, 256, transparent, 0);
        auto twin = rt::make<BitmapData>(256, 256, transparent, 0);
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) {
                // The row gives the alpha. Along a row red runs up, blue runs down, and green
                // steps by 7, which is odd and so meets all 256 values as well.
                const auto color = static_cast<int32_t>(uint32_t(a) << 24 | uint32_t(c) << 16 | (c * 7 & 0xFF) << 8 | (255 - c));
                b->setPixel32(c, a, color);
                twin->image->setPixel32(c, a, color, ARGB);
            }
        ASSERT_EQ(b->image->buffer->data->byteLength, twin->image->buffer->data->byteLength);
        EXPECT_EQ(std::memcmp(b->image->buffer->data->data(), twin->image->buffer->data->data(), 256 * 256 * 4), 0);
        EXPECT_EQ(b->image->version, twin->image->version);
        // Every stored byte pattern, the invalid ones (a colour above its alpha) included.
        uint8_t* bytes = b->image->buffer->data->data();
        // The alpha byte is i >> 8, so each row of the bitmap has one alpha. i = 200, for example,
        // stores a colour byte of 200 at alpha 0, which no premultiplied write would leave behind;
        // both readers must still agree on it.
        for (int i = 0; i < 256 * 256; ++i) {
            bytes[i * 4] = uint8_t(i), bytes[i * 4 + 1] = uint8_t(i * 3), bytes[i * 4 + 2] = uint8_t(i * 5);
            bytes[i * 4 + 3] = uint8_t(i >> 8);
        }
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(b->getPixel32(x, y), b->image->getPixel32(x, y, ARGB)) << x << "," << y;
    }
    auto b = filled(2, 2, 0xFF112233);
    const int32_t version = b->image->version;
    // One step over each edge, and INT32_MIN, where multiplying by the pixel size before checking
    // the range would overflow.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, 0}}) {
        b->setPixel32(x, y, 0);
        EXPECT_EQ(b->getPixel32(x, y), 0);
    }
    // Writes outside leave the version alone as well, so they do not make the image look changed.
    EXPECT_EQ(b->image->version, version);
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(1, 1)), 0xFF112233u);
}

// The inline single-pixel path keeps the address it resolved; every write to what that address rests
// on, by name or in C++, shows on the very next call, which then agrees with the platform image: reads
// give what the image reads and writes change the bytes the image would change. The bitmap's cache is
// primed before each write, and the objects it saw stay alive (except where the write frees them), so a
// stale address shows as a wrong value, or under ASan as a freed block.
TEST_F(BitmapDataTest, InlinePixelsSeeEveryLayoutWrite) {
    using plat::graphics::Image;
    using plat::graphics::ImageType;
    using plat::math::PixelFormat;
    constexpr auto ARGB = PixelFormat::ARGB32;
    plat::registerClasses();  // the image classes, written by name below
    // Writes a member the way code that only knows its name does. Such a write has to be noticed
    // by the bitmap just like an assignment in C++.
    auto set = [](const auto& object, const char* name, const rt::Dynamic& value) {
        rt::Reflect::setField(rt::Dynamic(object), name, value);
    };
    // A second bitmap of other colours whose parts the writes take.
    rt::Ref<BitmapData> other;
    // These three walk the chain from a bitmap to its bytes: the image's buffer, the buffer's data
    // view, and the byte object under the view, whose member b is the storage block. The cases
    // replace links of this chain or change the sizes, offsets and formats kept along it.
    auto buffer = [](BitmapData& b) { return b.image->buffer.value(); };
    auto view = [](BitmapData& b) { return b.image->buffer->data.value().view; };
    auto bytes = [](BitmapData& b) { return b.image->buffer->data->buffer.value(); };
    struct Case {
        const char* what;
        std::function<void(BitmapData&)> write;
    };
    // Many changes come twice, by name and in C++, since the two reach the member by different
    // routes and either could leave the old address in use.
    const Case cases[] = {
        {"bitmap image by name", [&](BitmapData& b) { set(&b, "image", other->image); }},
        {"bitmap image in C++", [&](BitmapData& b) { b.image = other->image; }},
        {"bitmap image dropped", [&](BitmapData& b) { b.image = nullptr; }},
        {"bitmap disposed", [&](BitmapData& b) { b.disposeImage(); }},
        {"image buffer by name", [&](BitmapData& b) { set(b.image, "buffer", buffer(*other)); }},
        {"image buffer in C++", [&](BitmapData& b) { b.image->buffer = buffer(*other); }},
        {"buffer data by name", [&](BitmapData& b) { set(buffer(b), "data", view(*other)); }},
        {"buffer data in C++", [&](BitmapData& b) { buffer(b)->data = other->image->buffer->data; }},
        {"view buffer by name", [&](BitmapData& b) { set(view(b), "buffer", bytes(*other)); }},
        {"view buffer in C++", [&](BitmapData& b) { view(b)->buffer = bytes(*other); }},
        {"storage in C++", [&](BitmapData& b) { bytes(b)->b = bytes(*other)->b; }},
        {"storage grows by name",
         [&](BitmapData& b) {
             // A 4 by 4 bitmap takes 64 bytes. Writing the value 1 at position 65536 forces the
             // block to grow, which can move its bytes to a new address.
             rt::Dynamic args[] = {1 << 16, 1};
             rt::Reflect::callMethod(rt::Reflect::field(rt::Dynamic(bytes(b)), "set"), args);
         }},
        {"storage grows in C++", [&](BitmapData& b) { bytes(b)->b->ensure(1 << 16); }},
        {"image and buffer size by name",
         [&](BitmapData& b) {
             // Half the former size: columns and rows 2 and 3 now lie outside, though their bytes
             // still exist.
             for (const char* name : {"width", "height"}) set(b.image, name, 2), set(buffer(b), name, 2);
         }},
        {"image size in C++", [&](BitmapData& b) { b.image->width = 2; }},
        {"buffer width in C++", [&](BitmapData& b) { buffer(b)->width = 2; }},
        {"negative sizes by name",
         [&](BitmapData& b) {
             // A range check made in unsigned numbers would take -1 as a huge size and let
             // coordinates from 0 upwards through.
             for (const char* name : {"width", "height"}) set(b.image, name, -1), set(buffer(b), name, -1);
         }},
        {"image offset by name", [&](BitmapData& b) { set(b.image, "offsetX", 1); }},
        {"image kind in C++", [&](BitmapData& b) { b.image->type = ImageType::CANVAS; }},
        {"image kind by name",
         [&](BitmapData& b) {
             set(b.image, "type", rt::Dynamic(rt::Type::resolveEnum("plat.graphics.ImageType")->value("CANVAS")));
         }},
        {"image row offset by name", [&](BitmapData& b) { set(b.image, "offsetY", 1); }},
        {"view offset by name", [&](BitmapData& b) { set(view(b), "byteOffset", 16); }},
        {"view length by name", [&](BitmapData& b) { set(view(b), "byteLength", 32); }},
        {"buffer format in C++", [&](BitmapData& b) { buffer(b)->format = PixelFormat::RGBA32; }},
        {"buffer depth by name", [&](BitmapData& b) { set(buffer(b), "bitsPerPixel", 24); }},
        {"buffer premultiplied by name", [&](BitmapData& b) { set(buffer(b), "premultiplied", false); }},
        {"buffer transparent by name", [&](BitmapData& b) { set(buffer(b), "transparent", false); }},
    };
    // The current storage block's bytes (none without one).
    auto storage = [&](BitmapData& b) {
        // Any link may be missing after a case has dropped it, so each is tested on the way down.
        // The bytes are returned as a copy, so that a later write does not alter a result already
        // taken.
        const Image* i = b.image.get();
        if (!i || !i->buffer || !i->buffer->data || !i->buffer->data->buffer) return std::vector<uint8_t>();
        return bytes(b)->b->bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = filled(4, 4, 0x80336699);
        // Another size of the same bitmap would show less: with equal sizes, only the colours can
        // tell whether a pixel came from the old or the new storage.
        other = filled(4, 4, 0xC0FF8040);
        other->setPixel32(3, 3, static_cast<int32_t>(0x40102030));
        // This write and the read below make the bitmap resolve and keep its address before the
        // case changes anything.
        b->setPixel32(1, 2, static_cast<int32_t>(0xFF00FF00));
        ASSERT_EQ(static_cast<uint32_t>(b->getPixel32(1, 2)), 0xFF00FF00u);
        // Everything the first calls resolved through stays alive, so a stale address reads old bytes.
        const auto kept = std::make_tuple(b->image, buffer(*b), view(*b), bytes(*b), bytes(*b)->b.value());
        c.write(*b);
        // Runs one pixel beyond the 4 by 4 area on every side, so edges that a case has moved are
        // covered from both directions.
        for (int32_t y = -1; y <= 4; ++y)
            for (int32_t x = -1; x <= 4; ++x) {
                // The image knows nothing of the bitmap's readable flag. When the bitmap is
                // unreadable or has no image, the expected read is therefore 0 and not what the
                // image would answer.
                const bool usable = b->readable && b->image;
                EXPECT_EQ(b->getPixel32(x, y), usable ? b->image->getPixel32(x, y, ARGB) : 0) << x << "," << y;
                // The colour depends on x and y, so a write that lands on the wrong pixel gives
                // different bytes.
                const auto color = static_cast<int32_t>(0x7F000000u | uint32_t(x * 40 + y * 9) << 8 | 0xA5);
                const std::vector<uint8_t> before = storage(*b);
                b->setPixel32(x, y, color);
                const std::vector<uint8_t> inlined = storage(*b);
                // Without a usable image there is nothing to compare with; the write must simply
                // have changed nothing.
                if (!usable) {
                    EXPECT_EQ(inlined, before);
                    continue;
                }
                // Puts the bytes back as they were before the inline write, so that the image's
                // own write starts from the same state. Without this the second write could hide a
                // byte the first one missed or wrongly touched.
                std::copy(before.begin(), before.end(), bytes(*b)->b->bytes.begin());
                b->image->setPixel32(x, y, color, ARGB);
                EXPECT_EQ(inlined, storage(*b)) << x << "," << y;
            }
    }
    other = nullptr;
}

TEST_F(BitmapDataTest, SetPixelsChecksTheBytesLeft) {
    Rectangle r(0, 0, 2, 2);
    auto b = filled(2, 2, 0);
    // Expects error 2030 and, after it, an untouched bitmap. The 15 bytes of the first case would
    // be enough for three pixels, so the length has to be checked before the first pixel is
    // written.
    auto expectEof = [&](const utils::ByteArray::Ref& a) {
        try {
            b->setPixels(&r, a);
            FAIL() << "no error";
        } catch (const rt::Thrown& e) {
            auto error = e.value().as<errors::Error>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorID, 2030);
            EXPECT_EQ(error->message.str(), "End of file was encountered.");
        }
        EXPECT_EQ(pixels(*b), std::vector<uint32_t>(4, 0));
    };
    auto short15 = utils::ByteArray::_new();
    for (int i = 0; i < 15; ++i) short15->writeByte(0xFF);
    short15->position = 0;
    expectEof(short15);
    auto past = utils::ByteArray::_new();
    for (int i = 0; i < 16; ++i) past->writeByte(0xFF);
    // The position may lie past the end: 16 - 20 = -4 bytes are left, which has to count as too
    // few. Taken as an unsigned number it would look like plenty.
    past->position = 20;
    expectEof(past);
    past->position = 0;
    b->setPixels(&r, past);
    EXPECT_EQ(pixels(*b), std::vector<uint32_t>(4, 0xFFFFFFFF));
    EXPECT_EQ(past->position, 0);  // not advanced
}

// A rectangle reaching outside the bitmap gives one value per pixel of the rectangle: the pixels that
// exist first, packed at the width of the part inside, then zeros.
TEST_F(BitmapDataTest, VectorsAndPixelsOfARectangleReachingOutside) {
    auto b = filled(2, 2, 0);
    // The digits are column and row: p10 is the right pixel of the top row.
    const uint32_t p00 = 0xFF112233, p10 = 0xFF445566, p01 = 0xFF778899, p11 = 0xFFAABBCC;
    b->setPixel32(0, 0, static_cast<int32_t>(p00));
    b->setPixel32(1, 0, static_cast<int32_t>(p10));
    b->setPixel32(0, 1, static_cast<int32_t>(p01));
    b->setPixel32(1, 1, static_cast<int32_t>(p11));
    // Rectangle(1, 0, 5, 5) asks for 25 values but covers only the right column of the bitmap, so
    // p10 and p11 come first, side by side, and 23 zeros follow. The zeros are not placed where
    // the missing pixels would be.
    struct Case {
        Rectangle area;
        std::vector<uint32_t> first;  // then zeros up to width × height of the area
    } cases[] = {
        {Rectangle(1, 0, 5, 5), {p10, p11}},
        {Rectangle(-1, -1, 3, 3), {p00, p10, p01, p11}},
        {Rectangle(0, 1, 4, 1), {p01, p11}},
        {Rectangle(5, 5, 2, 3), {}},
        {Rectangle(0, 0, 2.9, 1.5), {p00, p10}},  // 4 values: the count is truncated once, 2.9 × 1.5
    };
    for (const Case& c : cases) {
        // 2.9 × 1.5 = 4.35 gives 4 values. Truncating the sides first would give 2 × 1 = 2.
        const auto n = static_cast<size_t>(c.area.width * c.area.height);
        std::vector<uint32_t> expected = c.first;
        expected.resize(n, 0);
        Rectangle area = c.area;
        auto v = b->getVector(&area);
        ASSERT_TRUE(v);
        std::vector<uint32_t> got;
        for (int32_t i = 0; i < v->get_length(); ++i) got.push_back(static_cast<uint32_t>(v->get(i)));
        EXPECT_EQ(got, expected) << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height;
        auto bytes = b->getPixels(&area);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->length, static_cast<int32_t>(4 * n));
        // The reads start without setting a position, so getPixels has to hand the array back
        // standing at its beginning.
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(bytes->readUnsignedInt(), expected[i]) << i;
    }
}

// threshold never asks whether a bitmap is readable: an unreadable source with its image still there
// gives the count and the pixels of a readable one.
TEST_F(BitmapDataTest, ThresholdReadsAnUnreadableSource) {
    for (bool readable : {true, false}) {
        auto source = filled(3, 1, 0xFF800000);
        source->setPixel32(1, 0, static_cast<int32_t>(0xFF100000));
        source->setPixel32(2, 0, static_cast<int32_t>(0xFFF00000));
        // Makes the bitmap unreadable but leaves its image in place, which is all that threshold
        // needs.
        if (!readable) source->disposeImage();
        auto dest = filled(3, 1, 0xFF000000);
        Rectangle all(0, 0, 3, 1);
        Point origin;
        // The mask keeps only red. 0x80 and 0xF0 reach the threshold 0x80 and turn green; 0x10
        // does not and, as copySource is on, arrives unchanged from the source.
        const int32_t count = dest->threshold(source.get(), &all, &origin, rt::String(">="), 0x00800000,
                                              static_cast<int32_t>(0xFF00FF00), 0x00FF0000, true);
        EXPECT_EQ(count, 2) << readable;
        EXPECT_EQ(pixels(*dest), (std::vector<uint32_t>{0xFF00FF00, 0xFF100000, 0xFF00FF00})) << readable;
    }
}

TEST_F(BitmapDataTest, CompareGivesCodesOrADifferenceBitmap) {
    auto red = filled(1, 1, 0xFFFF0000), blue = filled(1, 1, 0xFF0000FF), half = filled(1, 1, 0x80FF0000);
    auto unreadable = filled(1, 1, 0xFFFF0000);
    unreadable->disposeImage();
    // A number instead of a bitmap tells why there is no difference image: 0 for equal pixels, -1
    // for no bitmap, -2 for an unreadable one, -3 for unequal widths and -4 for unequal heights.
    EXPECT_EQ(red->compare(red.get()).toInt(), 0);
    EXPECT_EQ(red->compare(nullptr).toInt(), -1);
    EXPECT_EQ(red->compare(unreadable.get()).toInt(), -2);
    EXPECT_EQ(filled(3, 3, 0)->compare(filled(4, 3, 0).get()).toInt(), -3);
    EXPECT_EQ(filled(3, 3, 0)->compare(filled(3, 4, 0).get()).toInt(), -4);
    EXPECT_EQ(filled(3, 3, 0xFF123456)->compare(filled(3, 3, 0xFF123456).get()).toInt(), 0);
    struct Case {
        rt::Ref<BitmapData> a, b;
        // Red against blue gives the size of each colour's difference, FF in red and in blue, with
        // full alpha. Half and red have the same colour, so the result is white with the alpha
        // difference: 0x80 - 0xFF is -0x7F, which is 0x81 as a byte.
        uint32_t difference;
    } cases[] = {{red, blue, 0xFFFF00FF}, {half, red, 0x81FFFFFF}};
    for (const Case& c : cases) {
        // compare answers a Dynamic, which holds either a code or a bitmap; as gives null if it is
        // not a bitmap.
        auto result = c.a->compare(c.b.get()).as<BitmapData>();
        ASSERT_TRUE(result);
        EXPECT_EQ(static_cast<uint32_t>(result->getPixel32(0, 0)), c.difference);
    }
}

TEST_F(BitmapDataTest, HitTestThresholds) {
    auto b = filled(2, 2, 0);
    Point origin;
    EXPECT_TRUE(b->hitTest(origin, -1, rt::box(Point(1, 1))));   // signed: a transparent pixel exceeds -1
    EXPECT_FALSE(b->hitTest(origin, 0, rt::box(Point(1, 1))));
    EXPECT_FALSE(b->hitTest(origin, -1, rt::box(Rectangle(0, 0, 2, 2))));  // unsigned: -1 is never exceeded
    b->setPixel32(1, 1, static_cast<int32_t>(0xFF000000));
    EXPECT_TRUE(b->hitTest(origin, 0, rt::box(Rectangle(1, 1, 1, 1))));
    EXPECT_FALSE(b->hitTest(origin, 0, rt::box(Rectangle(0, 0, 1, 1))));
    auto other = filled(2, 2, 0xFF000000);
    // Placed at (1, 1), the other bitmap's first pixel meets the only opaque pixel of b. Placed at
    // (-1, -1), it overlaps b only at (0, 0), which is transparent, so there is no hit.
    Point at(1, 1);
    EXPECT_TRUE(b->hitTest(origin, 0, rt::Dynamic(other), &at));
    Point away(-1, -1);
    EXPECT_FALSE(b->hitTest(origin, 0, rt::Dynamic(other), &away));
}

TEST_F(BitmapDataTest, PaletteMapAndHistogram) {
    auto b = filled(2, 1, 0xFF102030);
    auto reds = rt::make<rt::Array>();
    // Only the entry for red 0x10 has a colour; the others are 0. An entry holds the value already
    // in its place in the pixel, 0x00AA0000 and not 0xAA.
    for (int i = 0; i < 256; ++i) reds->push(rt::Dynamic(i == 0x10 ? 0x00AA0000 : 0));
    Rectangle all(0, 0, 2, 1);
    Point origin;
    // The bitmap is source and target at once. Channels without a table keep their value, so
    // 0xFF102030 becomes 0xFFAA2030.
    b->paletteMap(b.get(), &all, &origin, reds.get());
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(1, 0)), 0xFFAA2030u);
    // The first index is the channel, with alpha at 0, red at 1 and blue at 3; the second is the
    // value. Both pixels are alike, so each count is 2.
    auto h = b->histogram();
    EXPECT_EQ(h[0][255], 2);
    EXPECT_EQ(h[1][0xAA], 2);
    EXPECT_EQ(h[3][0x30], 2);

    // A source rectangle reaching outside the source maps its missing pixels as 0.
    auto alphas = rt::make<rt::Array>();
    for (int i = 0; i < 256; ++i) alphas->push(rt::Dynamic(static_cast<int32_t>(0xFF000000u)));
    auto wide = filled(3, 1, 0);
    Rectangle over(0, 0, 3, 1);
    // The source now has red 0xAA, whose entry in reds is 0, which gives 0xFF002030 twice. The
    // third pixel does not exist in the source and is looked up as 0: red entry 0 and alpha entry
    // 0xFF000000 give opaque black.
    wide->paletteMap(b.get(), &over, &origin, reds.get(), nullptr, nullptr, alphas.get());
    EXPECT_EQ(pixels(*wide), (std::vector<uint32_t>{0xFF002030, 0xFF002030, 0xFF000000}));
}

TEST_F(BitmapDataTest, NoiseIsRepeatableAndStaysInChannels) {
    auto a = filled(4, 4, 0), b = filled(4, 4, 0);
    a->noise(42);
    b->noise(42);
    EXPECT_EQ(pixels(*a), pixels(*b));
    // With the low and high bounds both 10 the generator has no choice, so every colour byte is
    // 0x0A.
    a->noise(1, 10, 10);
    EXPECT_EQ(pixels(*a), std::vector<uint32_t>(16, 0xFF0A0A0A));
    // The high bound 1000 does not fit in a byte. A red value left that large would run into the
    // alpha bits, so full alpha on every pixel shows that the values stay in their channels.
    a->noise(7, 0, 1000, 7);
    for (uint32_t p : pixels(*a)) EXPECT_EQ(p >> 24, 0xFFu);
}

// A filter whose result is a copy of the bitmap it reads.
struct CopyFilter : filters::BitmapFilter {
    rt::Ref<BitmapData> applyFilter_(const rt::Ref<BitmapData>& dest, const rt::Ref<BitmapData>& source,
                                     const Rectangle& sourceRect, const Point& destPoint) override {
        dest->copyPixels(source.get(), &sourceRect, &destPoint);
        return dest;
    }
};

TEST_F(BitmapDataTest, ApplyFilterReadsTheSource) {
    // The target starts blue, so a filter that was given the target's own pixels to read would
    // leave it blue.
    auto target = filled(2, 2, 0xFF0000FF), source = filled(2, 2, 0xFFFF0000);
    CopyFilter filter;
    target->applyFilter(source.get(), Rectangle(0, 0, 2, 2), Point(), &filter);
    EXPECT_EQ(pixels(*target), std::vector<uint32_t>(4, 0xFFFF0000));
}

TEST_F(BitmapDataTest, DrawingBitmaps) {
    // Into itself: the same as from an identical copy.
    auto self = filled(4, 1, 0), twin = filled(4, 1, 0), other = filled(4, 1, 0);
    for (int x = 0; x < 4; ++x) {
        self->setPixel32(x, 0, static_cast<int32_t>(0xFF000000u | (x * 60) << 16));
        twin->setPixel32(x, 0, static_cast<int32_t>(0xFF000000u | (x * 60) << 16));
        other->setPixel32(x, 0, static_cast<int32_t>(0xFF000000u | (x * 60) << 16));
    }
    // Moves the drawing one pixel to the right. Copying left to right within the same bytes would
    // read pixels it had just written; the twin, drawn from a separate copy, shows what the result
    // has to be.
    geom::Matrix shift(1, 0, 0, 1, 1, 0);
    self->draw(self.get(), &shift);
    twin->draw(other.get(), &shift);
    EXPECT_EQ(pixels(*self), pixels(*twin));

    auto checker = filled(2, 2, 0xFF000000);
    // -1 is 0xFFFFFFFF, opaque white.
    checker->setPixel32(1, 0, -1);
    checker->setPixel32(0, 1, -1);
    geom::Matrix scale(4, 0, 0, 4, 0, 0);
    // True only if each source pixel became a clean 4 by 4 block. A single blended pixel at a
    // border is enough to fail.
    auto blocks = [&](const BitmapData& b) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (static_cast<uint32_t>(b.getPixel32(x, y)) != static_cast<uint32_t>(checker->getPixel32(x / 4, y / 4)))
                    return false;
        return true;
    };
    auto sharp = filled(8, 8, 0);
    sharp->draw(checker.get(), &scale);
    EXPECT_TRUE(blocks(*sharp));
    auto low = filled(8, 8, 0);
    // Smoothing is asked for here, but LOW quality overrules it, so the blocks stay sharp.
    low->drawWithQuality(checker.get(), &scale, nullptr, std::nullopt, nullptr, true, StageQuality::LOW);
    EXPECT_TRUE(blocks(*low));

    auto smooth = filled(8, 8, 0);
    smooth->draw(checker.get(), &scale, nullptr, std::nullopt, nullptr, true);
    auto oracle = native::plat_cairo_image_create(8, 8);
    {
        // Draws the same scaled checker with cairo directly and its good filter. The inner block
        // lets go of the cairo context before the pixels are compared.
        auto cr = native::plat_cairo_create(oracle);
        native::plat_cairo_set_matrix(cr, {4, 0, 0, 4, 0, 0});
        auto pattern = native::plat_cairo_pattern_create_for_surface(checker->getSurface());
        native::plat_cairo_pattern_set_filter(pattern, cv::FILTER_GOOD);
        native::plat_cairo_set_source(cr, pattern);
        native::plat_cairo_paint(cr);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(native::plat_cairo_read_pixel(smooth->getSurface(), x, y), native::plat_cairo_read_pixel(oracle, x, y))
                << x << "," << y;

    auto blue = filled(1, 1, 0xFF0000FF), target = filled(1, 1, 0);
    // The multipliers are all 1 and 255 is added to red, so blue 0xFF0000FF becomes 0xFFFF00FF.
    geom::ColorTransform redOffset(1, 1, 1, 1, 255, 0, 0, 0);
    target->draw(blue.get(), nullptr, &redOffset);
    EXPECT_EQ(static_cast<uint32_t>(target->getPixel32(0, 0)), 0xFFFF00FFu);

    auto hidden = filled(1, 1, 0xFF00FF00), untouched = filled(1, 1, 0xFF0000FF);
    // A source of no alpha is skipped altogether: the version stays the same too, so the target
    // does not count as changed.
    hidden->worldAlpha_ = 0;
    const int32_t version = untouched->image->version;
    untouched->draw(hidden.get());
    EXPECT_EQ(static_cast<uint32_t>(untouched->getPixel32(0, 0)), 0xFF0000FFu);
    EXPECT_EQ(untouched->image->version, version);
}

TEST_F(BitmapDataTest, EncodeAppendsPngBytes) {
    auto b = filled(12, 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) b->setPixel32(x, y, static_cast<int32_t>(0xFF000000u | y * 20 << 8 | x * 20));
    auto out = array({1, 2, 3});
    // The helper leaves the position at 0. At 3, the encoded bytes follow the three already there
    // instead of overwriting them.
    out->position = 3;
    auto same = b->encode_(&*b->rect, plat::graphics::ImageFileFormat::PNG, 90, out);
    EXPECT_EQ(same.get(), out.get());
    ASSERT_GT(out->length, 3);
    EXPECT_EQ(out->getData()[0], 1);
    // A PNG starts with the byte 0x89 and then the letters PNG, so a P at index 4 means that the
    // file starts at index 3.
    EXPECT_EQ(out->getData()[4], 'P');
    auto png = utils::ByteArray::_new();
    // Takes the PNG alone, without the three leading bytes, so that decoding it proves the
    // appended part is complete.
    png->writeBytes(out.get(), 3, out->length - 3);
    EXPECT_EQ(pixels(*BitmapData::fromBytes(png)), pixels(*b));

    // The corner is rounded to the nearest pixel and the size rounded up: 0.4 gives column 0, 0.6
    // gives row 1, 10.2 gives a width of 11 and 5.0 a height of 5. This is why row 0 of the cut is
    // compared with row 1 of the bitmap.
    Rectangle part(0.4, 0.6, 10.2, 5.0);
    auto cut = BitmapData::fromBytes(b->encode_(&part, plat::graphics::ImageFileFormat::PNG, 90));
    ASSERT_EQ(cut->width, 11);
    ASSERT_EQ(cut->height, 5);
    EXPECT_EQ(cut->getPixel32(3, 0), b->getPixel32(3, 1));
    EXPECT_EQ(cut->getPixel32(10, 4), b->getPixel32(10, 5));

    // A plain object is not one of the encoder options, so there is no format to choose and the
    // answer is null.
    auto options = rt::make<rt::Anon>();
    EXPECT_FALSE(b->encode(&*b->rect, rt::Dynamic(options)));
    // An endless rectangle gives null as well, before its size is used for anything.
    Rectangle endless(0, 0, std::numeric_limits<double>::infinity(), 1);
    EXPECT_FALSE(b->encode_(&endless, plat::graphics::ImageFileFormat::PNG, 90));
}

TEST_F(BitmapDataTest, ReachableByName) {
    // The third argument makes the bitmap opaque, so the colour given without alpha reads back as
    // 0xFFFF0000.
    rt::Dynamic args[] = {2, 2, false, 0x00FF0000};
    rt::Dynamic b(rt::Type::createInstance("kite.display.BitmapData", args));
    ASSERT_TRUE(b.as<BitmapData>());
    rt::Dynamic at[] = {1, 1};
    EXPECT_EQ(static_cast<uint32_t>(rt::Reflect::callMethod(rt::Reflect::field(b, "getPixel32"), at).toInt()),
              0xFFFF0000u);
    EXPECT_EQ(rt::Reflect::field(b, "__drawableType").toInt(), 0);
    EXPECT_TRUE(rt::Reflect::field(b, "__isValid").asBool());

    rt::Dynamic bitmap(rt::Type::createInstance("kite.display.Bitmap", {}));
    // smoothing is set first on purpose: assigning bitmapData by name clears it again, which shows
    // that the setter ran and the value was not merely stored.
    rt::Reflect::setField(bitmap, "smoothing", true);
    rt::Reflect::setField(bitmap, "bitmapData", b);
    EXPECT_EQ(bitmap.as<Bitmap>()->get_bitmapData(), b.as<BitmapData>());
    EXPECT_FALSE(bitmap.as<Bitmap>()->smoothing);
    EXPECT_EQ(rt::Reflect::field(bitmap, "__imageVersion").toInt(), -1);
}

// Pixels as vectors of 0xAARRGGBB values, row by row; a vector short of the rectangle writes nothing.
TEST_F(BitmapDataTest, VectorsOfPixelsGoBothWays) {
    auto b = filled(3, 2, 0);
    auto values = rt::make<_Vector::IntVector>();
    for (uint32_t v : {0xFF112233u, 0x80FF0000u, 0x00ABCDEFu, 0xFFFFFFFFu}) values->push(static_cast<int32_t>(v));
    // Covers the two right columns, so the four values fill those and the left column has to stay
    // 0.
    Rectangle right(1, 0, 2, 2);
    b->setVector(&right, values);
    auto read = [](const Vector<int32_t>& v) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < v->get_length(); ++i) out.push_back(static_cast<uint32_t>(v->get(i)));
        return out;
    };
    // 0x00ABCDEF comes back as 0, since at alpha 0 the colour is not kept.
    EXPECT_EQ(read(b->getVector(&right)), (std::vector<uint32_t>{0xFF112233, 0x80FF0000, 0, 0xFFFFFFFF}));
    EXPECT_EQ(read(b->getVector(nullptr)), (std::vector<uint32_t>{0, 0xFF112233, 0x80FF0000, 0, 0, 0xFFFFFFFF}));
    // The vector returned is fixed: a caller can change its values but not push to it.
    EXPECT_TRUE(b->getVector(nullptr)->fixed);

    // Three values against the six pixels of the whole bitmap. The shortage has to be found before
    // anything is written, so the pixels are compared as a whole afterwards.
    values->set_length(3);
    auto before = pixels(*b);
    try {
        b->setVector(&*b->rect, values);
        FAIL() << "no error";
    } catch (const rt::Thrown& e) {
        auto error = e.value().as<errors::Error>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorID, 2030);
    }
    EXPECT_EQ(pixels(*b), before);
}

// One channel of the source into one channel of this bitmap, the other three kept; a code that names no
// channel does nothing.
TEST_F(BitmapDataTest, CopyChannelTakesOneChannelAcross) {
    auto source = filled(2, 1, 0);
    source->setPixel32(0, 0, static_cast<int32_t>(0xFF336699u));
    source->setPixel32(1, 0, static_cast<int32_t>(0xFFCC8844u));
    struct Case {
        Rectangle from;
        Point to;
        // A channel is named by one bit: 1 red, 2 green, 4 blue, 8 alpha. 3 has two bits set and
        // 16 names nothing, so both leave the target black.
        int32_t sourceChannel, destChannel;
        uint32_t first, second;
    };
    const Case cases[] = {
        {Rectangle(0, 0, 2, 1), Point(), 1, 4, 0xFF000033, 0xFF0000CC},
        {Rectangle(1, 0, 1, 1), Point(), 2, 1, 0xFF880000, 0xFF000000},
        {Rectangle(0, 0, 1, 1), Point(1, 0), 4, 2, 0xFF000000, 0xFF009900},
        {Rectangle(0, 0, 2, 1), Point(), 4, 8, 0x99000000, 0x44000000},
        {Rectangle(0, 0, 2, 1), Point(), 8, 2, 0xFF00FF00, 0xFF00FF00},
        {Rectangle(0, 0, 2, 1), Point(), 3, 2, 0xFF000000, 0xFF000000},
        {Rectangle(0, 0, 2, 1), Point(), 1, 16, 0xFF000000, 0xFF000000},
    };
    for (const Case& c : cases) {
        // The target starts as opaque black, so any byte that is not 0 outside alpha must have
        // come from the source. In the first case red 0x33 lands in blue and gives 0xFF000033.
        auto dest = filled(2, 1, 0xFF000000);
        dest->copyChannel(source.get(), &c.from, &c.to, c.sourceChannel, c.destChannel);
        EXPECT_EQ(pixels(*dest), (std::vector<uint32_t>{c.first, c.second}))
            << c.sourceChannel << " to " << c.destChannel;
    }
}

// Each channel becomes (destination × (256 − m) + source × m) / 256, truncated.
TEST_F(BitmapDataTest, MergeMixesChannelsByTheirMultipliers) {
    struct Case {
        uint32_t dest, source;
        // 256 takes the source whole and 0 keeps the destination. In the last case blue is (0x30 ×
        // 192 + 0xC0 × 64) / 256 = 84, which is 0x54. With 128, red 255 gives 127.5, cut to 0x7F.
        int32_t r, g, b, a;
        uint32_t result;
    };
    const Case cases[] = {
        {0xFF000000, 0xFFFF0000, 128, 128, 128, 128, 0xFF7F0000},
        {0xFF102030, 0xFF4080C0, 256, 256, 256, 256, 0xFF4080C0},
        {0xFF102030, 0xFF4080C0, 0, 0, 0, 0, 0xFF102030},
        {0xFF102030, 0xFF4080C0, 256, 0, 64, 256, 0xFF402054},
    };
    for (const Case& c : cases) {
        // The destination has a second pixel that the merge must leave alone: the point (1, 0)
        // sends the single source pixel to the right one, so the left has to keep its colour.
        auto dest = filled(2, 1, c.dest), source = filled(1, 1, c.source);
        Rectangle all(0, 0, 1, 1);
        Point second(1, 0);
        dest->merge(source.get(), &all, &second, c.r, c.g, c.b, c.a);
        EXPECT_EQ(pixels(*dest), (std::vector<uint32_t>{c.dest, c.result})) << std::hex << c.source;
    }
    auto dest = filled(1, 1, 0xFF000000), unreadable = filled(1, 1, 0xFFFF0000);
    unreadable->disposeImage();
    Rectangle all(0, 0, 1, 1);
    Point origin;
    // Even full multipliers take nothing from an unreadable source; the destination stays black.
    // This is unlike threshold, which does read such a source.
    dest->merge(unreadable.get(), &all, &origin, 256, 256, 256, 256);
    EXPECT_EQ(static_cast<uint32_t>(dest->getPixel32(0, 0)), 0xFF000000u);
}

// The masked source pixel against the threshold, compared channel by channel in the order red, green,
// blue, alpha; passing pixels take the colour, the others keep theirs or, with copySource, the source's.
TEST_F(BitmapDataTest, ThresholdTestsMaskedPixelsAndCountsThem) {
    auto source = filled(4, 1, 0);
    // Reds below, at and just above the threshold 0x80 used in the cases, and a last pixel with
    // full red but only half alpha.
    const uint32_t src[4] = {0xFF100000, 0xFF800000, 0xFF900000, 0x80FF0000};
    for (int x = 0; x < 4; ++x) source->setPixel32(x, 0, static_cast<int32_t>(src[x]));
    constexpr uint32_t B = 0xFF0000FF, G = 0xFF00FF00;
    struct Case {
        const char* op;
        // With the mask 0xFFFF0000 and the threshold 0x80800000, red decides first: 0x10 fails
        // although its alpha is high. 0x80 ties in red, and then alpha 0xFF above 0x80 lets it
        // pass. That gives three passing pixels.
        uint32_t threshold, mask;
        bool copySource;
        // Where the source's first pixel lands. At (2, 0) only two source pixels still fit into
        // the target, and only those are tested and counted.
        Point at;
        int32_t count;
        std::vector<uint32_t> result;
    };
    const Case cases[] = {
        {"<", 0x00800000, 0x00FF0000, false, Point(), 1, {G, B, B, B}},
        {"<=", 0x00800000, 0x00FF0000, false, Point(), 2, {G, G, B, B}},
        {">", 0x00800000, 0x00FF0000, false, Point(), 2, {B, B, G, G}},
        {">=", 0x00800000, 0x00FF0000, false, Point(), 3, {B, G, G, G}},
        {"==", 0x00800000, 0x00FF0000, false, Point(), 1, {B, G, B, B}},
        {"!=", 0x00800000, 0x00FF0000, false, Point(), 3, {G, B, G, G}},
        {"==", 0x00800000, 0x00FF0000, true, Point(), 1, {src[0], G, src[2], src[3]}},
        // Alpha compares last: a high alpha does not lift a low red above the threshold.
        {">", 0x80800000, 0xFFFF0000, false, Point(), 3, {B, G, G, G}},
        {"<", 0x00800000, 0x00FF0000, false, Point(2, 0), 1, {B, B, G, B}},
        {"~", 0x00800000, 0x00FF0000, false, Point(), 0, {B, B, B, B}},
    };
    for (const Case& c : cases) {
        // Starts in blue, so a pixel that is still blue was neither coloured nor copied. An
        // operator that is not known, as in the last case, colours nothing and counts 0.
        auto dest = filled(4, 1, B);
        Rectangle all(0, 0, 4, 1);
        EXPECT_EQ(dest->threshold(source.get(), &all, &c.at, rt::String(c.op), static_cast<int32_t>(c.threshold), G,
                                  static_cast<int32_t>(c.mask), c.copySource),
                  c.count)
            << c.op << " " << std::hex << c.threshold;
        EXPECT_EQ(pixels(*dest), c.result) << c.op << " " << std::hex << c.threshold;
    }
    auto dest = filled(4, 1, B);
    Rectangle past(5, 0, 1, 1);
    Point origin;
    EXPECT_EQ(dest->threshold(source.get(), &past, &origin, rt::String("!="), 0), 0) << "a rectangle past the source";
    Rectangle all(0, 0, 4, 1);
    Point beyond(5, 0);
    EXPECT_EQ(dest->threshold(source.get(), &all, &beyond, rt::String("!="), 0), 0) << "a point past this bitmap";
}

TEST_F(BitmapDataTest, ColorBoundsFrameTheMatchingPixels) {
    auto block = filled(8, 6, 0);
    Rectangle red(2, 1, 5, 4);
    block->fillRect(&red, static_cast<int32_t>(0xFFFF0000u));
    auto single = filled(8, 6, 0);
    single->setPixel32(3, 5, static_cast<int32_t>(0xFFFF0000u));
    auto opaque = filled(8, 6, 0xFF000000, false);
    opaque->fillRect(&red, static_cast<int32_t>(0xFFFF0000u));
    struct Case {
        const char* name;
        rt::Ref<BitmapData> bitmap;
        // A pixel matches when its bits under mask equal color. With find true the rectangle
        // frames the matching pixels, with find false the others: everything not 0 is again the
        // red block.
        uint32_t mask, color;
        bool find;
        // The transparent rest touches all four edges, so its frame is the whole bitmap although
        // the block lies in the middle. No match at all gives an empty rectangle at the origin.
        Rectangle want;
    };
    const Case cases[] = {
        {"the block", block, 0xFFFFFFFF, 0xFFFF0000, true, Rectangle(2, 1, 5, 4)},
        {"all but transparent", block, 0xFFFFFFFF, 0, false, Rectangle(2, 1, 5, 4)},
        {"alpha only", block, 0xFF000000, 0xFF000000, true, Rectangle(2, 1, 5, 4)},
        {"the transparent rest", block, 0xFF000000, 0, true, Rectangle(0, 0, 8, 6)},
        {"one pixel", single, 0xFFFFFFFF, 0xFFFF0000, true, Rectangle(3, 5, 1, 1)},
        {"nothing", block, 0xFFFFFFFF, 0xFF00FF00, true, Rectangle(0, 0, 0, 0)},
        {"opaque: mask and colour take full alpha", opaque, 0x00FF0000, 0x00FF0000, true, Rectangle(2, 1, 5, 4)},
    };
    for (const Case& c : cases) {
        const Rectangle r =
            c.bitmap->getColorBoundsRect(static_cast<int32_t>(c.mask), static_cast<int32_t>(c.color), c.find);
        EXPECT_TRUE(r.equals(&c.want)) << c.name << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    block->disposeImage();
    // No pixel can be searched here, so the mask and colour play no part in the answer.
    const Rectangle whole = block->getColorBoundsRect(-1, 0);
    Rectangle size(0, 0, 8, 6);
    EXPECT_TRUE(whole.equals(&size)) << "an unreadable bitmap answers its own size";
}

// Four-connected: the area of the start pixel's exact colour, never across a corner.
TEST_F(BitmapDataTest, FloodFillPaintsTheConnectedAreaOfOneColour) {
    constexpr uint32_t W = 0xFFFFFFFF, K = 0xFF000000, R = 0xFFFF0000;
    struct Case {
        const char* name;
        // Each case is a square; the lists run row by row, with cell i at column i % size and row
        // i / size. The fill starts at the top left cell.
        int32_t size;
        std::vector<uint32_t> before, after;
    };
    const Case cases[] = {
        {"around a black centre", 3, {W, W, W, W, K, W, W, W, W}, {R, R, R, R, K, R, R, R, R}},
        {"not across a corner", 2, {W, K, K, W}, {R, K, K, W}},
        {"walled in", 3, {W, K, W, K, W, W, W, W, W}, {R, K, W, K, W, W, W, W, W}},
        {"a translucent area", 2, {0x80FFFFFF, 0x80FFFFFF, W, 0x80FFFFFF}, {R, R, W, R}},
    };
    for (const Case& c : cases) {
        auto b = filled(c.size, c.size, 0);
        for (int32_t i = 0; i < c.size * c.size; ++i)
            b->setPixel32(i % c.size, i / c.size, static_cast<int32_t>(c.before[static_cast<size_t>(i)]));
        // In the walled-in case the start has black to its right and below, so it alone turns red.
        // In the last case only pixels equal to 0x80FFFFFF are reached, and the opaque white one
        // stays though its colour bits are the same.
        b->floodFill(0, 0, static_cast<int32_t>(R));
        EXPECT_EQ(pixels(*b), c.after) << c.name;
    }
    auto b = filled(2, 2, R);
    const int32_t version = b->image->version;
    // The target colour equals the start colour. A fill that went on regardless could find its own
    // painted pixels matching again, so this case has to end before any write.
    b->floodFill(1, 1, static_cast<int32_t>(R));
    EXPECT_EQ(b->image->version, version) << "the colour it already has changes nothing";
    b->disposeImage();
    b->floodFill(0, 0, 0);  // unreadable: nothing, and no fault
}

// Scrolling moves the pixels; the strip it uncovers keeps what it had.
TEST_F(BitmapDataTest, ScrollShiftsAndKeepsTheUncoveredStrip) {
    constexpr uint32_t a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004;
    struct Case {
        // The shift in pixels. With (1, 1) only a stays inside, landing where d was, and the other
        // three places keep their values. With (5, 0) every pixel would leave the bitmap, so
        // nothing changes.
        int32_t x, y;
        std::vector<uint32_t> after;  // 2 × 2: a b / c d
    };
    const Case cases[] = {
        {0, 0, {a, b, c, d}}, {1, 0, {a, a, c, c}}, {-1, 0, {b, b, d, d}},
        {0, 1, {a, b, a, b}}, {1, 1, {a, b, c, a}}, {-1, -1, {d, b, c, d}}, {5, 0, {a, b, c, d}},
    };
    for (const Case& k : cases) {
        auto bitmap = filled(2, 2, 0);
        bitmap->setPixel32(0, 0, static_cast<int32_t>(a));
        bitmap->setPixel32(1, 0, static_cast<int32_t>(b));
        bitmap->setPixel32(0, 1, static_cast<int32_t>(c));
        bitmap->setPixel32(1, 1, static_cast<int32_t>(d));
        bitmap->scroll(k.x, k.y);
        EXPECT_EQ(pixels(*bitmap), k.after) << k.x << "," << k.y;
    }
}

// Perlin noise with the seed, octaves, channels and stitching given, at falloff 0.5 and stitch threshold
// 0.15; fractal noise and offsets change nothing.
TEST_F(BitmapDataTest, PerlinNoiseFillsWithTheGivenParameters) {
    // channels is a set of bits, as in copyChannel: 7 is the three colours, 15 adds alpha, and 2
    // is green alone.
    struct Case {
        int32_t octaves, seed, channels;
        bool stitch, gray;
    };
    for (Case c : {Case{1, 7, 7, false, false}, Case{3, 42, 15, true, false}, Case{2, 5, 7, false, true},
                   Case{2, 5, 2, true, false}}) {
        SCOPED_TRACE(std::to_string(c.octaves) + " octaves, seed " + std::to_string(c.seed));
        auto b = filled(12, 10, 0);
        b->perlinNoise(6, 5, c.octaves, c.seed, c.stitch, true, c.channels, c.gray);
        auto oracle = filled(12, 10, 0);
        // Runs the generator directly with the two constants the bitmap is expected to pass on,
        // the falloff 0.5 and the stitch threshold 0.15. Any other value in perlinNoise would show
        // as different pixels.
        _internal::PerlinNoise(c.seed, c.octaves, c.channels, c.gray, 0.5, c.stitch, 0.15).fill(oracle.get(), 6, 5, 0);
        EXPECT_EQ(pixels(*b), pixels(*oracle));
        auto fractal = filled(12, 10, 0);
        auto offsets = rt::make<rt::Array>();
        offsets->push(rt::Dynamic(rt::box(Point(3, 3))));
        // Here the fractal flag is off and an offset is given; the result has to equal that of the
        // call above, which had the flag on and no offsets.
        fractal->perlinNoise(6, 5, c.octaves, c.seed, c.stitch, false, c.channels, c.gray, offsets.get());
        EXPECT_EQ(pixels(*fractal), pixels(*b));
        std::set<uint32_t> distinct;
        for (uint32_t p : pixels(*b)) {
            distinct.insert(p);
            // Without the alpha bit in channels the noise must leave each pixel opaque.
            if (!(c.channels & 8)) {
                EXPECT_EQ(p >> 24, 0xFFu);
            }
            if (c.gray) {
                // In gray mode red, green and blue carry the same value.
                EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF));
            }
            // With green as the only channel, red and blue have to be 0 in each pixel.
            if (c.channels == 2) {
                EXPECT_EQ(p & 0xFF00FF, 0u);
            }
        }
        // The comparison with the generator would also hold if both gave one flat colour, so this
        // asks for more than 10 different values among the 120 pixels.
        EXPECT_GT(distinct.size(), 10u) << "noise, not a flat fill";
    }
    auto unreadable = filled(2, 2, 0xFF123456);
    unreadable->disposeImage();
    // The image is still there after disposeImage, so its version can show whether the noise wrote
    // to it.
    const int32_t version = unreadable->image->version;
    unreadable->perlinNoise(4, 4, 1, 1, false, false);
    EXPECT_EQ(unreadable->image->version, version) << "an unreadable bitmap is left alone";
}

// Some of the loads finish later, so the tests wait with settle before looking at a future's
// result. The classes are registered after the base has been set up, and dir gives each test a
// place for its files.
struct BitmapDataLoadTest : plat::testing_::Settling {
    void SetUp() override {
        Settling::SetUp();
        kite::registerClasses();
    }
    plat::testing_::TempDir dir;
};

TEST_F(BitmapDataLoadTest, LoadersAdoptDecodedImages) {
    // The forms report failure differently: a missing file gives null, while bytes that are no
    // image give a bitmap of width 0 that is not readable.
    EXPECT_FALSE(BitmapData::fromFile(rt::String(dir.path.string() + "/missing.png")));
    auto junk = utils::ByteArray::_new();
    for (int i = 0; i < 64; ++i) junk->writeByte(i * 37 + 11);
    auto empty = BitmapData::fromBytes(junk);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width, 0);
    EXPECT_FALSE(empty->readable);

    // A raw alpha plane sets every alpha and keeps no colour above it.
    auto source = rt::make<BitmapData>(2, 1, true, static_cast<int32_t>(0xFFFFFFFF));
    auto png = source->encode_(&*source->rect, plat::graphics::ImageFileFormat::PNG, 90);
    png->position = 0;
    auto alpha = utils::ByteArray::_new();
    // One alpha byte for each pixel, in pixel order. The source is white, so at alpha 0x40 its
    // stored colours have to come down to 0x40 as well, since a premultiplied colour may not
    // exceed its alpha.
    alpha->writeByte(0x40);
    alpha->writeByte(0xFF);
    alpha->position = 0;
    auto withAlpha = BitmapData::fromBytes(png, alpha);
    const auto& data = withAlpha->image->buffer->data;
    EXPECT_EQ(std::vector<uint8_t>(data->data(), data->data() + 8),
              (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}));

    // The same two arrays are used a second time, so both are put back to their beginning first.
    png->position = 0;
    alpha->position = 0;
    auto later = BitmapData::loadFromBytes(png, alpha);
    ASSERT_TRUE(settle(later));
    auto loaded = later->value.as<BitmapData>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<uint32_t>(loaded->getPixel32(0, 0)) >> 24, 0x40u);

    // The file exists but holds plain text, so reading works and decoding does not; for a file
    // this ends the future in an error.
    auto failing = BitmapData::loadFromFile(rt::String(dir.file("notes.txt", "not an image")));
    ASSERT_TRUE(settle(failing));
    EXPECT_TRUE(failing->isError);
}

// Loads from Base64 text, bytes and files, waited for and not: each gives the pixels encoded, the
// instance forms fill the bitmap they are called on, and a decoding failure gives the empty result its
// form has.
TEST_F(BitmapDataLoadTest, LoadsFromBase64BytesAndFilesComplete) {
    auto source = rt::make<BitmapData>(3, 2, true, 0);
    // Each of these colours survives the premultiplied storage unchanged, so the same list can
    // serve as the expected result. 0x7F123456, for one, would not.
    const uint32_t colours[6] = {0xFF112233, 0x80FF0000, 0, 0xFFFFFFFF, 0xFF00FF00, 0x40000000};
    for (int i = 0; i < 6; ++i) source->setPixel32(i % 3, i / 3, static_cast<int32_t>(colours[i]));
    // A null bitmap gives an empty list, so a load that failed shows up as a difference in pixels
    // and does not crash the test.
    auto pixelsOf = [](const rt::Ref<BitmapData>& b) {
        std::vector<uint32_t> out;
        if (!b) return out;
        for (int32_t y = 0; y < b->height; ++y)
            for (int32_t x = 0; x < b->width; ++x) out.push_back(static_cast<uint32_t>(b->getPixel32(x, y)));
        return out;
    };
    const std::vector<uint32_t> want(colours, colours + 6);
    rt::Ref<plat::utils::Bytes> png = source->image->encode(plat::graphics::ImageFileFormat::PNG, 90);
    ASSERT_TRUE(png);
    const rt::String base64 = plat::_internal::format::Base64::encode(*png);
    const std::string path = dir.file("pixels.png", std::string(reinterpret_cast<const char*>(png->getData()), png->length));
    // Makes a new ByteArray for each load, so the position one load leaves behind cannot affect
    // the next.
    auto bytes = [&] { return utils::ByteArray::fromBytes(png); };
    // Uses EXPECT and not ASSERT because the lambda returns a value, and a failing ASSERT needs a
    // function that returns nothing.
    auto loaded = [&](const rt::Ref<plat::app::Future>& f) -> rt::Ref<BitmapData> {
        EXPECT_TRUE(settle(f));
        EXPECT_FALSE(f->isError);
        return f->value.as<BitmapData>();
    };

    EXPECT_EQ(pixelsOf(BitmapData::fromBase64(base64, rt::String("image/png"))), want);
    EXPECT_EQ(pixelsOf(BitmapData::fromBytes(bytes())), want);
    EXPECT_EQ(pixelsOf(BitmapData::fromFile(rt::String(path))), want);
    EXPECT_EQ(pixelsOf(loaded(BitmapData::loadFromBase64(base64, rt::String("image/png")))), want);
    EXPECT_EQ(pixelsOf(loaded(BitmapData::loadFromBytes(bytes()))), want);
    EXPECT_EQ(pixelsOf(loaded(BitmapData::loadFromFile(rt::String(path)))), want);

    struct Form {
        // Each form starts loading into the bitmap it is given and hands back the future to wait
        // for.
        const char* name;
        std::function<rt::Ref<plat::app::Future>(BitmapData&)> load;
    };
    const Form forms[] = {
        {"base64", [&](BitmapData& b) { return b.loadFromBase64_(base64, rt::String("image/png")); }},
        {"bytes", [&](BitmapData& b) { return b.loadFromBytes_(bytes()); }},
        {"file", [&](BitmapData& b) { return b.loadFromFile_(rt::String(path)); }},
    };
    for (const Form& form : forms) {
        // The target starts as a 1 by 1 bitmap, so it also has to take over the 3 by 2 size. The
        // future's value must be this same object and not a new bitmap.
        auto target = rt::make<BitmapData>(1, 1, true, 0);
        rt::Ref<BitmapData> result = loaded(form.load(*target));
        EXPECT_EQ(result, target) << form.name;
        EXPECT_EQ(pixelsOf(target), want) << form.name;
    }

    // Raw alpha given to the instance form of bytes replaces every alpha byte.
    auto alpha = utils::ByteArray::_new();
    for (int i = 0; i < 6; ++i) alpha->writeByte(0xFF);
    alpha->position = 0;
    auto target = rt::make<BitmapData>(1, 1, true, 0);
    loaded(target->loadFromBytes_(bytes(), alpha));
    // This pixel was fully transparent and had lost its colour, so full alpha makes it black. The
    // first pixel was opaque already and keeps its colour.
    EXPECT_EQ(static_cast<uint32_t>(target->getPixel32(2, 0)), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(target->getPixel32(0, 0)), 0xFF112233u);

    // Text that decodes to no image.
    const rt::String junk = plat::_internal::format::Base64::encode(*plat::utils::Bytes::alloc(12));
    // The text itself is valid Base64, but the 12 bytes in it are no image. The direct form then
    // gives an empty bitmap of width 0, not null.
    auto empty = BitmapData::fromBase64(junk, rt::String("image/png"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width, 0);
    EXPECT_FALSE(empty->readable);
    // The waiting form ends without an error but with no bitmap as its value. A caller has to
    // check the value here, since isError alone does not tell that decoding failed.
    auto none = BitmapData::loadFromBase64(junk, rt::String("image/png"));
    ASSERT_TRUE(settle(none));
    EXPECT_FALSE(none->isError);
    EXPECT_FALSE(none->value.as<BitmapData>());
}

}  // namespace
}  // namespace kite::display
