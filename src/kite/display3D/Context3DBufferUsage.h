#pragma once
// The usage hint of vertex and index buffers.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DBufferUsage {
    static constexpr int32_t DYNAMIC_DRAW = 0;
    static constexpr int32_t STATIC_DRAW = 1;

    static constexpr const char* names[] = {"DYNAMIC_DRAW", "STATIC_DRAW"};
    static constexpr const char* strings[] = {"dynamicDraw", "staticDraw"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
