/*
 * Builds glyph records byte by byte and checks how they are decoded and packed into an atlas. A
 * packed record starts with a count, followed by one entry per glyph: five 32-bit numbers and then
 * width times height pixel bytes. packGlyphRecords takes the whole record, while readGlyphRecord
 * takes a single entry without the count, so tests drop the first four bytes to share data between
 * them. Sizes that do not match the bytes present must raise "OutsideBounds".
 */
#include <gtest/gtest.h>

#include <vector>

#include "plat/text/_internal/GlyphRecords.h"
#include "runtime/Thrown.h"
#include "plat/utils/Registered.h"

namespace plat::text::_internal {
namespace {

// Writes the low byte first. The cast to unsigned makes the shifts well defined in value for
// negatives, so -1 becomes four FF bytes.
void put(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A rendered-glyphs record of solid glyphs, each filled with its own index.
std::vector<uint8_t> record(const std::vector<std::pair<int32_t, int32_t>>& sizes, int32_t count = -1) {
    std::vector<uint8_t> out;
    // By default the count matches the entries; tests pass another number to make the two
    // disagree.
    put(out, count < 0 ? static_cast<int32_t>(sizes.size()) : count);
    int32_t glyph = 1;
    for (auto [w, h] : sizes) {
        put(out, glyph);
        put(out, w);
        put(out, h);
        put(out, -1);
        put(out, 9);
        // Filling each glyph with its own index lets a single atlas byte tell which glyph was
        // copied there.
        out.insert(out.end(), static_cast<size_t>(w) * h, static_cast<uint8_t>(glyph));
        ++glyph;
    }
    return out;
}

using testing_::thrownText;

TEST(GlyphRecordsTest, RowsWithOneEmptyColumnAndRow) {
    // The third glyph would start at 11 + 20 + 1 = 32 and end at 132. The new row starts at 8 + 1
    // = 9, since the tallest glyph of the first row has 8 rows.
    std::optional<GlyphAtlas> a = packGlyphRecords(record({{10, 5}, {20, 8}, {100, 3}}));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->glyphs.at(1).offsetX, 0);
    EXPECT_EQ(a->glyphs.at(2).offsetX, 11);  // 0 + 10 + 1
    // The third does not fit the row (32 + 100 > 128): a new row below the tallest plus one.
    EXPECT_EQ(a->glyphs.at(3).offsetX, 0);
    EXPECT_EQ(a->glyphs.at(3).offsetY, 9);
    EXPECT_EQ(a->glyphs.at(3).x, -1);
    EXPECT_EQ(a->glyphs.at(3).y, 9);
    // Column 99 is the last one of the 100-wide glyph, so the next byte must still be empty.
    EXPECT_EQ(a->pixels[9 * 128 + 99], 3);
    EXPECT_EQ(a->pixels[9 * 128 + 100], 0);
    EXPECT_EQ(a->pixels[4 * 128 + 11], 2);
    EXPECT_EQ(a->pixels[5 * 128 + 0], 0);  // below the 5-row glyph
}

// Sides double from 128. Two 60-wide glyphs fit in a 128-wide row, so six need three rows, ending
// at 2 * 61 + 60 = 182, hence height 256. Ten would need five rows, ending at 304, so the width
// doubles too and four fit per row.
TEST(GlyphRecordsTest, AtlasGrowth) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> glyphs;
        int32_t width, height;
    } cases[] = {
        {{}, 128, 128},
        {std::vector<std::pair<int32_t, int32_t>>(6, {60, 60}), 128, 256},
        {std::vector<std::pair<int32_t, int32_t>>(10, {60, 60}), 256, 256},
        {{{200, 10}}, 256, 128},  // wider than the atlas: it grows instead of spilling
        {{{10, 10}, {300, 2}}, 512, 128},
    };
    for (const Case& c : cases) {
        std::optional<GlyphAtlas> a = packGlyphRecords(record(c.glyphs));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->width, c.width) << c.glyphs.size();
        EXPECT_EQ(a->height, c.height) << c.glyphs.size();
        EXPECT_EQ(a->pixels.size(), static_cast<size_t>(c.width) * c.height);
        // Whatever size was chosen, no glyph may reach past the right or bottom edge.
        for (const auto& [g, p] : a->glyphs) {
            EXPECT_LE(p.offsetX + p.width, a->width);
            EXPECT_LE(p.offsetY + p.height, a->height);
        }
    }
}

TEST(GlyphRecordsTest, BadRecordsRaiseBeforeCopying) {
    std::vector<uint8_t> negative = record({{4, 4}});
    // The width follows the 4-byte count and the 4-byte glyph index, so it occupies bytes 8 to 11.
    negative[8] = 0xff;
    negative[9] = 0xff;
    negative[10] = 0xff;
    negative[11] = 0xff;  // width -1
    std::vector<uint8_t> shortPixels = record({{4, 4}});
    shortPixels.pop_back();
    std::vector<uint8_t> huge = record({{4, 4}});
    // A width of 2^30 times a height of 4 is 2^32, which wraps to 0 in 32 bits. The size check
    // needs wider arithmetic to notice it.
    huge[8] = 0;
    huge[9] = 0;
    huge[10] = 0;
    huge[11] = 0x40;  // width 2^30
    for (const auto& bytes : {negative, shortPixels, huge}) {
        EXPECT_EQ(thrownText([&] { packGlyphRecords(bytes); }), "OutsideBounds");
        std::vector<uint8_t> single(bytes.begin() + 4, bytes.end());
        EXPECT_EQ(thrownText([&] { readGlyphRecord(single); }), "OutsideBounds");
    }
    // An empty glyph that claims a width no record of this length could hold (it would need a 2^26-wide atlas).
    std::vector<uint8_t> wideEmpty = record({{0, 0}});
    // The width bytes become 00 05 00 02, or 0x02000500. With height 0 no pixels are required, so
    // a check of the pixel length alone would let this through.
    wideEmpty[9] = 0x05;
    wideEmpty[11] = 0x02;
    EXPECT_EQ(thrownText([&] { packGlyphRecords(wideEmpty); }), "OutsideBounds");
    // More entries counted than present.
    EXPECT_EQ(thrownText([&] { packGlyphRecords(record({{2, 2}}, 1000000)); }), "OutsideBounds");
    // Having no bytes at all gives an empty result, not an exception.
    EXPECT_FALSE(packGlyphRecords({}));
    EXPECT_FALSE(readGlyphRecord({}));
    std::optional<GlyphAtlas> none = packGlyphRecords(record({}, -5));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->glyphs.empty());
}

TEST(GlyphRecordsTest, ShortHeaderReadsZero) {
    const uint8_t bytes[] = {7, 1, 0};
    // The bytes give 7 + 1 * 256 = 263, and the fourth, absent byte counts as 0.
    EXPECT_EQ(readRecordInt(bytes, 0), 0x107);
    EXPECT_EQ(readRecordInt(bytes, 4), 0);
    // Its pixels would start past the end of the record.
    EXPECT_EQ(thrownText([&] { readGlyphRecord(bytes); }), "OutsideBounds");
    // The entry is exactly its 20-byte header. Its pixels start at the very end, which is accepted
    // because there are none.
    std::vector<uint8_t> empty = record({{0, 0}});
    std::optional<RenderedGlyph> g = readGlyphRecord(std::span<const uint8_t>(empty).subspan(4));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->glyph, 1);
    EXPECT_TRUE(g->pixels.empty());
}

}  // namespace
}  // namespace plat::text::_internal
