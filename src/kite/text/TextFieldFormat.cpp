// The format ranges of a text field and the edits of the text under them. Every operation keeps the
// ranges ordered, without gaps or overlaps, and covering the whole text.
#include <algorithm>

#include "kite/errors/RangeError.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/utils/Log.h"

namespace kite::text {

using _internal::TextFormatRange;
using RangeList = std::vector<rt::Ref<TextFormatRange>>;

namespace {

// The merge goes into a copy, because when a range is split the part outside the span goes on
// using the base format and must not change with it.
rt::Ref<TextFormat> cloneAndMerge(TextFormat& base, const TextFormat* format) {
    rt::Ref<TextFormat> out = base.clone();
    out->merge_(format);
    return out;
}

// Unsets every field of `out` that differs from the same field of `other`; tab stops by identity.
void keepCommonFields(TextFormat& out, const TextFormat& other) {
    // An unset field on one side and a set one on the other count as different, so the field ends
    // up unset. Once unset it stays so, which lets getTextFormat fold in one range after another.
    auto common = [](auto& a, const auto& b) {
        if (a != b) a.reset();
    };
    common(out.size, other.size);
    common(out.color, other.color);
    common(out.bold, other.bold);
    common(out.italic, other.italic);
    common(out.underline, other.underline);
    common(out.align, other.align);
    common(out.leftMargin, other.leftMargin);
    common(out.rightMargin, other.rightMargin);
    common(out.indent, other.indent);
    common(out.leading, other.leading);
    common(out.blockIndent, other.blockIndent);
    common(out.bullet, other.bullet);
    common(out.kerning, other.kerning);
    common(out.letterSpacing, other.letterSpacing);
    // Strings have no optional wrapper; a null string stands for "differs".
    if (out.font != other.font) out.font = rt::String();
    if (out.url != other.url) out.url = rt::String();
    if (out.target != other.target) out.target = rt::String();
    if (out.tabStops != other.tabStops) out.tabStops = nullptr;
}

// Ranges from the index onward move up one place, so a caller walking the list must step over what
// it inserted.
void insertAt(RangeList& ranges, size_t index, rt::Ref<TextFormat> format, int32_t start, int32_t end) {
    ranges.insert(ranges.begin() + static_cast<std::ptrdiff_t>(index), rt::make<TextFormatRange>(std::move(format), start, end));
}

}  // namespace

rt::Ref<TextFormat> TextField::getTextFormat(int32_t b, int32_t c) {
    const int32_t length = text_.length();
    // On empty text only -1 passes as the begin index; the span then becomes 0 to 0 and the result
    // is a fresh format.
    if (!(b >= -1 && b < length && c >= -1 && c <= length))
        errors::throwNew<errors::RangeError>(rt::String("The supplied index is out of bounds"));
    if (b == -1) b = 0;
    if (c == -1) c = length;
    rt::Ref<TextFormat> result;
    if (b >= c) return rt::make<TextFormat>();
    for (const rt::Ref<TextFormatRange>& range : textEngine_->textFormatRanges) {
        // A range takes part when it holds the span's first character or its last one, c - 1. With
        // ranges 0-4 and 4-8 and the span 2-6, the first holds the begin and the second the end,
        // so the result keeps the fields they share.
        const bool holdsBegin = range->start <= b && b < range->end;
        const bool holdsEnd = range->start < c && c <= range->end;
        if (!holdsBegin && !holdsEnd) continue;
        if (!result) result = range->format->clone();
        else keepCommonFields(*result, *range->format);
    }
    return result ? result : rt::make<TextFormat>();
}

void TextField::setTextFormat(const rt::Ref<TextFormat>& format, int32_t b, int32_t c) {
    const int32_t length = text_.length();
    // With both indexes at -1 the span is the whole text; a begin of 3 alone means the single
    // character 3-4, and an end of 5 alone means 0-5.
    if (b == -1) {
        b = 0;
        if (c == -1) c = length;
    } else if (c == -1) {
        c = b + 1;
    }
    // This comes before the bounds check, so an empty span returns quietly even when it lies
    // outside the text.
    if (b == c) return;
    if (b < 0 || c <= 0 || c < b || b >= length || c > length) errors::throwNew<errors::RangeError>(rt::String(""));
    RangeList& ranges = textEngine_->textFormatRanges;
    const TextFormat* f = format.get();
    if (b == 0 && c == length) {
        // One range is left to cover the whole text, with the first range's format as the base of
        // the merge. The list must hold at least one range here.
        ranges.resize(1);
        ranges[0]->start = 0;
        ranges[0]->end = length;
        ranges[0]->format->merge_(f);
        markLayout_();
        return;
    }
    // The first range that overlaps the span supplies the base format for all of b to c; later
    // ranges inside the span are erased or trimmed. With ranges 0-4, 4-8, 8-12 and the span 2-10,
    // the first is cut to 0-2 and 2-10 is inserted, 4-8 is erased, and the last becomes 10-12.
    size_t i = 0;
    while (i < ranges.size()) {
        // Holding a reference of its own keeps the range usable after an insertion moves the
        // list's elements.
        rt::Ref<TextFormatRange> range = ranges[i];
        const int32_t s = range->start, e = range->end;
        if (e <= b) {
            ++i;
        } else if (s >= c) {
            break;
        } else if (s == b && e == c) {
            range->format = cloneAndMerge(*range->format, f);
            break;
        } else if (s == b && e > c) {
            insertAt(ranges, i, cloneAndMerge(*range->format, f), b, c);
            range->start = c;
            break;
        } else if (s == b) {  // e < c
            range->format = cloneAndMerge(*range->format, f);
            range->end = c;
            ++i;
        } else if (s < b && e == c) {
            insertAt(ranges, i + 1, cloneAndMerge(*range->format, f), b, c);
            range->end = b;
            break;
        } else if (s < b && e > c) {
            insertAt(ranges, i + 1, cloneAndMerge(*range->format, f), b, c);
            insertAt(ranges, i + 2, range->format->clone(), c, e);
            range->end = b;
            break;
        } else if (s < b) {  // b < e < c
            insertAt(ranges, i + 1, cloneAndMerge(*range->format, f), b, c);
            range->end = b;
            // Steps over the cut range and the one just inserted, which would otherwise be matched
            // against the span again.
            i += 2;
        } else if (e <= c) {  // s > b: inside the span
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        } else {  // s > b, e > c
            range->start = c;
            break;
        }
    }
    markLayout_();
}

void TextField::replaceText(int32_t beginIndex, int32_t endIndex, const rt::String& newText) {
    // Passing false skips both the character restriction and the maxChars limit.
    replaceText_(beginIndex, endIndex, newText, false);
}

void TextField::replaceSelectedText(const rt::String& value) { replaceSelectedText_(value, false); }

void TextField::replaceText_(int32_t b, int32_t c, const rt::String& newText, bool restrict) {
    const int32_t length = text_.length();
    if (c < b || b < 0 || c > length || newText.isNull()) return;
    std::u16string t = newText.toUtf16();
    if (restrict) {
        t = textEngine_->restrictText(rt::String::fromUtf16(t)).toUtf16();
        if (textEngine_->maxChars > 0) {
            // The characters being replaced free their own room: with maxChars 10, length 9 and a
            // span of 2, three characters fit. Restriction runs first, so rejected characters use
            // up none of it.
            const int32_t room = textEngine_->maxChars - length + (c - b);
            if (room <= 0) t.clear();
            else if (room < static_cast<int32_t>(t.size())) t.resize(static_cast<size_t>(room));
        }
    }
    const std::u16string old = text_.toUtf16();
    std::u16string next = old.substr(0, static_cast<size_t>(b));
    next += t;
    next += old.substr(static_cast<size_t>(c));
    updateText_(rt::String::fromUtf16(next));
    const auto added = static_cast<int32_t>(t.size());
    // How far text behind the span moves: replacing 2 characters with 4 gives 2, deleting 3 gives
    // -3. The loop compares each range's old bounds with b and c, which are old positions too.
    const int32_t offset = added - (c - b);
    RangeList& ranges = textEngine_->textFormatRanges;
    size_t i = 0;
    while (i < ranges.size()) {
        TextFormatRange& r = *ranges[i];
        const int32_t s = r.start, e = r.end;
        // Pure insertion has its own rules, since the tests for a replaced span would leave a
        // range ending at b untouched and the new text would belong to none.
        if (b == c) {
            if (s == e) {
                if (s == 0) r.end += offset;
                else
                    plat::utils::Log::warn(rt::String(
                        "An empty format range was met inside the text: this is a fault of the text layout code, "
                        "please report it"));
            } else if (e < b) {
            } else if (s >= b) {
                r.start += offset;
                r.end += offset;
            } else {  // s < b <= e: the range that ends at the insertion point takes the new text
                r.end += offset;
            }
            ++i;
            continue;
        }
        // A range that starts exactly at c is not merely shifted; it falls to the later branch
        // that pulls its start back to b. With ranges 0-5 and 5-10, replacing 3-5 by four
        // characters gives 0-3 and 3-12.
        if (e <= b) {
        } else if (s > c) {
            r.start += offset;
            r.end += offset;
        } else if (s <= b && e > c) {
            r.end += offset;
        } else if (s < b) {  // e <= c
            r.end = b;
        } else if (s == b) {  // e <= c
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        } else if (e > c) {  // b < s <= c: the new text takes the format of the range that held the span's end
            r.start = b;
            r.end += offset;
        } else {
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    const int32_t newLength = text_.length();
    if (ranges.empty()) {
        // Deleting the whole text leaves one empty range, 0-0. appendText and setTextFormat rely
        // on the list never being empty, and the next insertion at 0 widens this range.
        ranges.push_back(rt::make<TextFormatRange>(textFormat_->clone(), 0, added));
    } else if (b == c) {
        // Inserting at 0 shifts every range that holds text, so the gap in front is filled with
        // the current format.
        if (ranges.front()->start > 0) insertAt(ranges, 0, textFormat_->clone(), 0, ranges.front()->start);
    } else if (ranges.back()->end < newLength) {
        // When the span reached the end of the text, no later range was there to take the new
        // text, so it gets the current format.
        ranges.push_back(rt::make<TextFormatRange>(textFormat_->clone(), ranges.back()->end, newLength));
    }
    caretIndex_ = selectionIndex_ = b + added;
    markLayout_();
}

void TextField::replaceSelectedText_(const rt::String& value, bool restrict) {
    const rt::String t = value.isNull() ? rt::String("") : value;
    if (t.length() == 0 && caretIndex_ == selectionIndex_) return;
    const int32_t s = std::min(caretIndex_, selectionIndex_), e = std::max(caretIndex_, selectionIndex_);
    const int32_t length = text_.length();
    // A full field refuses an insertion whatever restrict says, while replacing a selection still
    // goes ahead.
    if (s == e && textEngine_->maxChars > 0 && length == textEngine_->maxChars) return;
    // The clamps guard against indexes beyond the current text. With a caret never placed, both
    // are -1 and the call becomes 0 to -1, which replaceText_ turns away.
    replaceText_(std::max(std::min(s, length), 0), std::min(e, length), t, restrict);
}

void TextField::appendText(const rt::String& text) {
    if (text.isNull() || text.length() == 0) return;
    markLayout_();
    updateText_(rt::String::fromUtf16(text_.toUtf16() + text.toUtf16()));
    const int32_t length = text_.length();
    // The added text joins the last range and takes its format; neither the restriction nor
    // maxChars is applied.
    textEngine_->textFormatRanges.back()->end = length;
    caretIndex_ = selectionIndex_ = length;
}

}  // namespace kite::text
