// Random text through the text engine's layout: surrogates (paired and lone), line breaks, spaces, tabs
// and combining marks, cut into random format ranges (sizes, spacing, alignment, margins, indents,
// leading; sometimes short of the text), at random widths with and without wrapping. The layout must
// end, its groups must stay ordered inside [0, length], and nothing may read outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"

namespace {

using kite::text::TextFormat;
using kite::text::_internal::TextEngine;
using kite::text::_internal::TextFormatRange;

constexpr char16_t kUnits[] = {u'a', u'W', u'i', u' ', u' ', u'\n', u'\r', u'\t', u'\u0301', u'\u0308',
                               u'\xD83D', u'\xDE00', u'-', u'.', u'M', u'\u05D0'};

void setUp() {
    static bool done = [] {
        plat::registerClasses();
        kite::registerClasses();
        plat::utils::Log::level = 0;  // the inconsistency warnings are expected here
        kite::text::Font::fontsDirectoryOverride_ = rt::String("/nonexistent");
        return true;
    }();
    (void)done;
}

rt::Ref<TextFormat> formatFrom(fuzz::Input& r) {
    auto f = rt::make<TextFormat>();
    uint8_t flags = r.byte();
    if (flags & 1) f->size = r.below(48);
    if (flags & 2) f->letterSpacing = r.range(-8, 8);
    if (flags & 4) f->align = r.below(7);
    if (flags & 8) f->leftMargin = r.below(60), f->rightMargin = r.below(60);
    if (flags & 16) f->indent = r.between(-128, 127), f->blockIndent = r.below(40);
    if (flags & 32) f->leading = r.between(-5, 14);
    if (flags & 64) f->bold = true;
    if (flags & 128) f->font = rt::String(r.flag() ? "_typewriter" : "Times New Roman");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    fuzz::Input r(data, size);
    auto field = rt::make<kite::text::TextField>();
    field->defaultTextFormat_ = rt::make<TextFormat>("_sans", 12, 0, false, false, false, "", "", 3, 0, 0, 0, 0);
    auto engine = rt::make<TextEngine>(field.get());
    engine->width = r.byte() * 2;
    engine->wordWrap = r.flag();
    engine->type = r.flag();
    std::u16string text;
    for (int length = r.below(96); length > 0; --length) text += r.pick(kUnits);
    engine->text = text;
    auto n = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < n && !r.empty()) {
        int32_t end = std::min(n, start + 1 + r.below(24));
        engine->textFormatRanges.push_back(rt::make<TextFormatRange>(formatFrom(r), start, end));
        start = end;
    }
    if (engine->textFormatRanges.empty()) engine->textFormatRanges.push_back(rt::make<TextFormatRange>(formatFrom(r), 0, n));
    engine->update();
    int32_t lastStart = 0;
    for (const auto& g : engine->layoutGroups) {
        if (g->startIndex < lastStart || g->startIndex > g->endIndex || g->endIndex > n) std::abort();
        lastStart = g->startIndex;
    }
    engine->get_bottomScrollV();
    engine->set_scrollV(r.byte());
    return 0;
}
