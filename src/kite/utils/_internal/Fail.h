#pragma once
// The framework errors that the containers of this package throw, in one place.
#include <string_view>

namespace kite::utils::_internal {

[[noreturn]] void throwRangeError(std::string_view message);
[[noreturn]] void throwTypeError(std::string_view message);
// A failed allocation, reported as a plain framework error.
[[noreturn]] void throwOutOfMemory();

}  // namespace kite::utils::_internal
