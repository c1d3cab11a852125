/*
 * Numbers the comparison functions that setDepthTest and setStencilActions accept, and turns the
 * numbers into text and back by table lookup.
 */
#pragma once
// The depth and stencil test functions.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DCompareMode {
    static constexpr int32_t ALWAYS = 0;
    static constexpr int32_t EQUAL = 1;
    static constexpr int32_t GREATER = 2;
    static constexpr int32_t GREATER_EQUAL = 3;
    static constexpr int32_t LESS = 4;
    static constexpr int32_t LESS_EQUAL = 5;
    static constexpr int32_t NEVER = 6;
    static constexpr int32_t NOT_EQUAL = 7;

    static constexpr std::string_view names[] = {"ALWAYS", "EQUAL", "GREATER", "GREATER_EQUAL", "LESS", "LESS_EQUAL", "NEVER", "NOT_EQUAL"};
    // Index equals code, as with "greaterEqual" at 3 for GREATER_EQUAL. Code 0 is ALWAYS, which is
    // what the default compareMode of setStencilActions selects.
    static constexpr std::string_view strings[] = {"always", "equal", "greater", "greaterEqual", "less", "lessEqual", "never", "notEqual"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
