#pragma once
// The precision header a shader's sources get: FAST (lowp floats) or FULL (highp where the fragment stage
// has it, else mediump). A nullable integer code.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display {

struct ShaderPrecision {
    static constexpr int32_t FAST = 0;
    static constexpr int32_t FULL = 1;

    static constexpr std::string_view constants[] = {"FAST", "FULL"};
    static constexpr std::string_view names[] = {"fast", "full"};

    static std::optional<int32_t> fromString(const rt::String& text);
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display
