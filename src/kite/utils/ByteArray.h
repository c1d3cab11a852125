#pragma once
// The type under which byte arrays travel: a nullable reference to a ByteArrayData, with the conversions
// to and from the platform layer's byte types, file loading, indexed byte access and a length setter that
// can shrink the array. No conversion copies bytes.
#include <cstdint>

#include "kite/utils/ByteArrayData.h"

namespace plat::app {
class Future;
}
namespace plat::utils {
class BytePointerData;
}

namespace kite::utils {

struct ByteArray {
    using Ref = rt::Ref<ByteArrayData>;

    static Ref _new(int32_t length = 0) { return rt::make<ByteArrayData>(length); }
    // Null for null; the same object when it is a byte array already; else a new array on its storage.
    static Ref fromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
        if (auto* same = dynamic_cast<ByteArrayData*>(bytes.get())) return Ref(same);
        return ByteArrayData::fromBytes(bytes);
    }
    static Ref fromPlatBytes(const rt::Ref<plat::utils::Bytes>& bytes) { return fromBytes(bytes); }
    // Always a new array on the buffer's storage, even when the buffer is a byte array.
    static Ref fromArrayBuffer(const rt::Ref<plat::utils::Bytes>& buffer);
    // A new array over that very block (length = its size).
    static Ref fromBytesData(const rt::Ref<plat::utils::BytesData>& data);
    // The whole file; null when it is missing, unreadable or empty.
    static Ref fromFile(const rt::String& path);
    // Futures of a byte array over the platform loaders' bytes: null stays null, a byte array stays
    // itself, other bytes get a new array on their storage. A failed read fails the future.
    static rt::Ref<plat::app::Future> loadFromBytes(const rt::Ref<plat::utils::Bytes>& bytes);
    static rt::Ref<plat::app::Future> loadFromFile(const rt::String& path);

    static rt::Ref<plat::utils::Bytes> toBytes(const Ref& a) { return a; }
    static rt::Ref<plat::utils::Bytes> toPlatBytes(const Ref& a) { return a; }
    static rt::Ref<plat::utils::Bytes> toArrayBuffer(const Ref& a) { return a; }
    static rt::Ref<plat::utils::BytesData> toBytesData(const Ref& a) { return a ? a->b.value() : nullptr; }
    // The first `length` bytes as UTF-8 text; a negative length raises the bytes' out-of-bounds error.
    static rt::String toString(const Ref& a);
    // The one shared pointer, re-pointed at this array with its position as offset: a pointer taken
    // earlier follows the latest call. toDataPointer gives the storage address plus the position.
    static rt::Ref<plat::utils::BytePointerData> toBytePointer(ByteArrayData& a);
    static double toDataPointer(ByteArrayData& a);
    // The pointer that toBytePointer re-points; made on first use and anew after the statics reset, which
    // drops it through dropBytePointer_ (a hook added by registration).
    static const rt::Ref<plat::utils::BytePointerData>& bytePointer_();
    static void dropBytePointer_();

    // The storage byte at index: 0 outside the capacity. The position is not used.
    static int32_t get(const ByteArrayData& a, int32_t index) noexcept {
        return index >= 0 && index < a.length_ ? a.b->get(index) : 0;
    }
    // Grows to index + 1 (RangeError past INT32_MAX), stores the low 8 bits; a negative index stores
    // nothing. Returns the value.
    static int32_t set(ByteArrayData& a, int32_t index, int32_t value);

    static int32_t get_length(const ByteArrayData* a) noexcept { return a ? a->length : 0; }
    // A value of 0 or more grows the capacity to it when needed and pulls the position back to it; a
    // negative value is stored as it is, never used as a size.
    static int32_t set_length(ByteArrayData& a, int32_t value);

    static int32_t get_position(const ByteArrayData& a) noexcept { return a.position; }
    static int32_t set_position(ByteArrayData& a, int32_t value) noexcept { return a.position = value; }
    static int32_t get_objectEncoding(const ByteArrayData& a) noexcept { return a.objectEncoding; }
    static int32_t set_objectEncoding(ByteArrayData& a, int32_t value) noexcept { return a.objectEncoding = value; }
    static int32_t get_defaultObjectEncoding() noexcept { return ByteArrayData::defaultObjectEncoding; }
    static int32_t set_defaultObjectEncoding(int32_t value) noexcept {
        return ByteArrayData::defaultObjectEncoding = value;
    }

    // Registers the operations as "kite.utils._ByteArray.ByteArray_Impl_", with Endian and
    // CompressionAlgorithm beside it.
    static void registerClass();
};

}  // namespace kite::utils
