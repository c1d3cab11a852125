#pragma once
// What a stencil test does to the stencil buffer: a nullable integer code, numbered in the order of the string forms.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display3D {

struct Context3DStencilAction {
    static constexpr int32_t DECREMENT_SATURATE = 0;  // "decrementSaturate"
    static constexpr int32_t DECREMENT_WRAP = 1;  // "decrementWrap"
    static constexpr int32_t INCREMENT_SATURATE = 2;  // "incrementSaturate"
    static constexpr int32_t INCREMENT_WRAP = 3;  // "incrementWrap"
    static constexpr int32_t INVERT = 4;  // "invert"
    static constexpr int32_t KEEP = 5;  // "keep"
    static constexpr int32_t SET = 6;  // "set"
    static constexpr int32_t ZERO = 7;  // "zero"
};

struct Context3DStencilAction_Impl_ {
    static constexpr std::string_view constants[] = {"DECREMENT_SATURATE", "DECREMENT_WRAP", "INCREMENT_SATURATE", "INCREMENT_WRAP", "INVERT", "KEEP", "SET", "ZERO"};
    static constexpr std::string_view names[] = {"decrementSaturate", "decrementWrap", "incrementSaturate", "incrementWrap", "invert", "keep", "set", "zero"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or any other code.
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display3D
