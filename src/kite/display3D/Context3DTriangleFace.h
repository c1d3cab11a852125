#pragma once
// Which faces culling and stencil actions apply to: a nullable integer code, numbered in the order of the string forms.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display3D {

struct Context3DTriangleFace {
    static constexpr int32_t BACK = 0;  // "back"
    static constexpr int32_t FRONT = 1;  // "front"
    static constexpr int32_t FRONT_AND_BACK = 2;  // "frontAndBack"
    static constexpr int32_t NONE = 3;  // "none"
};

struct Context3DTriangleFace_Impl_ {
    static constexpr std::string_view constants[] = {"BACK", "FRONT", "FRONT_AND_BACK", "NONE"};
    static constexpr std::string_view names[] = {"back", "front", "frontAndBack", "none"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or any other code.
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display3D
