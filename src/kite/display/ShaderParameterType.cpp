/*
 * Turns type codes into text and back through the `names` table, where a code is the position of
 * its string, and gives the value and location counts that go with a code.
 */
#include "kite/display/ShaderParameterType.h"

#include "kite/display3D/_internal/CodeNames.h"

namespace kite::display {

std::optional<int32_t> ShaderParameterType::fromString(const rt::String& text) {
    return display3D::_internal::codeOfName(names, text);
}

rt::String ShaderParameterType::toString(std::optional<int32_t> value) {
    return display3D::_internal::nameOfCode(names, value);
}

int32_t ShaderParameterType::lengthOf(std::optional<int32_t> type) {
    if (!type) return 1;
    switch (*type) {
        case BOOL2: case FLOAT2: case INT2: return 2;
        case BOOL3: case FLOAT3: case INT3: return 3;
        case BOOL4: case FLOAT4: case INT4: case MATRIX2X2: return 4;
        case MATRIX3X3: return 9;
        case MATRIX4X4: return 16;
        default: return 1;
    }
}

int32_t ShaderParameterType::arrayLengthOf(std::optional<int32_t> type) {
    // An empty optional equals no code, so a parameter without a type falls through to 1.
    if (type == MATRIX2X2) return 2;
    if (type == MATRIX3X3) return 3;
    if (type == MATRIX4X4) return 4;
    return 1;
}

void ShaderParameterType::registerClass() {
    // Registration takes the upper-case `constants`, not `names`, so both tables must keep the
    // order of the codes.
    display3D::_internal::registerCodeEnum<ShaderParameterType>(
        "kite.display._ShaderParameterType.ShaderParameterType_Impl_", constants);
}

}  // namespace kite::display
