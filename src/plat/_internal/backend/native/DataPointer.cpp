#include "plat/_internal/backend/native/DataPointer.h"

#include <cstring>

namespace plat::_internal::backend::native {

namespace {
// The double back to an address; values outside the address range (negative, NaN, huge) give 0.
std::uintptr_t toAddress(double address) {
    if (!(address >= 1) || address >= 18446744073709551616.0) return 0;
    return static_cast<std::uintptr_t>(address);
}
}  // namespace

double plat_data_pointer_offset(double address, std::int32_t offset) {
    std::uintptr_t a = toAddress(address);
    if (a == 0) return 0;
    // Unsigned wrap-around is defined; a negative offset moves back.
    std::uintptr_t moved = a + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(offset));
    return static_cast<double>(moved);
}

double plat_cffi_get_native_pointer(double value) { return value; }

bool plat_bytes_from_data_pointer(double address, std::int32_t length, std::vector<std::uint8_t>& out) {
    out.clear();
    std::uintptr_t a = toAddress(address);
    if (a == 0 || length < 1) return false;
    out.resize(static_cast<std::size_t>(length));
    std::memcpy(out.data(), reinterpret_cast<const void*>(a), out.size());
    return true;
}

}  // namespace plat::_internal::backend::native
