// The readers of outside text against the raw library doing the least of their work on the same input:
// the HTML reader against raw PCRE2 matching its patterns into plain records, the CSS reader against raw
// pcre2_match of its block pattern walking the text (and, on hostile sheets, against one raw pass over
// the braces), and the restrict filter against one raw pcre2_substitute of its expression.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/text/_internal/Restrict.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "runtime/Registry.h"

namespace {

using kite::text::TextFormat;
using kite::text::_internal::TextFormatRange;

// Appends whole copies of the piece, so the result ends on a complete copy and may exceed the
// limit by up to one piece less a unit. The limit is compared with a count of UTF-16 units, so the
// text occupies twice that many bytes. The piece must not be empty when the limit is above zero,
// or the loop never ends.
std::u16string repeatTo(std::u16string_view piece, size_t bytes) {
    std::u16string out;
    while (out.size() < bytes) out += piece;
    return out;
}

const std::u16string& htmlText() {
    static const std::u16string text = repeatTo(
        u"<p align='left'><font face='Arial' size='14' color='#ff0000'>Hello <b>world</b> &amp; friends</font> "
        u"and <i>more</i> text<br/>next &lt;line&gt;</p>\n",
        100 * 1024);
    return text;
}

const std::u16string& cssText() {
    static const std::u16string text = [] {
        std::u16string out;
        // The counter gives each turn its own class selector (h1.c0, h1.c1 and so on), so the
        // sheet isn't one rule repeated. A turn adds two blocks with a comment between them.
        for (int i = 0; out.size() < 100 * 1024; ++i) {
            std::string rule = "h1.c" + std::to_string(i) +
                               " { font-size: 12px; color: #00ff00; margin-left: 4px }\n/* note */ em { font-style: italic }\n";
            // Widens char by char, which is valid only while the rule text stays ASCII.
            out += std::u16string(rule.begin(), rule.end());
        }
        return out;
    }();
    return text;
}

const std::u16string& restrictInput() {
    static const std::u16string text = repeatTo(u"Quick brown fox #42 jumps, over 7 lazy dogs! ", 1024 * 1024);
    return text;
}

void htmlParse(benchmark::State& state) {
    auto base = rt::make<TextFormat>("Arial", 12, 0);
    std::vector<rt::Ref<TextFormatRange>> ranges{rt::make<TextFormatRange>(base, 0, 0)};
    for (auto _ : state) {
        std::u16string out = kite::text::_internal::HTMLParser::parse(htmlText(), true, nullptr, *base, ranges);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ranges"] = static_cast<double>(ranges.size());
    // A UTF-16 unit is two bytes, hence the factor of 2 in the byte rates here.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(htmlText().size() * 2));
}

// The same reading with raw PCRE2 and plain records: line breaks and non-breaking spaces substituted
// once, the text split at "<", each tag's attributes matched with the reader's own patterns, entities
// replaced in each run, one format record copied per tag and one range per run.
struct RawFormat {
    // Owned strings rather than views: the record copied for each opening tag copies its text too.
    std::u16string font, align;
    int32_t size = 12, color = 0;
    bool bold = false, italic = false;
};
struct RawRange {
    // An index into the list of formats, not a pointer, because that list reallocates as tags are
    // read. Start and end are offsets into the decoded output, end exclusive.
    size_t format;
    int32_t start, end;
};

// Owns the compiled pattern and one match block that its calls reuse, so offsets must be read
// before the next match. Don't copy an instance: both destructors would free the same pointers.
struct RawPattern {
    pcre2_code* code;
    pcre2_match_data* md;
    explicit RawPattern(std::u16string_view pattern, uint32_t options = PCRE2_CASELESS) {
        int err = 0;
        PCRE2_SIZE offset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err, &offset,
                             nullptr);
        // Sized from the pattern, so there is an offset pair for the whole match and for each
        // group; that is what makes reading groups 2 and 3 valid.
        md = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~RawPattern() {
        pcre2_match_data_free(md);
        pcre2_code_free(code);
    }
    // Group 2 or 3 of the first match in `s`, if any.
    std::optional<std::u16string_view> value(std::u16string_view s) const {
        // A negative result covers both "no match" and a matching error; either is reported as an
        // absent value.
        if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, md, nullptr) < 0)
            return std::nullopt;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        // Group 2 holds a double-quoted value and group 3 a single-quoted one, and the alternative
        // not taken stays unset. For face='Arial', group 1 is 5..12 with its quotes, group 2 is
        // unset and group 3 is 6..11, giving Arial. The view points into the argument, which must
        // outlive it.
        for (int g : {2, 3})
            if (ov[2 * g] != PCRE2_UNSET) return s.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
        return std::nullopt;
    }
    std::u16string substitute(std::u16string_view s, std::u16string_view by) const {
        // The buffer suffices because both replacements used here are one unit long and shorter
        // than what they replace; the slack also leaves room for the terminating zero PCRE2
        // writes.
        std::u16string out(s.size() + 64, u'\0');
        PCRE2_SIZE length = out.size();
        pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, PCRE2_SUBSTITUTE_GLOBAL, md,
                         nullptr, reinterpret_cast<PCRE2_SPTR>(by.data()), by.size(),
                         reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        // The length goes in as the capacity and comes back as the units written, without the
        // terminating zero.
        out.resize(length);
        return out;
    }
};

// Builds the group layout that value() relies on: group 1 is the quoted value, 2 and 3 its inside
// for each kind of quote. At most one whitespace character may stand on either side of the equals
// sign, and an empty value doesn't match.
std::u16string attributePattern(std::u16string_view name) {
    return std::u16string(name) + u"\\s?=\\s?(\"([^\"]+)\"|'([^']+)')";
}

void rawReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = 0; (at = s.find(from, at)) != std::u16string::npos; at += to.size()) s.replace(at, from.size(), to);
}

void htmlBaseline(benchmark::State& state) {
    const RawPattern breakTag(u"<br\\s*/?>"), nbsp(u"&nbsp;", 0), face(attributePattern(u"face")),
        size(attributePattern(u"size")), align(attributePattern(u"align")),
        color(u"color\\s?=\\s?(\"#([^\"]+)\"|'#([^']+)')");
    size_t rangeCount = 0;
    for (auto _ : state) {
        // Line breaks have to become newlines before the split at "<"; otherwise each would be
        // taken for an opening tag and push a format that nothing closes.
        std::u16string text = nbsp.substitute(breakTag.substitute(htmlText(), u"\n"), u" ");
        std::u16string out;
        std::vector<RawFormat> formats{RawFormat{}};
        // A stack of indices into formats. Entry 0 is the default format and is never popped, so
        // back() is valid even for text outside any tag.
        std::vector<size_t> open{0};
        std::vector<RawRange> ranges;
        auto run = [&](std::u16string_view raw) {
            std::u16string r(raw);
            if (r.find(u'&') != std::u16string::npos) {
                // The ampersand entity goes last, so "&amp;lt;" ends as "&lt;" and isn't decoded
                // twice into "<".
                rawReplaceAll(r, u"&gt;", u">");
                rawReplaceAll(r, u"&lt;", u"<");
                rawReplaceAll(r, u"&amp;", u"&");
            }
            // Adjacent tags leave nothing between them; skipping such runs avoids zero-length
            // ranges.
            if (r.empty()) return;
            // Must come before the append, since the current output size is the start of the
            // range. The end uses the decoded length, so "&amp;" counts as one unit.
            ranges.push_back({open.back(), int32_t(out.size()), int32_t(out.size() + r.size())});
            out += r;
        };
        size_t at = 0;
        // Each turn takes the piece up to the next "<". For "a<b>c" the pieces are "a" and "b>c".
        // The last piece moves the position to one past the size, which ends the loop, while a
        // position equal to the size still allows a final empty piece.
        for (size_t next = text.find(u'<'); at <= text.size(); next = text.find(u'<', at)) {
            std::u16string_view seg = std::u16string_view(text).substr(at, next == std::u16string::npos ? next : next - at);
            at = next == std::u16string::npos ? text.size() + 1 : next + 1;
            size_t tagEnd = seg.find(u'>');
            // A piece without ">" holds no complete tag and is kept as text. Testing for empty
            // here also makes reading the first unit below valid.
            if (seg.empty() || tagEnd == std::u16string_view::npos) {
                run(seg);
                continue;
            }
            bool close = seg[0] == u'/';
            std::u16string_view tag = seg.substr(0, tagEnd);
            // The flag doubles as an offset of 0 or 1 to step over the slash. "/font" has no
            // space, so the end is its size 5 and the name is substr(1, 4), "font".
            std::u16string_view name = tag.substr(close, std::min(tag.find(u' '), tag.size()) - close);
            if (close) {
                // The closing name isn't compared: any closing tag ends the innermost open one,
                // and a surplus one is ignored.
                if (open.size() > 1) open.pop_back();
            } else {
                // A copy of the enclosing format, so nested tags inherit: the bold text inside the
                // font tag keeps its face, size 14 and color. It also stays valid when the push
                // below reallocates the list.
                RawFormat f = formats[open.back()];
                if (name == u"b") f.bold = true;
                else if (name == u"i") f.italic = true;
                else if (name == u"p") {
                    if (auto v = align.value(tag)) f.align = *v;
                } else if (name == u"font") {
                    if (auto v = face.value(tag)) f.font = *v;
                    if (auto v = color.value(tag)) f.color = std::stoi(std::string(v->begin(), v->end()), nullptr, 16);
                    if (auto v = size.value(tag)) f.size = std::stoi(std::string(v->begin(), v->end()));
                }
                formats.push_back(std::move(f));
                // Done for unknown names as well, so that their closing tags pop their own entry
                // and not the parent's.
                open.push_back(formats.size() - 1);
            }
            // Text after the tag is emitted once the stack has changed, so it takes the new format
            // after an opening tag and the outer one after a closing tag.
            run(seg.substr(tagEnd + 1));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(ranges.data());
        rangeCount = ranges.size();
    }
    state.counters["ranges"] = static_cast<double>(rangeCount);  // as many as the reader makes
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(htmlText().size() * 2));
}

void cssParse(benchmark::State& state) {
    rt::String css = rt::String::fromUtf16(cssText());
    int32_t rules = 0;
    for (auto _ : state) {
        // A new parser on each pass keeps state from carrying over and puts its construction
        // inside the measured time.
        auto parser = rt::make<kite::text::_internal::CSSParser>();
        rt::Ref<rt::Anon> sheet = parser->parse(css);
        rules = sheet->get("rules").asArray()->length();
    }
    state.counters["rules"] = rules;  // every block read: none cut off by the match limit
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cssText().size() * 2));
}

void cssBaseline(benchmark::State& state) {
    // Made only to supply its pattern, which is compiled once, outside the timed loop.
    auto parser = rt::make<kite::text::_internal::CSSParser>();
    std::u16string pattern = parser->combinedCSSRegex.toUtf16();
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_CASELESS,
                                     &err, &offset, nullptr);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    const std::u16string& text = cssText();
    size_t blocks = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the blocks of one walk rather than a running
        // total.
        blocks = 0;
        PCRE2_SIZE at = 0;
        while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at, 0, md, nullptr) >= 0) {
            PCRE2_SIZE end = pcre2_get_ovector_pointer(md)[1];
            // A match that ends where the search began would be found again forever, so the walk
            // stops there.
            if (end == at) break;
            at = end;
            ++blocks;
        }
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["rules"] = static_cast<double>(blocks);
    pcre2_match_data_free(md);
    pcre2_code_free(code);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

// Sheets of 1 MB that make a backtracking search of the reader's patterns run without end: braces that
// open and close, a declaration of unclosed parentheses, unclosed comments, "@media" blocks without the
// "}}" that ends one. The reader reads each in one pass; the baseline is one raw pass over the units
// that finds each brace.
std::u16string hostileSheet(int64_t kind) {
    // In UTF-16 units: two halves make 1,048,576 units, or 2 MiB in memory.
    const size_t half = 512 * 1024;
    switch (kind) {
        // Nesting reaches 524,288 levels before the first closing brace.
        case 0: return std::u16string(half, u'{') + std::u16string(half, u'}');
        case 1: return u"p{a:" + std::u16string(2 * half, u'(') + u"}";
        case 2: return repeatTo(u"/*", 2 * half) + u"p{x:1}";
        // Each 15-unit piece opens two braces and closes one, and its "}" is followed by "@" or
        // the end of the sheet, so "}}" never occurs while the depth keeps growing.
        default: return repeatTo(u"@media x{p{a:b}", 2 * half);
    }
}
// Indexed by the same number as the switch in hostileSheet, so the order must match its cases and
// the registered range must stay within 0 to 3.
const char* const kHostileNames[] = {"braces", "parentheses", "comments", "media"};

void cssHostile(benchmark::State& state) {
    const rt::String css = rt::String::fromUtf16(hostileSheet(state.range(0)));
    for (auto _ : state) {
        auto parser = rt::make<kite::text::_internal::CSSParser>();
        rt::Ref<rt::Anon> sheet = parser->parse(css);
        benchmark::DoNotOptimize(sheet.get());
    }
    state.SetLabel(kHostileNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(css.length()) * 2);
}

void cssHostileBaseline(benchmark::State& state) {
    // In this sheet every unit is a brace, so the scan stops 1,048,576 times, the most a text of
    // this size can cause.
    const std::u16string text = hostileSheet(0);
    for (auto _ : state) {
        size_t braces = 0;
        for (size_t at = text.find_first_of(u"{}"); at != std::u16string::npos; at = text.find_first_of(u"{}", at + 1))
            ++braces;
        benchmark::DoNotOptimize(braces);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

const char* const kRestrict = "a-z0-9 ^q";

void restrictText(benchmark::State& state) {
    rt::Ref<rt::Regex> re = kite::text::_internal::createRestrictRegexp(kRestrict);
    for (auto _ : state) {
        std::u16string out = kite::text::_internal::restrictText(re.get(), restrictInput());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(restrictInput().size() * 2));
}

void restrictBaseline(benchmark::State& state) {
    // Takes the expression from the filter's own regexp, so both benchmarks match the same pattern
    // on the same text.
    std::u16string pattern = kite::text::_internal::createRestrictRegexp(kRestrict)->pattern();
    int err = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err, &offset, nullptr);
    const std::u16string& text = restrictInput();
    // Replacing with nothing can't lengthen the text; the extra unit is for the terminating zero.
    std::u16string out(text.size() + 1, u'\0');
    for (auto _ : state) {
        // Set again on each pass because the call overwrites it with the result's length. Carried
        // over, it would leave no room for the terminating zero and the next substitution would
        // fail.
        PCRE2_SIZE length = out.size();
        pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, PCRE2_SUBSTITUTE_GLOBAL,
                         nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(u""), 0,
                         reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        benchmark::DoNotOptimize(out.data());
    }
    pcre2_code_free(code);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

// Registration once, so the readers run as they do in the player.
[[maybe_unused]] const bool registered = [] {
    // Runs during static initialization, before main starts the benchmarks; the constant exists
    // only to trigger it.
    rt::Registry::reset();
    kite::registerClasses();
    return true;
}();

}  // namespace

BENCHMARK(htmlParse)->Name("Html/parse_100KB")->Unit(benchmark::kMillisecond);
BENCHMARK(htmlBaseline)->Name("Html/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(cssParse)->Name("Css/parse_100KB")->Unit(benchmark::kMillisecond);
BENCHMARK(cssBaseline)->Name("Css/baseline")->Unit(benchmark::kMillisecond);
// Runs the benchmark once for each sheet kind from 0 to 3, passed in as state.range(0).
BENCHMARK(cssHostile)->Name("CssHostile/parse_1MB")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(cssHostileBaseline)->Name("CssHostile/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(restrictText)->Name("Restrict/restrictText_1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(restrictBaseline)->Name("Restrict/baseline")->Unit(benchmark::kMillisecond);
