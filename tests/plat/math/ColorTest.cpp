/*
 * Checks the packed 32-bit colours in RGBA, ARGB and BGRA order, from the lookup tables behind the
 * alpha arithmetic up to reading and writing pixel bytes. A colour is built from channels or a raw
 * word, changed in place by the premultiply calls, and converted by moving its bytes. The byte
 * tests use raw pointers as well as array views, with the pixel format naming the byte order in
 * memory, which is independent of the order inside the colour type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/math/RGBA.h"

namespace plat::math {
namespace {

TEST(ColorTest, Tables) {
    // The expected entries equal alpha × 65536 / 255 rounded up: 1 gives 257.004, hence 258, and
    // 128 gives 32896.5, hence 32897. Alpha 255 comes out as exactly 65536, a factor of one in
    // 16.16 fixed point.
    EXPECT_EQ(RGBA::alpha16_[0], 0u);
    EXPECT_EQ(RGBA::alpha16_[1], 258u);
    EXPECT_EQ(RGBA::alpha16_[2], 515u);
    EXPECT_EQ(RGBA::alpha16_[128], 32897u);
    EXPECT_EQ(RGBA::alpha16_[254], 65279u);
    EXPECT_EQ(RGBA::alpha16_[255], 65536u);
    // Valid indices are 0 to 510. Entries up to 255 hold their own index, and the checks at 255
    // and 510 show the upper part capped at 255.
    EXPECT_EQ(RGBA::clamp_.size(), 511u);
    EXPECT_EQ(RGBA::clamp_[254], 254);
    EXPECT_EQ(RGBA::clamp_[255], 255);
    EXPECT_EQ(RGBA::clamp_[510], 255);
}

TEST(ColorTest, PremultiplyMatchesFloorOfProduct) {
    RGBA c = RGBA::create(255, 128, 64, 128);
    c.multiplyAlpha();
    // With alpha 128: 255 × 128 / 255 = 128, 128 × 128 / 255 = 64.25 and 64 × 128 / 255 = 32.1,
    // the last two rounded down.
    EXPECT_EQ(c.get_r(), 128);
    EXPECT_EQ(c.get_g(), 64);
    EXPECT_EQ(c.get_b(), 32);
    EXPECT_EQ(c.get_a(), 128);
    RGBA clear = RGBA::create(255, 128, 64, 0);
    clear.multiplyAlpha();
    // Zero alpha clears the whole word, so the colour under a transparent pixel is lost.
    EXPECT_EQ(clear.value, 0u);
    // Every channel and alpha 1–254: c × a / 255 rounded down, in all three orders.
    for (int a = 1; a < 255; ++a)
        for (int v = 0; v < 256; ++v) {
            // The tested value goes into red, green and blue in turn, each at a different position
            // in the word. BGRA takes blue as its first argument.
            RGBA r = RGBA::create(v, 0, 0, a);
            ARGB g = ARGB::create(a, 0, v, 0);
            BGRA b = BGRA::create(v, 0, 0, a);
            r.multiplyAlpha();
            g.multiplyAlpha();
            b.multiplyAlpha();
            ASSERT_EQ(r.get_r(), v * a / 255);
            ASSERT_EQ(g.get_g(), v * a / 255);
            ASSERT_EQ(b.get_b(), v * a / 255);
        }
}

TEST(ColorTest, Unpremultiply) {
    // Two result columns are needed because the orders round differently: 64 at alpha 128 is
    // exactly 127.5, which RGBA turns into 128 and the other two into 127. The rows with alpha 255
    // and 0 leave the channel as it was, so no division by zero arises.
    struct Case {
        int red, alpha, rgba, other;
    } cases[] = {
        {64, 128, 128, 127},
        {25, 50, 127, 127},
        {200, 100, 255, 255},  // not a valid premultiplied colour
        {255, 1, 255, 255},    // index past the clamp table: no read outside it
        {77, 255, 77, 77},
        {77, 0, 77, 77},
    };
    for (const Case& c : cases) {
        RGBA r = RGBA::create(c.red, 0, 0, c.alpha);
        ARGB a = ARGB::create(c.alpha, c.red, 0, 0);
        BGRA b = BGRA::create(0, 0, c.red, c.alpha);
        r.unmultiplyAlpha();
        a.unmultiplyAlpha();
        b.unmultiplyAlpha();
        EXPECT_EQ(r.get_r(), c.rgba) << c.red << "/" << c.alpha;
        EXPECT_EQ(a.get_r(), c.other) << c.red << "/" << c.alpha;
        EXPECT_EQ(b.get_r(), c.other) << c.red << "/" << c.alpha;
        EXPECT_EQ(r.get_a(), c.alpha);
    }
}

TEST(ColorTest, Conversions) {
    ARGB argb(0x80112233u);
    EXPECT_EQ(argb.get_a(), 0x80);
    EXPECT_EQ(argb.get_r(), 0x11);
    EXPECT_EQ(RGBA::fromARGB_(argb).value, 0x11223380u);
    EXPECT_EQ(BGRA::fromARGB_(argb).value, 0x33221180u);
    EXPECT_EQ(RGBA::fromBGRA_(0x33221180u).value, 0x11223380u);
    EXPECT_EQ(ARGB::fromRGBA_(0x11223380u).value, 0x80112233u);
    EXPECT_EQ(ARGB::fromBGRA_(0x33221180u).value, 0x80112233u);
    EXPECT_EQ(BGRA::fromRGBA_(0x11223380u).value, 0x33221180u);
    // Given where another order is expected, a colour converts.
    RGBA asRgba = argb;
    BGRA asBgra = asRgba;
    ARGB back = asBgra;
    EXPECT_EQ(asRgba.value, 0x11223380u);
    EXPECT_EQ(asBgra.value, 0x33221180u);
    EXPECT_EQ(back.value, 0x80112233u);
}

TEST(ColorTest, ChannelSetters) {
    RGBA c(0xffffffffu);
    // The setter returns the argument as passed, but stores its low eight bits: 300 − 256 = 44, or
    // 0x2c. In the same way create keeps 0xff of 0x1ff, without spilling into a neighbouring
    // channel.
    EXPECT_EQ(c.set_r(300), 300);
    EXPECT_EQ(c.get_r(), 44);
    EXPECT_EQ(c.value, 0x2cffffffu);
    EXPECT_EQ(RGBA::create(0x1ff, 2, 3, 4).value, 0xff020304u);
}

TEST(ColorTest, ReadAndWritePixelFormats) {
    const uint8_t bgra[4] = {0x33, 0x22, 0x11, 0x80};  // blue, green, red, alpha
    RGBA r;
    r.readUInt8(bgra, 0, PixelFormat::BGRA32);
    EXPECT_EQ(r.value, 0x11223380u);
    ARGB a;
    a.readUInt8(bgra, 0, PixelFormat::BGRA32);
    EXPECT_EQ(a.value, 0x80112233u);
    uint8_t out[8] = {};
    // Offset 4 is where the pixel starts, so alpha, red, green and blue land in out[4] to out[7].
    r.writeUInt8(out, 4, PixelFormat::ARGB32);
    EXPECT_EQ(out[4], 0x80);
    EXPECT_EQ(out[5], 0x11);
    EXPECT_EQ(out[7], 0x33);
    // Same format, no premultiplication: the bytes come back.
    for (PixelFormat f : {PixelFormat::RGBA32, PixelFormat::ARGB32, PixelFormat::BGRA32}) {
        BGRA b;
        // The bytes are read under formats they were not written for. That is harmless here, as
        // reading and writing with the same f undo each other whatever the channels mean.
        b.readUInt8(bgra, 0, f);
        uint8_t back[4];
        b.writeUInt8(back, 0, f);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(bgra, bgra + 4));
    }
}

TEST(ColorTest, ReadAndWriteThroughAUInt8ArrayCountElementsOfTheView) {
    // A view starting 4 bytes into its buffer: offset 2 is byte 6 of the buffer.
    const double bytes[12] = {0, 0, 0, 0, 9, 9, 0x33, 0x22, 0x11, 0x80, 9, 9};
    plat::utils::UInt8Array whole = plat::utils::UInt8Array::fromArray(bytes);
    plat::utils::UInt8Array view = whole.subarray(4);
    RGBA r;
    r.readUInt8(view, 2, PixelFormat::BGRA32);
    EXPECT_EQ(r.value, 0x11223380u);
    // The view's element 0 is element 4 of the whole array, so the four written bytes cover 4 to 7
    // and overwrite the 0x33 and 0x22 read above.
    RGBA::create(255, 128, 64, 128).writeUInt8(view, 0, PixelFormat::ARGB32, true);
    EXPECT_EQ(whole[4], 128);  // alpha first, colour premultiplied
    EXPECT_EQ(whole[5], 128);
    EXPECT_EQ(whole[6], 64);
    EXPECT_EQ(whole[7], 32);
    EXPECT_EQ(whole[8], 0x11);  // nothing past the four elements
}

TEST(ColorTest, PremultipliedRoundTripLosesAtMostOne) {
    for (int a : {0, 1, 7, 128, 254, 255})
        for (int v = 0; v <= a; v += 3) {
            const uint8_t px[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v / 2), 0, static_cast<uint8_t>(a)};
            RGBA c;
            c.readUInt8(px, 0, PixelFormat::RGBA32, true);
            uint8_t back[4];
            c.writeUInt8(back, 0, PixelFormat::RGBA32, true);
            if (a == 0) {
                EXPECT_EQ(back[0] | back[1] | back[2] | back[3], 0);
                continue;
            }
            EXPECT_EQ(back[3], a);
            // Undoing and redoing the premultiplication may round down along the way, so a channel
            // can come back one lower but never higher.
            EXPECT_LE(back[0], px[0]);
            EXPECT_GE(back[0] + 1, px[0]) << v << "/" << a;
        }
}

}  // namespace
}  // namespace plat::math
