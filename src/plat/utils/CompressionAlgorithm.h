#pragma once
// The compression formats a byte buffer can be compressed to and read from.
#include <cstdint>

#include "runtime/Dynamic.h"

namespace plat::utils {

// Values outside the four can arrive (by reflection, or a cast); every user answers them with null.
enum class CompressionAlgorithm : int32_t { DEFLATE = 0, GZIP = 1, LZMA = 2, ZLIB = 3 };

struct CompressionAlgorithms {
    // "CompressionAlgorithm." and the value's name; null for a value outside the four.
    static rt::String toString(CompressionAlgorithm a);
    // The registered enumeration value, and back (an enumeration value of another type gives -1).
    static rt::EnumValue toEnum(CompressionAlgorithm a);
    static CompressionAlgorithm fromDynamic(const rt::Dynamic& v);
    static void registerClass();
};

}  // namespace plat::utils
