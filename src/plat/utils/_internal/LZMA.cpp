#include "plat/_internal/format/LZMA.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/_internal/format/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::_internal::format {

rt::Ref<utils::Bytes> LZMA::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, backend::native::plat_lzma_compress);
}

rt::Ref<utils::Bytes> LZMA::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, backend::native::plat_lzma_decompress);
}

void LZMA::registerClass() { codec::registerCodec<LZMA>("plat._internal.format.LZMA"); }

}  // namespace plat::_internal::format
