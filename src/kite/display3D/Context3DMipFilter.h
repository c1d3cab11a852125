/*
 * Ties each mip filter code to its string form through shared lookups that are handed only the
 * table, so a code has to equal its position there: "mipnearest" sits at index 1, the value of
 * MIPNEAREST.
 */
#pragma once
// How a sampler picks between mip levels.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DMipFilter {
    static constexpr int32_t MIPLINEAR = 0;
    static constexpr int32_t MIPNEAREST = 1;
    static constexpr int32_t MIPNONE = 2;

    static constexpr std::string_view names[] = {"MIPLINEAR", "MIPNEAREST", "MIPNONE"};
    static constexpr std::string_view strings[] = {"miplinear", "mipnearest", "mipnone"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeOfName(strings, text); }
    static rt::String toString(_internal::Code value) { return _internal::nameOfCode(strings, value); }
};

}  // namespace kite::display3D
