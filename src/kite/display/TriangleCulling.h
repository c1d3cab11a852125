#pragma once
// Which triangles are left out by the way they turn: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct TriangleCulling : _internal::CodeEnumeration<TriangleCulling> {
    static constexpr int32_t NEGATIVE = 0;
    static constexpr int32_t NONE = 1;
    static constexpr int32_t POSITIVE = 2;
    static constexpr std::string_view constants_[] = {"NEGATIVE", "NONE", "POSITIVE"};
    static constexpr std::string_view names_[] = {"negative", "none", "positive"};

    static void registerClass();
};

}  // namespace kite::display
