#pragma once
// Percent-encoding of text: form fields, query values and the strings of the value text format.
#include <string>
#include <string_view>

namespace plat::net::_internal {

// Letters, digits and ! ' ( ) * - . _ stay; every other UTF-8 byte (NUL included) becomes %XX.
std::string urlEncode(std::string_view text);

}  // namespace plat::net::_internal
