#include "plat/text/_internal/GlyphRecords.h"

#include <algorithm>
#include <cstring>

#include "runtime/Thrown.h"

namespace plat::text::_internal {

namespace {

constexpr int64_t kHeader = 20;

[[noreturn]] void outsideBounds() { rt::throwValue(rt::String("OutsideBounds")); }

struct Entry {
    int64_t pos;  // of the header
    int32_t width, height;
};

// Validates every entry of a glyphs record and returns their positions and sizes.
std::vector<Entry> entriesOf(std::span<const uint8_t> bytes, int32_t count) {
    std::vector<Entry> entries;
    const auto size = static_cast<int64_t>(bytes.size());
    int64_t pos = 4;
    for (int32_t i = 0; i < count; ++i) {
        // An entry must at least begin inside the record: a count larger than the entries present would
        // otherwise make up empty glyphs without end.
        if (pos >= size) outsideBounds();
        int32_t w = readRecordInt(bytes, pos + 4), h = readRecordInt(bytes, pos + 8);
        // A size past the record's own length cannot be backed by its pixels, even when the other size is
        // 0; without this a zero-height glyph could claim any width and blow the atlas up.
        if (w < 0 || h < 0 || w > size || h > size) outsideBounds();
        int64_t end = pos + kHeader + static_cast<int64_t>(w) * h;
        if (end > size) outsideBounds();
        entries.push_back({pos, w, h});
        pos = end;
    }
    return entries;
}

}  // namespace

int32_t readRecordInt(std::span<const uint8_t> bytes, int64_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int64_t at = offset + i;
        if (at >= 0 && at < static_cast<int64_t>(bytes.size())) v |= static_cast<uint32_t>(bytes[static_cast<size_t>(at)]) << (8 * i);
    }
    return static_cast<int32_t>(v);
}

std::optional<RenderedGlyph> readGlyphRecord(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    RenderedGlyph g;
    g.glyph = readRecordInt(bytes, 0);
    g.width = readRecordInt(bytes, 4);
    g.height = readRecordInt(bytes, 8);
    g.x = readRecordInt(bytes, 12);
    g.y = readRecordInt(bytes, 16);
    if (g.width < 0 || g.height < 0) outsideBounds();
    const int64_t n = static_cast<int64_t>(g.width) * g.height;
    if (kHeader + n > static_cast<int64_t>(bytes.size())) outsideBounds();
    g.pixels.assign(bytes.begin() + kHeader, bytes.begin() + kHeader + n);
    return g;
}

std::optional<GlyphAtlas> packGlyphRecords(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    GlyphAtlas atlas;
    const int32_t count = readRecordInt(bytes, 0);
    const std::vector<Entry> entries = count > 0 ? entriesOf(bytes, count) : std::vector<Entry>{};

    // Size pass. The atlas is first made wide enough for the widest glyph, so that no glyph spills past
    // the right edge; then it grows (width while narrower than tall, else height) until all rows fit.
    int64_t aw = 128, ah = 128;
    for (const Entry& e : entries)
        while (e.width > aw) aw *= 2;
    for (bool fits = false; !fits;) {
        fits = true;
        int64_t ox = 0, oy = 0, rh = 0;
        for (const Entry& e : entries) {
            if (ox + e.width > aw) {
                oy += rh + 1;
                ox = 0;
                rh = 0;
            }
            if (oy + e.height > ah) {
                if (aw < ah) aw *= 2;
                else ah *= 2;
                fits = false;
                break;
            }
            ox += e.width + 1;
            rh = std::max<int64_t>(rh, e.height);
        }
    }
    if (aw > INT32_MAX || ah > INT32_MAX) outsideBounds();
    atlas.width = static_cast<int32_t>(aw);
    atlas.height = static_cast<int32_t>(ah);
    atlas.pixels.assign(static_cast<size_t>(aw * ah), 0);

    // Placement pass: the same rows, now copying each glyph's rows into the atlas.
    int64_t ox = 0, oy = 0, rh = 0;
    for (const Entry& e : entries) {
        if (ox + e.width > aw) {
            oy += rh + 1;
            ox = 0;
            rh = 0;
        }
        const uint8_t* src = bytes.data() + e.pos + kHeader;
        for (int32_t r = 0; r < e.height; ++r)
            if (e.width > 0)
                std::memcpy(&atlas.pixels[static_cast<size_t>((oy + r) * aw + ox)], src + static_cast<int64_t>(r) * e.width,
                            static_cast<size_t>(e.width));
        GlyphPlacement p{static_cast<int32_t>(ox), static_cast<int32_t>(oy), e.width, e.height,
                         readRecordInt(bytes, e.pos + 12), readRecordInt(bytes, e.pos + 16)};
        atlas.glyphs[readRecordInt(bytes, e.pos)] = p;
        ox += e.width + 1;
        rh = std::max<int64_t>(rh, e.height);
    }
    return atlas;
}

}  // namespace plat::text::_internal
