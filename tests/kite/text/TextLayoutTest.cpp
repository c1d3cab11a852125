/*
 * Checks text layout and the shape cache against glyph positions obtained independently. A helper
 * runs HarfBuzz on a private FreeType face and pads its output to the entry format of the layout,
 * and a second helper compares the two lists field by field. Other tests watch whether the layout
 * hands back the same positions object, which shows when it shaped again. The last test feeds one
 * layout through the cache, changing its text and letter spacing between calls.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "kite/text/TextTest.h"
#include "kite/text/_internal/ShapeCache.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "kite/text/_internal/TextLayout.h"

namespace kite::text {
namespace {

using _internal::GlyphPosition;
using _internal::ShapeCache;
using _internal::TextFormatRange;
using _internal::TextLayout;

struct TextLayoutTest : KiteTest {};

// HarfBuzz run directly on its own FreeType face: the entries the layout should give.
std::vector<GlyphPosition> directRun(const std::string& path, int size, std::u16string_view text, double spacing) {
    // A library and face of its own keep this run independent of any size set on the font under
    // test.
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FT_Face face = nullptr;
    FT_New_Face(lib, path.c_str(), 0, &face);
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buf = hb_buffer_create();
    // Direction, script and language are set by hand because nothing here asks HarfBuzz to guess
    // them. They have to match what the layout uses, or the two runs could differ.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_COMMON);
    hb_buffer_set_language(buf, hb_language_from_string("en", -1));
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    // Clusters are indexes into these UTF-16 units; the length of -1 means up to the end of the
    // text.
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0, -1);
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<GlyphPosition> out;
    int64_t last = -1;
    for (unsigned i = 0; i < n; ++i) {
        // Adds an empty entry for each unit that no glyph starts at. For an emoji followed by "b"
        // the clusters are 0 and 2, so unit 1 gets one. Units after the last cluster get none.
        for (int64_t k = last + 1; k < static_cast<int64_t>(info[i].cluster); ++k) out.emplace_back();
        // HarfBuzz positions from a FreeType font are in 1/64 pixel, so an advance of 768 is 12
        // pixels. Letter spacing is added to the horizontal advance only.
        out.emplace_back(static_cast<int32_t>(info[i].codepoint),
                         plat::math::Vector2(pos[i].x_advance / 64.0 + spacing, pos[i].y_advance / 64.0),
                         plat::math::Vector2(pos[i].x_offset / 64.0, pos[i].y_offset / 64.0));
        last = info[i].cluster;
    }
    hb_buffer_destroy(buf);
    // The font holds its own reference to the face, and the face belongs to the library, so they
    // are released in this order.
    hb_font_destroy(font);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

void expectSame(const std::vector<GlyphPosition>& got, const std::vector<GlyphPosition>& want, const char* what) {
    // A size mismatch leaves only this helper, which keeps the loop within both lists; the calling
    // test carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].glyph, want[i].glyph) << what << " entry " << i;
        EXPECT_EQ(got[i].advance.x, want[i].advance.x) << what << " entry " << i;
        EXPECT_EQ(got[i].advance.y, want[i].advance.y) << what << " entry " << i;
        EXPECT_EQ(got[i].offset.x, want[i].offset.x) << what << " entry " << i;
        EXPECT_EQ(got[i].offset.y, want[i].offset.y) << what << " entry " << i;
    }
}

rt::Ref<Font> sans() { return Font::fromFile(rt::String(kSans)); }

TEST_F(TextLayoutTest, ShapingMatchesADirectHarfBuzzRun) {
    const std::u16string text = u"Wave fox, cafe\u0301";
    auto layout = rt::make<TextLayout>(rt::String::fromUtf16(text), sans(), 12);
    layout->letterSpacing = 1.5;
    std::vector<GlyphPosition> want = directRun(kSans, 12, text, 1.5);
    expectSame(layout->get_positions()->items, want, "spaced");
    // The combining accent is a glyph of its own cluster in this font; empty entries carry no spacing.
    for (const GlyphPosition& p : layout->get_positions()->items)
        if (p.glyph == 0) {
            EXPECT_EQ(p.advance.x, 0);
        }
}

TEST_F(TextLayoutTest, AResizedFaceShapesAtItsNewSize) {
    const std::u16string text = u"Resize me, AV Wa";
    rt::Ref<Font> font = sans();
    auto layout = rt::make<TextLayout>(rt::String::fromUtf16(text), font, 11);
    // Shapes once at 11 so that the next call has to replace an existing result.
    layout->get_positions();
    layout->set_size(23);
    expectSame(layout->get_positions()->items, directRun(kSans, 23, text, 0), "11 then 23");
    // Someone else resizes the face between two shapings (cairo draws at its own size).
    font->setSize_(40);
    // The last letter changes so that the layout must shape again. With the same text it would
    // return the stored positions, and the resize to 40 would go untested.
    layout->set_text(rt::String("Resize me, AV Wb"));
    expectSame(layout->get_positions()->items, directRun(kSans, 23, u"Resize me, AV Wb", 0), "after a foreign resize");
}

TEST_F(TextLayoutTest, EntriesLineUpWithUtf16Units) {
    struct Case {
        std::u16string text;
        size_t entries;
        std::vector<bool> empty;
    } cases[] = {
        {u"b\U0001F600", 2, {false, false}},       // nothing after the last cluster
        {u"\U0001F600b", 3, {false, true, false}},  // the low surrogate's entry is empty
    };
    rt::Ref<Font> font = Font::fromFile(rt::String(kDejaVu));
    for (const Case& c : cases) {
        auto layout = rt::make<TextLayout>(rt::String::fromUtf16(c.text), font, 12);
        const auto& items = layout->get_positions()->items;
        // "b" plus an emoji is three units but two entries, starting at units 0 and 1.
        ASSERT_EQ(items.size(), c.entries);
        // An entry counts as empty only if glyph and advance are both zero. A missing character
        // also has glyph 0, but normally with a width.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].glyph == 0 && items[i].advance.x == 0, c.empty[i]) << i;
    }
}

TEST_F(TextLayoutTest, OnlyShapingPropertiesMakeTheLayoutDirty) {
    auto layout = rt::make<TextLayout>(rt::String("AB"), sans(), 12);
    // Keeping this reference lets the later checks compare object identity, not just equal
    // contents.
    rt::Ref<_internal::GlyphPositions> first = layout->get_positions();
    layout->letterSpacing = 4;
    EXPECT_EQ(layout->get_positions(), first);
    // Setting a property to the value it already has must not trigger new shaping.
    layout->set_size(12);
    layout->set_text(rt::String("AB"));
    EXPECT_EQ(layout->get_positions(), first);
    layout->set_language(rt::String());
    EXPECT_NE(layout->get_positions(), first);
    EXPECT_EQ(layout->get_glyphs().size(), 2u);

    // Without text or without a font the layout gives empty lists, not null.
    auto empty = rt::make<TextLayout>();
    EXPECT_TRUE(empty->get_positions()->items.empty());
    EXPECT_TRUE(empty->get_glyphs().empty());
    auto noFont = rt::make<TextLayout>(rt::String("AB"));
    EXPECT_TRUE(noFont->get_positions()->items.empty());
}

TEST_F(TextLayoutTest, CacheHitsShareArraysAndKeyOnWhatShapes) {
    // 'H' is 72 and 'i' is 105, and 72 * 31 + 105 = 2337.
    EXPECT_EQ(ShapeCache::hashFunction(u"Hi"), 2337);
    auto cache = rt::make<ShapeCache>();
    auto layout = rt::make<TextLayout>();
    layout->set_font(sans());
    auto format = rt::make<TextFormat>("_sans", 12);
    format->toCacheKey_();
    auto range = rt::make<TextFormatRange>(format, 0, 32);
    auto shape = [&](const std::u16string& text, double spacing) {
        layout->letterSpacing = spacing;
        layout->setTextNull();
        layout->setText(text);
        return cache->cache(*range, *layout);
    };
    std::u16string ab, bc;
    // "Ab" gives 65 * 31 + 98 = 2113 and "BC" gives 66 * 31 + 67 = 2113, so eight repeats of each
    // also collide.
    for (int i = 0; i < 8; ++i) ab += u"Ab", bc += u"BC";
    ASSERT_EQ(ShapeCache::hashFunction(ab), ShapeCache::hashFunction(bc));
    for (const std::u16string& text : {std::u16string(u"short"), ab}) {
        auto a = shape(text, 0);
        EXPECT_EQ(shape(text, 0), a);
        auto spaced = shape(text, 3);
        ASSERT_EQ(spaced->items.size(), a->items.size());
        // Holds for every entry because these texts give no empty ones, which would carry no
        // spacing.
        for (size_t i = 0; i < a->items.size(); ++i) EXPECT_EQ(spaced->items[i].advance.x, a->items[i].advance.x + 3);
    }
    // Same hash, length and format as the text already cached, so a lookup trusting the hash alone
    // would return the wrong glyphs.
    auto colliding = shape(bc, 0);
    EXPECT_NE(colliding, shape(ab, 0));
    EXPECT_EQ(colliding->items.size(), bc.size());
    EXPECT_NE(colliding->items[0].glyph, shape(ab, 0)->items[0].glyph);
    // The other text was looked up in between, so both colliding entries must stay in the cache
    // side by side.
    EXPECT_EQ(shape(bc, 0), colliding);
}

}  // namespace
}  // namespace kite::text
