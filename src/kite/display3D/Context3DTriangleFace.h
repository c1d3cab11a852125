#pragma once
// The faces that culling and the stencil settings apply to.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DTriangleFace {
    static constexpr int32_t BACK = 0;
    static constexpr int32_t FRONT = 1;
    static constexpr int32_t FRONT_AND_BACK = 2;
    static constexpr int32_t NONE = 3;

    static constexpr const char* names[] = {"BACK", "FRONT", "FRONT_AND_BACK", "NONE"};
    static constexpr const char* strings[] = {"back", "front", "frontAndBack", "none"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
