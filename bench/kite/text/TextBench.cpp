// Text layout against HarfBuzz itself: laying out 10,000 words (wrapped, unwrapped, and again after a
// one-character edit, all through the engine's shape cache) beside one raw hb_shape of the whole text;
// and 10,000 short runs shaped at two alternating sizes beside raw hb_shape on a font sized once.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/Classes.h"
#include "runtime/Registry.h"

namespace {

using kite::text::TextField;
using kite::text::TextFormat;
using kite::text::_internal::TextEngine;
using kite::text::_internal::TextFormatRange;
using kite::text::_internal::TextLayout;

// Compares the engine's text layout with HarfBuzz called directly. The layout runs fill a
// TextEngine with generated words, lay them out once untimed, and then time repeated updates, with
// or without an edit between them. Raw holds a font at one fixed size and shapes a whole string
// per call. The two-size pair shapes the same short text on both sides, but only the layout side
// changes its size before each run.
const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Generates the same text on every run from a fixed seed, with unsigned overflow as the intended
// wrap. The index comes from the upper bits, because the low bits of such a generator repeat
// quickly. Every 40th word ends in a newline, so 10,000 words give 250 lines.
std::u16string words(int count) {
    static const char16_t* const vocabulary[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"a",
                                                 u"lazy", u"dog", u"while", u"seven", u"wizards", u"hum",
                                                 u"quietly", u"beside", u"lanterns"};
    std::u16string text;
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += vocabulary[(seed >> 16) % 16];
        text += (i % 40 == 39) ? u'\n' : u' ';
    }
    return text;
}

void setUp() {
    static bool done = [] {
        plat::registerClasses();
        kite::registerClasses();
        // Applied along with the registrations, before a benchmark makes its first field or font.
        kite::text::Font::fontsDirectoryOverride_ = rt::String("/nonexistent");
        return true;
    }();
    (void)done;
}

struct Raw {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = hb_buffer_create();
    // The pixel size must be set before the HarfBuzz font is created, as the font takes its scale
    // from the face at that moment. A width of 0 means the same as the height.
    explicit Raw(int size) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, kSans, 0, &face);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        font = hb_ft_font_create_referenced(face);
    }
    // The font holds its own reference to the face and is released first; the library goes last
    // because the face belongs to it.
    ~Raw() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    unsigned shape(const std::u16string& text) {
        // Reset also discards direction, script and cluster level, so they are set anew on each
        // call. Nothing here asks HarfBuzz to guess them.
        hb_buffer_reset(buffer);
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0, -1);
        hb_shape(font, buffer, nullptr, 0);
        return hb_buffer_get_length(buffer);
    }
};

void Layout10k_baseline(benchmark::State& state) {
    Raw raw(12);
    std::u16string text = words(10000);
    for (auto _ : state) benchmark::DoNotOptimize(raw.shape(text));
}

void runLayout(benchmark::State& state, bool wrap, bool edit) {
    setUp();
    auto field = rt::make<TextField>();
    field->defaultTextFormat_ = rt::make<TextFormat>("_sans", 12, 0, false, false, false, "", "", 3, 0, 0, 0, 0);
    // The engine is given the bare field pointer; field is declared earlier and so is released
    // later.
    auto engine = rt::make<TextEngine>(field.get());
    engine->text = words(10000);
    engine->wordWrap = wrap;
    engine->width = 400;
    auto length = static_cast<int32_t>(engine->text.size());
    // One range must cover the whole text. The edit below replaces a unit in place, so length
    // stays right throughout.
    engine->textFormatRanges = {rt::make<TextFormatRange>(rt::make<TextFormat>("_sans", 12), 0, length)};
    engine->update();  // the first layout fills the shape cache, as a field's first drawing does
    size_t at = engine->text.size() / 2;
    for (auto _ : state) {
        // Alternates between x and y, so every pass sees a text that differs from the previous one
        // by one unit.
        if (edit) engine->text[at] = engine->text[at] == u'x' ? u'y' : u'x';
        engine->update();
        benchmark::DoNotOptimize(engine->layoutGroups.size());
    }
}
void Layout10k_wrap(benchmark::State& state) { runLayout(state, true, false); }
void Layout10k_noWrap(benchmark::State& state) { runLayout(state, false, false); }
void Layout10k_wrapAfterEdit(benchmark::State& state) { runLayout(state, true, true); }

constexpr int kRuns = 10000;

void TwoSizes_baseline(benchmark::State& state) {
    Raw raw(12);
    std::u16string text = u"Sized run";
    for (auto _ : state)
        for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(raw.shape(text));
}

void TwoSizes_layout(benchmark::State& state) {
    setUp();
    rt::Ref<kite::text::Font> font = kite::text::Font::fromFile(rt::String(kSans));
    auto layout = rt::make<TextLayout>(rt::String("Sized run"), font, 12);
    for (auto _ : state)
        for (int i = 0; i < kRuns; ++i) {
            // Since kRuns is even, a pass ends at 13 and the next starts at 12, so the size
            // changes before every run except the very first.
            layout->set_size(i % 2 ? 13 : 12);
            benchmark::DoNotOptimize(layout->get_positions().get());
        }
}

}  // namespace

BENCHMARK(Layout10k_baseline)->Name("Layout10k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout10k_wrap)->Name("Layout10k/wrap")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout10k_noWrap)->Name("Layout10k/noWrap")->Unit(benchmark::kMillisecond);
BENCHMARK(Layout10k_wrapAfterEdit)->Name("Layout10k/wrapAfterEdit")->Unit(benchmark::kMillisecond);
BENCHMARK(TwoSizes_baseline)->Name("TwoSizes/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(TwoSizes_layout)->Name("TwoSizes/layout")->Unit(benchmark::kMillisecond);
