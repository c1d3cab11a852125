/*
 * Moves binary values between a growable block of storage and a cursor. Reads test `position`
 * against `length`, load from the block `b` and advance; writes make room through resize_, the one
 * place where storage grows, then store and advance. `length` is the logical end and may pass the
 * storage, while `length_` is the capacity that writes rely on. Taking over another buffer,
 * compressing and decompressing replace the block as a whole. Multi-byte values use the byte order
 * set at the time of the call, so it must be chosen before they are read or written.
 */
#include "kite/utils/ByteArrayData.h"

#include "plat/_internal/format/ValueText.h"

#include <algorithm>
#include <new>
#include <string>

#include "kite/Lib.h"
#include "kite/errors/EOFError.h"
#include "kite/errors/Error.h"
#include "kite/errors/IOError.h"
#include "kite/errors/RangeError.h"
#include "kite/utils/CompressionAlgorithm.h"
#include "kite/utils/Endian.h"
#include "plat/utils/BytesError.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Json.h"

namespace kite::utils {

namespace {

[[noreturn]] void endOfFile() { errors::throwNew<errors::EOFError>(); }

[[noreturn]] void tooLarge() { errors::throwNew<errors::RangeError>("Byte array size exceeds 2147483647 bytes"); }

// An empty optional compares unequal to any number, so it falls through both tests to ZLIB, just
// as an unknown code such as 7 does.
plat::utils::CompressionAlgorithm platAlgorithm(std::optional<int32_t> a) {
    if (a == 0) return plat::utils::CompressionAlgorithm::DEFLATE;
    if (a == 1) return plat::utils::CompressionAlgorithm::LZMA;
    return plat::utils::CompressionAlgorithm::ZLIB;
}

// Must branch exactly as platAlgorithm does, or a failure message would name a different algorithm
// from the one that ran.
const char* algorithmName(std::optional<int32_t> a) {
    if (a == 0) return "deflate";
    if (a == 1) return "lzma";
    return "zlib";
}

}  // namespace

// Copied into each array by the constructor, so a change affects only arrays made afterwards.
int32_t ByteArrayData::defaultObjectEncoding = 10;
// Empty means not chosen yet; get_defaultEndian fills it in on first use.
std::optional<int32_t> ByteArrayData::defaultEndian_;
// Encoding 10 stores the value text format, read by the bounded reader that builds no class instances.
std::function<rt::Dynamic(const rt::String&)> ByteArrayData::parseText_ = [](const rt::String& text) {
    return plat::_internal::format::ValueText::read(text);
};
std::function<rt::String(const rt::Dynamic&)> ByteArrayData::printText_ = [](const rt::Dynamic& value) {
    return plat::_internal::format::ValueText::write(value);
};

// A negative length counts as 0 in the base, the storage and the capacity alike, since the three
// must agree. Length and capacity start equal, so the first write at the end has to grow the
// storage.
ByteArrayData::ByteArrayData(int32_t length)
    : plat::utils::Bytes(std::max(length, 0), rt::make<plat::utils::BytesData>(static_cast<size_t>(std::max(length, 0)))),
      objectEncoding(defaultObjectEncoding),
      endian_(get_defaultEndian()),
      length_(std::max(length, 0)) {}

// The machine's own order is picked on the first call and remembered, so later calls and new
// arrays agree until it is set or reset.
std::optional<int32_t> ByteArrayData::get_defaultEndian() {
    if (!defaultEndian_) {
        defaultEndian_ = std::endian::native == std::endian::little ? Endian::LITTLE : Endian::BIG;
    }
    return defaultEndian_;
}

// Setting none is allowed: the next get_defaultEndian then picks the machine's order again.
std::optional<int32_t> ByteArrayData::set_defaultEndian(std::optional<int32_t> value) { return defaultEndian_ = value; }

// The constructor supplies position 0 and the defaults, then fromBytes_ swaps in the shared block.
// A write within the capacity is visible through both objects until this array grows and moves to
// a block of its own.
rt::Ref<ByteArrayData> ByteArrayData::fromBytes(const rt::Ref<plat::utils::Bytes>& bytes) {
    if (!bytes) return nullptr;
    auto out = rt::make<ByteArrayData>(0);
    out->fromBytes_(*bytes);
    return out;
}

namespace {

// The capacity that taking over `bytes` gives: its length, but never more than its block holds (a
// byte array's length may pass its storage, or be negative), since writes trust the capacity.
int32_t capacityOf(const plat::utils::Bytes& bytes) {
    // A length of 10 over a block of 4 bytes gives 4, and a length of -1 gives 0.
    return std::clamp(bytes.length, 0, bytes.b->size());
}

}  // namespace

// `length` is copied unclamped and may exceed the capacity. Code that touches storage directly
// must therefore be bounded by the capacity or the block size, not by `length` alone.
void ByteArrayData::fromBytes_(const plat::utils::Bytes& bytes) {
    b = bytes.b;
    length = bytes.length;
    length_ = capacityOf(bytes);
}

// As `length` stays, it can end up beyond the new block; readUnsignedByte gives 0 for such
// positions.
void ByteArrayData::setData_(const plat::utils::Bytes& bytes) {
    b = bytes.b;
    length_ = capacityOf(bytes);
}

// ---- growth

void ByteArrayData::resize_(int64_t size) {
    // The 64-bit parameter lets a sum such as 2147483647 + 1 arrive unwrapped and be refused
    // before any member changes.
    if (size > INT32_MAX) tooLarge();
    if (size > length_) {
        // Growing by about half keeps repeated small writes from reallocating each time: size 1
        // gives (3 + 3) >> 1 = 3, size 10 gives 33 >> 1 = 16. Near the limit the cap applies,
        // which is still at least `size` because of the check above.
        int64_t capacity = std::min<int64_t>((3 * size + 3) >> 1, INT32_MAX);
        rt::Ref<plat::utils::BytesData> grown;
        // The new block is allocated before any member is touched, so running out of memory leaves
        // the array as it was.
        try {
            grown = rt::make<plat::utils::BytesData>(static_cast<size_t>(capacity));
        } catch (const std::bad_alloc&) {
            errors::throwNew<errors::Error>("Out of memory growing a byte array to " + std::to_string(capacity) + " bytes");
        }
        // The whole old storage moves, not only the first `length` bytes.
        size_t keep = std::min(static_cast<size_t>(std::max(length_, 0)), b->bytes.size());
        std::copy_n(b->bytes.data(), keep, grown->bytes.data());
        // The old block is released here unless someone else holds it. Pointers into it must not
        // be used after a resize_, and arrays that shared it no longer see this one's writes.
        b = std::move(grown);
        length_ = static_cast<int32_t>(capacity);
    }
    // Length only rises, so overwriting bytes in the middle does not cut off the tail.
    if (length < size) length = static_cast<int32_t>(size);
}

void ByteArrayData::reserve(int32_t width) { resize_(static_cast<int64_t>(position) + width); }

// ---- reads

int32_t ByteArrayData::readUnsignedByte() {
    // The test precedes the increment, so a read at the end leaves the position where it was.
    if (position >= length) endOfFile();
    int32_t p = position++;
    return b->get(p);  // 0 outside the storage, a negative position included
}

// The bytes are read in separate statements because operands of | have no fixed evaluation order.
// The bytes 12 34 (hex) give 0x3412 in little-endian order and 0x1234 otherwise.
int32_t ByteArrayData::readUnsignedShort() {
    int32_t b0 = readUnsignedByte();
    int32_t b1 = readUnsignedByte();
    return littleEndian_() ? b0 | (b1 << 8) : (b0 << 8) | b1;
}

// readInt comes here when fastLoad refuses: the position is negative, or four bytes do not fit
// within both length and capacity. The values are unsigned so that shifting the top byte by 24
// cannot overflow.
uint32_t ByteArrayData::readSlow32() {
    // Byte by byte: the bytes read before running out stay consumed.
    uint32_t b0 = static_cast<uint32_t>(readUnsignedByte());
    uint32_t b1 = static_cast<uint32_t>(readUnsignedByte());
    uint32_t b2 = static_cast<uint32_t>(readUnsignedByte());
    uint32_t b3 = static_cast<uint32_t>(readUnsignedByte());
    return littleEndian_() ? b0 | (b1 << 8) | (b2 << 16) | (b3 << 24) : (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

double ByteArrayData::readFloat() {
    if (!littleEndian_()) return std::bit_cast<float>(static_cast<uint32_t>(readInt()));
    // Here all four bytes are checked before the position moves, while the big-endian path through
    // readInt may consume some before it throws.
    if (static_cast<int64_t>(position) + 4 > length) endOfFile();
    if (position < 0) plat::utils::BytesError::throwOutsideBounds();  // checked before moving
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b->get(position + i)) << (8 * i);
    position += 4;
    return std::bit_cast<float>(v);
}

double ByteArrayData::readDouble() {
    if (!littleEndian_()) {
        // The cast to uint32_t prevents sign extension: a low half of -1 would otherwise fill the
        // upper 32 bits with ones and destroy the high half.
        uint64_t hi = static_cast<uint32_t>(readInt());
        uint64_t lo = static_cast<uint32_t>(readInt());
        return std::bit_cast<double>((hi << 32) | lo);
    }
    if (static_cast<int64_t>(position) + 8 > length) endOfFile();
    if (position < 0) plat::utils::BytesError::throwOutsideBounds();
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b->get(position + i)) << (8 * i);
    position += 8;
    return std::bit_cast<double>(v);
}

// When called through readUTF, the two-byte count is already consumed, so a failure here leaves
// the position after the count.
rt::String ByteArrayData::readUTFBytes(int32_t n) {
    if (static_cast<int64_t>(position) + n > length) endOfFile();
    if (n < 0 || position < 0) plat::utils::BytesError::throwOutsideBounds();  // checked before moving
    rt::String s = getString(position, n);
    position += n;
    return s;
}

void ByteArrayData::readBytes(ByteArrayData& bytes, int32_t offset, int32_t n) {
    // "To the end" in 64 bits: position and length may be anything. Past the checks it fits 32.
    int64_t count = n == 0 ? static_cast<int64_t>(length) - position : n;
    // With length 10 and position 4, an n of 0 means 6 bytes. With position 12 it gives -2, which
    // passes this test, as 12 - 2 is 10, and is thrown out as negative by the next one.
    if (position + count > length) endOfFile();
    if (count < 0 || offset < 0 || position < 0) plat::utils::BytesError::throwOutsideBounds();
    n = static_cast<int32_t>(count);
    // Grows the target's storage too when its length already passes offset + n but its capacity does not.
    bytes.resize_(static_cast<int64_t>(offset) + n);
    if (n > 0) {
        // The source storage may be shorter than its length (a length set past it): those bytes read 0.
        for (int32_t i = 0; i < n;) {
            int64_t src = static_cast<int64_t>(position) + i;
            if (src < static_cast<int64_t>(b->bytes.size())) {
                int32_t run = static_cast<int32_t>(std::min<int64_t>(n - i, static_cast<int64_t>(b->bytes.size()) - src));
                // memmove, because the target may be this same array and the ranges may overlap.
                // With a block of 6 bytes, position 4 and n 5, one run copies 2 bytes and the
                // other 3 are set to 0.
                std::memmove(bytes.b->bytes.data() + offset + i, b->bytes.data() + src, static_cast<size_t>(run));
                i += run;
            } else {
                bytes.b->bytes[static_cast<size_t>(offset + i)] = 0;
                ++i;
            }
        }
    }
    position += n;
}

// Both encodings keep a value as text behind a two-byte count, so reading one moves the position
// as readUTF does.
rt::Dynamic ByteArrayData::readObject() {
    if (objectEncoding == 12) return rt::Json::parse(readUTF().view());
    if (objectEncoding == 10 && parseText_) return parseText_(readUTF());
    KITE_NOT_IMPLEMENTED();
    return rt::Dynamic();
}

// ---- writes

void ByteArrayData::writeByteSlow(int32_t value) {
    reserve(1);
    // With a negative position the byte is dropped, yet the position still advances: at -1 nothing
    // is stored and the next write lands at 0.
    storeByte(position, static_cast<uint8_t>(value));
    ++position;
}

void ByteArrayData::writeShort(int32_t value) {
    reserve(2);
    // Only the low 16 bits are kept, so 70000 is stored as 4464.
    auto v = static_cast<uint16_t>(value);
    storeByte(position, static_cast<uint8_t>(littleEndian_() ? v : v >> 8));
    storeByte(int64_t(position) + 1, static_cast<uint8_t>(littleEndian_() ? v >> 8 : v));
    position += 2;
}

void ByteArrayData::writeIntSlow(int32_t value) {
    reserve(4);
    auto v = static_cast<uint32_t>(value);
    if (!littleEndian_()) v = byteswap32(v);
    if (position >= 0) {
        // memcpy works at any position, aligned or not.
        std::memcpy(b->bytes.data() + position, &v, 4);
    } else {  // byte by byte: those before the start are dropped
        uint8_t bytes[4];
        std::memcpy(bytes, &v, 4);
        for (int i = 0; i < 4; ++i) storeByte(static_cast<int64_t>(position) + i, bytes[i]);
    }
    position += 4;
}

void ByteArrayData::writeFloat(double value) {
    // Narrowing rounds to single precision, so 0.1 reads back as about 0.100000001.
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    if (!littleEndian_()) return writeInt(static_cast<int32_t>(bits));
    if (position < 0) plat::utils::BytesError::throwOutsideBounds();
    reserve(4);
    std::memcpy(b->bytes.data() + position, &bits, 4);
    position += 4;
}

void ByteArrayData::writeDouble(double value) {
    auto bits = std::bit_cast<uint64_t>(value);
    auto hi = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    auto lo = static_cast<int32_t>(static_cast<uint32_t>(bits));
    reserve(8);  // both halves or neither
    // The halves follow the byte order too, since writeInt orders only the bytes within each half.
    // For 1.0 the high half is 0x3FF00000 and comes second in little-endian order.
    if (littleEndian_()) {
        writeInt(lo);
        writeInt(hi);
    } else {
        writeInt(hi);
        writeInt(lo);
    }
}

void ByteArrayData::writeUTFBytes(const rt::String& value) {
    std::string_view text = value.view();
    // An empty string is accepted at any position, even a negative one.
    if (text.empty()) return;
    if (position < 0) plat::utils::BytesError::throwOutsideBounds();
    if (text.size() > static_cast<size_t>(INT32_MAX)) tooLarge();
    resize_(static_cast<int64_t>(position) + static_cast<int64_t>(text.size()));
    std::memcpy(b->bytes.data() + position, text.data(), text.size());
    position += static_cast<int32_t>(text.size());
}

void ByteArrayData::writeUTF(const rt::String& value) {
    std::string_view text = value.view();
    // 65535 is the largest count that fits the two-byte prefix. It counts bytes, not characters:
    // 30000 characters of three bytes each are refused.
    if (text.size() > 65535) {
        errors::throwNew<errors::RangeError>("String of " + std::to_string(text.size()) +
                                             " UTF-8 bytes is too long for writeUTF (65535 at most)");
    }
    // writeUTFBytes makes the same check, but only after the count has been written, so it is made
    // here first.
    if (!text.empty() && position < 0) plat::utils::BytesError::throwOutsideBounds();
    reserve(static_cast<int32_t>(2 + text.size()));  // the whole record fits, or nothing is written
    writeShort(static_cast<int32_t>(text.size()));
    writeUTFBytes(value);
}

void ByteArrayData::writeBytes(const ByteArrayData* bytes, int32_t offset, int32_t n) {
    if (!bytes || bytes->length == 0) return;
    int64_t count = n == 0 ? static_cast<int64_t>(bytes->length) - offset : n;  // 64 bits: offset may be anything
    // Checked before growing: a copy that cannot be made changes nothing.
    if (offset < 0 || count < 0 || position < 0 || offset + count > bytes->length ||
        offset + count > static_cast<int64_t>(bytes->b->bytes.size())) {
        // Unlike readBytes, which fills bytes absent from the source's storage with 0, this
        // refuses a range that passes either the length or the block.
        plat::utils::BytesError::throwOutsideBounds();
    }
    n = static_cast<int32_t>(count);
    rt::Ref<plat::utils::BytesData> source = bytes->b;  // kept alive if this array is the source and grows
    resize_(static_cast<int64_t>(position) + n);
    std::memmove(b->bytes.data() + position, source->bytes.data() + offset, static_cast<size_t>(n));
    position += n;
}

// The text goes through writeUTF, so a value whose text exceeds 65535 bytes throws RangeError.
void ByteArrayData::writeObject(const rt::Dynamic& object) {
    if (objectEncoding == 12) return writeUTF(rt::Json::stringify(object));
    if (objectEncoding == 10 && printText_) return writeUTF(printText_(object));
    KITE_NOT_IMPLEMENTED();
}

// ---- compression

void ByteArrayData::compress(std::optional<int32_t> algorithm) {
    if (length < 0) plat::utils::BytesError::throwOutsideBounds();
    rt::Ref<plat::utils::Bytes> result = plat::utils::Bytes::compress(rt::Ref<plat::utils::Bytes>(this), platAlgorithm(algorithm));
    if (!result) errors::throwNew<errors::IOError>(rt::String(std::string("Compression failed: ") + algorithmName(algorithm)));
    // Members change only once a result exists. The position goes to the end so that further
    // writes append, and capacity equals length, so the first of them grows the storage.
    b = result->b;
    length_ = length = result->length;
    position = length;
}

void ByteArrayData::uncompress(std::optional<int32_t> algorithm) {
    if (length < 0) plat::utils::BytesError::throwOutsideBounds();
    rt::Ref<plat::utils::Bytes> result =
        plat::utils::Bytes::decompress(rt::Ref<plat::utils::Bytes>(this), platAlgorithm(algorithm));
    if (!result) errors::throwNew<errors::IOError>(rt::String(std::string("Decompression failed: ") + algorithmName(algorithm)));
    b = result->b;
    length_ = length = result->length;
    // Back to the start, so the restored data can be read at once.
    position = 0;
}

}  // namespace kite::utils
