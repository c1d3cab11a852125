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

    static constexpr const char* names[] = {"BASELINE", "BASELINE_CONSTRAINED", "BASELINE_EXTENDED", "STANDARD", "STANDARD_CONSTRAINED", "STANDARD_EXTENDED"};
    static constexpr const char* strings[] = {"baseline", "baselineConstrained", "baselineExtended", "standard", "standardConstrained", "standardExtended"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
