#pragma once
// The compression a byte array applies in place: an integer code that may be null (an empty optional).
#include <cstdint>
#include <optional>

#include "runtime/String.h"

namespace kite::utils {

struct CompressionAlgorithm {
    static constexpr int32_t DEFLATE = 0;
    static constexpr int32_t LZMA = 1;
    static constexpr int32_t ZLIB = 2;
};

struct CompressionAlgorithm_Impl_ {
    // "deflate", "lzma" or "zlib" (exact) give their codes; anything else none.
    static std::optional<int32_t> fromString(const rt::String& text);
    // 0, 1, 2 give their names; anything else a null string.
    static rt::String toString(std::optional<int32_t> value);
};

}  // namespace kite::utils
