/*
 * Converts profile codes to and from their string forms through lookups that receive only the
 * string table, so each constant has to equal the position of its entry.
 */
#pragma once
// The feature profile that a context reports.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DProfile {
    static constexpr int32_t BASELINE = 0;
    static constexpr int32_t BASELINE_CONSTRAINED = 1;
    static constexpr int32_t BASELINE_EXTENDED = 2;
    static constexpr int32_t STANDARD = 3;
    static constexpr int32_t STANDARD_CONSTRAINED = 4;
    static constexpr int32_t STANDARD_EXTENDED = 5;

    static constexpr std::string_view names[] = {"BASELINE", "BASELINE_CONSTRAINED", "BASELINE_EXTENDED", "STANDARD", "STANDARD_CONSTRAINED", "STANDARD_EXTENDED"};
    // Keeps the order of `names` and of the constants: "standard" is entry 3, the value of
    // STANDARD. An entry inserted in the middle would shift the code of each one after it.
    static constexpr std::string_view strings[] = {"baseline", "baselineConstrained", "baselineExtended", "standard", "standardConstrained", "standardExtended"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
