#pragma once
// The layout of one vertex attribute in a vertex buffer.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DVertexBufferFormat {
    static constexpr int32_t BYTES_4 = 0;
    static constexpr int32_t FLOAT_1 = 1;
    static constexpr int32_t FLOAT_2 = 2;
    static constexpr int32_t FLOAT_3 = 3;
    static constexpr int32_t FLOAT_4 = 4;

    static constexpr const char* names[] = {"BYTES_4", "FLOAT_1", "FLOAT_2", "FLOAT_3", "FLOAT_4"};
    static constexpr const char* strings[] = {"bytes4", "float1", "float2", "float3", "float4"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
