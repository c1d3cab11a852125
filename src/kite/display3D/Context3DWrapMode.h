#pragma once
// How texture coordinates outside [0, 1] wrap, on both axes or U and V apart.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DWrapMode {
    static constexpr int32_t CLAMP = 0;
    static constexpr int32_t CLAMP_U_REPEAT_V = 1;
    static constexpr int32_t REPEAT = 2;
    static constexpr int32_t REPEAT_U_CLAMP_V = 3;

    static constexpr const char* names[] = {"CLAMP", "CLAMP_U_REPEAT_V", "REPEAT", "REPEAT_U_CLAMP_V"};
    static constexpr const char* strings[] = {"clamp", "clamp_u_repeat_v", "repeat", "repeat_u_clamp_v"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
