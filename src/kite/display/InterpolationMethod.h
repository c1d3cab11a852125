#pragma once
// The colour space a gradient blends in: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct InterpolationMethod : _internal::IntCodeEnumeration<InterpolationMethod> {
    static constexpr int32_t LINEAR_RGB = 0;
    static constexpr int32_t RGB = 1;
    static constexpr std::string_view constants_[] = {"LINEAR_RGB", "RGB"};
    static constexpr std::string_view names_[] = {"linearRGB", "rgb"};

    static void registerClass();
};

}  // namespace kite::display
