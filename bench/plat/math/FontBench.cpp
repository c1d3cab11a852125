// renderGlyphs of the 94 default characters at 12 px against a raw FT_Load_Glyph / FT_Render_Glyph loop.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "plat/text/Font.h"

namespace {

// Renders a set of characters from the same font file at 12 pixels, through Font and through
// direct FreeType calls. Both sides open the font and find their glyphs before the timed loop, so
// only rendering is measured. If the file cannot be opened, the benchmark reports an error and is
// skipped.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void RenderGlyphs_font(benchmark::State& state) {
    rt::Ref<plat::text::Font> font = plat::text::Font::fromFile(kFont);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    std::vector<plat::text::Glyph> glyphs = font->getGlyphs();
    for (auto _ : state) {
        auto atlas = font->renderGlyphs(glyphs, 12);
        benchmark::DoNotOptimize(atlas);
    }
}

void RenderGlyphs_baseline(benchmark::State& state) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFont, 0, &face) != 0) {
        state.SkipWithError("no font");
        return;
    }
    const char* chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^`'\"/\\&*()[]{}<>|:;_-+=?,. ";
    std::vector<FT_UInt> glyphs;
    // Character codes are turned into glyph indices here, so the timed loop does no character map
    // lookups.
    for (const char* c = chars; *c; ++c) glyphs.push_back(FT_Get_Char_Index(face, static_cast<FT_ULong>(*c)));
    for (auto _ : state) {
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face, 0, 12);
        size_t total = 0;
        for (FT_UInt g : glyphs) {
            // The face has a single glyph slot that the next load overwrites, so the bitmap's size
            // is read straight after rendering. Glyphs that fail add nothing to the total.
            if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                total += face->glyph->bitmap.rows * face->glyph->bitmap.width;
        }
        benchmark::DoNotOptimize(total);
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

BENCHMARK(RenderGlyphs_font)->Name("RenderGlyphs/font");
BENCHMARK(RenderGlyphs_baseline)->Name("RenderGlyphs/baseline");

}  // namespace
