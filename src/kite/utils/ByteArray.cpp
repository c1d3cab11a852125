#include "kite/utils/ByteArray.h"

#include "plat/utils/BytesError.h"

namespace kite::utils {

ByteArray::Ref ByteArray::fromArrayBuffer(const rt::Ref<plat::utils::Bytes>& buffer) {
    if (!buffer) return nullptr;
    auto out = rt::make<ByteArrayData>(0);
    out->fromBytes_(*buffer);
    return out;
}

ByteArray::Ref ByteArray::fromBytesData(const rt::Ref<plat::utils::BytesData>& data) {
    if (!data) return nullptr;
    return fromBytes(plat::utils::Bytes::ofData(data));
}

ByteArray::Ref ByteArray::fromFile(const rt::String& path) { return fromBytes(plat::utils::Bytes::fromFile(path)); }

rt::String ByteArray::toString(const Ref& a) {
    if (!a) return rt::String();
    if (a->length < 0) plat::utils::BytesError::throwOutsideBounds();
    return a->getString(0, a->length);
}

int32_t ByteArray::set(ByteArrayData& a, int32_t index, int32_t value) {
    a.resize_(static_cast<int64_t>(index) + 1);
    if (index >= 0) a.b->bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    return value;
}

int32_t ByteArray::set_length(ByteArrayData& a, int32_t value) {
    if (value >= 0) {
        a.resize_(value);
        if (value < a.position) a.position = value;
    }
    a.length = value;
    return value;
}

}  // namespace kite::utils
