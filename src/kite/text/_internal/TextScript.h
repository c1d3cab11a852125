#pragma once
// A script as its four-letter ISO 15924 code. No script reaches the shaper but the common one.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/String.h"

namespace kite::text::_internal {

struct TextScript {
    // Every named script, in the order of its constants.
    static const std::array<std::pair<std::string_view, std::string_view>, 126> kScripts;
    static constexpr std::string_view COMMON = "Zyyy";
    static constexpr std::string_view ARABIC = "Arab";
    static constexpr std::string_view HEBREW = "Hebr";
    static constexpr std::string_view LATIN = "Latn";

    // True for the 17 scripts written right to left; false for null.
    static bool rightToLeft(const rt::String& script);
    // The tag of the common script ("Zyyy"), whatever the script is.
    static uint32_t toHBScript(const rt::String& script);

    static void registerClass();
};

}  // namespace kite::text::_internal
