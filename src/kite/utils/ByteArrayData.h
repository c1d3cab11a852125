#pragma once
// The framework's binary buffer: a Bytes that grows when written past its end, with a read and write
// position, a byte order for multi-byte values, an object encoding for whole values, and compression in
// place. Reads past `length` throw EOFError; sizes beyond INT32_MAX throw RangeError and change nothing.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "kite/utils/IDataInput.h"
#include "kite/utils/IDataOutput.h"
#include "plat/utils/Bytes.h"

namespace kite::utils {

class ByteArrayData final : public plat::utils::Bytes, public IDataInput, public IDataOutput {
public:
    explicit ByteArrayData(int32_t length = 0);

    int32_t objectEncoding;
    int32_t position = 0;
    std::optional<int32_t> endian_;  // little-endian exactly when this holds 1
    int32_t length_ = 0;             // the capacity: storage bytes that writes may use (the block holds them all)

    static int32_t defaultObjectEncoding;
    static std::optional<int32_t> defaultEndian_;
    static std::optional<int32_t> get_defaultEndian();
    static std::optional<int32_t> set_defaultEndian(std::optional<int32_t> value);

    // The text format of object encoding 10, installed by the package that owns that format; without it
    // encoding 10 reads and writes nothing, with a once-only warning.
    static std::function<rt::Dynamic(const rt::String&)> parseText_;
    static std::function<rt::String(const rt::Dynamic&)> printText_;

    // A new array over the storage of `bytes` (shared): its length, position 0, the defaults; null for
    // null. Also for a byte array, which ByteArray::fromBytes would give back as it is.
    static rt::Ref<ByteArrayData> fromBytes(const rt::Ref<plat::utils::Bytes>& bytes);

    uint32_t get_bytesAvailable() const override {
        return static_cast<uint32_t>(length) - static_cast<uint32_t>(position);
    }
    std::optional<int32_t> get_endian() const override { return endian_; }
    std::optional<int32_t> set_endian(std::optional<int32_t> value) override { return endian_ = value; }

    void clear() { length = 0, position = 0; }
    // A null algorithm is ZLIB; 0 is DEFLATE, 1 LZMA, any other code ZLIB. A failure throws IOError and
    // changes nothing.
    void compress(std::optional<int32_t> algorithm = std::nullopt);
    void uncompress(std::optional<int32_t> algorithm = std::nullopt);
    void deflate() { compress(0); }
    void inflate() { uncompress(0); }

    bool readBoolean() override { return readUnsignedByte() != 0; }
    int32_t readByte() override { return static_cast<int8_t>(readUnsignedByte()); }
    void readBytes(ByteArrayData& bytes, int32_t offset = 0, int32_t length = 0) override;
    double readDouble() override;
    double readFloat() override;
    int32_t readInt() override {
        uint32_t v;
        if (fastLoad(v)) return static_cast<int32_t>(v);
        return static_cast<int32_t>(readSlow32());
    }
    rt::String readMultiByte(int32_t length, const rt::String&) override { return readUTFBytes(length); }
    rt::Dynamic readObject() override;
    int32_t readShort() override { return static_cast<int16_t>(readUnsignedShort()); }
    int32_t readUnsignedByte() override;
    uint32_t readUnsignedInt() override { return static_cast<uint32_t>(readInt()); }
    int32_t readUnsignedShort() override;
    rt::String readUTF() override { return readUTFBytes(readUnsignedShort()); }
    rt::String readUTFBytes(int32_t length) override;

    void writeBoolean(bool value) override { writeByte(value ? 1 : 0); }
    void writeByte(int32_t value) override {
        // Fast path: the byte lies inside the capacity.
        if (position >= 0 && position < length_) {
            b->bytes[static_cast<uint32_t>(position)] = static_cast<uint8_t>(value);
            if (length <= position) length = position + 1;
            ++position;
            return;
        }
        writeByteSlow(value);
    }
    void writeBytes(const ByteArrayData* bytes, int32_t offset = 0, int32_t length = 0) override;
    void writeDouble(double value) override;
    void writeFloat(double value) override;
    void writeInt(int32_t value) override {
        // Fast path: the four bytes lie inside the capacity.
        if (position >= 0 && position <= length_ - 4) {
            auto v = static_cast<uint32_t>(value);
            if (!littleEndian_()) v = byteswap32(v);
            std::memcpy(b->bytes.data() + position, &v, 4);
            position += 4;
            if (length < position) length = position;
            return;
        }
        writeIntSlow(value);
    }
    void writeMultiByte(const rt::String& value, const rt::String&) override { writeUTFBytes(value); }
    void writeObject(const rt::Dynamic& object) override;
    void writeShort(int32_t value) override;
    void writeUnsignedInt(uint32_t value) override { writeInt(static_cast<int32_t>(value)); }
    void writeUTF(const rt::String& value) override;
    void writeUTFBytes(const rt::String& value) override;

    // Ensures capacity for `size` bytes and length >= size. Growth takes (3·size + 3) >> 1 bytes of new
    // storage (at most INT32_MAX); a size beyond INT32_MAX throws RangeError, changing nothing.
    void resize_(int64_t size);
    // Takes over the storage of `bytes`: length becomes its length, capacity too (within what its block
    // holds, never negative); position unchanged.
    void fromBytes_(const plat::utils::Bytes& bytes);
    // Takes over the storage of `bytes`: capacity becomes its length (within its block, never negative);
    // length and position unchanged.
    void setData_(const plat::utils::Bytes& bytes);

    bool littleEndian_() const noexcept { return endian_ == 1; }

    static void registerClass();

private:
    // The four bytes at the position when they all lie inside length and the capacity (which the
    // storage always holds): one check, one load.
    bool fastLoad(uint32_t& v) {
        int32_t end = length < length_ ? length : length_;
        if (position < 0 || static_cast<int64_t>(position) + 4 > end) return false;
        std::memcpy(&v, b->bytes.data() + position, 4);
        if (!littleEndian_()) v = byteswap32(v);
        position += 4;
        return true;
    }
    static uint32_t byteswap32(uint32_t v) noexcept { return __builtin_bswap32(v); }
    uint32_t readSlow32();
    void writeIntSlow(int32_t value);
    void writeByteSlow(int32_t value);
    // Checks that position + width fits in 32 bits (RangeError otherwise) and grows to hold it.
    void reserve(int32_t width);
    void storeByte(int64_t at, uint8_t v) noexcept {
        if (at >= 0 && at < static_cast<int64_t>(b->bytes.size())) b->bytes[static_cast<size_t>(at)] = v;
    }
};

}  // namespace kite::utils
