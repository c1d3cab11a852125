#pragma once
// Which triangles are left out by the way they turn: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct TriangleCulling {
    static constexpr int32_t NEGATIVE = 0;
    static constexpr int32_t NONE = 1;
    static constexpr int32_t POSITIVE = 2;
    static constexpr std::string_view constants_[] = {"NEGATIVE", "NONE", "POSITIVE"};
    static constexpr std::string_view names_[] = {"negative", "none", "positive"};

    // Exact, case-sensitive match of a string form; nothing otherwise.
    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(names_, text); }
    // The string form of a number equal to a code; a null string otherwise.
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(names_, value); }

    static void registerClass();
};

}  // namespace kite::display
