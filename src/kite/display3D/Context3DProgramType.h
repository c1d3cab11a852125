#pragma once
// The shader kind of a program, and its constant bank.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DProgramType {
    static constexpr int32_t FRAGMENT = 0;
    static constexpr int32_t VERTEX = 1;

    static constexpr std::string_view names[] = {"FRAGMENT", "VERTEX"};
    static constexpr std::string_view strings[] = {"fragment", "vertex"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
