/*
 * Compresses and decompresses zlib data in one call through codec::run, so no state is kept
 * between calls; registration makes the same two functions reachable by name as static methods,
 * needing no instance.
 */
#include "plat/utils/_internal/Zlib.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/_internal/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::utils::_internal {

rt::Ref<utils::Bytes> Zlib::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_zlib_compress);
}

rt::Ref<utils::Bytes> Zlib::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_zlib_decompress);
}

void Zlib::registerClass() { codec::registerCodec<Zlib>("plat._internal.format.Zlib"); }

}  // namespace plat::utils::_internal
