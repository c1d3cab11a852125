#pragma once
// Conversions shared by the drawing enumerations: integer codes numbered from 0 in the alphabetical
// order of their names, each with one string form.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/Dynamic.h"

namespace kite::display::_internal {

// The code whose string form equals the text exactly; nothing for null or no match.
std::optional<int32_t> codeFromString(std::span<const std::string_view> names, const rt::String& text);
// The string form of a number equal to a code; a null string for anything else.
rt::String codeToString(std::span<const std::string_view> names, const rt::Dynamic& value);
}  // namespace kite::display::_internal
