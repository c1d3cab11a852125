#pragma once
// The one run-time class behind every typed array: an element type code, a shared byte buffer, the
// byte offset of element 0 in it, the bytes and elements covered, and the element size. Elements are
// little-endian. The typed arrays (TypedArray.h) are thin wrappers that add typed element access.
#include <cstdint>
#include <optional>
#include <span>

#include "plat/utils/Bytes.h"
#include "plat/utils/LayoutField.h"

namespace rt {
class Array;
}

namespace plat::utils {

class ArrayBufferView : public rt::Object {
public:
    // Type codes: 0 blank, 1 Int8, 2 Int16, 3 Int32, 4 UInt8, 5 UInt8Clamped, 6 UInt16, 7 UInt32,
    // 8 Float32, 9 Float64; any other code behaves as documented for "outside 0..9".
    // No count or a count of 0: no buffer. Otherwise a negative count counts as 0 and the view gets
    // fresh zero-filled storage of count elements.
    ArrayBufferView(std::optional<std::int32_t> elements, std::int32_t type);

    std::int32_t type = 0;
    // Where the elements are: layout fields, whose writes raise the layout epoch (LayoutField.h).
    LayoutField<rt::Ref<Bytes>> buffer;
    LayoutField<std::int32_t> byteOffset = 0;
    LayoutField<std::int32_t> byteLength = 0;
    std::int32_t length = 0;
    std::int32_t bytesPerElement = 1;

    // Views `buf` without copying. Throws TAError.RangeError, changing nothing, when byteOffset is
    // negative or not a multiple of the element size, when len is negative or the range passes the
    // buffer, or (len absent) when the buffer's length is not a multiple of the element size or
    // byteOffset passes it. Throws "Invalid constructor arguments for <name>" for a null buffer.
    ArrayBufferView& initBuffer(const rt::Ref<Bytes>& buf, std::int32_t byteOffset = 0,
                                std::optional<std::int32_t> len = std::nullopt);
    // Fresh storage for the numbers, written by the type's rule.
    ArrayBufferView& initArray(const rt::Array& array);
    ArrayBufferView& initArray(std::span<const double> array);
    // A copy of a view of the same type, from its byteOffset to the end of its buffer; "unimplemented"
    // for another type. A view without a buffer gives an empty view without one.
    ArrayBufferView& initTypedArray(const ArrayBufferView& view);
    // Fresh storage holding a copy of `buf` from byteOffset to its end; nothing else changes.
    void cloneBuffer(const rt::Ref<Bytes>& buf, std::int32_t byteOffset = 0);
    // Writes the numbers at elements offset, offset + 1, ... of this view. Throws
    // "copyFromArray on a base type ArrayBuffer" for type 0, does nothing for a code outside 0..9, and
    // throws TAError.RangeError, writing nothing, when the range passes the view's end.
    void copyFromArray(const rt::Array& array, std::int32_t offset = 0);
    void copyFromArray(std::span<const double> array, std::int32_t offset = 0);
    // Exactly one source: a view's bytes copied raw to element `offset` of this view (OutsideBounds
    // when they do not fit this view or either buffer), or an array as copyFromArray.
    void set(const ArrayBufferView* view, const rt::Array* array, std::int32_t offset = 0);
    // A view of the same type over the same buffer, elements begin to end - 1 (end absent: length).
    rt::Ref<ArrayBufferView> subarray(std::int32_t begin, std::optional<std::int32_t> end = std::nullopt) const;

    static std::int32_t bytesForType(std::int32_t type) noexcept;
    std::int32_t toByteLength(std::int32_t elementCount) const noexcept { return elementCount * bytesPerElement; }
    // "Float32Array [byteLength:64, length:16]".
    rt::String toString() const override;
    // "Int8Array" ... "Float64Array", or "ArrayBufferView" for 0 and codes outside 0..9.
    static const char* typeName(std::int32_t type) noexcept;
    // The refusal of a `set` given neither or both of a view and an array.
    [[noreturn]] static void throwInvalidSet_();

    // Start of element 0 (valid while the buffer's storage does not grow); null without a buffer.
    std::uint8_t* data() const noexcept { return buffer ? buffer->getData() + byteOffset : nullptr; }
    // The bytes of the range that the storage really holds from data(): byteLength cut at the storage's
    // end, 0 without a buffer or for a negative byteOffset (fields written by name may pass the storage).
    std::int64_t storedLength() const noexcept {
        if (!buffer || byteOffset < 0) return 0;
        const std::int64_t stored = static_cast<std::int64_t>(buffer->b->bytes.size()) - byteOffset;
        const std::int64_t length = byteLength < 0 ? 0 : byteLength.value();
        return stored < 0 ? 0 : stored < length ? stored : length;
    }

    static void registerClass();

private:
    void storeNumbers(std::span<const double> values, std::int32_t offset);
};

}  // namespace plat::utils
