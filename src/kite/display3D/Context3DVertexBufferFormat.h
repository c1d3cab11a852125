#pragma once
// The layout of one vertex attribute: a nullable integer code, numbered in the order of the string forms.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display3D {

struct Context3DVertexBufferFormat {
    static constexpr int32_t BYTES_4 = 0;  // "bytes4"
    static constexpr int32_t FLOAT_1 = 1;  // "float1"
    static constexpr int32_t FLOAT_2 = 2;  // "float2"
    static constexpr int32_t FLOAT_3 = 3;  // "float3"
    static constexpr int32_t FLOAT_4 = 4;  // "float4"
};

struct Context3DVertexBufferFormat_Impl_ {
    static constexpr std::string_view constants[] = {"BYTES_4", "FLOAT_1", "FLOAT_2", "FLOAT_3", "FLOAT_4"};
    static constexpr std::string_view names[] = {"bytes4", "float1", "float2", "float3", "float4"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or any other code.
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display3D
