#pragma once
// Percent-encoding of form fields and query values.
#include <string>
#include <string_view>

namespace plat::net::_internal {

// Letters, digits and ! ' ( ) * - . _ stay; every other UTF-8 byte (NUL included) becomes %XX.
std::string urlEncode(std::string_view text);

}  // namespace plat::net::_internal
