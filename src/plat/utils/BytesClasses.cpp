#include "plat/utils/BytesClasses.h"

#include "plat/_internal/format/BMPType.h"
#include "plat/_internal/format/Base64.h"
#include "plat/_internal/format/Deflate.h"
#include "plat/_internal/format/GZip.h"
#include "plat/_internal/format/LZMA.h"
#include "plat/_internal/format/Zlib.h"
#include "plat/utils/ArrayBuffer.h"
#include "plat/utils/ArrayBufferView.h"
#include "plat/utils/BytePointer.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/BytesError.h"
#include "plat/utils/CompressionAlgorithm.h"
#include "plat/utils/DataPointer.h"
#include "plat/utils/ObjectPool.h"
#include "plat/utils/TAError.h"
#include "plat/utils/TypedArray.h"

namespace plat::utils {

void registerBytesClasses() {
    Bytes::registerClass();
    BytesError::registerClass();
    CompressionAlgorithms::registerClass();
    TAError::registerClass();
    ArrayBufferView::registerClass();
    registerTypedArrays();
    ArrayBuffers::registerClass();
    ArrayBufferIO::registerClass();
    BytePointerData::registerClass();
    BytePointer::registerClass();
    DataPointer::registerClass();
    registerObjectPool();
    plat::_internal::format::Base64::registerClass();
    plat::_internal::format::BMPTypes::registerClass();
    plat::_internal::format::Deflate::registerClass();
    plat::_internal::format::GZip::registerClass();
    plat::_internal::format::LZMA::registerClass();
    plat::_internal::format::Zlib::registerClass();
}

}  // namespace plat::utils
