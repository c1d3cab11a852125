#pragma once
// How a stroke's width follows the owner's scale: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct LineScaleMode : _internal::IntCodeEnumeration<LineScaleMode> {
    static constexpr int32_t HORIZONTAL = 0;
    static constexpr int32_t NONE = 1;
    static constexpr int32_t NORMAL = 2;
    static constexpr int32_t VERTICAL = 3;
    static constexpr std::string_view constants_[] = {"HORIZONTAL", "NONE", "NORMAL", "VERTICAL"};
    static constexpr std::string_view names_[] = {"horizontal", "none", "normal", "vertical"};

    static void registerClass();
};

}  // namespace kite::display
