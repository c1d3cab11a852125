#pragma once
// The byte order and compression codes as dynamic values: a code is a whole 32-bit number (an int, or a
// double with no fraction); anything else, null included, is no code.
#include <cstdint>
#include <optional>

#include "runtime/Dynamic.h"

namespace kite::utils::_internal {

inline std::optional<int32_t> codeOf(const rt::Dynamic& d) {
    if (d.isInt()) return d.asInt();
    if (!d.isDouble()) return std::nullopt;
    double v = d.toNumber();
    if (v >= INT32_MIN && v <= INT32_MAX && static_cast<double>(static_cast<int32_t>(v)) == v)
        return static_cast<int32_t>(v);
    return std::nullopt;
}

inline rt::Dynamic codeValue(std::optional<int32_t> v) { return v ? rt::Dynamic(*v) : rt::Dynamic(); }

}  // namespace kite::utils::_internal
