// A field's htmlText comes from content: the HTML reader takes any text, with either line mode and with
// or without a style sheet, ends, and its ranges always tile the text it returns; read again over the
// ranges it left, it gives what it gives over a fresh list.
#include <cstdlib>
#include <vector>

#include "FuzzText.h"
#include "kite/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

using kite::text::StyleSheet;
using kite::text::TextFormat;
using kite::text::_internal::HTMLParser;
using kite::text::_internal::TextFormatRange;

namespace {

// Tab stops are compared by what they hold: each reading makes its own arrays.
bool sameFormat(const TextFormat& a, const TextFormat& b) {
    const bool sameStops = a.tabStops && b.tabStops ? a.tabStops->toString() == b.tabStops->toString()
                                                    : !a.tabStops && !b.tabStops;
    return sameStops && a.align == b.align && a.blockIndent == b.blockIndent && a.bold == b.bold &&
           a.bullet == b.bullet && a.color == b.color && a.font == b.font && a.indent == b.indent &&
           a.italic == b.italic && a.kerning == b.kerning && a.leading == b.leading && a.leftMargin == b.leftMargin &&
           a.letterSpacing == b.letterSpacing && a.rightMargin == b.rightMargin && a.size == b.size &&
           a.target == b.target && a.underline == b.underline && a.url == b.url && a.ascent_ == b.ascent_ &&
           a.descent_ == b.descent_ && a.cacheKey_ == b.cacheKey_;
}

bool sameRange(const TextFormatRange& a, const TextFormatRange& b) {
    return a.start == b.start && a.end == b.end && a.format && b.format && sameFormat(*a.format, *b.format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StyleSheet* sheet = [] {
        rt::Registry::reset();
        kite::registerClasses();
        auto s = rt::make<StyleSheet>();
        s->parseCSS("p { color: #112233; font-size: 20px } .k { font-weight: bold } a:link { text-decoration: underline } "
                    "li.k { font-family: serif, mono; text-indent: 4px }");
        return s.leak_();
    }();
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::u16string html = fuzz::units(data + 1, size - 1, flags & 4);
    auto base = rt::make<TextFormat>("Arial", 12, 0, false, false, false, "", "");
    std::vector<rt::Ref<TextFormatRange>> ranges{rt::make<TextFormatRange>(base, 0, 0)};
    std::u16string text = HTMLParser::parse(html, flags & 1, (flags & 2) ? sheet : nullptr, *base, ranges);
    if (ranges.empty()) std::abort();
    int32_t at = 0;
    for (auto& r : ranges) {
        if (!r->format || r->start != at || r->end < r->start) std::abort();
        at = r->end;
    }
    if (at != static_cast<int32_t>(text.size())) std::abort();
    // Read again over the list it left (whose ranges and formats the reader recycles): the same as over
    // a fresh list, field for field.
    std::vector<rt::Ref<TextFormatRange>> fresh{rt::make<TextFormatRange>(base, 0, 0)};
    std::u16string again = HTMLParser::parse(html, flags & 1, (flags & 2) ? sheet : nullptr, *base, ranges);
    HTMLParser::parse(html, flags & 1, (flags & 2) ? sheet : nullptr, *base, fresh);
    if (again != text || ranges.size() != fresh.size()) std::abort();
    for (size_t i = 0; i < ranges.size(); ++i)
        if (!sameRange(*ranges[i], *fresh[i])) std::abort();
    return 0;
}
