#pragma once
// The shape of a gradient: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct GradientType : _internal::IntCodeEnumeration<GradientType> {
    static constexpr int32_t LINEAR = 0;
    static constexpr int32_t RADIAL = 1;
    static constexpr std::string_view constants_[] = {"LINEAR", "RADIAL"};
    static constexpr std::string_view names_[] = {"linear", "radial"};

    static void registerClass();
};

}  // namespace kite::display
