#pragma once
// What a shader parameter holds: a scalar, vector or matrix of bools, floats or ints. A nullable integer
// code numbered in the order of the string forms, with the type's per-code lengths.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display {

struct ShaderParameterType {
    static constexpr int32_t BOOL = 0;
    static constexpr int32_t BOOL2 = 1;
    static constexpr int32_t BOOL3 = 2;
    static constexpr int32_t BOOL4 = 3;
    static constexpr int32_t FLOAT = 4;
    static constexpr int32_t FLOAT2 = 5;
    static constexpr int32_t FLOAT3 = 6;
    static constexpr int32_t FLOAT4 = 7;
    static constexpr int32_t INT = 8;
    static constexpr int32_t INT2 = 9;
    static constexpr int32_t INT3 = 10;
    static constexpr int32_t INT4 = 11;
    static constexpr int32_t MATRIX2X2 = 12;
    static constexpr int32_t MATRIX2X3 = 13;
    static constexpr int32_t MATRIX2X4 = 14;
    static constexpr int32_t MATRIX3X2 = 15;
    static constexpr int32_t MATRIX3X3 = 16;
    static constexpr int32_t MATRIX3X4 = 17;
    static constexpr int32_t MATRIX4X2 = 18;
    static constexpr int32_t MATRIX4X3 = 19;
    static constexpr int32_t MATRIX4X4 = 20;

    static constexpr std::string_view constants[] = {
        "BOOL",      "BOOL2",     "BOOL3",     "BOOL4",     "FLOAT",     "FLOAT2",    "FLOAT3",
        "FLOAT4",    "INT",       "INT2",      "INT3",      "INT4",      "MATRIX2X2", "MATRIX2X3",
        "MATRIX2X4", "MATRIX3X2", "MATRIX3X3", "MATRIX3X4", "MATRIX4X2", "MATRIX4X3", "MATRIX4X4"};
    static constexpr std::string_view names[] = {
        "bool",      "bool2",     "bool3",     "bool4",     "float",     "float2",    "float3",
        "float4",    "int",       "int2",      "int3",      "int4",      "matrix2x2", "matrix2x3",
        "matrix2x4", "matrix3x2", "matrix3x3", "matrix3x4", "matrix4x2", "matrix4x3", "matrix4x4"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or a code outside 0 to 20.
    static rt::String toString(std::optional<int32_t> value);

    // Values per element: 1 to 4 for scalars and vectors, 4, 9 and 16 for the square matrices, 1 for the
    // other matrices and for no type.
    static int32_t lengthOf(std::optional<int32_t> type);
    // Attribute locations taken: 2, 3 and 4 for the square matrices, 1 otherwise.
    static int32_t arrayLengthOf(std::optional<int32_t> type);

    static void registerClass();
};

}  // namespace kite::display
