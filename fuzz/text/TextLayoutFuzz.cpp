// Random text through the text engine's layout: surrogates (paired and lone), line breaks, spaces, tabs
// and combining marks, cut into random format ranges (sizes, spacing, alignment, margins, indents,
// leading; sometimes short of the text), at random widths with and without wrapping. The layout must
// end, its groups must stay ordered inside [0, length], and nothing may read outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kite/Classes.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/Classes.h"
#include "plat/utils/Log.h"

namespace {

using kite::text::TextFormat;
using kite::text::_internal::TextEngine;
using kite::text::_internal::TextFormatRange;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
};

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

rt::Ref<TextFormat> formatFrom(Reader& r) {
    auto f = rt::make<TextFormat>();
    uint8_t flags = r.byte();
    if (flags & 1) f->size = r.byte() % 48;
    if (flags & 2) f->letterSpacing = (static_cast<int>(r.byte()) - 128) / 16.0;
    if (flags & 4) f->align = r.byte() % 7;
    if (flags & 8) f->leftMargin = r.byte() % 60, f->rightMargin = r.byte() % 60;
    if (flags & 16) f->indent = static_cast<int>(r.byte()) - 128, f->blockIndent = r.byte() % 40;
    if (flags & 32) f->leading = static_cast<int>(r.byte() % 20) - 5;
    if (flags & 64) f->bold = true;
    if (flags & 128) f->font = rt::String(r.byte() % 2 ? "_typewriter" : "Times New Roman");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    Reader r{data, size};
    auto field = rt::make<kite::text::TextField>();
    field->defaultTextFormat_ = rt::make<TextFormat>("_sans", 12, 0, false, false, false, "", "", 3, 0, 0, 0, 0);
    auto engine = rt::make<TextEngine>(field.get());
    engine->width = r.byte() * 2;
    engine->wordWrap = r.byte() & 1;
    engine->type = r.byte() & 1;
    std::u16string text;
    size_t length = r.byte() % 96;
    for (size_t i = 0; i < length; ++i) text += kUnits[r.byte() % 16];
    engine->text = text;
    auto n = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < n && r.more()) {
        int32_t end = std::min(n, start + 1 + r.byte() % 24);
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
