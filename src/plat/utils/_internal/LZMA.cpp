/*
 * Hands whole buffers to the LZMA primitives through codec::run, which lets the primitive fill a
 * fresh block and moves that block into the returned buffer, or drops it and returns null on
 * failure.
 */
#include "plat/utils/_internal/LZMA.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/_internal/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::utils::_internal {

rt::Ref<utils::Bytes> LZMA::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_lzma_compress);
}

rt::Ref<utils::Bytes> LZMA::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_lzma_decompress);
}

void LZMA::registerClass() { codec::registerCodec<LZMA>("plat._internal.format.LZMA"); }

}  // namespace plat::utils::_internal
