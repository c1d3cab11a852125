/*
 * Codes the buffer usage hint as 0 or 1 and maps the codes to and from text by table position.
 */
#pragma once
// The usage hint of vertex and index buffers.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DBufferUsage {
    static constexpr int32_t DYNAMIC_DRAW = 0;
    static constexpr int32_t STATIC_DRAW = 1;

    static constexpr std::string_view names[] = {"DYNAMIC_DRAW", "STATIC_DRAW"};
    // Same order as the constants: "staticDraw" at index 1 is STATIC_DRAW, the default of
    // createIndexBuffer and createVertexBuffer.
    static constexpr std::string_view strings[] = {"dynamicDraw", "staticDraw"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
