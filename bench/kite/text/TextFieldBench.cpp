// Text fields against raw cairo and HarfBuzz: redrawing a 1000 × 1000 field full of text beside raw
// cairo_show_glyphs of the same glyphs on a surface of the field's raster size; and typing one character into a
// 10,000-unit field (replace, layout, redraw) beside raw hb_shape of the text plus cairo_show_glyphs of
// its glyphs.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/Classes.h"
#include "plat/graphics/cairo/Cairo.h"

namespace {

using kite::text::TextField;
using kite::text::TextFormat;

// Compares redrawing and editing a text field with cairo and HarfBuzz used directly. Every
// benchmark builds its field with makeField and redraws it once before timing; this creates the
// layout that glyphsOf reads and the bitmap whose size RawCairo copies. The redraw pair then
// repeats the drawing alone, while the typing pair changes one character in the middle before each
// pass. All loops run on one thread of control, with the field or the RawCairo surface reused
// between passes.
const char* const kFieldFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kSide = 1000;

// Returns exactly the requested number of units, the same on every run. The loop stops at or past
// that length, so resize only ever cuts, possibly in the middle of a word. The vocabulary is plain
// ASCII, so bytes and UTF-16 units count alike.
std::string fieldWords(size_t units) {
    static const char* const vocabulary[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                                             "dog", "while", "seven", "wizards", "hum", "quietly"};
    std::string text;
    uint32_t seed = 777;
    while (text.size() < units) {
        seed = seed * 1103515245u + 12345u;
        text += vocabulary[(seed >> 16) % 14];
        text += ' ';
    }
    text.resize(units);
    return text;
}

void fieldSetUp() {
    static bool done = [] {
        plat::registerClasses();
        kite::registerClasses();
        return true;
    }();
    (void)done;
}

rt::Ref<TextField> makeField(size_t units) {
    fieldSetUp();
    auto field = rt::make<TextField>();
    field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kFieldFont), 12, 0));
    field->set_width(kSide);
    field->set_height(kSide);
    field->set_wordWrap(true);
    field->set_multiline(true);
    // The text goes in last, once the format, size and wrapping it is laid out with are in place.
    field->set_text(rt::String(fieldWords(units)));
    return field;
}

void redraw(TextField& field, kite::display::CairoRenderer& renderer) {
    // Called first for its effect on the field: worldTransform_ is read on the next line.
    field.getRenderTransform_();
    kite::display::_internal::CairoTextField::render(field, renderer, field.worldTransform_);
}

// The glyph records the field draws, gathered from its layout.
std::vector<cairo_glyph_t> glyphsOf(TextField& field) {
    std::vector<cairo_glyph_t> out;
    const auto& engine = *field.textEngine_;
    for (const auto& g : engine.layoutGroups) {
        // Moves the group from field coordinates into the raster, whose origin is the corner of
        // the text bounds. Adding the ascent turns the top of the line into the baseline, which is
        // where cairo places glyphs.
        double px = g->offsetX - engine.textBounds.x, py = g->offsetY + g->ascent - engine.textBounds.y;
        for (const auto& p : g->positions->items) {
            // Leaves the record out entirely: neither a glyph nor its advance is added.
            if (p.glyph == 0) continue;
            // Font offsets point up while cairo's y points down, hence the minus. With px = 0 and
            // an advance of 7, two glyphs without offsets land at x = 0.5 and 7.5.
            out.push_back({static_cast<unsigned long>(p.glyph), px + p.offset.x + 0.5, py - p.offset.y + 0.5});
            px += p.advance.x;
        }
    }
    return out;
}

// Raw cairo with the field's font on a surface of the size of the field's raster (its text bounds, so
// both sides clear and draw the same number of pixels).
struct RawCairo {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Must stay declared before cr, whose initialiser uses it.
    cairo_surface_t* surface;
    cairo_t* cr;
    cairo_font_face_t* cairoFace = nullptr;
    hb_font_t* hb = nullptr;
    hb_buffer_t* buffer = hb_buffer_create();

    // Needs a field that has been drawn at least once, since the size is read from the bitmap of
    // that drawing.
    explicit RawCairo(const TextField& field)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, field.graphics_->bitmap_->width,
                                             field.graphics_->bitmap_->height)),
          cr(cairo_create(surface)) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, kFieldFont, 0, &face);
        // Comes before the HarfBuzz font is made, because that font takes its scale from the
        // face's current size.
        FT_Set_Pixel_Sizes(face, 0, 12);
        hb = hb_ft_font_create_referenced(face);
        cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        // The field's font options, so that both rasterise the same glyph images.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GOOD);
        // Cairo copies the options, so they can be destroyed straight afterwards.
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_font_face(cr, cairoFace);
        cairo_set_font_size(cr, 12);
    }
    // Everything built on the FreeType face is released before the face, and the face before its
    // library.
    ~RawCairo() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(hb);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    void draw(const std::vector<cairo_glyph_t>& glyphs) {
        // Painting with CLEAR wipes the surface to transparent. The operator must then go back to
        // OVER, or the glyphs would erase instead of draw.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        cairo_surface_flush(surface);
    }
    // Shapes the text and draws the shaped glyphs in one line per 80 glyphs.
    void shapeAndDraw(const std::u16string& text) {
        hb_buffer_reset(buffer);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0, -1);
        hb_shape(hb, buffer, nullptr, 0);
        unsigned n = 0;
        // Both arrays belong to the buffer and stay valid only until it is changed, so they are
        // read before the next call resets it.
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
        std::vector<cairo_glyph_t> glyphs(n);
        double x = 0, y = 12;
        for (unsigned i = 0; i < n; ++i) {
            // Also true for the first glyph, so the first line sits at y = 26 rather than 12, and
            // glyph 80 starts the next one at y = 40.
            if (i % 80 == 0) {
                x = 0;
                y += 14;
            }
            // After shaping, codepoint holds a glyph index of the font and no longer a character.
            glyphs[i] = {info[i].codepoint, x, y};
            // Advances are in 1/64 pixel: 448 moves the pen by 7 pixels.
            x += pos[i].x_advance / 64.0;
        }
        draw(glyphs);
    }
};

void FieldRedraw1000_baseline(benchmark::State& state) {
    auto field = makeField(6000);
    auto renderer = rt::make<kite::display::CairoRenderer>();
    redraw(*field, *renderer);
    // Gathered outside the loop, so the baseline pays only for clearing and drawing, not for
    // layout.
    std::vector<cairo_glyph_t> glyphs = glyphsOf(*field);
    RawCairo raw(*field);
    for (auto _ : state) raw.draw(glyphs);
}

void FieldRedraw1000_field(benchmark::State& state) {
    auto field = makeField(6000);
    auto renderer = rt::make<kite::display::CairoRenderer>();
    redraw(*field, *renderer);
    for (auto _ : state) {
        // Without this mark the field would count as unchanged, and the loop would not measure a
        // redraw.
        field->markRedraw_();
        redraw(*field, *renderer);
    }
}

void Typing10k_baseline(benchmark::State& state) {
    auto field = makeField(10000);
    auto renderer = rt::make<kite::display::CairoRenderer>();
    redraw(*field, *renderer);
    // Generated a second time with the same arguments, so it equals the text inside the field.
    std::u16string text = rt::String(fieldWords(10000)).toUtf16();
    RawCairo raw(*field);
    size_t at = text.size() / 2;
    for (auto _ : state) {
        text[at] = text[at] == u'x' ? u'y' : u'x';
        raw.shapeAndDraw(text);
    }
}

void Typing10k_field(benchmark::State& state) {
    auto field = makeField(10000);
    auto renderer = rt::make<kite::display::CairoRenderer>();
    redraw(*field, *renderer);
    // Computed once: each replacement swaps one unit for one, so the length stays 10,000 and the
    // position 5,000.
    const int32_t at = field->get_length() / 2;
    bool x = false;
    for (auto _ : state) {
        // Flipped before use, so the first pass writes x, the next y, and each pass really changes
        // the text.
        x = !x;
        field->replaceText(at, at + 1, rt::String(x ? "x" : "y"));
        redraw(*field, *renderer);
    }
}

}  // namespace

// Each pair shares the name before the slash, and both sides report in milliseconds, so their rows
// compare directly.
BENCHMARK(FieldRedraw1000_baseline)->Name("FieldRedraw1000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(FieldRedraw1000_field)->Name("FieldRedraw1000/field")->Unit(benchmark::kMillisecond);
BENCHMARK(Typing10k_baseline)->Name("Typing10k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Typing10k_field)->Name("Typing10k/field")->Unit(benchmark::kMillisecond);
