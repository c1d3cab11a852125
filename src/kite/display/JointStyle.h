#pragma once
// How a stroke's segments meet: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct JointStyle : _internal::IntCodeEnumeration<JointStyle> {
    static constexpr int32_t BEVEL = 0;
    static constexpr int32_t MITER = 1;
    static constexpr int32_t ROUND = 2;
    static constexpr std::string_view constants_[] = {"BEVEL", "MITER", "ROUND"};
    static constexpr std::string_view names_[] = {"bevel", "miter", "round"};

    static void registerClass();
};

}  // namespace kite::display
