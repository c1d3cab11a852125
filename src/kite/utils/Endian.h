#pragma once
// The byte order of a byte array: an integer code that may be null (an empty optional).
#include <cstdint>
#include <optional>

#include "runtime/Dynamic.h"

namespace kite::utils {

struct Endian {
    static constexpr int32_t BIG = 0;     // "BIG_ENDIAN" (the C library defines that name as a macro)
    static constexpr int32_t LITTLE = 1;  // "LITTLE_ENDIAN"
};

struct Endian_Impl_ {
    // The platform's LITTLE_ENDIAN ("plat.system.Endian") gives 1, BIG_ENDIAN 0; anything else none.
    static std::optional<int32_t> fromPlatEndian(const rt::Dynamic& value);
    // "bigEndian" gives 0, "littleEndian" 1 (exact); anything else none.
    static std::optional<int32_t> fromString(const rt::String& text);
    // 0 gives "bigEndian", 1 "littleEndian"; anything else a null string.
    static rt::String toString(std::optional<int32_t> value);
    // 0 gives the platform's BIG_ENDIAN, 1 its LITTLE_ENDIAN; anything else null.
    static rt::Dynamic toPlatEndian(std::optional<int32_t> value);
};

}  // namespace kite::utils
