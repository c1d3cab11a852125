/*
 * Builds, moves and dereferences records that pair a byte buffer with an offset. The buffer is
 * held by reference, so a write through a pointer shows in each Bytes that shares its storage
 * block. Reads and writes are checked against that block, not against the buffer's length. The
 * last function exposes the operations to callers by name.
 */
#include "plat/utils/BytePointer.h"

#include "runtime/ClassBuilder.h"

namespace plat::utils {

BytePointer::Ptr BytePointer::_new(rt::Ref<Bytes> bytes, std::int32_t offset) {
    return rt::make<BytePointerData>(std::move(bytes), offset);
}

void BytePointer::set(BytePointerData& p, const rt::Ref<Bytes>& bytes, const ArrayBufferView* view,
                      const rt::Ref<Bytes>& buffer, std::optional<std::int32_t> offset) {
    const rt::Ref<Bytes>& b = buffer ? buffer : bytes;
    // The view counts only when neither buffer is given. With no buffer and no view the pointer is
    // cleared to null bytes, yet still takes the offset.
    if (b || !view) {
        p.bytes = b;
        p.offset = offset.value_or(0);
        return;
    }
    p.bytes = view->buffer;
    // A view starting at byte 16 with an offset of 4 leaves the pointer at byte 20 of the view's
    // buffer.
    p.offset = view->byteOffset + offset.value_or(0);
}

std::int32_t BytePointer::arrayGet_(const BytePointerData& p, std::int32_t index) noexcept {
    if (!p.bytes) return 0;
    // Summed in 64 bits, so a large offset plus a large index cannot wrap round into a valid
    // position.
    std::int64_t pos = static_cast<std::int64_t>(p.offset) + index;
    if (pos < 0 || pos >= p.bytes->b->size()) return 0;
    return p.bytes->b->bytes[static_cast<std::size_t>(pos)];
}

std::int32_t BytePointer::arraySet_(BytePointerData& p, std::int32_t index, std::int32_t value) {
    if (!p.bytes) return value;
    std::int64_t pos = static_cast<std::int64_t>(p.offset) + index;
    // The upper bound keeps the narrowing cast below exact.
    if (pos < 0 || pos > INT32_MAX) return value;
    // This may grow the block but leaves the Bytes length alone: writing position 15 of an 8-byte
    // buffer makes the block 16 bytes while length stays 8.
    p.bytes->b->set(static_cast<std::int32_t>(pos), value);
    return value;
}

BytePointer::Ptr BytePointer::fromArrayBufferView(const ArrayBufferView* view) {
    if (!view) return nullptr;
    return _new(view->buffer, view->byteOffset);
}

BytePointer::Ptr BytePointer::fromBytesData(const rt::Ref<BytesData>& data) {
    // Null data still gives a pointer, one without bytes, whereas a null view gives no pointer at
    // all.
    if (!data) return _new(nullptr, 0);
    return _new(Bytes::ofData(data), 0);
}

// A file that yields no bytes gives a non-null pointer whose bytes are null.
BytePointer::Ptr BytePointer::fromFile(const rt::String& path) { return _new(Bytes::fromFile(path), 0); }

UInt8Array BytePointer::toUInt8Array(const BytePointerData* p) {
    if (!p || !p->bytes) rt::throwValue(rt::String("Invalid constructor arguments for UInt8Array"));
    return UInt8Array::fromBytes(p->bytes, p->offset);
}

void BytePointerData::registerClass() {
    rt::ClassBuilder<BytePointerData>("plat.utils.BytePointerData")
        .constructor<rt::Ref<Bytes>, std::int32_t>()
        .field("bytes", &BytePointerData::bytes)
        .field("offset", &BytePointerData::offset);
}

namespace {
[[noreturn]] void nullPointer() { rt::throwValue(rt::String("Null Object Reference")); }
}  // namespace

void BytePointer::registerClass() {
    using P = BytePointer;
    // Passed for the three methods that take the record by reference and so have no null of their
    // own to test.
    constexpr auto pointer = rt::badObject<&nullPointer>;
    rt::ClassBuilder<BytePointer>("plat.utils._BytePointer.BytePointer_Impl_")
        .staticMethod("_new", &P::_new)
        .staticMethod("set", &P::set, pointer)
        .staticMethod("__arrayGet", &P::arrayGet_, pointer)
        .staticMethod("__arraySet", &P::arraySet_, pointer)
        .staticMethod("fromBytes", &P::fromBytes)
        .staticMethod("fromPlatBytes", &P::fromBytes)
        .staticMethod("fromArrayBuffer", &P::fromArrayBuffer)
        .staticMethod("fromArrayBufferView", &P::fromArrayBufferView)
        .staticMethod("fromBytesData", &P::fromBytesData)
        .staticMethod("fromFile", &P::fromFile)
        .staticMethod("toInt8Array", &P::toInt8Array)
        .staticMethod("toInt16Array", &P::toInt16Array)
        .staticMethod("toInt32Array", &P::toInt32Array)
        .staticMethod("toUInt8Array", &P::toUInt8Array)
        .staticMethod("toUInt8ClampedArray", &P::toUInt8ClampedArray)
        .staticMethod("toUInt16Array", &P::toUInt16Array)
        .staticMethod("toUInt32Array", &P::toUInt32Array)
        .staticMethod("toFloat32Array", &P::toFloat32Array)
        .staticMethod("toFloat64Array", &P::toFloat64Array);
}

}  // namespace plat::utils
