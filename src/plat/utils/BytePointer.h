#pragma once
// Operations on byte pointers (BytePointerData records): construction from the kinds of data that can be
// pointed at, re-pointing in place, byte access, and views over the pointed-at buffer.
#include <optional>

#include "plat/utils/BytePointerData.h"
#include "plat/utils/TypedArray.h"

namespace plat::utils {

struct BytePointer {
    using Ptr = rt::Ref<BytePointerData>;

    static Ptr _new(rt::Ref<Bytes> bytes = nullptr, std::int32_t offset = 0);
    // Re-points `p`: a second buffer replaces the first; with a buffer (or no view) the pointer takes
    // it and the offset (0 when absent); with only a view, the view's buffer at its byteOffset plus
    // the offset.
    static void set(BytePointerData& p, const rt::Ref<Bytes>& bytes = nullptr, const ArrayBufferView* view = nullptr,
                    const rt::Ref<Bytes>& buffer = nullptr, std::optional<std::int32_t> offset = std::nullopt);
    // The byte at offset + index; 0 without bytes or outside the storage.
    static std::int32_t arrayGet_(const BytePointerData& p, std::int32_t index) noexcept;
    // Writes the low 8 bits at offset + index, growing the storage past its end; a negative position
    // or no bytes writes nothing. Returns value.
    static std::int32_t arraySet_(BytePointerData& p, std::int32_t index, std::int32_t value);

    static Ptr fromBytes(const rt::Ref<Bytes>& bytes) { return _new(bytes, 0); }
    static Ptr fromArrayBuffer(const rt::Ref<Bytes>& bytes) { return bytes ? _new(bytes, 0) : nullptr; }
    static Ptr fromArrayBufferView(const ArrayBufferView* view);
    static Ptr fromBytesData(const rt::Ref<BytesData>& data);
    static Ptr fromFile(const rt::String& path);

    // Views of the kind over the pointer's buffer from its offset to the buffer's end; null for no
    // pointer or no bytes (toUInt8Array throws "Invalid constructor arguments for UInt8Array" instead).
    static Int8Array toInt8Array(const BytePointerData* p) { return to<1>(p); }
    static Int16Array toInt16Array(const BytePointerData* p) { return to<2>(p); }
    static Int32Array toInt32Array(const BytePointerData* p) { return to<3>(p); }
    static UInt8Array toUInt8Array(const BytePointerData* p);
    static UInt8ClampedArray toUInt8ClampedArray(const BytePointerData* p) { return to<5>(p); }
    static UInt16Array toUInt16Array(const BytePointerData* p) { return to<6>(p); }
    static UInt32Array toUInt32Array(const BytePointerData* p) { return to<7>(p); }
    static Float32Array toFloat32Array(const BytePointerData* p) { return to<8>(p); }
    static Float64Array toFloat64Array(const BytePointerData* p) { return to<9>(p); }

    static void registerClass();

private:
    template <std::int32_t Code>
    static TypedArray<Code> to(const BytePointerData* p) {
        if (!p || !p->bytes) return {};
        return TypedArray<Code>::fromBytes(p->bytes, p->offset);
    }
};

}  // namespace plat::utils
