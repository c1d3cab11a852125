#pragma once
// Which rule decides the inside of a filled path: integer codes in the alphabetical order of the constants, each with one
// string form. Drawing calls and command lists carry the codes.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kite/display/_internal/CodeNames.h"

namespace kite::display {

struct GraphicsPathWinding {
    static constexpr int32_t EVEN_ODD = 0;
    static constexpr int32_t NON_ZERO = 1;
    static constexpr std::string_view constants_[] = {"EVEN_ODD", "NON_ZERO"};
    static constexpr std::string_view names_[] = {"evenOdd", "nonZero"};

    // Exact, case-sensitive match of a string form; nothing otherwise.
    static std::optional<int32_t> fromString(const rt::String& text) { return _internal::codeFromString(names_, text); }
    // The string form of a number equal to a code; a null string otherwise.
    static rt::String toString(const rt::Dynamic& value) { return _internal::codeToString(names_, value); }

    static void registerClass();
};

}  // namespace kite::display
