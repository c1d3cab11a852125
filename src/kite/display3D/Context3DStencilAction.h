#pragma once
// What a stencil test outcome does to the stored value.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DStencilAction {
    static constexpr int32_t DECREMENT_SATURATE = 0;
    static constexpr int32_t DECREMENT_WRAP = 1;
    static constexpr int32_t INCREMENT_SATURATE = 2;
    static constexpr int32_t INCREMENT_WRAP = 3;
    static constexpr int32_t INVERT = 4;
    static constexpr int32_t KEEP = 5;
    static constexpr int32_t SET = 6;
    static constexpr int32_t ZERO = 7;

    static constexpr const char* names[] = {"DECREMENT_SATURATE", "DECREMENT_WRAP", "INCREMENT_SATURATE", "INCREMENT_WRAP", "INVERT", "KEEP", "SET", "ZERO"};
    static constexpr const char* strings[] = {"decrementSaturate", "decrementWrap", "incrementSaturate", "incrementWrap", "invert", "keep", "set", "zero"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
