/*
 * Converts wrap mode codes to and from their string forms, with the position in `strings` serving
 * as the code.
 */
#pragma once
// How texture coordinates outside [0, 1] wrap, on both axes or U and V apart.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DWrapMode {
    static constexpr int32_t CLAMP = 0;
    static constexpr int32_t CLAMP_U_REPEAT_V = 1;
    static constexpr int32_t REPEAT = 2;
    static constexpr int32_t REPEAT_U_CLAMP_V = 3;

    static constexpr std::string_view names[] = {"CLAMP", "CLAMP_U_REPEAT_V", "REPEAT", "REPEAT_U_CLAMP_V"};
    // These forms keep the underscores of the constants and are not in camel case:
    // "clamp_u_repeat_v" is entry 1, the value of CLAMP_U_REPEAT_V.
    static constexpr std::string_view strings[] = {"clamp", "clamp_u_repeat_v", "repeat", "repeat_u_clamp_v"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
