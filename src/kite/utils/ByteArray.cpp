/*
 * Implements the conversions, file loading, shared pointer and resizing writes declared for the
 * byte array type. Loaded bytes pass through fromBytes, which keeps an existing byte array as it
 * is, and both pointer functions go through the one shared pointer object.
 */
#include "kite/utils/ByteArray.h"

#include "plat/app/Future.h"
#include "plat/utils/BytePointer.h"
#include "plat/utils/BytesError.h"
#include "plat/utils/DataPointer.h"

namespace kite::utils {

namespace {

rt::Ref<plat::utils::BytePointerData> gBytePointer;

// The step chained onto the platform loaders: their bytes as a byte array, already complete.
rt::Ref<plat::app::Future> asByteArray(rt::Dynamic value) {
    return plat::app::Future::withValue(rt::Dynamic(ByteArray::fromBytes(value.as<plat::utils::Bytes>())));
}

}  // namespace

ByteArray::Ref ByteArray::fromArrayBuffer(const rt::Ref<plat::utils::Bytes>& buffer) {
    return ByteArrayData::fromBytes(buffer);
}

ByteArray::Ref ByteArray::fromBytesData(const rt::Ref<plat::utils::BytesData>& data) {
    if (!data) return nullptr;
    return fromBytes(plat::utils::Bytes::ofData(data));
}

ByteArray::Ref ByteArray::fromFile(const rt::String& path) { return fromBytes(plat::utils::Bytes::fromFile(path)); }

rt::Ref<plat::app::Future> ByteArray::loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    return plat::utils::Bytes::loadFromBytes(bytes)->then(asByteArray);
}

rt::Ref<plat::app::Future> ByteArray::loadFromFile(const rt::String& path) {
    return plat::utils::Bytes::loadFromFile(path)->then(asByteArray);
}

const rt::Ref<plat::utils::BytePointerData>& ByteArray::bytePointer_() {
    if (!gBytePointer) gBytePointer = plat::utils::BytePointer::_new(nullptr, 0);
    return gBytePointer;
}

// References handed out earlier keep the old pointer object alive; the next bytePointer_ call
// makes a new one.
void ByteArray::dropBytePointer_() { gBytePointer.reset(); }

rt::Ref<plat::utils::BytePointerData> ByteArray::toBytePointer(ByteArrayData& a) {
    const auto& p = bytePointer_();
    plat::utils::BytePointer::set(*p, rt::Ref<plat::utils::Bytes>(&a), nullptr, nullptr, a.position);
    return p;
}

// Goes through toBytePointer, so it also re-points the shared pointer that earlier callers may
// still hold.
double ByteArray::toDataPointer(ByteArrayData& a) {
    return plat::utils::DataPointer::fromBytesPointer(toBytePointer(a).get());
}

rt::String ByteArray::toString(const Ref& a) {
    if (!a) return rt::String();
    // A negative length can occur because set_length stores one unchanged.
    if (a->length < 0) plat::utils::BytesError::throwOutsideBounds();
    return a->getString(0, a->length);
}

int32_t ByteArray::set(ByteArrayData& a, int32_t index, int32_t value) {
    // Widened before adding, since 2147483647 + 1 would overflow 32 bits; resize_ gets the true
    // size and can refuse it.
    a.resize_(static_cast<int64_t>(index) + 1);
    // Storing 300 writes 44, its low 8 bits, yet 300 is returned.
    if (index >= 0) a.b->bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    return value;
}

int32_t ByteArray::set_length(ByteArrayData& a, int32_t value) {
    if (value >= 0) {
        a.resize_(value);
        // With the position at 8, a new length of 4 moves it to 4; a position already within the
        // new length stays.
        if (value < a.position) a.position = value;
    }
    a.length = value;
    return value;
}

}  // namespace kite::utils
