/*
 * Gathers the by-name registration of the byte utilities into one call, which runs each type's own
 * registration in turn. It keeps no state itself.
 */
#include "plat/utils/BytesClasses.h"

#include "plat/graphics/_internal/BMPType.h"
#include "plat/_internal/format/Base64.h"
#include "plat/utils/_internal/Deflate.h"
#include "plat/utils/_internal/GZip.h"
#include "plat/utils/_internal/LZMA.h"
#include "plat/utils/_internal/Zlib.h"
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
    // Also registers BytesData, which is why the storage class has no call of its own in this
    // list.
    Bytes::registerClass();
    BytesError::registerClass();
    CompressionAlgorithms::registerClass();
    TAError::registerClass();
    ArrayBufferView::registerClass();
    registerTypedArrays();
    ArrayBuffers::registerClass();
    ArrayBufferIO::registerClass();
    // The pointer record and the operations on it are registered as two separate classes, so code
    // that works with pointers by name needs both of these calls.
    BytePointerData::registerClass();
    BytePointer::registerClass();
    DataPointer::registerClass();
    registerObjectPool();
    plat::_internal::format::Base64::registerClass();
    plat::graphics::_internal::BMPTypes::registerClass();
    plat::utils::_internal::Deflate::registerClass();
    plat::utils::_internal::GZip::registerClass();
    plat::utils::_internal::LZMA::registerClass();
    plat::utils::_internal::Zlib::registerClass();
}

}  // namespace plat::utils
