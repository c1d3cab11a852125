#pragma once
// How a program's source arrives: AGAL byte code or GLSL text.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DProgramFormat {
    static constexpr int32_t AGAL = 0;
    static constexpr int32_t GLSL = 1;

    static constexpr const char* names[] = {"AGAL", "GLSL"};
    static constexpr const char* strings[] = {"agal", "glsl"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
