/*
 * Converts texture format codes to and from their string forms, with the position in `strings`
 * serving as the code.
 */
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

    static constexpr std::string_view names[] = {"BGR_PACKED", "BGRA", "BGRA_PACKED", "COMPRESSED", "COMPRESSED_ALPHA", "RGBA_HALF_FLOAT"};
    // Two of these say more than their constants: BGR_PACKED is "bgrPacked565" and BGRA_PACKED is
    // "bgraPacked4444". Text derived from the constant's name alone would therefore find no code.
    static constexpr std::string_view strings[] = {"bgrPacked565", "bgra", "bgraPacked4444", "compressed", "compressedAlpha", "rgbaHalfFloat"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
