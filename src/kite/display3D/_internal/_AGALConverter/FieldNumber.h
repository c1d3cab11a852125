#pragma once
// A 64-bit token field given by name arrives as a number: its integral part, 0 for NaN and negatives,
// the largest field for anything at or past 2^64.
#include <cmath>
#include <cstdint>

namespace kite::display3D::_internal::_AGALConverter {

inline uint64_t fieldFromNumber(double v) noexcept {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(std::trunc(v));
}

}  // namespace kite::display3D::_internal::_AGALConverter
