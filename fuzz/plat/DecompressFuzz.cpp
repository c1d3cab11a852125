// Bytes.decompress with each algorithm (chosen by the first byte) on any input, under a lowered output
// limit: it gives bytes or null and never reads or writes out of bounds.
#include <cstdint>
#include <cstring>

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/Bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    plat::_internal::backend::native::plat_compression_set_output_limit(std::size_t{16} << 20);
    auto algorithm = static_cast<plat::utils::CompressionAlgorithm>(data[0] % 4);
    auto in = plat::utils::Bytes::alloc(static_cast<std::int32_t>(size - 1));
    if (size > 1) std::memcpy(in->getData(), data + 1, size - 1);
    rt::Ref<plat::utils::Bytes> out = plat::utils::Bytes::decompress(in, algorithm);
    if (out && (out->length < 0 || static_cast<std::size_t>(out->length) > (std::size_t{16} << 20))) __builtin_trap();
    if (size > 1 && std::memcmp(in->getData(), data + 1, size - 1) != 0) __builtin_trap();  // the input never changes
    return 0;
}
