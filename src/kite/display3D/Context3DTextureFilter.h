#pragma once
// How a sampler filters texels.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DTextureFilter {
    static constexpr int32_t ANISOTROPIC16X = 0;
    static constexpr int32_t ANISOTROPIC2X = 1;
    static constexpr int32_t ANISOTROPIC4X = 2;
    static constexpr int32_t ANISOTROPIC8X = 3;
    static constexpr int32_t LINEAR = 4;
    static constexpr int32_t NEAREST = 5;

    static constexpr const char* names[] = {"ANISOTROPIC16X", "ANISOTROPIC2X", "ANISOTROPIC4X", "ANISOTROPIC8X", "LINEAR", "NEAREST"};
    static constexpr const char* strings[] = {"anisotropic16x", "anisotropic2x", "anisotropic4x", "anisotropic8x", "linear", "nearest"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
