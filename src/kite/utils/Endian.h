#pragma once
// The byte order of a byte array: an integer code that may be null (an empty optional).
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::utils {

struct Endian {
    static constexpr int32_t BIG = 0;     // "BIG_ENDIAN" (the C library defines that name as a macro)
    static constexpr int32_t LITTLE = 1;  // "LITTLE_ENDIAN"
};

struct Endian_Impl_ {
    // "bigEndian" gives 0, "littleEndian" 1 (exact); anything else none.
    static std::optional<int32_t> fromString(const rt::String& text);
    // 0 gives "bigEndian", 1 "littleEndian"; anything else a null string.
    static rt::String toString(std::optional<int32_t> value);
};

}  // namespace kite::utils
