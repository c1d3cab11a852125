/*
 * Binds the raw deflate primitives of the back end to codec::run, which gives null for null input,
 * a failed primitive or more than INT32_MAX output bytes, and otherwise a new buffer.
 */
#include "plat/utils/_internal/Deflate.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/_internal/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::utils::_internal {

rt::Ref<utils::Bytes> Deflate::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_deflate_compress);
}

rt::Ref<utils::Bytes> Deflate::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_deflate_decompress);
}

void Deflate::registerClass() { codec::registerCodec<Deflate>("plat._internal.format.Deflate"); }

}  // namespace plat::utils::_internal
