#include "kite/text/_internal/HTMLParser.h"

#include <algorithm>
#include <limits>

#include "kite/text/StyleSheet.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

using rt::Ref;
using rt::Regex;

int32_t readHex(std::u16string_view s) {
    auto hexDigit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    uint64_t v = 0;
    for (size_t i = 0; i < s.size() && hexDigit(s[i]) >= 0; ++i)
        v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(hexDigit(s[i])), 0xFFFFFFFFu);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

std::optional<int32_t> readInteger(std::u16string_view s) {
    if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) return readHex(s.substr(2));
    size_t i = 0;
    while (i < s.size() && ((s[i] > 8 && s[i] < 14) || s[i] == u' ')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return std::nullopt;
    int64_t v = 0;
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - u'0'), limit);
    return static_cast<int32_t>(negative ? -v : v);
}

Ref<Regex> HTMLParser::regexBreakTag_;
Ref<rt::Array> HTMLParser::regexEntities_;
Ref<Regex> HTMLParser::regexCharEntity_;
Ref<Regex> HTMLParser::regexAlign_;
Ref<Regex> HTMLParser::regexBlockIndent_;
Ref<Regex> HTMLParser::regexClass_;
Ref<Regex> HTMLParser::regexColor_;
Ref<Regex> HTMLParser::regexFace_;
Ref<Regex> HTMLParser::regexHref_;
Ref<Regex> HTMLParser::regexIndent_;
Ref<Regex> HTMLParser::regexLeading_;
Ref<Regex> HTMLParser::regexLeftMargin_;
Ref<Regex> HTMLParser::regexRightMargin_;
Ref<Regex> HTMLParser::regexSize_;
Ref<Regex> HTMLParser::regexTabStops_;

namespace {

Ref<Regex> compile(std::u16string_view pattern, std::string_view options) { return rt::make<Regex>(pattern, options); }

// An attribute pattern: the name, optional blanks around "=", the value in double quotes (group 2) or
// single quotes (group 3).
Ref<Regex> attribute(std::u16string_view name) {
    return compile(std::u16string(name) + u"\\s?=\\s?(\"([^\"]+)\"|'([^']+)')", "i");
}

void replaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
    size_t at = 0;
    while ((at = s.find(from, at)) != std::u16string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

void appendCode(std::u16string& out, uint32_t code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
    if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// Entities of one text run. Numeric references are read here, inside the run and just before "&amp;",
// so an escaped "<" stays text and "&amp;#60;" stays "&#60;".
std::u16string unescape(std::u16string_view run) {
    std::u16string s(run);
    if (s.find(u'&') == std::u16string::npos) return s;
    replaceAll(s, u"&gt;", u">");
    replaceAll(s, u"&lt;", u"<");
    replaceAll(s, u"&quot;", u"\"");
    replaceAll(s, u"&#039;", u"'");
    if (s.find(u"&#") != std::u16string::npos && HTMLParser::regexCharEntity_) {
        s = HTMLParser::regexCharEntity_->map(s, [](Regex& re) {
            std::u16string out;
            std::optional<std::u16string> decimal = re.group(1);
            // Codes past 0x10FFFF, however many digits, saturate and so read as U+FFFD.
            std::optional<int32_t> code = decimal ? readInteger(*decimal) : readInteger(u"0" + re.matched(2));
            appendCode(out, static_cast<uint32_t>(code.value_or(0)));
            return out;
        });
    }
    replaceAll(s, u"&amp;", u"&");
    return s;
}

// What unescape makes of a run without "&#", appended to `out` in one pass. Each entity begins with "&"
// and ends at the first ";" after it, so no two overlap; only "&amp;", the last pass, reads as a
// character entities are made of. Replacing them left to right reads the same as unescape's passes.
void appendNamedEntities(std::u16string& out, std::u16string_view run) {
    static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&gt;", u'>'}, {u"&lt;", u'<'}, {u"&quot;", u'"'}, {u"&amp;", u'&'}};
    size_t from = 0;
    for (size_t at = run.find(u'&'); at != std::u16string_view::npos; at = run.find(u'&', at)) {
        std::u16string_view rest = run.substr(at);
        const std::pair<std::u16string_view, char16_t>* hit = nullptr;
        for (const auto& e : kEntities)
            if (rest.starts_with(e.first)) hit = &e;
        if (!hit) {
            ++at;
            continue;
        }
        out.append(run.substr(from, at - from));
        out += hit->second;
        at += hit->first.size();
        from = at;
    }
    out.append(run.substr(from));
}

// Whether `s` holds the text `units`: checked for ASCII only, the common case (a face named again).
bool sameText(const rt::String& s, std::u16string_view units) {
    if (s.isNull() || !s.isAscii() || s.view().size() != units.size()) return false;
    return std::equal(units.begin(), units.end(), s.view().begin(),
                      [](char16_t u, char c) { return u == static_cast<unsigned char>(c); });
}

std::u16string lowerAscii(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

// One call's working state.
struct Reader {
    bool multiline;
    StyleSheet* sheet;
    std::vector<Ref<TextFormatRange>>& ranges;
    std::u16string out;
    std::vector<Ref<TextFormat>> formats;
    // Per open format, whether its kept key is known to be its current one: a copy asks its source for
    // the key, which makes it again only to find it unchanged unless the source's font, size, bold or
    // italic changed since.
    std::vector<bool> keyCurrent;
    std::vector<std::u16string> tags;
    bool paragraphEnd = false;
    // The last call's ranges, and their formats, that nothing but the list held: rewritten in place for
    // this call's ranges and copies instead of being freed and allocated again.
    std::vector<Ref<TextFormatRange>> spareRanges{};
    std::vector<Ref<TextFormat>> spareFormats{};

    int32_t length() const { return static_cast<int32_t>(out.size()); }
    // What source.clone() makes, in a spare format when there is one.
    Ref<TextFormat> copyOf(TextFormat& source, bool sourceKeyCurrent = false) {
        Ref<TextFormat> copy;
        if (spareFormats.empty()) {
            copy = rt::make<TextFormat>();
        } else {
            copy = std::move(spareFormats.back());
            spareFormats.pop_back();
        }
        copy->assignClone_(source, sourceKeyCurrent);
        return copy;
    }
    Ref<TextFormat> copyOfTop() {
        Ref<TextFormat> copy = copyOf(*formats.back(), keyCurrent.back());
        keyCurrent.back() = true;
        return copy;
    }
    void pushFormat(Ref<TextFormat> format, bool keyIsCurrent) {
        formats.push_back(std::move(format));
        keyCurrent.push_back(keyIsCurrent);
    }
    static bool sameKeyFields(const TextFormat& a, const TextFormat& b) {
        return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
    }
    void pushRange(Ref<TextFormat> format, int32_t start, int32_t end) {
        if (spareRanges.empty()) {
            ranges.push_back(rt::make<TextFormatRange>(std::move(format), start, end));
            return;
        }
        Ref<TextFormatRange> range = std::move(spareRanges.back());
        spareRanges.pop_back();
        range->format = std::move(format);
        range->start = start;
        range->end = end;
        ranges.push_back(std::move(range));
    }
    // Takes the ranges the list holds alone, and the formats those ranges hold alone, as spares; a range
    // or format that anything else holds (a caller, a by-name list) is left as it is.
    void recycle(const TextFormat& callerFormat) {
        spareRanges.reserve(ranges.size());
        spareFormats.reserve(ranges.size());
        // Taken from the back, so that the first range made reuses the first range of the last call.
        for (size_t i = ranges.size(); i-- > 0;) {
            Ref<TextFormatRange>& range = ranges[i];
            if (!range || range->refCount_() != 1 || range->dynamicFields_() || range->weaklyHeld_()) continue;
            Ref<TextFormat>& format = range->format;
            if (format && format.get() != &callerFormat && format->refCount_() == 1 && !format->dynamicFields_() &&
                !format->weaklyHeld_())
                spareFormats.push_back(std::move(format));
            spareRanges.push_back(std::move(range));
        }
        ranges.clear();
    }

    // A run of text in the format `format()` gives, asked only when the run is not empty.
    template <class Format>
    void appendRun(std::u16string_view raw, Format format) {
        int32_t start = length();
        if (raw.find(u'&') == std::u16string_view::npos) out += raw;
        else if (raw.find(u"&#") == std::u16string_view::npos) appendNamedEntities(out, raw);
        else out += unescape(raw);
        if (length() == start) return;
        pushRange(format(), start, length());
        paragraphEnd = false;
    }
    void addRun(const Ref<TextFormat>& format, std::u16string_view raw) {
        appendRun(raw, [&] { return format; });
    }
    // A run in a copy of the top format.
    void addTopRun(std::u16string_view raw) {
        appendRun(raw, [&] { return copyOfTop(); });
    }
    // A line feed that ends a paragraph belongs to the run before it, so the ranges keep meeting.
    void addParagraphFeed() {
        out += u'\n';
        if (!ranges.empty()) ranges.back()->end = length();
    }
    // The value of the attribute `re` finds in the tag, if any: a view into the tag, group 2 or else 3
    // of the match (which the pattern keeps, as every match does).
    static std::optional<std::u16string_view> attr(const Ref<Regex>& re, std::u16string_view tag) {
        if (!re || !re->match(tag)) return std::nullopt;
        for (size_t group : {2, 3}) {
            Regex::Span span = re->matchedSpan(group);
            if (span.set()) return tag.substr(span.start, span.end - span.start);
        }
        return std::nullopt;
    }

    void closing(std::u16string_view segment, size_t tagEnd, const std::u16string& name) {
        std::u16string_view text = segment.substr(tagEnd + 1);
        if (tags.empty() || tags.back() != name) {
            // A closing tag that closes nothing open is dropped alone; its text stays.
            addTopRun(text);
            return;
        }
        tags.pop_back();
        // A tag format that no range took (its text was empty) is spare once closed.
        if (formats.back()->refCount_() == 1 && !formats.back()->weaklyHeld_())
            spareFormats.push_back(std::move(formats.back()));
        formats.pop_back();
        keyCurrent.pop_back();
        if ((std::u16string_view(name) == u"p" || std::u16string_view(name) == u"li") && !ranges.empty()) {
            if (multiline) addParagraphFeed();
            paragraphEnd = true;
        }
        addTopRun(text);
    }

    void opening(std::u16string_view segment, size_t tagEnd, const std::u16string& name) {
        // Attributes are read inside the tag only, so body text such as "href='…'" changes nothing.
        std::u16string_view tag = segment.substr(0, tagEnd);
        Ref<TextFormat> current = copyOfTop();
        if (sheet) {
            sheet->applyStyle_(rt::String::fromUtf16(name), *current);
            if (auto cls = attr(HTMLParser::regexClass_, tag)) {
                sheet->applyStyle_(rt::String::fromUtf16(std::u16string(u".").append(*cls)), *current);
                sheet->applyStyle_(rt::String::fromUtf16((name + u".").append(*cls)), *current);
            }
        }
        applyTag(name, tag, *current);
        // The copy took the key of the format below, which is its own while the fields it reads agree.
        pushFormat(current, sameKeyFields(*current, *formats.back()));
        tags.push_back(name);
        addRun(current, segment.substr(tagEnd + 1));
    }

    void applyTag(std::u16string_view name, std::u16string_view tag, TextFormat& f) {
        auto integer = [&](const Ref<Regex>& re, std::optional<int32_t>& field) {
            if (auto v = attr(re, tag)) field = readInteger(*v);
        };
        if (name == u"a") {
            if (sheet) sheet->applyStyle_("a:link", f);
            if (auto v = attr(HTMLParser::regexHref_, tag)) f.url = rt::String::fromUtf16(*v);
        } else if (name == u"b") {
            f.bold = true;
        } else if (name == u"em" || name == u"i") {
            f.italic = true;
        } else if (name == u"u") {
            f.underline = true;
        } else if (name == u"font") {
            if (auto v = attr(HTMLParser::regexFace_, tag))
                if (!sameText(f.font, *v)) f.font = rt::String::fromUtf16(*v);
            if (auto v = attr(HTMLParser::regexColor_, tag)) f.color = readHex(*v);
            if (auto v = attr(HTMLParser::regexSize_, tag)) {
                if (!v->empty() && ((*v)[0] == u'+' || (*v)[0] == u'-')) {
                    // Relative to the enclosing size; unreadable, or over no size, it keeps what it inherited.
                    std::optional<int32_t> base = formats.back()->size;
                    std::optional<int32_t> delta = readInteger(*v);
                    if (base && delta) {
                        int64_t sum = int64_t(*base) + *delta;
                        f.size = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                                          std::numeric_limits<int32_t>::max()));
                    }
                } else {
                    f.size = readInteger(*v);
                }
            }
        } else if (name == u"li") {
            if (!ranges.empty() && !paragraphEnd) addParagraphFeed();
            Ref<TextFormat> bullet = copyOf(f);
            bullet->underline = false;
            pushRange(std::move(bullet), length(), length() + 2);
            out += u"\u2022 ";
        } else if (name == u"p") {
            if (!ranges.empty() && !paragraphEnd) addParagraphFeed();
            if (auto v = attr(HTMLParser::regexAlign_, tag))
                f.align = TextFormatAlign_Impl_::fromString(rt::String::fromUtf16(lowerAscii(*v)));
        } else if (name == u"textformat") {
            integer(HTMLParser::regexBlockIndent_, f.blockIndent);
            integer(HTMLParser::regexIndent_, f.indent);
            integer(HTMLParser::regexLeading_, f.leading);
            integer(HTMLParser::regexLeftMargin_, f.leftMargin);
            integer(HTMLParser::regexRightMargin_, f.rightMargin);
            if (auto v = attr(HTMLParser::regexTabStops_, tag)) {
                auto stops = rt::make<rt::Array>();
                size_t from = 0;
                for (;;) {
                    size_t blank = v->find(u' ', from);
                    std::u16string_view piece = std::u16string_view(*v).substr(from, blank - from);
                    stops->push(readInteger(piece).value_or(0));
                    if (blank == std::u16string::npos) break;
                    from = blank + 1;
                }
                f.tabStops = stops;
            }
        }
    }

    void segment(std::u16string_view seg) {
        bool close = seg[0] == u'/';
        size_t tagEnd = seg.find(u'>');
        if (tagEnd == std::u16string_view::npos) {
            // No tag at all: an opening one is text; after "</" the text is dropped.
            if (!close) addTopRun(seg);
            return;
        }
        size_t blank = seg.find(u' ');
        size_t nameEnd = blank < tagEnd ? blank : tagEnd;
        size_t nameStart = close ? 1 : 0;
        std::u16string name = lowerAscii(seg.substr(nameStart, nameEnd > nameStart ? nameEnd - nameStart : 0));
        if (close) closing(seg, tagEnd, name);
        else opening(seg, tagEnd, name);
    }
};

}  // namespace

void HTMLParser::compilePatterns() {
    // Each pattern is compiled when missing (first use, a reset, or a null written by name).
    auto ensure = [](Ref<Regex>& re, std::u16string_view pattern, std::string_view options) {
        if (!re) re = compile(pattern, options);
    };
    ensure(regexBreakTag_, u"<br\\s*/?>", "gi");
    if (!regexEntities_ || regexEntities_->length() != 6) {
        regexEntities_ = rt::make<rt::Array>();
        for (const char16_t* e : {u"&quot;", u"&apos;", u"&amp;", u"&lt;", u"&gt;", u"&nbsp;"})
            regexEntities_->push(compile(e, "g"));
    }
    ensure(regexCharEntity_, u"&#(?:([0-9]+)|(x[0-9a-fA-F]+));", "g");
    static const std::pair<Ref<Regex>*, const char16_t*> attributes[] = {
        {&regexAlign_, u"align"},           {&regexBlockIndent_, u"blockindent"}, {&regexClass_, u"class"},
        {&regexFace_, u"face"},             {&regexHref_, u"href"},               {&regexIndent_, u" indent"},
        {&regexLeading_, u"leading"},       {&regexLeftMargin_, u"leftmargin"},   {&regexRightMargin_, u"rightmargin"},
        {&regexSize_, u"size"},             {&regexTabStops_, u"tabstops"},
    };
    for (auto& [re, name] : attributes)
        if (!*re) *re = attribute(name);
    // The colour value must begin with "#", which is not part of the value.
    ensure(regexColor_, u"color\\s?=\\s?(\"#([^\"]+)\"|'#([^']+)')", "i");
}

std::u16string HTMLParser::parse(std::u16string_view value, bool multiline, StyleSheet* styleSheet,
                                 TextFormat& textFormat, std::vector<Ref<TextFormatRange>>& ranges) {
    compilePatterns();
    std::u16string text = regexBreakTag_->replace(value, multiline ? u"\n" : u"");
    Ref<Regex> nbsp(dynamic_cast<Regex*>(regexEntities_->get(5).asObject()));
    if (nbsp) text = nbsp->replace(text, u" ");

    size_t firstTag = text.find(u'<');
    if (firstTag == std::u16string::npos) {
        std::u16string plain = unescape(text);
        Ref<TextFormat> base(&textFormat);
        if (ranges.empty()) ranges.push_back(rt::make<TextFormatRange>(base, 0, 0));
        ranges.resize(1);
        ranges[0]->format = base;
        ranges[0]->start = 0;
        ranges[0]->end = static_cast<int32_t>(plain.size());
        return plain;
    }

    Reader r{multiline, styleSheet, ranges, {}, {}, {}, {}};
    r.recycle(textFormat);
    r.pushFormat(r.copyOf(textFormat), true);
    // The text before the first "<" is text, whatever it holds.
    r.addTopRun(std::u16string_view(text).substr(0, firstTag));
    size_t at = firstTag + 1;
    for (;;) {
        size_t next = text.find(u'<', at);
        std::u16string_view seg = std::u16string_view(text).substr(at, next == std::u16string::npos ? next : next - at);
        if (!seg.empty()) r.segment(seg);
        if (next == std::u16string::npos) break;
        at = next + 1;
    }
    if (ranges.empty()) r.pushRange(r.formats.front(), 0, 0);
    return std::move(r.out);
}

rt::String HTMLParser::parse(const rt::String& value, bool multiline, StyleSheet* styleSheet, TextFormat& textFormat,
                             std::vector<Ref<TextFormatRange>>& ranges) {
    return rt::String::fromUtf16(parse(value.toUtf16(), multiline, styleSheet, textFormat, ranges));
}

rt::String HTMLParser::getAttributeMatch_(Regex& regex) {
    std::optional<std::u16string> v = regex.group(2);
    if (!v) v = regex.group(3);
    return v ? rt::String::fromUtf16(*v) : rt::String();
}

void HTMLParser::registerClass() {
    // A reset compiles new patterns (a pattern keeps the state of its last match).
    rt::Registry::addResetHook([] {
        for (Ref<Regex>* re : {&regexBreakTag_, &regexCharEntity_, &regexAlign_, &regexBlockIndent_, &regexClass_,
                               &regexColor_, &regexFace_, &regexHref_, &regexIndent_, &regexLeading_, &regexLeftMargin_,
                               &regexRightMargin_, &regexSize_, &regexTabStops_})
            *re = nullptr;
        regexEntities_ = nullptr;
        compilePatterns();
    });
    compilePatterns();
    // By name the range list is an array of TextFormatRange objects, rewritten in place.
    auto parseByName = [](const rt::String& value, bool multiline, StyleSheet* sheet, TextFormat& format,
                          const Ref<rt::Array>& list) {
        std::vector<Ref<TextFormatRange>> ranges;
        if (list)
            for (const rt::Dynamic& d : list->items)
                if (auto range = d.as<TextFormatRange>()) ranges.push_back(range);
        rt::String text = parse(value, multiline, sheet, format, ranges);
        if (list) {
            list->items.clear();
            for (auto& range : ranges) list->push(range);
        }
        return text;
    };
    rt::ClassBuilder<HTMLParser>("kite.text._internal.HTMLParser")
        .staticField("__regexBreakTag", &regexBreakTag_)
        .staticField("__regexEntities", &regexEntities_)
        .staticField("__regexCharEntity", &regexCharEntity_)
        .staticField("__regexAlign", &regexAlign_)
        .staticField("__regexBlockIndent", &regexBlockIndent_)
        .staticField("__regexClass", &regexClass_)
        .staticField("__regexColor", &regexColor_)
        .staticField("__regexFace", &regexFace_)
        .staticField("__regexHref", &regexHref_)
        .staticField("__regexIndent", &regexIndent_)
        .staticField("__regexLeading", &regexLeading_)
        .staticField("__regexLeftMargin", &regexLeftMargin_)
        .staticField("__regexRightMargin", &regexRightMargin_)
        .staticField("__regexSize", &regexSize_)
        .staticField("__regexTabStops", &regexTabStops_)
        .staticMethod("parse", parseByName)
        .staticMethod("__getAttributeMatch", &HTMLParser::getAttributeMatch_);
}

}  // namespace kite::text::_internal
