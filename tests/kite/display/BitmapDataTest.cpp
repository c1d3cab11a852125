#include "kite/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/errors/Error.h"
#include "kite/filters/BitmapFilter.h"
#include "plat/Classes.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/utils/Settling.h"
#include "plat/utils/TempDir.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"
#include "kite/display/Bitmap.h"

namespace kite::display {
namespace {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using geom::Point;
using geom::Rectangle;

struct BitmapDataTest : KiteTest {
    static rt::Ref<BitmapData> filled(int32_t w, int32_t h, uint32_t argb, bool transparent = true) {
        return rt::make<BitmapData>(w, h, transparent, static_cast<int32_t>(argb));
    }
    static std::vector<uint8_t> bytes(const BitmapData& b) {
        const auto& data = b.image->buffer->data;
        return std::vector<uint8_t>(data->data(), data->data() + data->byteLength);
    }
    static std::vector<uint32_t> pixels(const BitmapData& b) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < b.width; ++x) out.push_back(static_cast<uint32_t>(b.getPixel32(x, y)));
        return out;
    }
    static utils::ByteArray::Ref array(std::initializer_list<int> values) {
        auto a = utils::ByteArray::_new();
        for (int v : values) a->writeByte(v);
        a->position = 0;
        return a;
    }
    // Fills the surface through raw cairo with straight RGBA.
    static void paint(const BitmapData::Surface& surface, double r, double g, double b, double a) {
        auto cr = native::plat_cairo_create(surface);
        native::plat_cairo_set_source_rgba(cr, r, g, b, a);
        native::plat_cairo_paint(cr);
        native::plat_cairo_flush_target(cr);
    }
};

TEST_F(BitmapDataTest, ConstructionNormalisesSizeAndFill) {
    auto empty = rt::make<BitmapData>(-5, 10);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, 10);
    Rectangle expected(0, 0, 0, 10);
    EXPECT_TRUE(empty->rect->equals(&expected));
    EXPECT_FALSE(empty->image);
    EXPECT_FALSE(empty->readable);
    EXPECT_FALSE(empty->isValid_);

    EXPECT_EQ(pixels(*rt::make<BitmapData>(2, 2)), std::vector<uint32_t>(4, 0xFFFFFFFF));
    EXPECT_EQ(bytes(*filled(2, 2, 0x00FF0000)), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(pixels(*filled(2, 2, 0x00FF0000, false)), std::vector<uint32_t>(4, 0xFFFF0000));
    EXPECT_EQ(bytes(*filled(1, 1, 0x80FF0000)), (std::vector<uint8_t>{0, 0, 0x80, 0x80}));

    try {
        rt::make<BitmapData>(40000, 40000);
        FAIL() << "a 40000 × 40000 bitmap was made";
    } catch (const rt::Thrown& e) {
        EXPECT_STREQ(e.what(), "Invalid constructor arguments for UInt8Array");
    }
}

TEST_F(BitmapDataTest, SurfaceDrawsIntoTheImageBytes) {
    auto b = filled(2, 2, 0);
    paint(b->getSurface(), 1, 0, 0, 0.5);
    const int32_t before = b->image->version;
    b->surfaceChanged_();
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(1, 1)), 0x80FF0000u);
    EXPECT_GT(b->image->version, before);

    // A context made on the old surface keeps the old bytes alive; the new image gets a surface of its own.
    auto stale = rt::make<plat::graphics::cairo::Cairo>(b->getSurface());
    b->fromImage_(filled(3, 1, 0)->image);
    stale->setSourceRGBA(0, 1, 0, 1);
    stale->paint();
    stale->flush();
    stale = nullptr;
    paint(b->getSurface(), 0, 0, 1, 1);
    b->surfaceChanged_();
    EXPECT_EQ(pixels(*b), std::vector<uint32_t>(3, 0xFF0000FF));

    b->disposeImage();
    EXPECT_FALSE(b->getSurface());
    EXPECT_EQ(b->getPixel32(0, 0), 0);
    auto copy = b->clone();
    EXPECT_TRUE(copy->readable);
    EXPECT_EQ(pixels(*copy), std::vector<uint32_t>(3, 0xFF0000FF));

    b->dispose();
    EXPECT_FALSE(b->rect);
    auto gone = b->clone();
    EXPECT_EQ(gone->width, 0);
    EXPECT_EQ(gone->height, 0);
}

TEST_F(BitmapDataTest, PixelReadsAndWrites) {
    struct Case {
        uint32_t written, read;
    } cases[] = {{0x80FF0000, 0x80FF0000}, {0x7F123456, 0x7F103254}, {0xFF00FF00, 0xFF00FF00}, {0x00123456, 0}};
    for (const Case& c : cases) {
        auto b = filled(1, 1, 0);
        b->setPixel32(0, 0, static_cast<int32_t>(c.written));
        EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(0, 0)), c.read) << std::hex << c.written;
    }
    auto red = filled(1, 1, 0xFFFF0000);
    auto px = red->getPixels(nullptr);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->length, 4);
    EXPECT_EQ(std::vector<uint8_t>(px->getData(), px->getData() + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
}

// The inline single-pixel path agrees with the platform image's for every alpha and channel value, written
// and read, on transparent and opaque bitmaps; outside the bitmap it reads 0 and writes nothing.
TEST_F(BitmapDataTest, SinglePixelsMatchTheImageOperations) {
    constexpr auto ARGB = plat::math::PixelFormat::ARGB32;
    for (bool transparent : {true, false}) {
        auto b = rt::make<BitmapData>(256, 256, transparent, 0);
        auto twin = rt::make<BitmapData>(256, 256, transparent, 0);
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) {
                const auto color = static_cast<int32_t>(uint32_t(a) << 24 | uint32_t(c) << 16 | (c * 7 & 0xFF) << 8 | (255 - c));
                b->setPixel32(c, a, color);
                twin->image->setPixel32(c, a, color, ARGB);
            }
        ASSERT_EQ(b->image->buffer->data->byteLength, twin->image->buffer->data->byteLength);
        EXPECT_EQ(std::memcmp(b->image->buffer->data->data(), twin->image->buffer->data->data(), 256 * 256 * 4), 0);
        EXPECT_EQ(b->image->version, twin->image->version);
        // Every stored byte pattern, the invalid ones (a colour above its alpha) included.
        uint8_t* bytes = b->image->buffer->data->data();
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
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, 0}}) {
        b->setPixel32(x, y, 0);
        EXPECT_EQ(b->getPixel32(x, y), 0);
    }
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
    auto set = [](const auto& object, const char* name, const rt::Dynamic& value) {
        rt::Reflect::setField(rt::Dynamic(object), name, value);
    };
    // A second bitmap of other colours whose parts the writes take.
    rt::Ref<BitmapData> other;
    auto buffer = [](BitmapData& b) { return b.image->buffer.value(); };
    auto view = [](BitmapData& b) { return b.image->buffer->data.value().view; };
    auto bytes = [](BitmapData& b) { return b.image->buffer->data->buffer.value(); };
    struct Case {
        const char* what;
        std::function<void(BitmapData&)> write;
    };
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
             rt::Dynamic args[] = {1 << 16, 1};
             rt::Reflect::callMethod(rt::Reflect::field(rt::Dynamic(bytes(b)), "set"), args);
         }},
        {"storage grows in C++", [&](BitmapData& b) { bytes(b)->b->ensure(1 << 16); }},
        {"image and buffer size by name",
         [&](BitmapData& b) {
             for (const char* name : {"width", "height"}) set(b.image, name, 2), set(buffer(b), name, 2);
         }},
        {"image size in C++", [&](BitmapData& b) { b.image->width = 2; }},
        {"buffer width in C++", [&](BitmapData& b) { buffer(b)->width = 2; }},
        {"negative sizes by name",
         [&](BitmapData& b) {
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
        const Image* i = b.image.get();
        if (!i || !i->buffer || !i->buffer->data || !i->buffer->data->buffer) return std::vector<uint8_t>();
        return bytes(b)->b->bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = filled(4, 4, 0x80336699);
        other = filled(4, 4, 0xC0FF8040);
        other->setPixel32(3, 3, static_cast<int32_t>(0x40102030));
        b->setPixel32(1, 2, static_cast<int32_t>(0xFF00FF00));
        ASSERT_EQ(static_cast<uint32_t>(b->getPixel32(1, 2)), 0xFF00FF00u);
        // Everything the first calls resolved through stays alive, so a stale address reads old bytes.
        const auto kept = std::make_tuple(b->image, buffer(*b), view(*b), bytes(*b), bytes(*b)->b.value());
        c.write(*b);
        for (int32_t y = -1; y <= 4; ++y)
            for (int32_t x = -1; x <= 4; ++x) {
                const bool usable = b->readable && b->image;
                EXPECT_EQ(b->getPixel32(x, y), usable ? b->image->getPixel32(x, y, ARGB) : 0) << x << "," << y;
                const auto color = static_cast<int32_t>(0x7F000000u | uint32_t(x * 40 + y * 9) << 8 | 0xA5);
                const std::vector<uint8_t> before = storage(*b);
                b->setPixel32(x, y, color);
                const std::vector<uint8_t> inlined = storage(*b);
                if (!usable) {
                    EXPECT_EQ(inlined, before);
                    continue;
                }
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
    const uint32_t p00 = 0xFF112233, p10 = 0xFF445566, p01 = 0xFF778899, p11 = 0xFFAABBCC;
    b->setPixel32(0, 0, static_cast<int32_t>(p00));
    b->setPixel32(1, 0, static_cast<int32_t>(p10));
    b->setPixel32(0, 1, static_cast<int32_t>(p01));
    b->setPixel32(1, 1, static_cast<int32_t>(p11));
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
        if (!readable) source->disposeImage();
        auto dest = filled(3, 1, 0xFF000000);
        Rectangle all(0, 0, 3, 1);
        Point origin;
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
    EXPECT_EQ(red->compare(red.get()).toInt(), 0);
    EXPECT_EQ(red->compare(nullptr).toInt(), -1);
    EXPECT_EQ(red->compare(unreadable.get()).toInt(), -2);
    EXPECT_EQ(filled(3, 3, 0)->compare(filled(4, 3, 0).get()).toInt(), -3);
    EXPECT_EQ(filled(3, 3, 0)->compare(filled(3, 4, 0).get()).toInt(), -4);
    EXPECT_EQ(filled(3, 3, 0xFF123456)->compare(filled(3, 3, 0xFF123456).get()).toInt(), 0);
    struct Case {
        rt::Ref<BitmapData> a, b;
        uint32_t difference;
    } cases[] = {{red, blue, 0xFFFF00FF}, {half, red, 0x81FFFFFF}};
    for (const Case& c : cases) {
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
    Point at(1, 1);
    EXPECT_TRUE(b->hitTest(origin, 0, rt::Dynamic(other), &at));
    Point away(-1, -1);
    EXPECT_FALSE(b->hitTest(origin, 0, rt::Dynamic(other), &away));
}

TEST_F(BitmapDataTest, PaletteMapAndHistogram) {
    auto b = filled(2, 1, 0xFF102030);
    auto reds = rt::make<rt::Array>();
    for (int i = 0; i < 256; ++i) reds->push(rt::Dynamic(i == 0x10 ? 0x00AA0000 : 0));
    Rectangle all(0, 0, 2, 1);
    Point origin;
    b->paletteMap(b.get(), &all, &origin, reds.get());
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(1, 0)), 0xFFAA2030u);
    auto h = b->histogram();
    EXPECT_EQ(h[0][255], 2);
    EXPECT_EQ(h[1][0xAA], 2);
    EXPECT_EQ(h[3][0x30], 2);

    // A source rectangle reaching outside the source maps its missing pixels as 0.
    auto alphas = rt::make<rt::Array>();
    for (int i = 0; i < 256; ++i) alphas->push(rt::Dynamic(static_cast<int32_t>(0xFF000000u)));
    auto wide = filled(3, 1, 0);
    Rectangle over(0, 0, 3, 1);
    wide->paletteMap(b.get(), &over, &origin, reds.get(), nullptr, nullptr, alphas.get());
    EXPECT_EQ(pixels(*wide), (std::vector<uint32_t>{0xFF002030, 0xFF002030, 0xFF000000}));
}

TEST_F(BitmapDataTest, NoiseIsRepeatableAndStaysInChannels) {
    auto a = filled(4, 4, 0), b = filled(4, 4, 0);
    a->noise(42);
    b->noise(42);
    EXPECT_EQ(pixels(*a), pixels(*b));
    a->noise(1, 10, 10);
    EXPECT_EQ(pixels(*a), std::vector<uint32_t>(16, 0xFF0A0A0A));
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
    geom::Matrix shift(1, 0, 0, 1, 1, 0);
    self->draw(self.get(), &shift);
    twin->draw(other.get(), &shift);
    EXPECT_EQ(pixels(*self), pixels(*twin));

    auto checker = filled(2, 2, 0xFF000000);
    checker->setPixel32(1, 0, -1);
    checker->setPixel32(0, 1, -1);
    geom::Matrix scale(4, 0, 0, 4, 0, 0);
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
    low->drawWithQuality(checker.get(), &scale, nullptr, std::nullopt, nullptr, true, StageQuality::LOW);
    EXPECT_TRUE(blocks(*low));

    auto smooth = filled(8, 8, 0);
    smooth->draw(checker.get(), &scale, nullptr, std::nullopt, nullptr, true);
    auto oracle = native::plat_cairo_image_create(8, 8);
    {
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
    geom::ColorTransform redOffset(1, 1, 1, 1, 255, 0, 0, 0);
    target->draw(blue.get(), nullptr, &redOffset);
    EXPECT_EQ(static_cast<uint32_t>(target->getPixel32(0, 0)), 0xFFFF00FFu);

    auto hidden = filled(1, 1, 0xFF00FF00), untouched = filled(1, 1, 0xFF0000FF);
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
    out->position = 3;
    auto same = b->encode_(&*b->rect, plat::graphics::ImageFileFormat::PNG, 90, out);
    EXPECT_EQ(same.get(), out.get());
    ASSERT_GT(out->length, 3);
    EXPECT_EQ(out->getData()[0], 1);
    EXPECT_EQ(out->getData()[4], 'P');
    auto png = utils::ByteArray::_new();
    png->writeBytes(out.get(), 3, out->length - 3);
    EXPECT_EQ(pixels(*BitmapData::fromBytes(png)), pixels(*b));

    Rectangle part(0.4, 0.6, 10.2, 5.0);
    auto cut = BitmapData::fromBytes(b->encode_(&part, plat::graphics::ImageFileFormat::PNG, 90));
    ASSERT_EQ(cut->width, 11);
    ASSERT_EQ(cut->height, 5);
    EXPECT_EQ(cut->getPixel32(3, 0), b->getPixel32(3, 1));
    EXPECT_EQ(cut->getPixel32(10, 4), b->getPixel32(10, 5));

    auto options = rt::make<rt::Anon>();
    EXPECT_FALSE(b->encode(&*b->rect, rt::Dynamic(options)));
    Rectangle endless(0, 0, std::numeric_limits<double>::infinity(), 1);
    EXPECT_FALSE(b->encode_(&endless, plat::graphics::ImageFileFormat::PNG, 90));
}

TEST_F(BitmapDataTest, ReachableByName) {
    rt::Dynamic args[] = {2, 2, false, 0x00FF0000};
    rt::Dynamic b(rt::Type::createInstance("kite.display.BitmapData", args));
    ASSERT_TRUE(b.as<BitmapData>());
    rt::Dynamic at[] = {1, 1};
    EXPECT_EQ(static_cast<uint32_t>(rt::Reflect::callMethod(rt::Reflect::field(b, "getPixel32"), at).toInt()),
              0xFFFF0000u);
    EXPECT_EQ(rt::Reflect::field(b, "__drawableType").toInt(), 0);
    EXPECT_TRUE(rt::Reflect::field(b, "__isValid").asBool());

    rt::Dynamic bitmap(rt::Type::createInstance("kite.display.Bitmap", {}));
    rt::Reflect::setField(bitmap, "smoothing", true);
    rt::Reflect::setField(bitmap, "bitmapData", b);
    EXPECT_EQ(bitmap.as<Bitmap>()->get_bitmapData(), b.as<BitmapData>());
    EXPECT_FALSE(bitmap.as<Bitmap>()->smoothing);
    EXPECT_EQ(rt::Reflect::field(bitmap, "__imageVersion").toInt(), -1);
}

struct BitmapDataLoadTest : plat::testing_::Settling {
    void SetUp() override {
        Settling::SetUp();
        kite::registerClasses();
    }
    plat::testing_::TempDir dir;
};

TEST_F(BitmapDataLoadTest, LoadersAdoptDecodedImages) {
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
    alpha->writeByte(0x40);
    alpha->writeByte(0xFF);
    alpha->position = 0;
    auto withAlpha = BitmapData::fromBytes(png, alpha);
    const auto& data = withAlpha->image->buffer->data;
    EXPECT_EQ(std::vector<uint8_t>(data->data(), data->data() + 8),
              (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}));

    png->position = 0;
    alpha->position = 0;
    auto later = BitmapData::loadFromBytes(png, alpha);
    ASSERT_TRUE(settle(later));
    auto loaded = later->value.as<BitmapData>();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<uint32_t>(loaded->getPixel32(0, 0)) >> 24, 0x40u);

    auto failing = BitmapData::loadFromFile(rt::String(dir.file("notes.txt", "not an image")));
    ASSERT_TRUE(settle(failing));
    EXPECT_TRUE(failing->isError);
}

}  // namespace
}  // namespace kite::display
