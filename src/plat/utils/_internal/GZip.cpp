/*
 * Both gzip directions go through codec::run and differ only in the primitive passed; a null
 * result therefore covers null input, a failing primitive and an output too long for an int32
 * length.
 */
#include "plat/utils/_internal/GZip.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/utils/_internal/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::utils::_internal {

rt::Ref<utils::Bytes> GZip::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_gzip_compress);
}

rt::Ref<utils::Bytes> GZip::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, plat::_internal::backend::native::plat_gzip_decompress);
}

void GZip::registerClass() { codec::registerCodec<GZip>("plat._internal.format.GZip"); }

}  // namespace plat::utils::_internal
