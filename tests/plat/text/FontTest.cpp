/*
 * Loads real fonts from files and from memory and compares names, metrics, glyph indices and
 * rendered pixels with what FreeType reports for the same font. Oracle holds a separate FreeType
 * face, so loading a glyph there does not disturb the Font under test. The helpers read files into
 * byte vectors, wrap them as Bytes and address pixels inside an image's window of its buffer.
 * Later tests feed in altered, damaged or missing fonts and check which calls give null, which
 * give zero and which throw. The last one covers what construction and copying do to a face that
 * is already loaded.
 */
#include <gtest/gtest.h>

#include "plat/text/DejaVu.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "plat/_internal/backend/native/FreeTypeFont.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "plat/text/Font.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace plat::text {
namespace {

// A second family keeps the metric checks from passing on values that happen to suit DejaVu alone.
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A path that cannot be opened gives an empty vector and no error, so callers notice it only when
// the font fails to load.
std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Takes the vector by value: a temporary is moved through, while a named vector is copied and
// stays usable by the caller.
rt::Ref<utils::Bytes> bytesOf(std::vector<uint8_t> v) { return plat::graphics::_internal::bytesOf(std::move(v)); }

// The byte of an 8-bit image at (x, y) of its own window.
int pixel(const graphics::Image& image, int x, int y) {
    // An image may be a window of a larger buffer, so the row step is the buffer's width, not the
    // image's. With offset (9, 0) in a 128-wide buffer, pixel (2, 3) is at (0 + 3) * 128 + 9 + 2 =
    // 395. Coordinates are not range-checked.
    const graphics::ImageBuffer& b = *image.buffer;
    return b.data->data()[(image.offsetY + y) * b.width + image.offsetX + x];
}

// FreeType itself, as the oracle.
struct Oracle {
    // Both handles start null, so a face that could not be opened can be told apart by a null
    // test.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Oracle(const char* path) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, path, 0, &face);
    }
    // The face goes first, since closing the library also destroys the faces it still owns.
    ~Oracle() {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

// Both ways of loading are held to the same expectations, so a font made from bytes may not differ
// from one made from its path.
TEST(FontTest, RealFontsReadFreeTypesMetrics) {
    struct Case {
        const char* path;
        const char* family;
        int32_t upem;
    } cases[] = {{kDejaVu, "DejaVu Sans", 2048}, {kLiberation, "Liberation Sans", 2048}};
    for (const Case& c : cases) {
        Oracle ft(c.path);
        ASSERT_NE(ft.face, nullptr) << c.path;
        rt::Ref<utils::Bytes> bytes = bytesOf(readFile(c.path));
        for (rt::Ref<Font> f : {Font::fromFile(c.path), Font::fromBytes(bytes)}) {
            ASSERT_TRUE(f) << c.path;
            EXPECT_EQ(f->name.view(), c.family);
            EXPECT_EQ(f->unitsPerEM, c.upem);
            // Face-wide metrics are compared in font units; no pixel size has been set on either
            // side.
            EXPECT_EQ(f->ascender, ft.face->ascender);
            EXPECT_EQ(f->descender, ft.face->descender);
            EXPECT_EQ(f->height, ft.face->height);
            EXPECT_EQ(f->numGlyphs, ft.face->num_glyphs);
            EXPECT_EQ(f->underlinePosition, ft.face->underline_position);
            EXPECT_EQ(f->underlineThickness, ft.face->underline_thickness);
            EXPECT_TRUE(f->init_);
        }
    }
    // Fixed numbers check the values without relying on the oracle, which would agree with the
    // Font if both read a wrong file.
    rt::Ref<Font> dejavu = Font::fromFile(kDejaVu);
    EXPECT_EQ(dejavu->ascender, 1901);
    EXPECT_EQ(dejavu->descender, -483);
    EXPECT_EQ(dejavu->fontPathWithoutDirectory_.view(), "DejaVuSans.ttf");
    EXPECT_TRUE(Font::fromBytes(bytesOf(readFile(kDejaVu)))->fontPath_.isNull());
}

TEST(FontTest, GlyphLookupPerCodePoint) {
    Oracle ft(kDejaVu);
    rt::Ref<Font> f = Font::fromFile(kDejaVu);
    // A glyph is FreeType's index for the character, not its code point.
    EXPECT_EQ(f->getGlyph("A"), static_cast<int32_t>(FT_Get_Char_Index(ft.face, 'A')));
    EXPECT_NE(f->getGlyph("A"), 0);
    // Only the first character of a longer string counts.
    EXPECT_EQ(f->getGlyph("AB"), f->getGlyph("A"));
    // Index 0 is the font's missing-glyph entry, so an empty string and an unmapped character look
    // alike to the caller.
    EXPECT_EQ(f->getGlyph(""), 0);
    std::vector<Glyph> all = f->getGlyphs();
    // The default character set has 94 members, starting with 'a' and ending with the space. The
    // decompose test relies on the same set and order.
    ASSERT_EQ(all.size(), 94u);
    EXPECT_EQ(all[0], static_cast<int32_t>(FT_Get_Char_Index(ft.face, 'a')));
    EXPECT_EQ(all[93], static_cast<int32_t>(FT_Get_Char_Index(ft.face, ' ')));
    // Multi-byte characters are one glyph each; a broken sequence is the replacement character.
    std::vector<Glyph> accents = f->getGlyphs("\xC3\xA9\xE2\x82\xAC\xFF");
    // Six bytes make three characters: C3 A9 is U+00E9, E2 82 AC is U+20AC, and FF, which can
    // never start a UTF-8 sequence, counts as one character of its own.
    ASSERT_EQ(accents.size(), 3u);
    EXPECT_EQ(accents[0], static_cast<int32_t>(FT_Get_Char_Index(ft.face, 0xE9)));
    EXPECT_EQ(accents[1], static_cast<int32_t>(FT_Get_Char_Index(ft.face, 0x20AC)));
    EXPECT_EQ(accents[2], static_cast<int32_t>(FT_Get_Char_Index(ft.face, 0xFFFD)));
}

TEST(FontTest, GlyphMetricsInDesignUnits) {
    Oracle ft(kDejaVu);
    rt::Ref<Font> f = Font::fromFile(kDejaVu);
    Glyph g = f->getGlyph("g");
    // Loading without scaling keeps the metrics in design units, so no pixel size has to be chosen
    // first.
    ASSERT_EQ(FT_Load_Glyph(ft.face, g, FT_LOAD_NO_SCALE), 0);
    // This refers into the face's glyph slot, which the next FT_Load_Glyph on the same face would
    // overwrite.
    const FT_Glyph_Metrics& m = ft.face->glyph->metrics;
    GlyphMetrics gm = f->getGlyphMetrics(g);
    // The three vectors can be absent, so they are tested before being dereferenced. The Font
    // without a face below shows that case.
    ASSERT_TRUE(gm.advance && gm.horizontalBearing && gm.verticalBearing);
    EXPECT_EQ(gm.advance->x, m.horiAdvance);
    EXPECT_EQ(gm.advance->y, m.vertAdvance);
    EXPECT_EQ(gm.height, m.height);
    EXPECT_EQ(gm.horizontalBearing->y, m.horiBearingY);
    EXPECT_EQ(gm.verticalBearing->x, m.vertBearingX);
    GlyphMetrics none = Font().getGlyphMetrics(g);
    EXPECT_FALSE(none.advance);
    EXPECT_EQ(none.height, 0);
}

TEST(FontTest, RenderGlyphMatchesFreeType) {
    Oracle ft(kDejaVu);
    rt::Ref<Font> f = Font::fromFile(kDejaVu);
    Glyph g = f->getGlyph("A");
    // A width of 0 means the same as the height, so this asks for 12 by 12 pixels per em.
    FT_Set_Pixel_Sizes(ft.face, 0, 12);
    ASSERT_EQ(FT_Load_Glyph(ft.face, g, FT_LOAD_DEFAULT), 0);
    ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bm = ft.face->glyph->bitmap;
    rt::Ref<graphics::Image> r = f->renderGlyph(g, 12);
    ASSERT_TRUE(r && r->buffer);
    EXPECT_EQ(r->width, static_cast<int32_t>(bm.width));
    EXPECT_EQ(r->height, static_cast<int32_t>(bm.rows));
    // x and y are the bearings from the pen position to the bitmap's left and top edges. The place
    // inside the buffer is kept separately in offsetX and offsetY.
    EXPECT_EQ(r->x, ft.face->glyph->bitmap_left);
    EXPECT_EQ(r->y, ft.face->glyph->bitmap_top);
    EXPECT_EQ(r->buffer->bitsPerPixel, 8);
    EXPECT_EQ(r->buffer->width, r->width);
    // The image's rows are packed with no padding, so its size is exactly width times rows.
    ASSERT_EQ(r->buffer->data->byteLength, static_cast<int32_t>(bm.width * bm.rows));
    // FreeType's rows are stepped by pitch, which may exceed the width, so the two buffers cannot
    // be compared as one block.
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned x = 0; x < bm.width; ++x)
            ASSERT_EQ(pixel(*r, x, row), bm.buffer[row * bm.pitch + x]) << row << "," << x;
}

TEST(FontTest, RenderGlyphsIntoOneAtlas) {
    rt::Ref<Font> f = Font::fromFile(kDejaVu);
    Glyph a = f->getGlyph("A"), b = f->getGlyph("B");
    // Glyph a is asked for twice but gets one image, which is why the map has two entries.
    std::optional<Font::GlyphImages> atlas = f->renderGlyphs({a, b, a}, 12);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->size(), 2u);
    const rt::Ref<graphics::Image>& ia = atlas->at(a);
    const rt::Ref<graphics::Image>& ib = atlas->at(b);
    // Both images window one 128 × 128 8-bit buffer; B follows A on the row after one empty column.
    ASSERT_EQ(ia->buffer.get(), ib->buffer.get());
    EXPECT_EQ(ia->buffer->width, 128);
    EXPECT_EQ(ia->buffer->height, 128);
    EXPECT_EQ(ia->buffer->bitsPerPixel, 8);
    EXPECT_EQ(ia->offsetX, 0);
    EXPECT_EQ(ib->offsetX, ia->width + 1);
    // The atlas holds the same pixels and bearings that renderGlyph gives.
    rt::Ref<graphics::Image> single = f->renderGlyph(b, 12);
    ASSERT_EQ(ib->width, single->width);
    ASSERT_EQ(ib->height, single->height);
    EXPECT_EQ(ib->x, single->x);
    EXPECT_EQ(ib->y, single->y);
    for (int32_t r = 0; r < ib->height; ++r)
        for (int32_t x = 0; x < ib->width; ++x) ASSERT_EQ(pixel(*ib, x, r), pixel(*single, x, r));
    // At 48 pixels the 94 glyphs no longer fit in 128 by 128, so the atlas has to grow. Any image
    // will do for the height check, as they share the buffer.
    std::optional<Font::GlyphImages> all = f->renderGlyphs(f->getGlyphs(), 48);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 94u);
    EXPECT_GT(all->begin()->second->buffer->height, 128);
}

// DejaVu with its head table claiming 16 units per em in place of 2048: every outline scales 128 times
// larger, so "A" at 12 pixels is over a thousand pixels wide.
std::vector<uint8_t> dejaVuWithTinyEm() {
    std::vector<uint8_t> font = readFile(kDejaVu);
    // Font tables store numbers with the high byte first: the bytes 08 00 read as 8 << 8 | 0 =
    // 2048.
    auto be16 = [&](size_t at) { return font[at] << 8 | font[at + 1]; };
    auto be32 = [&](size_t at) { return static_cast<size_t>(be16(at)) << 16 | be16(at + 2); };
    // The table count is at byte 4, and 16-byte directory entries follow a 12-byte header, so
    // entry 2 starts at 12 + 32 = 44. The table's own position is 8 bytes into its entry, and the
    // em size is 18 bytes into the head table.
    for (size_t i = 0, n = be16(4); i < n; ++i) {
        size_t entry = 12 + 16 * i;
        if (std::equal(font.begin() + entry, font.begin() + entry + 4, "head")) {
            size_t unitsPerEm = be32(entry + 8) + 18;
            // The two bytes become 00 10, which is 16, and 2048 / 16 gives the factor of 128. The
            // file keeps its length, so no other table moves.
            font[unitsPerEm] = 0;
            font[unitsPerEm + 1] = 16;
        }
    }
    return font;
}

TEST(FontTest, AGlyphScaledFarBeyondItsEmDoesNotRender) {
    std::vector<uint8_t> bytes = dejaVuWithTinyEm();
    Oracle ft(kDejaVu);
    FT_Done_Face(ft.face);
    // FreeType reads the memory in place, so bytes must outlive the face. It is declared before ft
    // and therefore destroyed after it. The face opened from the path was closed first, because
    // this call overwrites the handle that the destructor releases.
    ASSERT_EQ(FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft.face), 0);
    rt::Ref<Font> f = Font::fromBytes(bytesOf(bytes));
    ASSERT_TRUE(f);
    Glyph a = f->getGlyph("A"), dot = f->getGlyph(".");
    // FreeType itself would render it, at hundreds of kilobytes for one glyph of 12 pixels.
    FT_Set_Pixel_Sizes(ft.face, 0, 12);
    ASSERT_EQ(FT_Load_Glyph(ft.face, a, FT_LOAD_DEFAULT), 0);
    ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    EXPECT_GT(ft.face->glyph->bitmap.width, 1000u);
    // The limit at 12 pixels is the larger of 8 * 12 = 96 and 256, and this glyph is over 1000
    // wide, so the result is null.
    EXPECT_FALSE(f->renderGlyph(a, 12));
    // Within eight ems of 12 pixels (or 256) a glyph of the same font still renders, alone and in an atlas.
    rt::Ref<graphics::Image> small = f->renderGlyph(dot, 12);
    ASSERT_TRUE(small);
    // Being wider than 96 and still rendered shows that the 256 floor applies at small sizes.
    EXPECT_GT(small->width, 96);
    std::optional<Font::GlyphImages> atlas = f->renderGlyphs({a, dot}, 12);
    ASSERT_TRUE(atlas);
    // An oversized glyph is left out of the atlas without failing the others, so callers cannot
    // expect an entry for each glyph they asked for.
    EXPECT_EQ(atlas->size(), 1u);
    EXPECT_TRUE(atlas->count(dot));
    // The same glyph renders at a size whose eight ems hold it.
    EXPECT_TRUE(f->renderGlyph(a, 1));
}

TEST(FontTest, Decompose) {
    Font empty;
    // FAIL records the failure and returns from the test, so the handler is reached only through a
    // real throw.
    try {
        empty.decompose();
        FAIL();
    } catch (const rt::Thrown& t) {
        EXPECT_STREQ(t.what(), "Uninitialized font handle.");
    }
    rt::Ref<rt::Anon> out = Font::fromFile(kDejaVu)->decompose();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->get("family_name").toString().view(), "DejaVu Sans");
    rt::Array* glyphs = out->get("glyphs").asArray();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->length(), 94);  // the space too, with no contours
    rt::Anon* first = glyphs->get(0).asAnon();
    // Glyph records keep their character code and follow the order of the default set.
    EXPECT_EQ(first->get("char_code").toInt(), 'a');
    EXPECT_EQ(first->get("points").asArray()->get(0).toInt(), 1);  // a contour starts with a move
}

TEST(FontTest, BadInputGivesNull) {
    EXPECT_FALSE(Font::fromBytes(nullptr));
    EXPECT_FALSE(Font::fromFile(rt::String()));
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    EXPECT_FALSE(Font::fromBytes(bytesOf(noise)));
    std::vector<uint8_t> truncated = readFile(kDejaVu);
    // The header survives, but 200 bytes hold only 11 whole directory entries ((200 - 12) / 16),
    // and the tables they point to are cut off. The loader has to cope with a valid start.
    truncated.resize(200);
    EXPECT_FALSE(Font::fromBytes(bytesOf(truncated)));
    EXPECT_FALSE(Font::fromFile(__FILE__));  // a text file
    EXPECT_FALSE(Font::fromFile("/nonexistent/font.ttf"));
    // A font without a face answers without crashing.
    Font none;
    EXPECT_EQ(none.getGlyph("A"), 0);
    EXPECT_FALSE(none.renderGlyph(1, 12));
    EXPECT_FALSE(none.renderGlyphs({1}, 12));
}

// A derived font that loads its face before the base construction hook runs.
struct PreloadedFont : Font {
    PreloadedFont() {
        // Loading sets ascender to 1901, and the next line replaces it with 7 as a marker. If the
        // construction hook loaded the face again, the marker would be lost.
        fromFile_(kDejaVu);
        ascender = 7;
    }
};

TEST(FontTest, ConstructionAndCopy) {
    // A name given at construction wins over the family name found in the font.
    rt::Ref<Font> named = rt::make<Font>("Custom");
    named->fromBytes_(bytesOf(readFile(kDejaVu)));
    EXPECT_EQ(named->name.view(), "Custom");
    EXPECT_TRUE(rt::make<Font>()->init_ == false);

    rt::Ref<PreloadedFont> pre = rt::make<PreloadedFont>();
    EXPECT_EQ(pre->ascender, 7);  // left untouched: the face was already loaded
    EXPECT_TRUE(pre->src);

    rt::Ref<Font> copy = rt::make<Font>();
    // Copying shares the face through src instead of opening it again, and carries the metrics
    // over.
    copy->copyFrom_(named.get());
    EXPECT_EQ(copy->src.get(), named->src.get());
    EXPECT_TRUE(copy->init_);
    EXPECT_EQ(copy->unitsPerEM, 2048);
    rt::Ref<Font> untouched = rt::make<Font>();
    // Copying from null is allowed and changes nothing.
    untouched->copyFrom_(nullptr);
    EXPECT_FALSE(untouched->init_);
    // The shared face outlives the font that loaded it.
    named = nullptr;
    EXPECT_NE(copy->getGlyph("A"), 0);
}

}  // namespace
}  // namespace plat::text
