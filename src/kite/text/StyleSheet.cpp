/*
 * Turns CSS text or plain objects into named styles and applies them to text formats. parseCSS and
 * setStyle both write into one map keyed by lower-cased name, and getStyle lower-cases its
 * argument too, so lookups ignore case. Values stay in the form they were given until
 * applyStyleObject_ reads them as text and picks out numbers, colours and keywords. What it cannot
 * read leaves the format's field as it was, so several styles can be applied to one format in
 * turn. The list of names is cached and rebuilt after a change of the map.
 */
#include "kite/text/StyleSheet.h"

#include "kite/text/TextFormat.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/_internal/CSSParser.h"
#include "kite/text/_internal/HTMLParser.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace kite::text {

namespace {

// Returns a new array on each call, so a script that changes one list does not affect the next one
// built.
rt::Ref<rt::Array> supportedStyleNames() {
    auto list = rt::make<rt::Array>();
    for (const char* name : {"color", "display", "font-family", "font-size", "font-style", "font-weight", "kerning",
                             "leading", "letter-spacing", "margin-left", "margin-right", "text-align",
                             "text-decoration", "text-indent"})
        list->push(name);
    return list;
}

// CSS property names stored under the style property names of the classic text API; others keep their own.
const char* styleProperty(std::string_view css) {
    // Left is the CSS spelling, right the key that applyStyleObject_ asks for. A property whose
    // two spellings are equal, such as "color" or "leading", needs no row.
    static constexpr std::pair<std::string_view, const char*> names[] = {
        {"font-family", "fontFamily"},     {"font-size", "fontSize"},       {"font-style", "fontStyle"},
        {"font-weight", "fontWeight"},     {"letter-spacing", "letterSpacing"}, {"margin-left", "marginLeft"},
        {"margin-right", "marginRight"},   {"text-align", "textAlign"},     {"text-decoration", "textDecoration"},
        {"text-indent", "textIndent"},
    };
    for (auto& [from, to] : names)
        if (css == from) return to;
    return nullptr;
}

// The first run of characters that `fits` in the text, or an empty view.
template <class Fits>
std::u16string_view firstRun(std::u16string_view s, Fits fits) {
    // Skips to the first fitting character, then extends to the first one that does not fit. With
    // isDigit " 12px" gives "12"; without a match b and e both reach the end and the view is
    // empty. The result points into the argument, which has to outlive it.
    size_t b = 0;
    while (b < s.size() && !fits(s[b])) ++b;
    size_t e = b;
    while (e < s.size() && fits(s[e])) ++e;
    return s.substr(b, e - b);
}
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The first run of decimal digits as an integer; nothing when there is none.
std::optional<int32_t> firstInteger(std::u16string_view s) {
    // A unit after the number ends the run, so "14px" reads as 14. The empty case is caught here
    // and readInteger is not called for it.
    std::u16string_view run = firstRun(s, isDigit);
    return run.empty() ? std::nullopt : _internal::readInteger(run);
}

}  // namespace

rt::Ref<rt::Array> StyleSheet::supportedStyles_ = supportedStyleNames();

StyleSheet::StyleSheet() : styles_(rt::make<rt::Anon>()) {}

void StyleSheet::clear() {
    // A new object replaces the old one, so whoever still holds the old map keeps its contents.
    // Dropping the cached list makes get_styleNames build an empty one next time.
    styles_ = rt::make<rt::Anon>();
    styleNames_ = nullptr;
    styleNamesDirty_ = false;
}

rt::Dynamic StyleSheet::getStyle(const rt::String& styleName) {
    if (styleName.isNull() || !styles_) return nullptr;
    return styles_->get(styleName.toLowerCase().view());
}

void StyleSheet::setStyle(const rt::String& styleName, const rt::Dynamic& styleObject) {
    if (styleName.isNull()) return;
    if (!styles_) styles_ = rt::make<rt::Anon>();
    rt::String name = styleName.toLowerCase();
    // Null removes the entry instead of storing null, so the name also leaves styleNames.
    if (styleObject.isNull()) {
        styles_->remove(name.view());
    } else {
        // The copy is one level deep: later changes to the caller's object do not reach the sheet,
        // but objects held in its properties are shared.
        auto copy = rt::make<rt::Anon>();
        for (const rt::String& field : rt::Reflect::fields(styleObject))
            copy->set(field, rt::Reflect::field(styleObject, field.view()));
        styles_->set(name, copy);
    }
    // Set after a removal and after an overwrite as well; at worst the list is rebuilt with the
    // same names.
    styleNamesDirty_ = true;
}

rt::Ref<rt::Array> StyleSheet::get_styleNames() {
    if (!styleNames_ || styleNamesDirty_) {
        // A fresh array is built instead of refilling the old one, so a list handed out earlier
        // keeps its contents.
        auto names = rt::make<rt::Array>();
        if (styles_)
            for (const auto& f : styles_->fields()) names->push(f.name);
        styleNames_ = names;
        styleNamesDirty_ = false;
    }
    return styleNames_;
}

void StyleSheet::parseCSS(const rt::String& css) {
    auto options = rt::make<rt::Anon>();
    options->set("silent", true);
    auto parser = rt::make<_internal::CSSParser>(rt::Dynamic(options));
    rt::Ref<rt::Anon> sheet = parser->parse(css);
    // Without a parse result the sheet stays as it was, with the styles of earlier calls.
    if (!sheet) return;
    if (!styles_) styles_ = rt::make<rt::Anon>();
    rt::Array* rules = sheet->get("rules").asArray();
    if (!rules) return;
    for (const rt::Dynamic& rule : rules->items) {
        rt::Anon* r = rule.asAnon();
        if (!r || !r->has("selectors")) continue;  // "@import" records
        rt::String selector = r->get("selectors").asString();
        if (selector.isNull()) continue;
        rt::String name = selector.toLowerCase();
        // An existing style is extended, not replaced. After "p {color: #f00}" and "P {font-size:
        // 12}" the style "p" holds both properties, and a property given twice keeps the later
        // value. Styles set by setStyle are extended in the same way.
        rt::Anon* style = styles_->get(name.view()).asAnon();
        if (!style) {
            auto fresh = rt::make<rt::Anon>();
            style = fresh.get();
            styles_->set(name, fresh);
            // Only a new name makes the cached list stale; adding properties to a known style does
            // not change the names.
            styleNamesDirty_ = true;
        }
        rt::Array* declarations = r->get("declarations").asArray();
        // The style was stored above, so a rule without declarations still defines its name with
        // an empty style.
        if (!declarations) continue;
        for (const rt::Dynamic& d : declarations->items) {
            rt::Anon* decl = d.asAnon();
            if (!decl) continue;
            rt::String property = decl->get("property").asString();
            if (property.isNull()) continue;
            rt::String value = decl->get("value").toString();
            // Quotes are dropped from the whole list, so that parseFont_ can take the part before
            // the comma as the bare name: "Times New Roman", serif is stored as Times New Roman,
            // serif.
            if (property == "font-family") {
                std::string unquoted;
                for (char c : value.view())
                    if (c != '"') unquoted += c;
                value = rt::String(unquoted);
            }
            const char* mapped = styleProperty(property.view());
            style->set(mapped ? rt::String(mapped) : property, value);
        }
    }
}

rt::Ref<TextFormat> StyleSheet::transform(const rt::Dynamic& formatObject) {
    auto format = rt::make<TextFormat>();
    applyStyleObject_(formatObject, *format);
    return format;
}

void StyleSheet::applyStyle_(const rt::String& styleName, TextFormat& format) {
    // An unknown name gives null and leaves the format untouched, so the caller need not test for
    // the style first.
    rt::Dynamic style = getStyle(styleName);
    if (!style.isNull()) applyStyleObject_(style, format);
}

void StyleSheet::applyStyleObject_(const rt::Dynamic& styleObject, TextFormat& format) {
    if (styleObject.isNull()) return;
    // A property the style does not hold, or holds as null, changes nothing.
    auto text = [&](std::string_view name) -> std::optional<std::u16string> {
        rt::Dynamic v = rt::Reflect::field(styleObject, name);
        if (v.isNull()) return std::nullopt;
        return v.toString().toUtf16();
    };
    auto setInt = [](std::optional<int32_t>& field, const std::optional<std::u16string>& value) {
        if (!value) return;
        // Text without a digit, such as "auto", keeps the field's present value instead of
        // clearing it.
        if (auto n = firstInteger(*value)) field = n;
    };
    auto setFlag = [](std::optional<bool>& field, const std::optional<std::u16string>& value, std::u16string_view on,
                      std::u16string_view off) {
        // An absent value equals neither word and so changes nothing. The match is exact and
        // case-sensitive: for fontWeight "bold" sets true, "normal" sets false, and "Bold" leaves
        // the flag alone.
        if (value == on) field = true;
        else if (value == off) field = false;
    };

    if (auto v = text("color")) {
        // The marker in front is skipped because it is no hex digit: "#FF8800" gives the run
        // "FF8800".
        std::u16string_view run = firstRun(*v, isHexDigit);
        if (!run.empty()) format.color = _internal::readHex(run);
    }
    if (auto v = text("fontFamily")) format.font = parseFont_(rt::String::fromUtf16(*v));
    setInt(format.size, text("fontSize"));
    setFlag(format.italic, text("fontStyle"), u"italic", u"normal");
    setFlag(format.bold, text("fontWeight"), u"bold", u"normal");
    setInt(format.leading, text("leading"));
    // letterSpacing is a double in the format, unlike the integer fields around it, so it is
    // converted here and does not go through setInt.
    if (auto v = text("letterSpacing"))
        if (auto n = firstInteger(*v)) format.letterSpacing = static_cast<double>(*n);
    setInt(format.leftMargin, text("marginLeft"));
    setInt(format.rightMargin, text("marginRight"));
    // A word other than these four keeps the current alignment.
    if (auto v = text("textAlign")) {
        if (*v == u"center") format.align = TextFormatAlign::CENTER;
        else if (*v == u"justify") format.align = TextFormatAlign::JUSTIFY;
        else if (*v == u"left") format.align = TextFormatAlign::LEFT;
        else if (*v == u"right") format.align = TextFormatAlign::RIGHT;
    }
    setFlag(format.underline, text("textDecoration"), u"underline", u"none");
    setInt(format.blockIndent, text("textIndent"));
}

rt::String StyleSheet::parseFont_(const rt::String& fontFamily) {
    if (fontFamily.isNull()) return nullptr;
    std::string_view family = fontFamily.view();
    // Without a comma find returns npos and substr takes the whole text, so a single family passes
    // through unchanged. "Arial, sans-serif" gives "Arial"; the generic names below match only
    // when they stand first.
    family = family.substr(0, family.find(','));
    if (family == "mono") return "_typewriter";
    if (family == "sans-serif") return "_sans";
    if (family == "serif") return "_serif";
    return rt::String(family);
}

void StyleSheet::registerClass() {
    // Builds the list anew because scripts can reach the static field, so a new registration
    // starts from the full set of names.
    supportedStyles_ = supportedStyleNames();
    rt::ClassBuilder<StyleSheet, events::EventDispatcher>("kite.text.StyleSheet")
        .constructor<>()
        .field("__styleNames", &StyleSheet::styleNames_)
        .field("__styleNamesDirty", &StyleSheet::styleNamesDirty_)
        .field("__styles", &StyleSheet::styles_)
        .staticField("__supportedStyles", &StyleSheet::supportedStyles_)
        .property("styleNames", &StyleSheet::get_styleNames, rt::accessors)
        .method("clear", &StyleSheet::clear)
        .method("getStyle", &StyleSheet::getStyle)
        .method("setStyle", &StyleSheet::setStyle)
        .method("parseCSS", &StyleSheet::parseCSS)
        .method("transform", &StyleSheet::transform)
        .method("__applyStyle", &StyleSheet::applyStyle_)
        .method("__applyStyleObject", &StyleSheet::applyStyleObject_)
        .method("__parseFont", &StyleSheet::parseFont_);
}

}  // namespace kite::text
