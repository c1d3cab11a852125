#pragma once
// Character steps over UTF-16 text: a surrogate pair is one character of two code units, so the caret,
// a selection end or a line break never falls between its halves. Lone surrogates count as one unit each.
#include <cstdint>
#include <string_view>

namespace kite::text::_internal {

inline bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when the index lies between the two halves of a surrogate pair.
inline bool splitsPair(std::u16string_view text, int32_t index) {
    return index > 0 && index < static_cast<int32_t>(text.size()) &&
           isHighSurrogate(text[static_cast<size_t>(index - 1)]) && isLowSurrogate(text[static_cast<size_t>(index)]);
}

// The index one character after `index`: two units on from the start of a pair, else one.
inline int32_t nextCharacter(std::u16string_view text, int32_t index) {
    return splitsPair(text, index + 1) ? index + 2 : index + 1;
}

// The index one character before `index`: two units back from the end of a pair, else one.
inline int32_t previousCharacter(std::u16string_view text, int32_t index) {
    return splitsPair(text, index - 1) ? index - 2 : index - 1;
}

}  // namespace kite::text::_internal
