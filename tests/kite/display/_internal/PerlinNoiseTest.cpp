/*
 * Checks Perlin noise filling at two levels: the noise object's own fields, table and colour
 * conversion, and whole bitmaps made through one helper that fills a bitmap and returns its
 * pixels. Fixed seeds make two fills comparable pixel by pixel, so most checks compare one fill
 * with another that differs in a single argument instead of relying on stored images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/display/_internal/PerlinNoise.h"

namespace kite::display::_internal {
namespace {

using kite::filters::testing::bitmap;
using kite::filters::testing::channel;
using kite::filters::testing::pixels;

struct PerlinNoiseTest : KiteTest {};

// A fill as BitmapData.perlinNoise makes one: falloff 0.5, stitch threshold 0.15.
std::vector<uint32_t> perlin(int32_t width, int32_t height, double baseX, int32_t octaves, int32_t seed, bool stitch,
                             int32_t channels, bool grayscale = false) {
    auto b = bitmap(width, height);
    PerlinNoise(seed, octaves, channels, grayscale, 0.5, stitch, 0.15).fill(b.get(), baseX, 0, 0);
    return pixels(*b);
}

TEST_F(PerlinNoiseTest, OctaveTableAndNoise) {
    EXPECT_EQ(PerlinNoise(1, 1, 7, false, 0.5).persistence_max, 1);
    // Octave weights fall by 0.5, so two octaves sum to 1 + 0.5 = 1.5 and the scale is its
    // inverse.
    EXPECT_DOUBLE_EQ(PerlinNoise(1, 2, 7, false, 0.5).persistence_max, 1 / 1.5);
    PerlinNoise none(1, 0, 7, false, 0.5);  // held to one octave
    EXPECT_EQ(none.octaves, 1);
    EXPECT_EQ(none.persistence_max, 1);
    EXPECT_EQ(perlin(8, 8, 0, 0, 5, false, 7), perlin(8, 8, 0, 1, 5, false, 7));

    // The first 256 entries must hold each value from 0 to 255 once, and the second half must
    // repeat them in the same order.
    std::vector<int32_t> sorted(PerlinNoise::P.begin(), PerlinNoise::P.begin() + 256);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);
    EXPECT_TRUE(std::equal(PerlinNoise::P.begin(), PerlinNoise::P.begin() + 256, PerlinNoise::P.begin() + 256));

    PerlinNoise n(7, 1, 7, false, 0.5);
    const double inf = std::numeric_limits<double>::infinity();
    // Noise is zero at whole coordinates; doubles as large as 1e12 and -1e300 are whole too,
    // though far outside the int32 range.
    for (double v : {0.0, 3.0, -17.0, 1e12, -1e300}) EXPECT_EQ(n.noise(v, v, v), 0) << v;
    for (double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) n.noise(v, 0.5, 0.5);  // any cell is safe
    EXPECT_EQ(n.noiseToColor(0), 128);
    EXPECT_EQ(n.noiseToColor(1), 255);  // a full sum would be 256 and spill into the next channel
    EXPECT_EQ(n.noiseToColor(-2), 0);
}

TEST_F(PerlinNoiseTest, ChannelsAndRepeatability) {
    const auto a = perlin(16, 8, 0, 3, 42, false, 7);
    EXPECT_EQ(a, perlin(16, 8, 0, 3, 42, false, 7));
    EXPECT_NE(a, perlin(16, 8, 0, 3, 43, false, 7));
    bool differ = false;
    for (uint32_t p : a) {
        EXPECT_EQ(channel(p, 24), 255);
        differ |= channel(p, 16) != channel(p, 8) || channel(p, 8) != channel(p, 0);
    }
    EXPECT_TRUE(differ);  // three separate samples

    for (uint32_t p : perlin(16, 8, 0, 3, 42, false, 1)) {
        EXPECT_EQ(channel(p, 24), 255);
        EXPECT_EQ(p & 0xFFFF, 0u);
    }
    for (uint32_t p : perlin(16, 8, 0, 3, 42, false, 6, true)) {
        EXPECT_EQ(channel(p, 16), channel(p, 8));
        EXPECT_EQ(channel(p, 8), channel(p, 0));
    }
    // Alpha stays 255 unless bit 8 is in the mask: mask 8 alone gives empty pixels, mask 0 opaque
    // black.
    for (uint32_t p : perlin(16, 8, 0, 3, 42, false, 8)) EXPECT_EQ(p, 0u);
    for (uint32_t p : perlin(16, 8, 0, 3, 42, true, 0)) EXPECT_EQ(p, 0xFF000000u);
}

TEST_F(PerlinNoiseTest, BaseShiftsAndStitchBlendsTheRightBand) {
    const auto zero = perlin(96, 2, 0, 2, 9, false, 7), shifted = perlin(96, 2, 32, 2, 9, false, 7);
    // x stops at 64 because x + 32 must stay inside the 96-pixel row.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(shifted[y * 96 + x], zero[y * 96 + x + 32]) << x;

    // The band is 100 * 0.15 = 15 columns wide. Column 85 still has full weight of its own, so
    // blending first shows at 86.
    const auto plain = perlin(100, 1, 0, 2, 3, false, 7), stitched = perlin(100, 1, 0, 2, 3, true, 7);
    for (int32_t x = 0; x <= 85; ++x) ASSERT_EQ(stitched[x], plain[x]) << x;
    int changed = 0;
    for (int32_t x = 86; x < 100; ++x) changed += stitched[x] != plain[x];
    EXPECT_GT(changed, 10);
    for (int shift : {16, 8, 0})  // column 99 is 1/15 its own colour, 14/15 column 1's
        EXPECT_LE(std::abs(channel(stitched[99], shift) - channel(stitched[1], shift)), 255 / 15 + 1);
}

}  // namespace
}  // namespace kite::display::_internal
