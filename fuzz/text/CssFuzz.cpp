// Style sheets come from content: the CSS reader, then a style sheet, take any text and end, however
// the text makes the block patterns backtrack (the match limit ends such a search).
#include <cstdlib>

#include "FuzzText.h"
#include "kite/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/CSSParser.h"
#include "runtime/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static const bool registered = [] {
        rt::Registry::reset();
        kite::registerClasses();
        return true;
    }();
    if (size == 0) return 0;
    rt::String css = rt::String::fromUtf16(fuzz::units(data + 1, size - 1, data[0] & 1));
    auto parser = rt::make<kite::text::_internal::CSSParser>();
    rt::Ref<rt::Anon> sheet = parser->parse(css);
    if (!sheet || !sheet->get("rules").asArray()) std::abort();
    auto styles = rt::make<kite::text::StyleSheet>();
    styles->parseCSS(css);
    // Every style applies to a format without error.
    auto format = rt::make<kite::text::TextFormat>();
    for (const rt::Dynamic& name : styles->get_styleNames()->items) styles->applyStyle_(name.asString(), *format);
    return 0;
}
