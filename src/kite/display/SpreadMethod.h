#pragma once
// What a gradient shows beyond its ends: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct SpreadMethod : _internal::IntCodeEnumeration<SpreadMethod> {
    static constexpr int32_t PAD = 0;
    static constexpr int32_t REFLECT = 1;
    static constexpr int32_t REPEAT = 2;
    static constexpr std::string_view constants_[] = {"PAD", "REFLECT", "REPEAT"};
    static constexpr std::string_view names_[] = {"pad", "reflect", "repeat"};

    static void registerClass();
};

}  // namespace kite::display
