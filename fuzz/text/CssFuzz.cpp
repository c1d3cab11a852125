// Style sheets come from content: the CSS reader, then a style sheet, take any text and end in time
// linear in it. The reader's scanner must find exactly the matches of the patterns it stands for: each
// walk of the text is done again with the pattern itself (PCRE2) and both must agree, unless the pattern's
// search hit a limit (then only the scanner has the answer).
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzText.h"
#include "kite/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/CSSScanner.h"
#include "runtime/Registry.h"

namespace {

using kite::text::_internal::CSSScanner;
using Spans = std::vector<std::pair<size_t, size_t>>;

// One of the reader's patterns, compiled as the reader's regex compiles it (16-bit, no UTF), searched
// under a small match limit: a search that hits it only says that the scanner alone has the answer, and
// a small limit keeps such inputs cheap.
class Pattern {
public:
    Pattern(std::u16string_view pattern, bool caseless) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), caseless ? PCRE2_CASELESS : 0,
                              &error, &offset, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context_, 200000);
        pcre2_set_depth_limit(context_, 100000);
        data_ = pcre2_match_data_create(1, nullptr);
    }
    // The first match at or after `from` in `text`; `limited` is set when the search hit a limit.
    std::optional<std::pair<size_t, size_t>> search(std::u16string_view text, size_t from, bool& limited) const {
        static const char16_t empty = 0;
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.empty() ? &empty : text.data()), text.size(), from, 0,
                             data_, context_);
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) limited = true;
        if (rc < 0) return std::nullopt;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
        return std::pair{static_cast<size_t>(ov[0]), static_cast<size_t>(ov[1])};
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

// The patterns with the options the reader gives them.
struct Patterns {
    Pattern imports{u"@import .*?;", true};
    Pattern keyframes{u"((@.*?keyframes [\\s\\S]*?){([\\s\\S]*?}\\s*?)})", true};
    Pattern comments{u"(\\/\\*[\\s\\S]*?\\*\\/)", true};
    Pattern blocks{u"((\\s*?(?:\\/\\*[\\s\\S]*?\\*\\/)?\\s*?@media[\\s\\S]*?){([\\s\\S]*?)}\\s*?})|"
                   u"(([\\s\\S]*?){([\\s\\S]*?)*?})",
                   true};
    Pattern declarations{
        u"(\\*?[-#/\\*\\\\\\w]+(\\[[0-9a-z_-]+\\])?)+((?:'(?:\\\\'|.)*?'|\"(?:\\\\\"|.)*?\"|\\([^\\)]*?\\)|[^};])+)",
        false};
};

// The walk of getMatches: each search in the trimmed rest after the last match; places in `text`.
template <class Find>
Spans walk(std::u16string_view text, Find&& find) {
    Spans out;
    for (std::u16string_view rest = text;;) {
        std::optional<std::pair<size_t, size_t>> m = find(rest);
        if (!m) break;
        const size_t base = static_cast<size_t>(rest.data() - text.data());
        out.emplace_back(base + m->first, base + m->second);
        rest = CSSScanner::trim(rest.substr(m->second));
    }
    return out;
}

// A global walk: each search from the end of the last match.
Spans all(const std::vector<CSSScanner::Span>& spans) {
    Spans out;
    for (const CSSScanner::Span& s : spans) out.emplace_back(s.start, s.end);
    return out;
}

// Whether every walk of the scanner agrees with the pattern's; `limited` when a pattern search hit a limit.
bool agrees(const Patterns& p, std::u16string_view text, bool& limited) {
    auto pattern = [&](const Pattern& re) {
        return [&](std::u16string_view subject) { return re.search(subject, 0, limited); };
    };
    auto global = [&](const Pattern& re) {
        Spans out;
        for (size_t from = 0; auto m = re.search(text, from, limited); from = m->second) out.push_back(*m);
        return out;
    };
    CSSScanner blocks(text), declarations(text);
    auto scanned = [](auto search) {
        return [search](std::u16string_view subject) -> std::optional<std::pair<size_t, size_t>> {
            std::optional<CSSScanner::Span> m = search(subject);
            if (!m) return std::nullopt;
            return std::pair{m->start, m->end};
        };
    };
    const bool same =
        all(CSSScanner::imports(text)) == global(p.imports) && all(CSSScanner::keyframes(text)) == global(p.keyframes) &&
        all(CSSScanner::comments(text)) == global(p.comments) &&
        walk(text, scanned([&](std::u16string_view s) { return blocks.block(s); })) == walk(text, pattern(p.blocks)) &&
        walk(text, scanned([&](std::u16string_view s) { return declarations.declaration(s); })) ==
            walk(text, pattern(p.declarations));
    return same || limited;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Patterns* patterns = [] {
        rt::Registry::reset();
        kite::registerClasses();
        return new Patterns();
    }();
    if (size == 0) return 0;
    std::u16string text = fuzz::units(data + 1, size - 1, data[0] & 1);
    bool limited = false;
    if (!agrees(*patterns, text, limited)) std::abort();

    rt::String css = rt::String::fromUtf16(text);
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
