#include "kite/text/_internal/HTMLParser.h"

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
    std::vector<std::u16string> tags;
    bool paragraphEnd = false;

    int32_t length() const { return static_cast<int32_t>(out.size()); }
    Ref<TextFormat> copyOfTop() { return formats.back()->clone(); }

    // A run of text in the format `format()` gives, asked only when the run is not empty.
    template <class Format>
    void appendRun(std::u16string_view raw, Format format) {
        int32_t start = length();
        if (raw.find(u'&') == std::u16string_view::npos) out += raw;
        else out += unescape(raw);
        if (length() == start) return;
        ranges.push_back(rt::make<TextFormatRange>(format(), start, length()));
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
    // The value of the attribute `re` finds in the tag, if any.
    static std::optional<std::u16string> attr(const Ref<Regex>& re, std::u16string_view tag) {
        if (!re || !re->match(tag)) return std::nullopt;
        std::optional<std::u16string> v = re->group(2);
        return v ? v : re->group(3);
    }

    void closing(std::u16string_view segment, size_t tagEnd, const std::u16string& name) {
        std::u16string_view text = segment.substr(tagEnd + 1);
        if (tags.empty() || tags.back() != name) {
            // A closing tag that closes nothing open is dropped alone; its text stays.
            addTopRun(text);
            return;
        }
        tags.pop_back();
        formats.pop_back();
        if ((name == u"p" || name == u"li") && !ranges.empty()) {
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
                sheet->applyStyle_(rt::String::fromUtf16(u"." + *cls), *current);
                sheet->applyStyle_(rt::String::fromUtf16(name + u"." + *cls), *current);
            }
        }
        applyTag(name, tag, *current);
        formats.push_back(current);
        tags.push_back(name);
        addRun(current, segment.substr(tagEnd + 1));
    }

    void applyTag(const std::u16string& name, std::u16string_view tag, TextFormat& f) {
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
            if (auto v = attr(HTMLParser::regexFace_, tag)) f.font = rt::String::fromUtf16(*v);
            if (auto v = attr(HTMLParser::regexColor_, tag)) f.color = readHex(*v);
            if (auto v = attr(HTMLParser::regexSize_, tag)) {
                if ((*v)[0] == u'+' || (*v)[0] == u'-') {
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
            Ref<TextFormat> bullet = f.clone();
            bullet->underline = false;
            ranges.push_back(rt::make<TextFormatRange>(bullet, length(), length() + 2));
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

    ranges.clear();
    Reader r{multiline, styleSheet, ranges, {}, {}, {}};
    r.formats.push_back(textFormat.clone());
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
    if (ranges.empty()) ranges.push_back(rt::make<TextFormatRange>(r.formats.front(), 0, 0));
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
    rt::Registry::addResetHook([] {
        for (Ref<Regex>* re : {&regexBreakTag_, &regexCharEntity_, &regexAlign_, &regexBlockIndent_, &regexClass_,
                               &regexColor_, &regexFace_, &regexHref_, &regexIndent_, &regexLeading_, &regexLeftMargin_,
                               &regexRightMargin_, &regexSize_, &regexTabStops_})
            *re = nullptr;
        regexEntities_ = nullptr;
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
