#include "plat/_internal/format/Zlib.h"

#include "plat/_internal/backend/native/Compression.h"
#include "plat/_internal/format/Codec.h"
#include "plat/utils/Bytes.h"

namespace plat::_internal::format {

rt::Ref<utils::Bytes> Zlib::compress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, backend::native::plat_zlib_compress);
}

rt::Ref<utils::Bytes> Zlib::decompress(const rt::Ref<utils::Bytes>& bytes) {
    return codec::run(bytes, backend::native::plat_zlib_decompress);
}

void Zlib::registerClass() { codec::registerCodec<Zlib>("plat._internal.format.Zlib"); }

}  // namespace plat::_internal::format
