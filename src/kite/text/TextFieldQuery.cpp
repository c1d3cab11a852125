// Questions about a text field's laid-out text: lines and characters at points, line extents, character
// boxes, line metrics and paragraphs. Points of the field's space reach the (unscrolled) text space by
// adding scrollH to x and the heights of the lines scrolled away to y.
#include <algorithm>

#include "kite/text/TextField.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextLineMetrics.h"
#include "kite/text/_internal/TextEngine.h"
#include "kite/text/_internal/Utf16Steps.h"

namespace kite::text {

using _internal::TextLayoutGroup;

namespace {

// The heights of the lines above the first visible one.
double scrolledAway(const _internal::TextEngine& engine) {
    double sum = 0;
    const int32_t scrollV = engine.get_scrollV();
    for (int32_t i = 0; i < scrollV - 1 && i < static_cast<int32_t>(engine.lineHeights.size()); ++i)
        sum += engine.lineHeights[static_cast<size_t>(i)];
    return sum;
}

double lineValue(const std::vector<double>& v, int32_t line) {
    return line >= 0 && line < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(line)] : 0;
}

// The sum of the first `count` advances of the group.
double advancesBefore(const TextLayoutGroup& g, int32_t count) {
    double x = 0;
    for (int32_t i = 0; i < count; ++i) x += g.getAdvance(i);
    return x;
}

// The index of the first character of the line: the start of its first group, -1 when it has none.
int32_t firstOfLine(const _internal::TextEngine& engine, int32_t line) {
    for (const rt::Ref<TextLayoutGroup>& g : engine.layoutGroups)
        if (g->lineIndex == line) return g->startIndex;
    return -1;
}

}  // namespace

double TextField::getAdvance_(const _internal::GlyphPosition& position) { return position.advance.x; }

TextLayoutGroup* TextField::getGroup_(double x, double y, bool precise) {
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    x += e.scrollH;
    y += scrolledAway(e);
    if (!precise && y > e.textHeight) y = e.textHeight;
    const size_t n = e.layoutGroups.size();
    for (size_t i = 0; i < n; ++i) {
        TextLayoutGroup& g = *e.layoutGroups[i];
        const bool last = i + 1 == n;
        if (i == 0) {
            y = std::max(y, g.offsetY);
            x = std::max(x, g.offsetX);
        }
        const bool inY = (g.offsetY <= y && y <= g.offsetY + g.height) || (!precise && last);
        const bool nextOnOtherLine = !last && e.layoutGroups[i + 1]->lineIndex != g.lineIndex;
        const bool inX = (g.offsetX <= x && x <= g.offsetX + g.width) || (!precise && (last || nextOnOtherLine));
        if (inY && inX) return &g;
    }
    return nullptr;
}

int32_t TextField::getPosition_(double x, double y) {
    // x is in text space already and the lookup scrolls its point, so scrollH is taken off first: added
    // twice, a press on a scrolled line would find the group after the one under the pointer.
    TextLayoutGroup* g = getGroup_(x - textEngine_->scrollH, y);
    if (!g) return text_.length();
    int32_t at = g->endIndex;
    double sum = g->offsetX;
    const int32_t n = g->positions ? g->positions->size() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const double advance = g->getAdvance(i);
        if (x <= sum + advance) {
            at = x <= sum + advance * 0.5 ? g->startIndex + i : std::min(g->startIndex + i + 1, g->endIndex);
            break;
        }
        sum += advance;
    }
    // The caret never stands between the halves of a surrogate pair. A point that finds that place (past
    // the middle of the high unit's glyph, whose low unit has an empty position, or in a group that a
    // format change starts at the low unit) is on the right of the character's start: after the pair.
    if (!text_.isAscii() && _internal::splitsPair(text_.toUtf16(), at)) ++at;
    return at;
}

bool TextField::getCharBoundaries_(int32_t index, geom::Rectangle& rect) {
    if (index < 0 || index > text_.length() - 1) return false;
    updateLayout_();
    for (const rt::Ref<TextLayoutGroup>& g : textEngine_->layoutGroups) {
        if (!(g->startIndex <= index && index < g->endIndex)) continue;
        const int32_t at = index - g->startIndex;
        rect.setTo(g->offsetX + advancesBefore(*g, at), g->offsetY, g->getAdvance(at), g->ascent + g->descent);
        return true;
    }
    return false;
}

std::optional<geom::Rectangle> TextField::getCharBoundaries(int32_t index) {
    if (index < 0 || index > text_.length() - 1) return std::nullopt;
    geom::Rectangle rect;
    if (!getCharBoundaries_(index, rect)) return std::nullopt;
    return rect;
}

int32_t TextField::getCharIndexOnDifferentLine_(int32_t index, int32_t line) {
    if (index < 0 || index > text_.length() || line < 0) return -1;
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    if (line > e.numLines - 1) return -1;
    std::optional<double> x, y;
    for (const rt::Ref<TextLayoutGroup>& g : e.layoutGroups) {
        if (g->startIndex <= index && index <= g->endIndex) x = g->offsetX + advancesBefore(*g, index - g->startIndex);
        if (g->lineIndex == line) y = g->offsetY + g->height * 0.5 - scrolledAway(e);
        if (x && y) return getPosition_(*x, *y);
    }
    return -1;
}

int32_t TextField::getCharIndexAtPoint(double x, double y) {
    if (x <= 2 || x > get_width() + 4 || y <= 0 || y > get_height() + 4) return -1;
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    x += e.scrollH;
    y += scrolledAway(e);
    for (const rt::Ref<TextLayoutGroup>& g : e.layoutGroups) {
        if (!(g->offsetY <= y && y <= g->offsetY + g->height && g->offsetX <= x && x <= g->offsetX + g->width)) continue;
        double sum = g->offsetX;
        const int32_t n = g->positions ? g->positions->size() : 0;
        for (int32_t i = 0; i < n; ++i) {
            sum += g->getAdvance(i);
            if (x <= sum) return g->startIndex + i;
        }
        return g->endIndex;
    }
    return -1;
}

int32_t TextField::getLineIndexAtPoint(double x, double y) {
    updateLayout_();
    if (x <= 2 || x > get_width() + 4 || y <= 0 || y > get_height() + 4) return -1;
    y += scrolledAway(*textEngine_);
    for (const rt::Ref<TextLayoutGroup>& g : textEngine_->layoutGroups)
        if (g->offsetY <= y && y <= g->offsetY + g->height) return g->lineIndex;
    return -1;
}

int32_t TextField::getLineIndexOfChar(int32_t index) {
    if (index < 0 || index > text_.length()) return -1;
    updateLayout_();
    for (const rt::Ref<TextLayoutGroup>& g : textEngine_->layoutGroups)
        if (g->startIndex <= index && index <= g->endIndex) return g->lineIndex;
    return -1;
}

int32_t TextField::getLineOffset(int32_t line) {
    updateLayout_();
    if (line < 0 || line > textEngine_->numLines - 1) return -1;
    return std::max(firstOfLine(*textEngine_, line), 0);
}

int32_t TextField::getLineLength(int32_t line) {
    updateLayout_();
    if (line < 0 || line > textEngine_->numLines - 1) return 0;
    const int32_t start = firstOfLine(*textEngine_, line);
    int32_t end = firstOfLine(*textEngine_, line + 1);
    if (end < 0) end = text_.length();
    return end - start;
}

rt::String TextField::getLineText(int32_t line) {
    updateLayout_();
    if (line < 0 || line > textEngine_->numLines - 1) return {};
    const std::u16string& text = textEngine_->text;
    const auto size = static_cast<int32_t>(text.size());
    const int32_t start = std::clamp(firstOfLine(*textEngine_, line), 0, size);
    int32_t end = firstOfLine(*textEngine_, line + 1);
    if (end < 0) end = text_.length();
    end = std::clamp(end, start, size);
    return rt::String::fromUtf16(std::u16string_view(text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

rt::Ref<TextLineMetrics> TextField::getLineMetrics(int32_t line) {
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    const double lw = lineValue(e.lineWidths, line);
    double x = 2;  // also for an alignment outside the six
    switch (textFormat_->align.value_or(TextFormatAlign::LEFT)) {
        case TextFormatAlign::CENTER: x = (e.width - lw) * 0.5; break;
        case TextFormatAlign::END:
        case TextFormatAlign::RIGHT: x = e.width - lw - 2; break;
        default: break;
    }
    return rt::make<TextLineMetrics>(x, lw, lineValue(e.lineHeights, line), lineValue(e.lineAscents, line),
                                     lineValue(e.lineDescents, line), lineValue(e.lineLeadings, line));
}

int32_t TextField::getFirstCharInParagraph(int32_t index) {
    if (index < 0 || index > text_.length()) return -1;
    updateLayout_();
    const std::vector<int32_t>& breaks = textEngine_->lineBreaks;
    if (breaks.empty()) return 0;
    for (size_t k = 0; k < breaks.size(); ++k)
        if (breaks[k] >= index) return k == 0 ? 0 : breaks[k - 1] + 1;
    return breaks.back() + 1;
}

int32_t TextField::getParagraphLength(int32_t index) {
    const int32_t length = text_.length();
    if (index < 0 || index > length) return -1;
    const int32_t start = getFirstCharInParagraph(index);
    if (index == length) return length - start + 1;
    const int32_t lineBreak = textEngine_->getLineBreakIndex(index);
    const int32_t end = lineBreak < 0 ? length : lineBreak + 1;
    return end - start;
}

}  // namespace kite::text
