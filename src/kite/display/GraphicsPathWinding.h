#pragma once
// Which rule decides the inside of a filled path: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct GraphicsPathWinding : _internal::CodeEnumeration<GraphicsPathWinding> {
    static constexpr int32_t EVEN_ODD = 0;
    static constexpr int32_t NON_ZERO = 1;
    static constexpr std::string_view constants_[] = {"EVEN_ODD", "NON_ZERO"};
    static constexpr std::string_view names_[] = {"evenOdd", "nonZero"};

    static void registerClass();
};

}  // namespace kite::display
