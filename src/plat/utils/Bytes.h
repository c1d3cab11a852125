#pragma once
// The platform layer's byte buffer: a `length` over a shared storage block (BytesData) holding at
// least that many bytes. Files are read, compressed and decoded as Bytes; typed arrays view them.
// Also known as ArrayBuffer (see ArrayBuffer.h for its few extra operations).
#include <cassert>
#include <cstdint>
#include <span>

#include "plat/utils/BytesData.h"
#include "plat/utils/CompressionAlgorithm.h"
#include "plat/utils/LayoutField.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}

namespace plat::utils {

class Bytes : public rt::Object {
public:
    // A buffer of `length` bytes over `data`, nothing copied; the block grows (zero-filled) when it
    // holds fewer than `length` bytes, and a null block is made. A negative length counts as 0.
    Bytes(std::int32_t length, rt::Ref<BytesData> data);

    std::int32_t length = 0;
    LayoutField<rt::Ref<BytesData>> b;  // never null; a layout field (LayoutField.h)

    // Start of the storage block (valid until the block grows).
    std::uint8_t* getData() const noexcept { return b->data(); }
    // The first `length` bytes (fewer if the block is somehow shorter).
    std::span<const std::uint8_t> span() const noexcept;

    static rt::Ref<Bytes> alloc(std::int32_t length);
    static rt::Ref<Bytes> ofData(const rt::Ref<BytesData>& data);
    static rt::Ref<Bytes> ofString(const rt::String& text);
    // The byte at pos with no check at all: the caller keeps 0 <= pos < size.
    static std::int32_t fastGet(const BytesData& data, std::int32_t pos) {
        assert(pos >= 0 && static_cast<std::size_t>(pos) < data.bytes.size());
        return data.bytes[static_cast<std::size_t>(pos)];
    }
    // Null for null; else a new buffer of the same length over the same storage.
    static rt::Ref<Bytes> fromBytes(const rt::Ref<Bytes>& bytes);
    // The whole regular file, or null when it is missing, empty, not a regular file or unreadable.
    static rt::Ref<Bytes> fromFile(const rt::String& path);
    // A future already complete with fromBytes of the buffer (null for null).
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<Bytes>& bytes);
    // A future of the file's bytes, read on the request backend's worker; it fails with
    // "Cannot load file: <path>" when the file cannot be read.
    static rt::Ref<app::Future> loadFromFile(const rt::String& path);
    // The first `length` bytes compressed or decompressed; null on failure or for an algorithm
    // outside the four, or a null buffer.
    static rt::Ref<Bytes> compress(const rt::Ref<Bytes>& bytes, CompressionAlgorithm algorithm);
    static rt::Ref<Bytes> decompress(const rt::Ref<Bytes>& bytes, CompressionAlgorithm algorithm);
    // A copy of `length` bytes at a native address; null for address 0 or a length below 1.
    static rt::Ref<Bytes> fromNativePointer_(double address, std::int32_t length);

    // Byte access through the storage: 0 outside it; a write past it grows it, a negative one is dropped.
    std::int32_t get(std::int32_t pos) const noexcept { return b->get(pos); }
    void set(std::int32_t pos, std::int32_t value) { b->set(pos, value); }

    // Copies len bytes of src from srcpos to pos. Throws OutsideBounds, copying nothing, when pos,
    // srcpos or len is negative or either range passes its buffer's length (or src is null).
    void blit(std::int32_t pos, const rt::Ref<Bytes>& src, std::int32_t srcpos, std::int32_t len);
    // Sets len bytes from pos to value, cut short at both ends of the storage.
    void fill(std::int32_t pos, std::int32_t len, std::int32_t value);
    // Those bytes as UTF-8 text; OutsideBounds when the range does not fit `length`.
    rt::String getString(std::int32_t pos, std::int32_t len) const;
    // The first `length` bytes as text.
    rt::String toString() const override;
    // Little-endian IEEE values; OutsideBounds when pos is negative or the value passes `length`.
    double getFloat(std::int32_t pos) const;
    double getDouble(std::int32_t pos) const;
    void setFloat(std::int32_t pos, double value);

    static void registerClass();
};

}  // namespace plat::utils
