#pragma once
// How a program's source arrives: AGAL byte code or GLSL text.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DProgramFormat {
    static constexpr int32_t AGAL = 0;
    static constexpr int32_t GLSL = 1;

    static constexpr std::string_view names[] = {"AGAL", "GLSL"};
    static constexpr std::string_view strings[] = {"agal", "glsl"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
