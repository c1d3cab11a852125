#pragma once
// Raw DEFLATE (RFC 1951) inflate for the zip reader: one stream from the start of a buffer to its end
// marker, reporting how many input bytes it used, so entries whose sizes follow their data can be read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::_internal::backend::native {

enum class ZipInflateResult { Ok, Invalid, OverLimit };

// Appends the inflated stream to `out`. Invalid when the data are not one complete deflate stream
// within `in`; OverLimit when `out` would pass `limit` bytes in all. `sizeHint` (the size a header
// states, untrusted) sizes the first output block, so a truthful header costs one allocation.
ZipInflateResult plat_zip_inflate(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out,
                                  std::size_t limit, std::size_t& consumed, std::size_t sizeHint = 0);

}  // namespace plat::_internal::backend::native
