/*
 * Turns a text and its format ranges into the numbers a field needs: line metrics, total size,
 * scroll limits and bounds. update() runs the stages in a fixed order: line breaks feed the layout
 * pass, its groups feed the measurements, the measured line widths feed the alignment, and the
 * bounds come last. The stages hand data on through the engine's own vectors and fields, so a
 * stage run alone works on whatever the earlier ones left there. The scroll getters work from the
 * stored line heights at each call and so need a fresh measurement after a change of text.
 */
#include "kite/text/_internal/TextEngine.h"

#include <algorithm>
#include <cmath>

#include "kite/text/TextField.h"
#include "kite/text/_internal/DefaultFontSet.h"
#include "kite/text/_internal/Restrict.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Regex.h"

namespace kite::text::_internal {

namespace {

// The margins of two opposite sides together, 4 pixels, taken off the width or the height to get
// the usable room.
constexpr double kGutters = 2.0 * TextEngine::GUTTER;

// The layout ends a text that closes with a line break with an empty group on the line after it.
// Only an input field counts that line, so "a\n" measures two lines there and one in any other
// type.
bool isLastEmptyGroup(const TextEngine& e, size_t i) {
    const TextLayoutGroup& g = *e.layoutGroups[i];
    return i + 1 == e.layoutGroups.size() && g.startIndex == g.endIndex && e.type != TextFieldType::INPUT;
}

}  // namespace

// A format without a size counts as size 0, which makes both results 0. With size 20 and neither
// own fractions nor font metrics, the result is ascent 20 and descent 3.7.
void formatMetrics(const TextFormat& format, const Font* font, double& ascent, double& descent) {
    double size = format.size.value_or(0);
    if (format.ascent_) {
        ascent = size * *format.ascent_;
        descent = size * format.descent_.value_or(0);
    } else if (font && font->unitsPerEM != 0) {
        ascent = static_cast<double>(font->ascender) / font->unitsPerEM * size;
        // Font files usually give the descender as a negative number below the baseline; callers
        // add the descent to the ascent, so it must come out positive.
        descent = std::abs(static_cast<double>(font->descender) / font->unitsPerEM * size);
    } else {
        ascent = size;
        descent = size * 0.185;
    }
}

TextEngine::TextEngine(TextField* owner) : textField(owner), shapeCache_(rt::make<ShapeCache>()) {}

TextEngine::~TextEngine() = default;

// A null value is stored as empty text, yet the caller gets its own value back. Nothing is laid
// out here: breaks, groups and metrics stay those of the old text until update() runs.
rt::String TextEngine::set_text(const rt::String& value) {
    text = value.isNull() ? std::u16string() : value.toUtf16();
    return value;
}

void TextEngine::update() {
    if (!textFormatRanges.empty()) {
        // The order matters: the layout pass reads lineBreaks, the measurements read the groups,
        // and the alignment reads lineWidths as well as the width that auto-sizing may just have
        // changed.
        getLineBreaks();
        getLayoutGroups();
        getLineMeasurements();
        setTextAlignment();
    } else {
        // Without a format range there is nothing to lay out, so the results of an earlier run are
        // dropped and the field counts as one line of no size.
        for (auto* v : {&lineAscents, &lineDescents, &lineLeadings, &lineHeights, &lineWidths}) v->clear();
        lineBreaks.clear();
        layoutGroups.clear();
        textWidth = textHeight = 0;
        numLines = 1;
        maxScrollH = 0;
        maxScrollV_ = bottomScrollV_ = 1;
    }
    // Comes last because auto-sizing in getLineMeasurements can change the width and height the
    // bounds are built from.
    getBounds();
}

// Stores UTF-16 indices in ascending order, which getLineBreakIndex and the layout pass rely on.
// Each of the two characters counts by itself, so "a\r\nb" gives breaks at 1 and 2.
void TextEngine::getLineBreaks() {
    lineBreaks.clear();
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == u'\r') lineBreaks.push_back(static_cast<int32_t>(i));
}

int32_t TextEngine::getLineBreakIndex(int32_t startIndex) const {
    for (int32_t b : lineBreaks)
        if (b >= startIndex) return b;
    return -1;
}

// Lines here are split at line breaks only; wrapped lines do not count. For "ab\ncd", with its
// break at 2, index 0 gives "ab" and index 1 gives "\ncd".
rt::String TextEngine::getLine(int32_t index) const {
    const auto breaks = static_cast<int32_t>(lineBreaks.size());
    if (index < 0 || index > breaks + 1) return {};
    if (breaks == 0) return get_text();
    auto start = static_cast<size_t>(index == 0 ? 0 : (index - 1 < breaks ? lineBreaks[index - 1] : text.size()));
    size_t end = index < breaks ? static_cast<size_t>(lineBreaks[index]) : text.size();
    start = std::min(start, end);
    return rt::String::fromUtf16(std::u16string_view(text).substr(start, end - start));
}

// Gathers the metrics of one line at a time from the groups, which must be in line order, and
// stores them when a group of a later line turns up. The five vectors end with one entry per line,
// numLines in all, even for an empty text.
void TextEngine::getLineMeasurements() {
    for (auto* v : {&lineAscents, &lineDescents, &lineLeadings, &lineHeights, &lineWidths}) v->clear();
    textWidth = textHeight = 0;
    numLines = 1;
    maxScrollH = 0;
    double ascent = 0, descent = 0, lineHeight = 0, lineWidth = 0;
    int32_t leading = 0;  // the line's largest leading, 0 until a group gives one
    bool hasLeading = false;
    auto pushLine = [&] {
        lineAscents.push_back(ascent);
        lineDescents.push_back(descent);
        lineLeadings.push_back(leading);
        lineHeights.push_back(lineHeight);
        lineWidths.push_back(lineWidth);
    };
    for (size_t i = 0; i < layoutGroups.size(); ++i) {
        if (isLastEmptyGroup(*this, i)) continue;
        const TextLayoutGroup& g = *layoutGroups[i];
        // A loop and not a single test, so that a line index without any group still gets an
        // entry, filled with zeros, and the vectors stay aligned with the line numbers.
        while (g.lineIndex > numLines - 1) {
            pushLine();
            ascent = descent = lineHeight = lineWidth = 0;
            leading = 0;
            hasLeading = false;
            ++numLines;
        }
        ascent = std::max(ascent, g.ascent);
        descent = std::max(descent, g.descent);
        // The first group's leading is taken as it is, because a maximum against the starting 0
        // would lose a negative one: a line with only -3 must keep -3.
        leading = hasLeading ? std::max(leading, g.leading) : g.leading;
        hasLeading = true;
        lineHeight = std::max(lineHeight, g.height);
        // The right edge of the group just read, so the last group of a line decides. The group
        // offset already holds margins and indents, which therefore count as part of the line
        // width.
        lineWidth = g.offsetX - GUTTER + g.width;
        textWidth = std::max(textWidth, lineWidth);
        // The leading below a line is left out here, so the last line adds only its ascent and
        // descent.
        textHeight = std::max(textHeight, std::ceil(g.offsetY - GUTTER + g.ascent + g.descent));
    }
    // An empty input field has no groups; its text height then comes from the owner's format, so
    // that auto-sizing still leaves room for one line.
    if (textHeight == 0 && textField && type == TextFieldType::INPUT && textField->textFormat_) {
        const TextFormat& f = *textField->textFormat_;
        rt::Ref<Font> font = getFontInstance(f);
        formatMetrics(f, font.get(), ascent, descent);
        leading = f.leading.value_or(0);
        textHeight = std::ceil(ascent + descent);
    }
    // The loop stores a line only when a later one starts, so the last line is stored here.
    pushLine();
    if (numLines == 1 && leading > 0) textHeight += leading;
    if (autoSize == TextFieldAutoSize::LEFT || autoSize == TextFieldAutoSize::RIGHT ||
        autoSize == TextFieldAutoSize::CENTER) {
        // With word wrap the width is what the lines were broken to, so only the height follows
        // the text.
        if (!wordWrap) width = textWidth + kGutters;
        height = textHeight + kGutters;
        bottomScrollV_ = numLines;
    }
    // With a text 150 wide in a field of width 100, 150 exceeds the usable 96 and the limit is 54.
    if (textWidth > width - kGutters) maxScrollH = static_cast<int32_t>(std::trunc(textWidth - width + kGutters));
    else maxScrollH = 0;
    // A shorter text can lower the limit below the current position, which must follow it.
    if (scrollH > maxScrollH) scrollH = maxScrollH;
}

void TextEngine::getBounds() {
    double borderWidth = border ? 1 : 0;
    bounds.width = width + borderWidth;
    bounds.height = height + borderWidth;
    double x = width, y = height;
    // Looks for the leftmost and topmost group. Starting at the field's own size means that
    // without a group inside the box both values stay there and fall back to the gutter, which
    // gives an origin of 0.
    for (size_t i = 0; i < layoutGroups.size(); ++i) {
        if (isLastEmptyGroup(*this, i)) continue;
        x = std::min(x, layoutGroups[i]->offsetX);
        y = std::min(y, layoutGroups[i]->offsetY);
    }
    if (x >= width) x = GUTTER;
    if (y >= height) y = GUTTER;
    textBounds.setTo(std::max(x - GUTTER, 0.0), std::max(y - GUTTER, 0.0), std::min(textWidth + kGutters, bounds.width + kGutters),
                     std::min(textHeight + kGutters, bounds.height + kGutters));
}

// Unlike the group heights of the layout pass, which are rounded up, this keeps fractions: size 20
// without metrics and leading 2 give 25.7.
double TextEngine::getFormatHeight(const TextFormat& format) {
    rt::Ref<Font> font = getFontInstance(format);
    double ascent = 0, descent = 0;
    formatMetrics(format, font.get(), ascent, descent);
    return ascent + descent + format.leading.value_or(0);
}

// The limit counts UTF-16 units, and a maxChars of 0 or less means no limit.
rt::String TextEngine::trimText(const rt::String& value) const {
    if (value.isNull() || maxChars <= 0) return value;
    std::u16string units = value.toUtf16();
    if (units.size() <= static_cast<size_t>(maxChars)) return value;
    return rt::String::fromUtf16(std::u16string_view(units).substr(0, static_cast<size_t>(maxChars)));
}

// The string and its expression go to the helper together. restrictText reads only the expression,
// so assigning the restrict field directly would leave the old filter in force.
rt::String TextEngine::set_restrict(const rt::String& value) { return setRestrict(restrict, restrictRegexp_, value); }

// The namespace prefix picks the free function; the bare name would find this member again and
// recurse. The same holds for restrictText below.
rt::Ref<rt::Regex> TextEngine::createRestrictRegexp(const rt::String& r) { return _internal::createRestrictRegexp(r); }

rt::String TextEngine::restrictText(const rt::String& value) { return _internal::restrictText(restrictRegexp_.get(), value); }

int32_t TextEngine::get_maxScrollV() const {
    if (numLines == 1 || lineHeights.empty()) return 1;
    double usable = height - kGutters;
    double sum = 0;
    for (auto i = static_cast<int32_t>(lineHeights.size()) - 1; i >= 0; --i) {
        sum += lineHeights[static_cast<size_t>(i)];
        if (sum > usable) return std::max(sum >= height ? i + 2 : i + 1, 1);
    }
    return 1;
}

int32_t TextEngine::get_scrollV() const {
    if (numLines == 1 || lineHeights.empty()) return 1;
    // The stored position is limited on reading and not changed, since the text or height may have
    // changed after it was set.
    return std::min(scrollV_, get_maxScrollV());
}

int32_t TextEngine::set_scrollV(int32_t value) {
    int32_t maxV = get_maxScrollV();
    if (value <= 0) value = 1;
    else if (value > maxV) value = maxV;
    return scrollV_ = value;
}

int32_t TextEngine::get_bottomScrollV() const {
    if (numLines == 1 || lineHeights.empty()) return 1;
    double usable = height - kGutters;
    // The leading of the last line has nothing below it to keep apart, so it need not fit.
    double sum = lineLeadings.size() == lineHeights.size() ? -lineLeadings.back() : 0;
    int32_t scroll = get_scrollV();
    int32_t result = static_cast<int32_t>(lineHeights.size());
    for (auto i = static_cast<size_t>(std::max(scroll - 1, 0)); i < lineHeights.size(); ++i) {
        sum += lineHeights[i];
        if (sum > usable) {
            result = sum < height ? static_cast<int32_t>(i) + 1 : static_cast<int32_t>(i);
            break;
        }
    }
    return std::max(result, scroll);
}

void TextEngine::registerClass() {
    // The device font map is a raw pointer owned by the class. Setting it to null after the delete
    // makes the next getDefaultFont call build it anew.
    rt::Registry::addResetHook([] {
        delete defaultFonts_;
        defaultFonts_ = nullptr;
    });
    using E = TextEngine;
    rt::ClassBuilder<TextEngine>("kite.text._internal.TextEngine")
        .constructor<TextField*>()
        .staticConstant("GUTTER", GUTTER)
        .property("textField", &E::textField, rt::listed)
        .property("text", &E::get_text, &E::set_text, rt::accessors, rt::listed)
        .property("textFormatRanges", &E::textFormatRanges, rt::listed)
        .property("lineBreaks", &E::lineBreaks, rt::listed)
        .property("layoutGroups", &E::layoutGroups, rt::listed)
        .property("lineAscents", &E::lineAscents, rt::listed)
        .property("lineDescents", &E::lineDescents, rt::listed)
        .property("lineLeadings", &E::lineLeadings, rt::listed)
        .property("lineHeights", &E::lineHeights, rt::listed)
        .property("lineWidths", &E::lineWidths, rt::listed)
        .field("numLines", &E::numLines)
        .field("textWidth", &E::textWidth)
        .field("textHeight", &E::textHeight)
        .field("width", &E::width)
        .field("height", &E::height)
        .field("bounds", &E::bounds)
        .field("textBounds", &E::textBounds)
        .field("type", &E::type)
        .field("autoSize", &E::autoSize)
        .field("wordWrap", &E::wordWrap)
        .field("multiline", &E::multiline)
        .field("border", &E::border)
        .field("background", &E::background)
        .field("embedFonts", &E::embedFonts)
        .field("selectable", &E::selectable)
        .field("backgroundColor", &E::backgroundColor)
        .field("borderColor", &E::borderColor)
        .field("gridFitType", &E::gridFitType)
        .field("antiAliasType", &E::antiAliasType)
        .field("sharpness", &E::sharpness)
        .field("maxChars", &E::maxChars)
        .field("scrollH", &E::scrollH)
        .property("scrollV", &E::get_scrollV, &E::set_scrollV, rt::accessors, rt::listed)
        .field("maxScrollH", &E::maxScrollH)
        .property("maxScrollV", &E::get_maxScrollV, rt::accessors, rt::listed)
        .property("bottomScrollV", &E::get_bottomScrollV, rt::accessors, rt::listed)
        .field("caretIndex", &E::caretIndex)
        .property("restrict", &E::restrict, &E::set_restrict, rt::accessors, rt::listed)
        .field("__restrictRegexp", &E::restrictRegexp_)
        .field("__shapeCache", &E::shapeCache_)
        .field("__textLayout", &E::textLayout_)
        .field("__cairoFont", &E::cairoFont_)
        .field("__font", &E::font_)
        .field("__cursorTimer", &E::cursorTimer_)
        .field("__hasFocus", &E::hasFocus_)
        .field("__isKeyDown", &E::isKeyDown_)
        .field("__measuredHeight", &E::measuredHeight_)
        .field("__measuredWidth", &E::measuredWidth_)
        .field("__selectionStart", &E::selectionStart_)
        .field("__showCursor", &E::showCursor_)
        .field("__textFormat", &E::textFormat_)
        .field("__texture", &E::texture_)
        .field("__useIntAdvances", &E::useIntAdvances_)
        .method("update", &E::update)
        .method("getLineBreaks", &E::getLineBreaks)
        .method("getLineBreakIndex", &E::getLineBreakIndex, rt::defaults(0))
        .method("getLine", &E::getLine)
        .method("getLineMeasurements", &E::getLineMeasurements)
        .method("getBounds", &E::getBounds)
        .method("getLayoutGroups", &E::getLayoutGroups)
        .method("setTextAlignment", &E::setTextAlignment)
        .method("trimText", &E::trimText)
        .method("restrictText", &E::restrictText)
        .staticMethod("createRestrictRegexp", &E::createRestrictRegexp)
        .staticMethod("getFormatHeight", &E::getFormatHeight, rt::skipsMissing)  // no format: 0
        .staticMethod("findFont", &E::findFont)
        .staticMethod("findFontVariant", &E::findFontVariant, rt::skipsMissing)  // no format: null
        .staticMethod("getDefaultFont", &E::getDefaultFont)
        .staticMethod("getFontInstance", &E::getFontInstance, rt::skipsMissing)
        .staticMethod("getFont", &E::getFont, rt::skipsMissing)
        .staticProperty("__defaultFonts", &defaultFonts_);
}

}  // namespace kite::text::_internal
