#pragma once
// The format argument of the texture-creation operations; no texture stores or acts on it.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DTextureFormat {
    static constexpr int32_t BGR_PACKED = 0;
    static constexpr int32_t BGRA = 1;
    static constexpr int32_t BGRA_PACKED = 2;
    static constexpr int32_t COMPRESSED = 3;
    static constexpr int32_t COMPRESSED_ALPHA = 4;
    static constexpr int32_t RGBA_HALF_FLOAT = 5;

    static constexpr const char* names[] = {"BGR_PACKED", "BGRA", "BGRA_PACKED", "COMPRESSED", "COMPRESSED_ALPHA", "RGBA_HALF_FLOAT"};
    static constexpr const char* strings[] = {"bgrPacked565", "bgra", "bgraPacked4444", "compressed", "compressedAlpha", "rgbaHalfFloat"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
