#pragma once
// The enumerations of the GPU context: integer codes numbered in the order of their string forms. A field of
// such a type holds a code or no value (an empty optional). `fromString` matches a string form exactly;
// `toString` accepts a whole number equal to a code (an int, or a double without fraction).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/Dynamic.h"

namespace kite::display3D::_internal {

using Code = std::optional<int32_t>;

std::optional<int32_t> codeFromString(std::span<const char* const> strings, const rt::String& text);
rt::String codeToString(std::span<const char* const> strings, const rt::Dynamic& value);

}  // namespace kite::display3D::_internal
