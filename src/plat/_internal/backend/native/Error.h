#pragma once
// The reason of the last failing primitive, kept per thread so that the layer above can log it after a
// call answered "failed". A primitive that fails sets it; success leaves it alone, as with the window
// library's own error text.
#include <string>
#include <string_view>

namespace plat::_internal::backend::native {

void plat_set_error(std::string_view reason);
// The last reason set on this thread; "" when none.
std::string plat_get_error();
void plat_clear_error();

}  // namespace plat::_internal::backend::native
