#pragma once
// Conversions shared by the drawing enumerations: integer codes numbered from 0 in the alphabetical
// order of their names, each with one string form.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/Dynamic.h"

namespace kite::display::_internal {

// The code whose string form equals the text exactly; nothing for null or no match.
std::optional<int32_t> codeFromString(std::span<const std::string_view> names, const rt::String& text);
// The string form of a number equal to a code; a null string for anything else.
rt::String codeToString(std::span<const std::string_view> names, const rt::Dynamic& value);
// The conversions of an enumeration E that lists its string forms in E::names_.
template <class E>
struct CodeEnumeration {
    // Exact, case-sensitive match of a string form; nothing otherwise.
    static std::optional<int32_t> fromString(const rt::String& text) { return codeFromString(E::names_, text); }
    // The string form of a number equal to a code; a null string otherwise.
    static rt::String toString(const rt::Dynamic& value) { return codeToString(E::names_, value); }
};
// With the unchecked conversions from and to int as well.
template <class E>
struct IntCodeEnumeration : CodeEnumeration<E> {
    static int32_t fromInt(int32_t value) { return value; }
    static int32_t toInt(int32_t value) { return value; }
};

}  // namespace kite::display::_internal
