#pragma once
// The shape of a gradient: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct GradientType {
    static constexpr int32_t LINEAR = 0;
    static constexpr int32_t RADIAL = 1;
    static constexpr std::string_view constants_[] = {"LINEAR", "RADIAL"};
    static constexpr std::string_view names_[] = {"linear", "radial"};

    // Exact, case-sensitive match of a string form; nothing otherwise.
    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(names_, text); }
    // The string form of a number equal to a code; a null string otherwise.
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(names_, value); }
    // Unchecked conversions: the same int.
    static int32_t fromInt(int32_t value) { return value; }
    static int32_t toInt(int32_t value) { return value; }

    static void registerClass();
};

}  // namespace kite::display
