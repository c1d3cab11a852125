#pragma once
// Readers of the glyph records that the font back end renders: one glyph (20-byte header of 32-bit
// little-endian glyph, width, height, x, y, then width × height grey bytes) or a count followed by such
// records. The atlas packer lays a set of glyphs out left to right in rows, one empty column after each
// glyph and one empty row between rows, growing the atlas from 128 × 128 until everything fits.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace plat::text::_internal {

// One rendered glyph, its pixels copied out of the record.
struct RenderedGlyph {
    int32_t glyph = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;  // left bearing of the bitmap, pixels
    int32_t y = 0;  // top of the bitmap above the baseline, pixels
    std::vector<uint8_t> pixels;
};

// Where a glyph sits in an atlas.
struct GlyphPlacement {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// One 8-bit atlas holding every glyph of a rendered set.
struct GlyphAtlas {
    int32_t width = 128;
    int32_t height = 128;
    std::vector<uint8_t> pixels;  // width × height bytes, row after row
    std::map<int32_t, GlyphPlacement> glyphs;
};

// The 32-bit little-endian integer at offset; bytes past the end read as 0.
int32_t readRecordInt(std::span<const uint8_t> bytes, int64_t offset);

// Null for an empty record. A negative size, or pixels past the end of the bytes, throw the byte buffer's
// out-of-bounds error ("OutsideBounds") before anything is copied.
std::optional<RenderedGlyph> readGlyphRecord(std::span<const uint8_t> bytes);

// Null for an empty record; an empty atlas for a count of 0 or less. Every entry is checked before the
// first copy: a negative size, a width or height beyond the record's length (even of an empty glyph), or
// an entry that runs past the end of the bytes, throws "OutsideBounds".
std::optional<GlyphAtlas> packGlyphRecords(std::span<const uint8_t> bytes);

}  // namespace plat::text::_internal
