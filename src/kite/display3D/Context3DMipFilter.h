#pragma once
// How a sampler picks between mip levels.
#include "kite/display3D/_internal/EnumCodes.h"

namespace kite::display3D {

struct Context3DMipFilter {
    static constexpr int32_t MIPLINEAR = 0;
    static constexpr int32_t MIPNEAREST = 1;
    static constexpr int32_t MIPNONE = 2;

    static constexpr const char* names[] = {"MIPLINEAR", "MIPNEAREST", "MIPNONE"};
    static constexpr const char* strings[] = {"miplinear", "mipnearest", "mipnone"};

    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(strings, text); }
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(strings, value); }
};

}  // namespace kite::display3D
