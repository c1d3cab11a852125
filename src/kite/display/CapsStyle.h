#pragma once
// How a stroke's open ends are drawn: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct CapsStyle : _internal::IntCodeEnumeration<CapsStyle> {
    static constexpr int32_t NONE = 0;
    static constexpr int32_t ROUND = 1;
    static constexpr int32_t SQUARE = 2;
    static constexpr std::string_view constants_[] = {"NONE", "ROUND", "SQUARE"};
    static constexpr std::string_view names_[] = {"none", "round", "square"};

    static void registerClass();
};

}  // namespace kite::display
