// A field's htmlText comes from content: the HTML reader takes any text, with either line mode and with
// or without a style sheet, ends, and its ranges always tile the text it returns.
#include <cstdlib>
#include <vector>

#include "FuzzText.h"
#include "kite/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "runtime/Registry.h"

using kite::text::StyleSheet;
using kite::text::TextFormat;
using kite::text::_internal::HTMLParser;
using kite::text::_internal::TextFormatRange;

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
    return 0;
}
