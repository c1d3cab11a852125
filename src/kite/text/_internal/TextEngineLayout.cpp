// The text engine's layout: cutting the text into groups of one format on one line, measuring them
// through the shaper and its cache, breaking lines at spaces and line breaks (and long words between
// glyphs, never inside a surrogate pair), and aligning the lines.
#include <algorithm>
#include <cmath>

#include "kite/text/TextField.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/AntiAliasType.h"
#include "kite/text/_internal/TextEngine.h"
#include "kite/text/_internal/Utf16Steps.h"
#include "plat/utils/Log.h"

namespace kite::text::_internal {

namespace {

using Positions = rt::Ref<GlyphPositions>;

double widthOf(const GlyphPositions& p) {
    double w = 0;
    for (const GlyphPosition& g : p.items) w += g.advance.x;
    return w;
}

// a followed by b. Arrays from the shape cache are shared and stay as they are; an array that only its
// group holds (one this function made) grows in place.
Positions concat(const Positions& a, const Positions& b) {
    // The count tells whether the array belongs to one holder. Taking the parameters by reference
    // matters: a copied reference would raise the count and force a new array for each added word.
    // Two separate references to the same array count as two, so the insert does not read from the
    // array it is growing.
    if (a && a->refCount_() == 1) {
        if (b) a->items.insert(a->items.end(), b->items.begin(), b->items.end());
        return a;
    }
    auto out = rt::make<GlyphPositions>();
    if (a) out->items = a->items;
    if (b) out->items.insert(out->items.end(), b->items.begin(), b->items.end());
    return out;
}

// A start beyond the end of the text finds nothing and gives -1.
int32_t indexOfSpace(const std::u16string& text, int32_t from) {
    size_t at = text.find(u' ', static_cast<size_t>(std::max(from, 0)));
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

}  // namespace

// The working state of one layout pass, with the procedures that build it.
struct LayoutPass {
    TextEngine& e;
    // A reference to the engine's own text, with the length fixed at the start, so the text must
    // not change while a pass runs.
    const std::u16string& text;
    const int32_t length;

    // A clone of the owner's default format into which each entered range is merged; line and
    // paragraph metrics are taken from it.
    rt::Ref<TextFormat> currentFormat;
    // Starts before the first range, so that the first nextFormatRange() enters range 0.
    int32_t rangeIndex = -1;
    rt::Ref<TextFormatRange> formatRange;
    rt::Ref<Font> font;
    int32_t textIndex = 0;
    // The next space at or after the text index, or -1 when there is none. The previous one starts
    // at -2 because wrapWord closes a line when the word starts right after the previous space:
    // with -1, a first word at index 0 would pass that test and leave an empty line above it.
    int32_t spaceIndex = -1;
    int32_t previousSpaceIndex = -2;
    // The position in the engine's break list, with the break there and the last one passed; -1
    // stands for none.
    size_t breakCount = 0;
    int32_t breakIndex = -1;
    int32_t previousBreakIndex = -1;
    // The group that following words may still join. Null makes the next placed piece open a new
    // one, which is needed wherever the format or the line changes.
    rt::Ref<TextLayoutGroup> layoutGroup;
    // The width already used on the current line, counted from baseX(), and the top of that line
    // without the gutter.
    double offsetX = 0;
    double offsetY = 0;
    int32_t lineIndex = 0;
    int32_t paragraphAlign = TextFormatAlign::LEFT;
    int32_t blockIndent = 0, indent = 0, leftMargin = 0, rightMargin = 0;
    bool firstLineOfParagraph = true;
    // Metrics of the current format, followed by the largest ones met on the current line, which
    // finishLine() gives to its groups.
    double ascent = 0, descent = 0;
    int32_t leading = 0;
    double heightValue = 0;
    double maxAscent = 0, maxHeightValue = 0;
    // The last measured piece of text and its width. The placing methods read these, so a
    // measurement of the same piece has to come before them.
    Positions positions = rt::make<GlyphPositions>();
    double widthValue = 0;

    LayoutPass(TextEngine& engine) : e(engine), text(engine.text), length(static_cast<int32_t>(engine.text.size())) {}

    int32_t rangeEnd() const { return formatRange ? formatRange->end : length; }
    // The indent counts on the first line of a paragraph only. With left margin 10, block indent 5
    // and indent 20, that line starts at 37 and the next ones at 17.
    double baseX() const { return TextEngine::GUTTER + leftMargin + blockIndent + (firstLineOfParagraph ? indent : 0); }
    // The room between baseX() and the right margin. In the same example, a field of width 100
    // without a right margin offers 61 pixels, then 81.
    double wrapWidth() const { return e.width - TextEngine::GUTTER - rightMargin - baseX(); }
    int32_t nextBreak() { return ++breakCount < e.lineBreaks.size() ? e.lineBreaks[breakCount] : -1; }

    // Reported as the engine's layout, the procedure the caller knows.
    void warnInconsistency() {
        rt::PosInfos pos;
        pos.fileName = rt::String("TextEngine.cpp");
        pos.className = rt::String("kite.text._internal.TextEngine");
        pos.methodName = rt::String("getLayoutGroups");
        plat::utils::Log::report(plat::utils::LogLevel::WARN, "] WARNING: ",
                                 rt::String("Text layout found format ranges that do not cover the text"), pos);
    }

    // A1: the positions of [start, end) in the current range's format.
    Positions getPositions(int32_t start, int32_t end) {
        // Ranges may reach past the text or end before the start; clamping turns such a request
        // into a shorter or empty piece.
        start = std::clamp(start, 0, length);
        end = std::clamp(end, start, length);
        if (!e.textLayout_) e.textLayout_ = rt::make<TextLayout>();
        TextLayout& layout = *e.textLayout_;
        const TextFormat* f = formatRange ? formatRange->format.get() : nullptr;
        layout.setTextNull();
        layout.set_font(font);
        if (f && f->size) layout.set_size(*f->size);
        layout.letterSpacing = f ? f->letterSpacing.value_or(0) : 0;
        // Auto-hinting is off only for ADVANCED text with a sharpness of 400 or more.
        layout.autoHint = e.antiAliasType != AntiAliasType::ADVANCED || e.sharpness < 400;
        layout.setText(std::u16string_view(text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        // The cache works per format range, so text outside a range goes around it, as justified
        // text does.
        if (currentFormat->align == TextFormatAlign::JUSTIFY || !formatRange) return layout.get_positions();
        return e.shapeCache_->cache(*formatRange, layout);
    }

    // A3
    void startLayoutGroup(int32_t start, int32_t end) {
        rt::Ref<TextFormat> format = formatRange ? formatRange->format : currentFormat;
        // An open group that is still empty is filled instead of being left behind. In a justified
        // "ab cd" the step over the space opens an empty group at 3, and "cd" then takes it over
        // as 3 to 5.
        if (!layoutGroup || layoutGroup->startIndex != layoutGroup->endIndex) {
            layoutGroup = rt::make<TextLayoutGroup>(format, start, end);
            e.layoutGroups.push_back(layoutGroup);
        } else {
            layoutGroup->format = format;
            layoutGroup->startIndex = start;
            layoutGroup->endIndex = end;
        }
    }

    // A4
    void setLineMetrics() {
        // Has to run after each change of range, or new groups would carry the old format's
        // metrics. The height is rounded up to whole pixels: 20 + 3.7 + 2 becomes 26.
        formatMetrics(*currentFormat, font.get(), ascent, descent);
        leading = currentFormat->leading.value_or(0);
        heightValue = std::ceil(ascent + descent + leading);
        maxHeightValue = std::max(maxHeightValue, heightValue);
        maxAscent = std::max(maxAscent, ascent);
    }

    // A5
    void setParagraphMetrics() {
        // finishLine() clears this flag, so after a line break this method must run after it for
        // the new paragraph to get its indent.
        firstLineOfParagraph = true;
        paragraphAlign = currentFormat->align.value_or(TextFormatAlign::LEFT);
        blockIndent = currentFormat->blockIndent.value_or(0);
        indent = currentFormat->indent.value_or(0);
        leftMargin = currentFormat->leftMargin.value_or(0);
        rightMargin = currentFormat->rightMargin.value_or(0);
    }

    // A6
    bool nextFormatRange() {
        // At the last range nothing changes, so callers that reach the end of the text may ignore
        // the result.
        if (rangeIndex >= static_cast<int32_t>(e.textFormatRanges.size()) - 1) return false;
        formatRange = e.textFormatRanges[static_cast<size_t>(++rangeIndex)];
        currentFormat->merge_(formatRange->format.get());
        font = TextEngine::getFontInstance(*currentFormat);
        return true;
    }

    // A7: measures [start, end), which may cross ranges; the range and font stay those of start.
    void setFormattedPositions(int32_t start, int32_t end) {
        if (end <= start) {
            positions = rt::make<GlyphPositions>();
            widthValue = 0;
        } else if (end <= rangeEnd()) {
            positions = getPositions(start, end);
            widthValue = widthOf(*positions);
        } else {
            auto collected = rt::make<GlyphPositions>();
            int32_t pieceStart = start, pieceEnd = rangeEnd();
            int32_t advanced = 0;
            widthValue = 0;
            while (true) {
                // A range can end exactly where the piece starts: in "ab\ncd" with ranges 0 to 3
                // and 3 to 5, the text after the break starts with the first range still current.
                if (pieceEnd > pieceStart) {
                    Positions p = getPositions(pieceStart, pieceEnd);
                    collected->items.insert(collected->items.end(), p->items.begin(), p->items.end());
                }
                if (pieceEnd >= end) {
                    widthValue = widthOf(*collected);
                    break;
                }
                if (!nextFormatRange()) {
                    warnInconsistency();
                    break;
                }
                ++advanced;
                pieceStart = std::max(pieceStart, pieceEnd);
                pieceEnd = std::min(end, rangeEnd());
            }
            positions = collected;
            // Goes back to the range the piece started in, because placing has yet to walk the
            // same ranges. From range 0 with one step taken, the index goes from 1 to -1, and
            // entering the next range gives 0 again, with its font.
            rangeIndex -= advanced + 1;
            nextFormatRange();
        }
    }

    void placeGroup(int32_t start, int32_t end) {
        // Measured again because the stored positions may cover several ranges or more text than
        // this piece. The ascent and height set below are those of the piece's own format until
        // finishLine() levels the line.
        positions = getPositions(start, end);
        widthValue = widthOf(*positions);
        startLayoutGroup(start, end);
        TextLayoutGroup& g = *layoutGroup;
        g.positions = positions;
        g.offsetX = offsetX + baseX();
        g.ascent = ascent;
        g.descent = descent;
        g.leading = leading;
        g.lineIndex = lineIndex;
        g.offsetY = offsetY + TextEngine::GUTTER;
        g.width = widthValue;
        g.height = heightValue;
        offsetX += widthValue;
    }

    // A8: places the text from the text index to end as groups.
    void placeFormattedText(int32_t end) {
        // One group has one format, so the text is cut at range ends: with ranges 0 to 3 and 3 to
        // 6, placing 0 to 5 gives the groups 0 to 3 and 3 to 5. Whenever a range is used up the
        // open group is dropped, so that text of the next format cannot join it.
        if (end <= rangeEnd()) {
            placeGroup(textIndex, end);
            if (end == rangeEnd()) {
                layoutGroup = nullptr;
                nextFormatRange();
                setLineMetrics();
            }
        } else {
            while (true) {
                int32_t pieceEnd = std::min(end, rangeEnd());
                if (pieceEnd > textIndex) {
                    placeGroup(textIndex, pieceEnd);
                    textIndex = pieceEnd;
                }
                if (pieceEnd == rangeEnd()) layoutGroup = nullptr;
                if (pieceEnd >= end) break;
                if (!nextFormatRange()) {
                    warnInconsistency();
                    break;
                }
                setLineMetrics();
            }
        }
        // Moves on even when the ranges ran out before the end, so that a gap in them cannot hold
        // up the pass.
        textIndex = std::max(textIndex, end);
    }

    // A9: closes the current line.
    void finishLine() {
        // Makes sure that the line has a height even if no metrics were set since the maxima were
        // cleared for it.
        setLineMetrics();
        // Groups are in line order, so walking back stops at the first one of an earlier line.
        // Equal ascents from an equal top give all groups of the line one baseline, whatever their
        // sizes.
        for (auto i = e.layoutGroups.size(); i-- > 0;) {
            TextLayoutGroup& g = *e.layoutGroups[i];
            if (g.lineIndex < lineIndex) break;
            g.ascent = maxAscent;
            g.height = maxHeightValue;
        }
        offsetY += maxHeightValue;
        maxAscent = maxHeightValue = 0;
        ++lineIndex;
        offsetX = 0;
        firstLineOfParagraph = false;
    }

    // A10: splits a word wider than the line between glyphs; every pass places at least one character.
    void breakLongWords(int32_t end) {
        // Trailing spaces and tabs do not count as overflow, so a word that fits without them is
        // not split. The walk back pairs position i with the character at textIndex + i.
        double remaining = widthValue;
        for (auto i = static_cast<int32_t>(positions->size()) - 1; i >= 0; --i) {
            int32_t at = textIndex + i;
            if (at >= length || (text[static_cast<size_t>(at)] != u' ' && text[static_cast<size_t>(at)] != u'\t')) break;
            remaining -= positions->items[static_cast<size_t>(i)].advance.x;
        }
        // Each turn fills and closes one line. Six glyphs of 20 pixels in a room of 50: three
        // glyphs reach 60, one is given back, and two are placed; after the next two, the
        // remaining 40 pixels fit and are left to placeText.
        while (positions->size() > 0 && offsetX + remaining > wrapWidth() && textIndex < end) {
            int32_t i = 0, buffer = 0;
            double counted = 0;
            while (i < positions->size() && offsetX + counted < wrapWidth()) {
                double advance = positions->items[static_cast<size_t>(i)].advance.x;
                if (advance == 0) ++buffer;
                else counted += advance;
                ++i;
            }
            // No glyph with a width was counted, as when the line has no room at all; one more is
            // taken so that the split still moves forward.
            if (i == buffer) {
                i = buffer + 1;
            } else {
                while (i > 1 && offsetX + counted > wrapWidth()) {
                    --i;
                    if (i - buffer > 0) {
                        // The shorter piece is measured afresh instead of subtracting an advance,
                        // because shaping may give it other advances.
                        setFormattedPositions(textIndex, textIndex + i - buffer);
                        counted = widthValue;
                    } else {
                        i = 1;
                        buffer = 0;
                        setFormattedPositions(textIndex, textIndex + 1);
                        counted = 0;
                    }
                }
            }
            // At least one character past the text index and at most the end: this is what makes
            // the loop finish in a field narrower than a glyph.
            int32_t placeIndex = std::clamp(textIndex + i - buffer, textIndex + 1, end);
            // The line never ends inside a surrogate pair: the low unit's position is empty, so keeping
            // it on this line adds no width.
            if (placeIndex < end && splitsPair(text, placeIndex)) ++placeIndex;
            placeFormattedText(placeIndex);
            finishLine();
            // The rest is measured only after the line is closed, since placing may have entered
            // another range and the room grows once the first-line indent is gone.
            setFormattedPositions(placeIndex, end);
            remaining = widthValue;
        }
    }

    // A11
    void placeText(int32_t end) {
        // Expects the positions and width of the text from the text index to end. A field narrower
        // than its two gutters has no room to break into, so its words are placed whole.
        if (e.width >= 2 * TextEngine::GUTTER && e.wordWrap) breakLongWords(end);
        placeFormattedText(end);
    }

    // C: the words up to the next line break.
    void wordLoop() {
        // Closes a group left from before, so that the words gathered here start one of their own.
        if (layoutGroup && layoutGroup->startIndex != layoutGroup->endIndex) layoutGroup = nullptr;
        while (textIndex < length) {
            int32_t wordEnd;
            if (spaceIndex == -1) wordEnd = breakIndex != -1 ? breakIndex : length;
            else {
                // A word takes its trailing space along: in "ab cd" the first word ends at 3. A
                // line break that comes earlier ends it first.
                wordEnd = spaceIndex + 1;
                if (breakIndex > -1 && breakIndex < wordEnd) wordEnd = breakIndex;
            }
            wordEnd = std::max(wordEnd, textIndex);
            setFormattedPositions(textIndex, wordEnd);
            if (paragraphAlign == TextFormatAlign::JUSTIFY) trimJustifiedWord(wordEnd);
            bool endsWithSpace = positions->size() > 0 && wordEnd == spaceIndex + 1;
            // A trailing space may hang over the edge. With 50 pixels of room, a word of 48 and a
            // space of 5 stay on the line, because 48 fits.
            bool wrap = e.wordWrap && offsetX + widthValue > wrapWidth() &&
                        !(endsWithSpace && offsetX + widthValue - positions->items.back().advance.x <= wrapWidth());
            if (wrap) wrapWord(wordEnd);
            else placeWord(wordEnd);
            int32_t nextSpace = indexOfSpace(text, textIndex);
            previousSpaceIndex = spaceIndex;
            spaceIndex = nextSpace;
            // Leaves once the break is reached and no space comes before it; run() then handles
            // the break itself.
            if ((breakIndex > -1 && breakIndex <= textIndex && (spaceIndex > breakIndex || spaceIndex == -1)) ||
                textIndex > length)
                break;
        }
    }

    // C3: justified words lose their leading and trailing space.
    void trimJustifiedWord(int32_t& wordEnd) {
        // The previous word gave up its trailing space, so the text index still stands on it.
        // Stepping over it while adding its advance leaves a gap between two groups, and
        // setTextAlignment() widens these gaps.
        if (positions->size() > 0 && textIndex == previousSpaceIndex) {
            double advance = positions->items.front().advance.x;
            positions = rt::make<GlyphPositions>(std::vector<GlyphPosition>(positions->items.begin() + 1, positions->items.end()));
            ++textIndex;
            widthValue -= advance;
            offsetX += advance;
        }
        if (positions->size() > 0 && wordEnd == spaceIndex + 1) {
            double advance = positions->items.back().advance.x;
            positions = rt::make<GlyphPositions>(std::vector<GlyphPosition>(positions->items.begin(), positions->items.end() - 1));
            // Shortens the caller's word as well, since wordEnd is a reference; the next turn then
            // starts on the space and steps over it.
            --wordEnd;
            widthValue -= advance;
        }
    }

    // C5: the word starts a new line.
    void wrapWord(int32_t wordEnd) {
        auto& groups = e.layoutGroups;
        // The space before the wrapped word now ends its line and must not count in the line's
        // width. Justified groups do not hold that space in the first place.
        if (paragraphAlign != TextFormatAlign::JUSTIFY && (layoutGroup || !groups.empty())) {
            TextLayoutGroup& g = layoutGroup ? *layoutGroup : *groups.back();
            // Only a trailing space of this line hangs over the edge; any other last character stays.
            if (g.lineIndex == lineIndex && g.endIndex > g.startIndex && text[static_cast<size_t>(g.endIndex - 1)] == u' ') {
                g.width -= g.getAdvance(g.positions ? g.positions->size() - 1 : -1);
                --g.endIndex;
            }
        }
        auto i = static_cast<int32_t>(groups.size()) - 1;
        int32_t moved = 0;
        // Groups that start after the last space belong to the word that moves, so they go along
        // to the new line. In a justified "ab cd" this is the empty group opened at 3.
        while (i > 0 && groups[static_cast<size_t>(i)]->startIndex > previousSpaceIndex) {
            ++moved;
            --i;
        }
        layoutGroup = i >= 0 ? groups[static_cast<size_t>(i)] : nullptr;
        // Has to come after the counting and before the move: it advances the line index and the
        // top offset and ends the first-line indent, all of which the moved groups take over.
        if (textIndex == previousSpaceIndex + 1) finishLine();
        offsetX = 0;
        if (moved > 0) {
            size_t first = groups.size() - static_cast<size_t>(moved);
            double shift = groups[first]->offsetX - baseX();  // moved groups start at the base x, not in the gutter
            for (size_t k = first; k < groups.size(); ++k) {
                TextLayoutGroup& g = *groups[k];
                g.offsetY = offsetY + TextEngine::GUTTER;
                g.lineIndex = lineIndex;
                // One shift for all moved groups keeps their distances from each other; their
                // widths then count as used on the new line.
                g.offsetX -= shift;
                offsetX += g.width;
            }
            layoutGroup = groups.back();
        }
        // The measurement made in wordLoop() still fits this word, and a word wider than a whole
        // line is split from here.
        placeText(wordEnd);
    }

    // C6: the word stays on the line.
    void placeWord(int32_t wordEnd) {
        if (layoutGroup && textIndex == spaceIndex && spaceIndex != previousSpaceIndex + 1) {
            if (paragraphAlign != TextFormatAlign::JUSTIFY) {
                layoutGroup->endIndex = spaceIndex;
                layoutGroup->positions = concat(layoutGroup->positions, positions);
                layoutGroup->width += widthValue;
            }
            offsetX += widthValue;
            textIndex = wordEnd;
        } else if (!layoutGroup || paragraphAlign == TextFormatAlign::JUSTIFY) {
            placeText(wordEnd);
            // The main loop places nothing more once the end of the text is reached, so the line
            // is closed here.
            if (wordEnd == length) finishLine();
        } else {
            // Only the part inside the current range may join the group. With ranges 0 to 5 and 5
            // to 9, the word from 3 to 8 extends the group to 5, and the rest becomes a new group
            // from 5 to 8. The stored positions cover the whole word, hence the new measurement of
            // the first part.
            int32_t pieceEnd = std::max(std::min(wordEnd, rangeEnd()), textIndex);
            if (pieceEnd < wordEnd) {
                positions = getPositions(textIndex, pieceEnd);
                widthValue = widthOf(*positions);
            }
            layoutGroup->endIndex = pieceEnd;
            layoutGroup->positions = concat(layoutGroup->positions, positions);
            layoutGroup->width += widthValue;
            offsetX += widthValue;
            if (pieceEnd == rangeEnd()) {
                layoutGroup = nullptr;
                nextFormatRange();
                setLineMetrics();
                textIndex = pieceEnd;
                if (pieceEnd < wordEnd) placeFormattedText(wordEnd);
            }
            // Steps over the break that ends the word. lineBreak() sees from the text index that
            // the text before it is already placed.
            if (breakIndex == wordEnd) ++wordEnd;
            textIndex = wordEnd;
            if (wordEnd == length) {
                finishLine();
                // The text ends with this break, which counts as passed here; the remembered index
                // lets run() add the empty last line.
                if (breakIndex != -1) {
                    previousBreakIndex = breakIndex;
                    breakIndex = nextBreak();
                }
            }
        }
    }

    // B
    void run() {
        e.layoutGroups.clear();
        if (length == 0) return;
        const TextField* field = e.textField;
        // Ranges get merged into this format, so it must be a clone and not the owner's own.
        currentFormat = field && field->defaultTextFormat_ ? field->defaultTextFormat_->clone() : rt::make<TextFormat>();
        nextFormatRange();
        setParagraphMetrics();
        setLineMetrics();
        spaceIndex = indexOfSpace(text, 0);
        breakIndex = e.lineBreaks.empty() ? -1 : e.lineBreaks[0];
        // The extra turn at the end of the text leaves the index at length + 1, which the test for
        // a closing line break below relies on.
        while (textIndex < length + 1) {
            // A line break may have moved the index beyond the known space.
            if (spaceIndex > -1 && spaceIndex < textIndex) spaceIndex = indexOfSpace(text, textIndex);
            if (breakIndex > -1 && (spaceIndex == -1 || spaceIndex > breakIndex)) {
                lineBreak();
            } else if (spaceIndex > -1) {
                int32_t before = textIndex;
                wordLoop();
                // If wordLoop() did not advance and the space is not ahead of the index, one step
                // forward keeps this loop from running on the spot.
                if (textIndex == before && spaceIndex > -1 && spaceIndex < textIndex + 1) ++textIndex;
            } else {
                // Neither a space nor a break is left, so the rest of the text is one piece on the
                // last line or is split by placeText.
                if (textIndex < length) {
                    setFormattedPositions(textIndex, length);
                    placeText(length);
                    finishLine();
                }
                ++textIndex;
            }
        }
        // True when the last character is a line break. For "ab\n" the break is at 2 and the index
        // ends at 4, so an empty group at 3 stands for the line after it.
        if (previousBreakIndex > -1 && previousBreakIndex == textIndex - 2) {
            startLayoutGroup(textIndex - 1, textIndex - 1);
            TextLayoutGroup& g = *layoutGroup;
            g.positions = rt::make<GlyphPositions>();
            g.ascent = ascent;
            g.descent = descent;
            g.leading = leading;
            g.lineIndex = lineIndex;
            g.offsetX = baseX();
            g.offsetY = offsetY + TextEngine::GUTTER;
            g.width = 0;
            g.height = heightValue;
        }
    }

    // B3, case L
    void lineBreak() {
        // The break character itself belongs to no group. When the index already stands on the
        // break, an empty group is placed, which gives a blank line its metrics.
        if (textIndex <= breakIndex) {
            setFormattedPositions(textIndex, breakIndex);
            placeText(breakIndex);
            layoutGroup = nullptr;
        } else if (layoutGroup && layoutGroup->startIndex != layoutGroup->endIndex) {
            if (layoutGroup->endIndex == spaceIndex)
                layoutGroup->width -= layoutGroup->getAdvance(layoutGroup->positions ? layoutGroup->positions->size() - 1 : -1);
            layoutGroup = nullptr;
        }
        finishLine();
        // A range that ends at the break is left before the new paragraph reads its alignment and
        // margins from the format.
        if (breakIndex == rangeEnd()) {
            nextFormatRange();
            setLineMetrics();
        }
        previousBreakIndex = breakIndex;
        textIndex = breakIndex + 1;
        breakIndex = nextBreak();
        setParagraphMetrics();
    }
};

void TextEngine::getLayoutGroups() {
    // The state of a pass lives only for this call; what remains are the engine's groups, which
    // the measuring and aligning stages read.
    LayoutPass pass(*this);
    pass.run();
}

// Needs the line widths from getLineMeasurements(). The offsets are added to the groups in place,
// so a second call without a new layout would move them again. The format of a line's first group
// decides for the whole line.
void TextEngine::setTextAlignment() {
    const auto length = static_cast<int32_t>(text.size());
    bool justified = false;
    int32_t line = -1;
    for (size_t i = 0; i < layoutGroups.size(); ++i) {
        TextLayoutGroup& first = *layoutGroups[i];
        if (first.lineIndex == line) continue;
        line = first.lineIndex;
        const TextFormat* f = first.format.get();
        // The line width already includes the left margin and indents, so only the gutters and the
        // right margin come off.
        double total = width - 2 * GUTTER - (f ? f->rightMargin.value_or(0) : 0);
        double lineWidth = line >= 0 && static_cast<size_t>(line) < lineWidths.size() ? lineWidths[static_cast<size_t>(line)] : 0;
        std::optional<int32_t> align = f ? f->align : std::nullopt;
        double offset = 0;
        if (align == TextFormatAlign::CENTER) {
            // Rounded to whole pixels, with halves going up: a line of 51 in a room of 96 moves by
            // 22.5, which becomes 23. A line wider than the room stays at the left.
            if (total > lineWidth) offset = std::floor((total - lineWidth) * 0.5 + 0.5);
        } else if (align == TextFormatAlign::RIGHT) {
            if (total > lineWidth) offset = std::floor(total - lineWidth + 0.5);
        } else if (align == TextFormatAlign::JUSTIFY && total > lineWidth) {
            size_t count = 1;
            // Counts the groups that follow a space. A group that starts inside a word ends the
            // count, because widening there would tear the word apart.
            while (i + count < layoutGroups.size()) {
                const TextLayoutGroup& g = *layoutGroups[i + count];
                if (g.lineIndex != line || g.startIndex < 1 || g.startIndex > length || text[static_cast<size_t>(g.startIndex - 1)] != u' ') break;
                ++count;
            }
            if (count > 1) {
                const TextLayoutGroup& last = *layoutGroups[i + count - 1];
                // The last line of a paragraph keeps its normal spacing: a line is stretched only
                // if the text goes on after it with something other than a line break.
                bool wraps = last.endIndex >= 0 && last.endIndex < length && text[static_cast<size_t>(last.endIndex)] != u'\n' &&
                             text[static_cast<size_t>(last.endIndex)] != u'\r';
                if (wraps) {
                    // The free room is shared evenly among the gaps. With 20 pixels left and three
                    // groups, each gap gets 10, so the second group moves by 10 and the third by
                    // 20.
                    double d = (total - lineWidth) / static_cast<double>(count - 1);
                    for (size_t k = 1; k < count; ++k) layoutGroups[i + k]->offsetX += static_cast<double>(k) * d;
                    justified = true;
                }
            }
        }
        if (offset > 0)
            for (size_t k = i; k < layoutGroups.size() && layoutGroups[k]->lineIndex == line; ++k) layoutGroups[k]->offsetX += offset;
    }
    // Stretched lines end further right than measured, so widths and scroll limits are taken
    // again. Centered and right-aligned lines move as a whole and keep the widths measured before.
    if (justified) getLineMeasurements();
}

}  // namespace kite::text::_internal
