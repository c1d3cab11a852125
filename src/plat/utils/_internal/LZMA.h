#pragma once
// Whole-buffer codec for LZMA data in the .lzma container (properties, size, data), as `xz --format=lzma` writes it.
#include "runtime/Object.h"

namespace plat::utils {
class Bytes;
}

namespace plat::utils::_internal {

class LZMA {
public:
    // The first `length` bytes compressed; null when the library fails or for null.
    static rt::Ref<utils::Bytes> compress(const rt::Ref<utils::Bytes>& bytes);
    // The data inside; null for null, invalid or truncated input, or output past the decompression limit.
    static rt::Ref<utils::Bytes> decompress(const rt::Ref<utils::Bytes>& bytes);
    static void registerClass();
};

}  // namespace plat::utils::_internal
