#pragma once
// How a texture is filtered when sampled: a nullable integer code, numbered in the order of the string forms.
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/String.h"

namespace kite::display3D {

struct Context3DTextureFilter {
    static constexpr int32_t ANISOTROPIC16X = 0;  // "anisotropic16x"
    static constexpr int32_t ANISOTROPIC2X = 1;  // "anisotropic2x"
    static constexpr int32_t ANISOTROPIC4X = 2;  // "anisotropic4x"
    static constexpr int32_t ANISOTROPIC8X = 3;  // "anisotropic8x"
    static constexpr int32_t LINEAR = 4;  // "linear"
    static constexpr int32_t NEAREST = 5;  // "nearest"
};

struct Context3DTextureFilter_Impl_ {
    static constexpr std::string_view constants[] = {"ANISOTROPIC16X", "ANISOTROPIC2X", "ANISOTROPIC4X", "ANISOTROPIC8X", "LINEAR", "NEAREST"};
    static constexpr std::string_view names[] = {"anisotropic16x", "anisotropic2x", "anisotropic4x", "anisotropic8x", "linear", "nearest"};

    // The code of exactly that string form (case-sensitive); none for null or any other text.
    static std::optional<int32_t> fromString(const rt::String& text);
    // The string form of the code; a null string for none or any other code.
    static rt::String toString(std::optional<int32_t> value);

    static void registerClass();
};

}  // namespace kite::display3D
