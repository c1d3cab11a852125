#pragma once
// The shader kind of a program, and its constant bank.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DProgramType {
    static constexpr int32_t FRAGMENT = 0;
    static constexpr int32_t VERTEX = 1;

    static constexpr const char* names[] = {"FRAGMENT", "VERTEX"};
    static constexpr const char* strings[] = {"fragment", "vertex"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
