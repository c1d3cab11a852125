#pragma once
// Native addresses carried as doubles (exact: user-space addresses stay below 2^47), and copies out of
// raw memory.
#include <cstdint>
#include <vector>

namespace plat::_internal::backend::native {

// The address `offset` bytes (possibly negative) further on; the arithmetic is done on the integer.
double plat_data_pointer_offset(double address, std::int32_t offset);

// The address a native pointer value holds. This back end hands out addresses as plain numbers, so a
// number is given back unchanged.
double plat_cffi_get_native_pointer(double value);

// Copies `length` bytes at `address` into `out`. False (nothing copied) for address 0 or a length
// below 1. The address must point at that many readable bytes: nothing here can check it.
bool plat_bytes_from_data_pointer(double address, std::int32_t length, std::vector<std::uint8_t>& out);

}  // namespace plat::_internal::backend::native
