// The encoder options pick the format BitmapData.encode writes, by their class.
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/JPEGEncoderOptions.h"
#include "kite/display/PNGEncoderOptions.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

struct EncoderOptionsTest : KiteTest {
    // An opaque gradient: red rises to 15 * 16 = 240 across and blue to 7 * 32 = 224 down, which
    // gives a lossy quality setting something to act on.
    rt::Ref<BitmapData> picture() {
        auto bitmap = rt::make<BitmapData>(16, 8, true, 0);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x) bitmap->setPixel32(x, y, int32_t(0xFF000000u | (x * 16 << 16) | (y * 32)));
        return bitmap;
    }
    // Copies the bytes so that they compare by value. A null result becomes an empty vector, which
    // the callers treat as no output.
    static std::vector<uint8_t> bytesOf(const BitmapData::ByteArrayRef& a) {
        if (!a) return {};
        return std::vector<uint8_t>(a->getData(), a->getData() + a->length);
    }
};

TEST_F(EncoderOptionsTest, JpegDefaultsToQuality80AndThatReachesTheEncoder) {
    auto bitmap = picture();
    auto options = rt::make<JPEGEncoderOptions>();
    EXPECT_EQ(options->quality, 80);
    auto viaOptions = bytesOf(bitmap->encode(&*bitmap->rect, rt::Dynamic(options)));
    ASSERT_FALSE(viaOptions.empty());
    // The direct call with an explicit quality is the reference. Equal bytes at 80 and different
    // ones at 90 show that the option's number is what the encoder gets, not just some JPEG
    // output.
    EXPECT_EQ(viaOptions, bytesOf(bitmap->encode_(&*bitmap->rect, plat::graphics::ImageFileFormat::JPEG, 80)));
    EXPECT_NE(viaOptions, bytesOf(bitmap->encode_(&*bitmap->rect, plat::graphics::ImageFileFormat::JPEG, 90)));
    // A value other than the default rules out that 80 is used whatever the options say.
    auto low = bytesOf(bitmap->encode(&*bitmap->rect, rt::Dynamic(rt::make<JPEGEncoderOptions>(10))));
    EXPECT_EQ(low, bytesOf(bitmap->encode_(&*bitmap->rect, plat::graphics::ImageFileFormat::JPEG, 10)));
}

TEST_F(EncoderOptionsTest, PngIgnoresFastCompressionAndOtherObjectsEncodeNothing) {
    auto bitmap = picture();
    auto fast = bytesOf(bitmap->encode(&*bitmap->rect, rt::Dynamic(rt::make<PNGEncoderOptions>(true))));
    auto slow = bytesOf(bitmap->encode(&*bitmap->rect, rt::Dynamic(rt::make<PNGEncoderOptions>(false))));
    // Fatal, because bytes 1 to 3 are read below and an empty result has none.
    ASSERT_GT(fast.size(), 8u);
    EXPECT_EQ(fast, slow);
    // A PNG signature starts with one non-text byte, followed by these three letters.
    EXPECT_EQ(std::vector<uint8_t>(fast.begin() + 1, fast.begin() + 4), (std::vector<uint8_t>{'P', 'N', 'G'}));
    // A record that only looks like options is no options object.
    auto lookalike = rt::make<rt::Anon>();
    lookalike->set("quality", 80);
    EXPECT_FALSE(bitmap->encode(&*bitmap->rect, rt::Dynamic(lookalike)));
    // Missing options give no output either; there is no default format to fall back on.
    EXPECT_FALSE(bitmap->encode(&*bitmap->rect, rt::Dynamic()));
}

TEST_F(EncoderOptionsTest, ByNameTheyConstructWithDefaultsAndReadAsTheirClassNames) {
    auto png = rt::Type::createInstance("kite.display.PNGEncoderOptions");
    auto jpeg = rt::Type::createInstance("kite.display.JPEGEncoderOptions");
    ASSERT_TRUE(png && jpeg);
    EXPECT_EQ(rt::Dynamic(png).toString(), "PNGEncoderOptions");
    EXPECT_EQ(rt::Dynamic(jpeg).toString(), "JPEGEncoderOptions");
    // The fallback passed is true, so a field that holds no boolean would fail here instead of
    // passing as false.
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(png), "fastCompression").asBool(true), false);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(jpeg), "quality").toInt(), 80);
    rt::Dynamic args[] = {rt::Dynamic(55)};
    auto jpeg55 = rt::cast<JPEGEncoderOptions>(rt::Type::createInstance("kite.display.JPEGEncoderOptions", rt::Args(args, 1)));
    ASSERT_TRUE(jpeg55);
    EXPECT_EQ(jpeg55->quality, 55);
    // The by-name write must land in the very member that C++ code reads.
    rt::Reflect::setField(rt::Dynamic(jpeg55), "quality", rt::Dynamic(12));
    EXPECT_EQ(jpeg55->quality, 12);
}

}  // namespace
}  // namespace kite::display
