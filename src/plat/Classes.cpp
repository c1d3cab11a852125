#include "plat/Classes.h"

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
#include "plat/utils/Log.h"
#include "plat/utils/ObjectPool.h"
#include "plat/utils/TAError.h"
#include "plat/utils/TypedArray.h"

namespace plat {

void registerClasses() {
    utils::Log::registerClass();
    utils::Bytes::registerClass();
    utils::BytesError::registerClass();
    utils::CompressionAlgorithms::registerClass();
    utils::TAError::registerClass();
    utils::ArrayBufferView::registerClass();
    utils::registerTypedArrays();
    utils::ArrayBuffers::registerClass();
    utils::ArrayBufferIO::registerClass();
    utils::BytePointerData::registerClass();
    utils::BytePointer::registerClass();
    utils::DataPointer::registerClass();
    utils::registerObjectPool();
    _internal::format::Base64::registerClass();
    _internal::format::BMPTypes::registerClass();
    _internal::format::Deflate::registerClass();
    _internal::format::GZip::registerClass();
    _internal::format::LZMA::registerClass();
    _internal::format::Zlib::registerClass();
}

}  // namespace plat
