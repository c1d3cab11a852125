/*
 * Exercises the growable byte array: number and text encoding in either byte order, block copies,
 * object encodings, compression and access by name through reflection. An array is a view made of
 * a storage block, a capacity in length_, a visible length and a position, and several arrays may
 * share one block until one of them grows. Reads and writes start at the position and move it.
 * Many tests therefore compare all of these after an error, to show what a refused operation
 * leaves untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/errors/EOFError.h"
#include "kite/utils/ByteArray.h"
#include "kite/utils/ByteArrayData.h"
#include "kite/utils/CompressionAlgorithm.h"
#include "kite/utils/Endian.h"
#include "plat/_internal/backend/native/Compression.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::utils {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the visible bytes, leaving out spare capacity. A length may be negative after
// set_length, and the clamp then yields an empty result where the iterator range would be invalid.
Bytes contents(const ByteArrayData& a) {
    return Bytes(a.b->bytes.begin(), a.b->bytes.begin() + std::max(a.length, 0));
}

// The array is big-endian unless told otherwise, so expected values do not depend on the machine.
// Writing moves the position to the end, so it is put back to 0 for reading.
rt::Ref<ByteArrayData> of(const Bytes& bytes, std::optional<int32_t> endian = 0) {
    auto a = rt::make<ByteArrayData>(0);
    a->set_endian(endian);
    for (uint8_t v : bytes) a->writeByte(v);
    a->position = 0;
    return a;
}

std::string errorClass(const rt::Thrown& t) { return rt::Type::getClassName(rt::Type::getClass(t.value())).str(); }

// Gives the class name of the error f throws, or "nothing" when it returns normally. Tests that
// care only that some error occurred compare against "nothing". Exceptions other than rt::Thrown
// pass through and fail the test.
template <class F>
std::string thrownClass(F f) {
    try {
        f();
    } catch (const rt::Thrown& t) {
        return errorClass(t);
    }
    return "nothing";
}

using ByteArrayDataTest = KiteTest;

TEST_F(ByteArrayDataTest, NewArraysAndGrowth) {
    auto a = rt::make<ByteArrayData>(10);
    EXPECT_EQ(a->length, 10);
    EXPECT_EQ(a->length_, 10);
    EXPECT_EQ(contents(*a), Bytes(10, 0));
    EXPECT_EQ(a->objectEncoding, 10);
    EXPECT_EQ(a->get_endian(), std::endian::native == std::endian::little ? 1 : 0);
    a->position = 10;
    // Growth leaves room to spare: for n needed bytes the capacity becomes (3n + 3) >> 1, here (33
    // + 3) >> 1 = 18. One byte gives 3 and 1000 bytes give 1501 by the same rule.
    a->writeByte(1);  // capacity 10 grown to 11
    EXPECT_EQ(a->length_, 18);

    auto one = rt::make<ByteArrayData>();
    one->writeByte(7);
    EXPECT_EQ(one->length, 1);
    EXPECT_EQ(one->length_, 3);
    auto big = rt::make<ByteArrayData>();
    big->writeUTFBytes(rt::String(std::string(1000, 'x')));
    EXPECT_EQ(big->length_, 1501);

    // Clearing resets length and position but keeps the storage for reuse.
    big->clear();
    EXPECT_EQ(big->length, 0);
    EXPECT_EQ(big->position, 0);
    EXPECT_EQ(big->length_, 1501);
}

TEST_F(ByteArrayDataTest, NumbersInBothByteOrders) {
    struct Case {
        std::optional<int32_t> endian;
        Bytes want;
    };
    // The number 258 is 0x0102, so its low bytes 2 and 1 show the order. Code 1 alone is
    // little-endian; null and the unknown code 7 both behave as big-endian.
    for (const Case& c : {Case{1, {2, 1, 0, 0}}, Case{0, {0, 0, 1, 2}}, Case{std::nullopt, {0, 0, 1, 2}},
                          Case{7, {0, 0, 1, 2}}}) {
        auto a = rt::make<ByteArrayData>();
        a->set_endian(c.endian);
        a->writeInt(258);
        EXPECT_EQ(contents(*a), c.want);
        a->position = 0;
        EXPECT_EQ(a->readInt(), 258);
    }
    // The same two bytes, FF FE, are read twice: signed they are 65534 - 65536 = -2, unsigned
    // 65534.
    auto s = of({0xFF, 0xFE, 0xFF, 0xFE});
    EXPECT_EQ(s->readShort(), -2);
    EXPECT_EQ(s->readUnsignedShort(), 65534);
    auto u = of({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(u->readUnsignedInt(), 4294967295u);
    u->position = 0;
    EXPECT_EQ(u->readInt(), -1);
    u->position = 0;
    EXPECT_EQ(u->readByte(), -1);
    EXPECT_EQ(u->readUnsignedByte(), 255);
    // The third FF byte: a nonzero byte reads as true.
    EXPECT_TRUE(u->readBoolean());

    for (std::optional<int32_t> e : {std::optional<int32_t>(0), std::optional<int32_t>(1)}) {
        auto d = rt::make<ByteArrayData>();
        d->set_endian(e);
        d->writeDouble(1.0);
        // The big-endian bytes of 1.0 as a 64-bit float; the little-endian form is the exact
        // reverse.
        Bytes want = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
        if (e == 1) std::reverse(want.begin(), want.end());
        EXPECT_EQ(contents(*d), want);
        d->writeFloat(0.1);
        d->writeShort(-3);
        d->position = 0;
        EXPECT_EQ(d->readDouble(), 1.0);
        // Writing a float narrows to 32 bits, so 0.1 comes back as the nearest single-precision
        // value and not as the double 0.1.
        EXPECT_EQ(d->readFloat(), static_cast<double>(0.1f));
        EXPECT_EQ(d->readShort(), -3);
        EXPECT_EQ(d->get_bytesAvailable(), 0u);
    }
}

TEST_F(ByteArrayDataTest, Text) {
    auto a = rt::make<ByteArrayData>();
    a->set_endian(0);
    // The record starts with a 16-bit count of bytes, not characters, written in the array's own
    // byte order: 0, 3 for this one character, and 2, 0 in the little-endian array below.
    a->writeUTF("\xE2\x82\xAC");  // the euro sign
    EXPECT_EQ(contents(*a), (Bytes{0, 3, 0xE2, 0x82, 0xAC}));
    auto e = rt::make<ByteArrayData>();
    e->set_endian(1);
    e->writeUTF("\xC3\xA9");
    EXPECT_EQ(contents(*e), (Bytes{2, 0, 0xC3, 0xA9}));
    a->position = 0;
    EXPECT_EQ(a->readUTF().view(), "\xE2\x82\xAC");

    auto nul = of({0x41, 0x00, 0x42});
    // A zero byte does not end the text; the given count decides.
    rt::String s = nul->readUTFBytes(3);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.view(), std::string_view("A\0B", 3));
    // The name given is not a real character set, and the bytes are still taken as UTF-8.
    EXPECT_EQ(of({0xC3, 0xA9})->readMultiByte(2, "any").view(), "\xC3\xA9");

    auto empty = rt::make<ByteArrayData>();
    // Empty text and an empty source are accepted and move nothing.
    empty->writeUTFBytes("");
    empty->writeBytes(rt::make<ByteArrayData>().get());
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->position, 0);
}

TEST_F(ByteArrayDataTest, BadInputChangesNothing) {
    // Integer reads consume byte by byte; little-endian float reads check first.
    auto two = of({1, 2});
    try {
        // Four bytes are needed and two exist. Both are consumed before the error, so the position
        // ends at 2, unlike the float read below, which leaves it at 0.
        two->readInt();
        FAIL();
    } catch (const rt::Thrown& t) {
        auto* err = dynamic_cast<errors::Error*>(t.value().asObject());
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->message.view(), "End of file was encountered");
        EXPECT_EQ(err->errorID, 2030);
        EXPECT_NE(dynamic_cast<errors::EOFError*>(err), nullptr);
    }
    EXPECT_EQ(two->position, 2);
    auto le = of({1, 2}, 1);
    EXPECT_EQ(thrownClass([&] { le->readFloat(); }), "kite.errors.EOFError");
    EXPECT_EQ(le->position, 0);
    EXPECT_EQ(thrownClass([&] { le->readUTFBytes(3); }), "kite.errors.EOFError");
    EXPECT_EQ(le->position, 0);
    // A negative count must be refused before it can move the position backwards.
    EXPECT_NE(thrownClass([&] { le->readUTFBytes(-1); }), "nothing");
    EXPECT_EQ(le->position, 0);

    // A write past its source grows nothing.
    auto dst = of({9, 9, 9});
    dst->position = 3;
    auto src = of({1, 2, 3});
    // Offset 2 plus 5 bytes runs past the 3 in the source. The check comes before the destination
    // is enlarged, so its length and position stay at 3.
    EXPECT_NE(thrownClass([&] { dst->writeBytes(src.get(), 2, 5); }), "nothing");
    EXPECT_EQ(dst->length, 3);
    EXPECT_EQ(dst->position, 3);

    // Sizes beyond 32 bits and over-long UTF records.
    auto utf = rt::make<ByteArrayData>();
    // The 16-bit count can express at most 65535, so 70000 bytes are refused before any part of
    // the record is written.
    EXPECT_EQ(thrownClass([&] { utf->writeUTF(rt::String(std::string(70000, 'a'))); }), "kite.errors.RangeError");
    EXPECT_EQ(utf->length, 0);
    EXPECT_EQ(utf->position, 0);
    auto far = rt::make<ByteArrayData>();
    // Four bytes from here would end at INT32_MAX + 3, which a 32-bit length cannot hold. The
    // write must fail before allocating, so the capacity stays 0 as well.
    far->position = INT32_MAX - 1;
    EXPECT_EQ(thrownClass([&] { far->writeInt(1); }), "kite.errors.RangeError");
    EXPECT_EQ(thrownClass([&] { far->writeDouble(1); }), "kite.errors.RangeError");
    EXPECT_EQ(far->length, 0);
    EXPECT_EQ(far->length_, 0);

    // A negative position reads 0 and drops byte writes.
    auto neg = of({5, 6});
    neg->position = -1;
    EXPECT_EQ(neg->readUnsignedByte(), 0);
    neg->position = -1;
    neg->writeByte(7);
    EXPECT_EQ(contents(*neg), (Bytes{5, 6}));
    // The dropped byte still advanced the position, from -1 to 0.
    EXPECT_EQ(neg->position, 0);
}

// Positions, offsets and lengths at the ends of the 32-bit range: each block operation refuses with an
// error, whatever "to the end" would come to, and changes nothing.
TEST_F(ByteArrayDataTest, BlockCopiesAtTheEndsOfTheRange) {
    struct Case {
        const char* name;
        int32_t length, position, offset;  // the source array's length and position, the offset given
        bool read;                          // readBytes from it, else writeBytes of it
    };
    // In the read cases "to the end" is length minus position, which leaves the 32-bit range: 4 -
    // INT32_MIN is 2^31 + 4, and INT32_MIN - 1 is below the minimum. A wrapped result could look
    // like a valid count.
    const Case cases[] = {
        {"read to the end from the lowest position", 4, INT32_MIN, 0, true},
        {"read to the end of the lowest length", INT32_MIN, 1, 0, true},
        {"read to the end of the lowest length, from the highest position", INT32_MIN, INT32_MAX, 0, true},
        {"write to the end from the lowest offset", 4, 0, INT32_MIN, false},
        {"write to the end of the lowest length", INT32_MIN, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = of({1, 2, 3, 4});
        // The length goes first because shortening an array can pull its position back, which
        // would spoil the value set on the next line.
        ByteArray::set_length(*src, c.length);
        src->position = c.position;
        auto other = of({9});
        other->position = 1;
        EXPECT_NE(thrownClass([&] {
                      if (c.read) src->readBytes(*other, c.offset);
                      else other->writeBytes(src.get(), c.offset);
                  }),
                  "nothing");
        EXPECT_EQ(src->position, c.position);
        EXPECT_EQ(src->length, c.length);
        EXPECT_EQ(contents(*other), Bytes{9});
        EXPECT_EQ(other->position, 1);
    }
}

// A number written across position 0 from below drops only the bytes that fall before the start.
TEST_F(ByteArrayDataTest, NumbersWrittenAcrossTheStart) {
    struct Case {
        const char* name;
        std::optional<int32_t> endian;
        // Where the first byte of the number would land.
        int32_t at;
        std::function<void(ByteArrayData&)> write;
        Bytes stored;
    };
    // The int 01 02 03 04 at -2 puts 01 and 02 below the start and keeps 3, 4. In little-endian
    // order at -3, the bytes 04 03 02 are lost and 1 stays. The float 1.0 is 3F 80 00 00, so at -1
    // its first byte goes.
    const Case cases[] = {
        {"big-endian int", 0, -2, [](ByteArrayData& a) { a.writeInt(0x01020304); }, {3, 4}},
        {"little-endian int", 1, -3, [](ByteArrayData& a) { a.writeUnsignedInt(0x01020304); }, {1}},
        {"big-endian float", 0, -1, [](ByteArrayData& a) { a.writeFloat(1.0); }, {0x80, 0, 0}},
        {"big-endian double", 0, -6, [](ByteArrayData& a) { a.writeDouble(1.0); }, {0, 0}},
        {"little-endian double", 1, -7, [](ByteArrayData& a) { a.writeDouble(1.0); }, {0x3F}},
        {"short", 0, -1, [](ByteArrayData& a) { a.writeShort(0x0102); }, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = rt::make<ByteArrayData>();
        a->set_endian(c.endian);
        a->position = c.at;
        c.write(*a);
        EXPECT_EQ(contents(*a), c.stored);
        // The position moves by the full width, dropped bytes included: -2 + 4 = 2 for the first
        // case, which equals the number of bytes kept.
        EXPECT_EQ(a->position, static_cast<int32_t>(c.stored.size()));
    }
}

TEST_F(ByteArrayDataTest, BlocksAndSharedStorage) {
    auto src = of({1, 2, 3, 4, 5});
    src->position = 1;
    auto dst = rt::make<ByteArrayData>();
    dst->position = 2;
    // Without arguments, everything from the source's position to its end goes to offset 0 of the
    // target. The target's own position 2 is neither used nor moved, while the source's moves to
    // its end.
    src->readBytes(*dst);
    EXPECT_EQ(src->position, 5);
    EXPECT_EQ(contents(*dst), (Bytes{2, 3, 4, 5}));
    EXPECT_EQ(dst->position, 2);
    // The bytes 4 and 5 land on the same values at positions 2 and 3, so the contents look
    // unchanged, but the position is now 4 and the next write appends there.
    dst->writeBytes(src.get(), 3, 0);  // from offset 3 to the end
    EXPECT_EQ(contents(*dst), (Bytes{2, 3, 4, 5}));
    // Source and target are the same array here, and its length grows during the call; the bytes
    // copied must be the old ones.
    dst->writeBytes(dst.get(), 0, 2);  // from itself
    EXPECT_EQ(contents(*dst), (Bytes{2, 3, 4, 5, 2, 3}));

    auto plain = plat::utils::Bytes::alloc(4);
    auto x = ByteArrayData::fromBytes(plain), y = ByteArrayData::fromBytes(plain);
    EXPECT_EQ(x->length, 4);
    x->position = 3;
    auto z = ByteArrayData::fromBytes(x);  // always a new array, at position 0
    EXPECT_NE(z, x);
    EXPECT_EQ(z->b, x->b);
    EXPECT_EQ(z->position, 0);
    x->position = 0;
    x->writeByte(42);
    EXPECT_EQ(y->readUnsignedByte(), 42);  // shared until one grows
    x->position = 4;
    // The block holds 4 bytes, so a write at position 4 gives x a new, larger one. The 43 written
    // next goes there alone, and y still sees 42 in the old block.
    x->writeByte(1);
    x->position = 0;
    x->writeByte(43);
    y->position = 0;
    EXPECT_EQ(y->readUnsignedByte(), 42);
}

TEST_F(ByteArrayDataTest, ObjectEncodings) {
    auto a = rt::make<ByteArrayData>();
    // Encoding 12 stores the value as JSON in a length-prefixed text record, so the leading 16-bit
    // count equals the total length minus its own 2 bytes.
    a->objectEncoding = 12;
    rt::Dynamic value = rt::Json::parse(R"({"a":[1,[2,"x"]],"b":{"c":null}})");
    a->writeObject(value);
    a->position = 0;
    EXPECT_EQ(a->readUnsignedShort(), a->length - 2);
    a->position = 0;
    // The values are compared as JSON text, since the one read back is a new object.
    EXPECT_EQ(rt::Json::stringify(a->readObject()), rt::Json::stringify(value));

    auto text = rt::make<ByteArrayData>();  // encoding 10: the value text format, by default
    text->writeObject(value);
    text->position = 0;
    EXPECT_EQ(rt::Json::stringify(text->readObject()), rt::Json::stringify(value));
    EXPECT_EQ(text->position, text->length);

    // The warnings for an unsupported encoding go to standard output, so it is captured in order
    // to count them.
    testing::internal::CaptureStdout();
    auto three = of({1, 2});
    // Encoding 3 is not supported: writing stores nothing, reading returns null, and neither moves
    // the position.
    three->objectEncoding = 3;
    three->writeObject(value);
    three->writeObject(value);
    EXPECT_TRUE(three->readObject().isNull());
    three->readObject();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(three->length, 2);
    EXPECT_EQ(three->position, 0);
    // Two writes and two reads ran, but exactly two warnings may appear, one for each kind of
    // operation.
    size_t first = out.find("is not implemented");
    ASSERT_NE(first, std::string::npos) << out;
    size_t second = out.find("is not implemented", first + 1);
    ASSERT_NE(second, std::string::npos) << out;  // one warning per operation
    EXPECT_EQ(out.find("is not implemented", second + 1), std::string::npos) << out;

    auto bad = rt::make<ByteArrayData>();
    bad->objectEncoding = 12;
    // The text record itself is valid, so the error has to come from parsing the JSON.
    bad->writeUTF("{oops");
    bad->position = 0;
    EXPECT_THROW(bad->readObject(), rt::Thrown);
}

TEST_F(ByteArrayDataTest, CompressionRoundTripsThroughTheRealCodecs) {
    std::mt19937 rng(7);
    auto data = rt::make<ByteArrayData>();
    // One mebibyte in which each third byte is random and the others change once every 1024 steps.
    // It is large enough to need many buffers and regular enough to shrink. The fixed seed gives
    // the same data on each run.
    for (int i = 0; i < (1 << 20); ++i) data->writeByte(i % 3 == 0 ? static_cast<int32_t>(rng() & 0xFF) : i / 1024);
    Bytes original = contents(*data);
    // Code 5 names no algorithm and stands for the fallback, which is zlib.
    for (int32_t code : {0, 1, 2, 5}) {
        auto a = rt::make<ByteArrayData>();
        a->writeBytes(data.get());
        a->compress(code);
        // Compressing replaces the contents and leaves the position at the end, while
        // uncompressing leaves it at 0.
        EXPECT_EQ(a->position, a->length);
        EXPECT_LT(a->length, 1 << 20);
        Bytes packed = contents(*a);
        // The LZMA header is 13 bytes: one of properties, four of dictionary size and eight of
        // unpacked size. Eight FF bytes mean that the size is unknown and the stream carries an
        // end marker.
        if (code == 1) {
            ASSERT_GE(packed.size(), 13u);
            EXPECT_EQ(packed[0], 0x5D);
            EXPECT_EQ(Bytes(packed.begin() + 5, packed.begin() + 13), Bytes(8, 0xFF));
        }
        if (code == 2 || code == 5) {
            EXPECT_EQ(packed[0], 0x78);  // a zlib stream
        }
        // Data packed with the unknown code 5 is unpacked with a null code, which shows that both
        // lead to the same algorithm.
        a->uncompress(code == 5 ? std::nullopt : std::optional<int32_t>(code));
        EXPECT_EQ(a->position, 0);
        EXPECT_EQ(contents(*a), original) << code;
    }
    for (int32_t code : {0, 1, 2}) {
        // These bytes fit none of the three formats. As raw DEFLATE, for example, the 1 opens a
        // stored block whose length 0x0302 does not match its check field 0x0504.
        auto junk = of({1, 2, 3, 4, 5, 6, 7, 8, 9});
        junk->position = 4;
        // Holding on to the storage lets the test see that a failed call did not swap the block,
        // even for one with equal bytes.
        auto storage = junk->b;
        EXPECT_EQ(thrownClass([&] { junk->uncompress(code); }), "kite.errors.IOError") << code;
        EXPECT_EQ(junk->b, storage);
        EXPECT_EQ(junk->length, 9);
        EXPECT_EQ(junk->position, 4);
    }
}

TEST_F(ByteArrayDataTest, InflatingPastTheOutputLimitChangesNothing) {
    namespace native = plat::_internal::backend::native;
    // The limit is shared by the whole process. The destructor restores it even when the test
    // leaves early, so later tests can unpack normally.
    struct LimitGuard {
        ~LimitGuard() { native::plat_compression_set_output_limit(native::kDefaultDecompressLimit); }
    } guard;
    for (int32_t code : {0, 1, 2}) {
        auto a = rt::make<ByteArrayData>(4096);  // zeros: a small packed form of a large output
        a->compress(code);
        // One byte below the 4096 that the data unpacks to, so the codec fails at the last byte
        // and not at the start. All four parts of the array's state must survive that.
        native::plat_compression_set_output_limit(4095);
        a->position = 3;
        auto storage = a->b;
        int32_t length = a->length, capacity = a->length_;
        EXPECT_EQ(thrownClass([&] { a->uncompress(code); }), "kite.errors.IOError") << code;
        EXPECT_EQ(a->b, storage);
        EXPECT_EQ(a->length, length);
        EXPECT_EQ(a->length_, capacity);
        EXPECT_EQ(a->position, 3);
        native::plat_compression_set_output_limit(4096);  // exactly at the limit is allowed
        a->uncompress(code);
        EXPECT_EQ(contents(*a), Bytes(4096, 0)) << code;
        // Restored within the loop too, so each algorithm starts from the default.
        native::plat_compression_set_output_limit(native::kDefaultDecompressLimit);
    }
}

TEST_F(ByteArrayDataTest, CodesAndNames) {
    EXPECT_EQ(Endian_Impl_::fromString("littleEndian"), 1);
    // Names are matched with exact case; an unknown one gives no code, and an unknown code gives a
    // null name.
    EXPECT_EQ(Endian_Impl_::fromString("LittleEndian"), std::nullopt);
    EXPECT_EQ(Endian_Impl_::toString(0).view(), "bigEndian");
    EXPECT_TRUE(Endian_Impl_::toString(std::nullopt).isNull());
    EXPECT_EQ(CompressionAlgorithm_Impl_::fromString("lzma"), 1);
    EXPECT_EQ(CompressionAlgorithm_Impl_::fromString("gzip"), std::nullopt);
    EXPECT_EQ(CompressionAlgorithm_Impl_::toString(2).view(), "zlib");
    EXPECT_TRUE(CompressionAlgorithm_Impl_::toString(3).isNull());

    // The default is static and is read when an array is created. Setting null brings back the
    // machine's own order, so the change does not outlast this test.
    ByteArrayData::set_defaultEndian(0);
    EXPECT_EQ(rt::make<ByteArrayData>()->get_endian(), 0);
    ByteArrayData::set_defaultEndian(std::nullopt);
    EXPECT_EQ(ByteArrayData::get_defaultEndian(), std::endian::native == std::endian::little ? 1 : 0);
}

TEST_F(ByteArrayDataTest, ConversionsShareStorage) {
    auto a = of({1, 2, 3, 4});
    a->position = 2;
    // A byte array passed to fromBytes comes back as the same object with its position, whereas
    // fromArrayBuffer makes a second view at position 0 over the same storage.
    EXPECT_EQ(ByteArray::fromBytes(a), a);
    auto view = ByteArray::fromArrayBuffer(a);
    EXPECT_NE(view, a);
    EXPECT_EQ(view->b, a->b);
    EXPECT_EQ(view->position, 0);
    EXPECT_EQ(ByteArray::toBytesData(a), a->b);
    EXPECT_EQ(ByteArray::fromBytesData(a->b)->b, a->b);
    EXPECT_FALSE(ByteArray::fromBytes(nullptr));

    // Shortening leaves the position alone when it is not beyond the new end, and it does not
    // erase the bytes cut off, which the next lookup can still reach.
    EXPECT_EQ(ByteArray::set_length(*a, 2), 2);
    EXPECT_EQ(a->position, 2);
    EXPECT_EQ(ByteArray::get(*a, 3), 4);  // the bound is the capacity, not the length
    EXPECT_EQ(ByteArray::get(*a, -1), 0);
    // A negative length is stored as given. Reads then meet the end of the data at once, and
    // operations that need a byte count fail.
    ByteArray::set_length(*a, -3);
    EXPECT_EQ(ByteArray::get_length(a.get()), -3);
    EXPECT_EQ(thrownClass([&] { a->readByte(); }), "kite.errors.EOFError");
    EXPECT_NE(thrownClass([&] { ByteArray::toString(a); }), "nothing");
    EXPECT_NE(thrownClass([&] { a->compress(); }), "nothing");

    auto e = rt::make<ByteArrayData>();
    // Writing by index extends the length to index + 1 and stores the low 8 bits, 300 - 256 = 44,
    // but returns the value as it was passed.
    EXPECT_EQ(ByteArray::set(*e, 9, 300), 300);
    EXPECT_EQ(e->length, 10);
    EXPECT_EQ(ByteArray::get(*e, 9), 44);
    // A negative index stores nothing and is no error, and the value is still returned.
    EXPECT_EQ(ByteArray::set(*e, -1, 5), 5);
    // This index would need a length of INT32_MAX + 1, so it is refused and the length stays 10.
    EXPECT_EQ(thrownClass([&] { ByteArray::set(*e, INT32_MAX, 1); }), "kite.errors.RangeError");
    EXPECT_EQ(e->length, 10);
    EXPECT_EQ(ByteArray::toString(of({0x68, 0x69})).view(), "hi");
    auto hi = of({0x68, 0x69});
    // The text follows the visible length and not the two bytes in storage.
    ByteArray::set_length(*hi, 1);
    EXPECT_EQ(ByteArray::toString(hi).view(), "h");

    auto three = rt::make<ByteArrayData>(3);
    three->b->bytes[0] = 7;
    three->position = 2;
    // Growing from 3 to 8 keeps the old bytes, fills the rest with zeros and leaves the position
    // where it was.
    ByteArray::set_length(*three, 8);
    EXPECT_EQ(contents(*three), (Bytes{7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(three->position, 2);
    three->position = 5;
    // The position 5 now lies past the end and is pulled back to the new length.
    ByteArray::set_length(*three, 0);
    EXPECT_EQ(three->position, 0);
}

TEST_F(ByteArrayDataTest, ByName) {
    // Looks the method up as a field and then calls it, the route a script would take, so the
    // registered names are tested and not the C++ members.
    auto call = [](const rt::Dynamic& o, std::string_view name, std::vector<rt::Dynamic> args = {}) {
        return rt::Reflect::callMethod(rt::Reflect::field(o, name), args);
    };
    std::vector<rt::Dynamic> ctorArgs = {2};
    rt::Dynamic a(rt::Type::createInstance("kite.utils.ByteArrayData", ctorArgs));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(rt::Reflect::field(a, "length").toInt(), 2);
    rt::Reflect::setField(a, rt::String("endian"), 1);
    EXPECT_EQ(call(a, "get_endian").toInt(), 1);
    // Null is stored as it is, reads back as null and acts as big-endian, as the copied bytes 0,
    // 0, 1, 2 confirm further down.
    call(a, "set_endian", {rt::Dynamic()});
    EXPECT_TRUE(rt::Reflect::field(a, "endian").isNull());
    call(a, "writeInt", {258});
    rt::Reflect::setField(a, rt::String("position"), 0);
    EXPECT_EQ(call(a, "readInt").toInt(), 258);
    auto copy = rt::make<ByteArrayData>();
    rt::Reflect::setField(a, rt::String("position"), 0);
    call(a, "readBytes", {rt::Dynamic(copy)});
    EXPECT_EQ(contents(*copy), (Bytes{0, 0, 1, 2}));
    EXPECT_THROW(call(a, "readBytes", {rt::Dynamic()}), rt::Thrown);
    // An explicit null and a missing argument both select zlib, so the pair restores the original
    // 4 bytes.
    call(a, "compress", {rt::Dynamic()});
    call(a, "uncompress");
    EXPECT_EQ(rt::Reflect::field(a, "length").toInt(), 4);
    // The interfaces' members reach the implementing class's members of the same names.
    const rt::ClassInfo* input = rt::Registry::findClass("kite.utils.IDataInput");
    ASSERT_TRUE(input && input->isInterface);
    EXPECT_EQ(input->methods.front().name.str(), "get_bytesAvailable");
    EXPECT_EQ(input->methods.back().name.str(), "readUTFBytes");
    rt::Reflect::setField(a, rt::String("position"), 0);
    // The method is found on the interface's description but run on the object, so it must reach
    // the class's own member. The position was reset because the earlier calls moved it.
    EXPECT_EQ(input->findMethod("readInt")->call(*a.asObject(), {}).toInt(), 258);
    const rt::ClassInfo* output = rt::Registry::findClass("kite.utils.IDataOutput");
    output->findProperty("objectEncoding")->set(*a.asObject(), 12);
    EXPECT_EQ(rt::Reflect::field(a, "objectEncoding").toInt(), 12);

    auto grown = rt::make<ByteArrayData>(2);
    rt::Dynamic g(grown);
    call(g, "__resize", {10});
    EXPECT_EQ(grown->length, 10);
    EXPECT_EQ(grown->length_, 16);  // (3 * 10 + 3) >> 1
    auto block = plat::utils::Bytes::alloc(3);
    // Replaces storage and capacity alone. The length stays 10 although the block holds just 3
    // bytes, so a caller has to set the length itself.
    call(g, "__setData", {rt::Dynamic(block)});
    EXPECT_EQ(grown->b, block->b);
    EXPECT_EQ(grown->length_, 3);
    EXPECT_EQ(grown->length, 10);
    grown->position = 2;
    // Unlike __setData this also takes the length from the block, but it leaves the position at 2.
    call(g, "__fromBytes", {rt::Dynamic(plat::utils::Bytes::alloc(5))});
    EXPECT_EQ(grown->length, 5);
    EXPECT_EQ(grown->length_, 5);
    EXPECT_EQ(grown->position, 2);
    EXPECT_THROW(call(g, "__setData", {rt::Dynamic()}), rt::Thrown);
    // The class description itself serves as the object for static members. The cast is needed
    // because the registry hands out a const pointer and the dynamic value takes a mutable one.
    rt::Dynamic cls(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.utils.ByteArrayData")));
    auto fresh = call(cls, "fromBytes", {g}).as<ByteArrayData>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, grown);
    EXPECT_EQ(fresh->b, grown->b);
    // Setting the static property by name must reach the same default that new arrays read.
    rt::Reflect::setField(cls, rt::String("defaultEndian"), 0);
    EXPECT_EQ(rt::make<ByteArrayData>()->endian_, 0);
    EXPECT_EQ(rt::Reflect::field(cls, "defaultEndian").toInt(), 0);
}

// By name a code is any value: only the number 1 is little-endian, and only the numbers 0 and 1 pick
// DEFLATE and LZMA; every other value is big-endian or ZLIB.
TEST_F(ByteArrayDataTest, CodesByNameAreExactNumbers) {
    auto call = [](const rt::Dynamic& o, std::string_view name, std::vector<rt::Dynamic> args = {}) {
        return rt::Reflect::callMethod(rt::Reflect::field(o, name), args);
    };
    // The doubles catch conversions that lose information: 1.5 would truncate to 1, and 4294967297
    // is 2^32 + 1, whose low 32 bits are 1. Text is not converted to a number either.
    const std::pair<rt::Dynamic, bool> endians[] = {
        {1, true}, {1.0, true}, {1.5, false}, {rt::Dynamic("1"), false}, {4294967297.0, false},
        {0, false}, {rt::Dynamic(), false}};
    for (const auto& [code, little] : endians) {
        SCOPED_TRACE(code.toString().str());
        rt::Dynamic a(rt::make<ByteArrayData>());
        call(a, "set_endian", {code});
        call(a, "writeShort", {0x0102});
        EXPECT_EQ(contents(*a.as<ByteArrayData>()), little ? (Bytes{2, 1}) : (Bytes{1, 2}));
    }
    // The first packed byte tells the formats apart: 0x5D for LZMA, 0x78 for zlib. Raw DEFLATE
    // gives 0x4B, the three header bits of a final fixed-code block followed by the first five
    // bits of the code for the letter a. Truncating 0.5 or 1.9 would wrongly pick 0 or 1.
    const std::pair<rt::Dynamic, uint8_t> algorithms[] = {
        {0, 0x4B}, {1, 0x5D}, {0.5, 0x78}, {1.9, 0x78}, {rt::Dynamic("0"), 0x78}, {rt::Dynamic(), 0x78}};
    for (const auto& [code, first] : algorithms) {
        SCOPED_TRACE(code.toString().str());
        rt::Dynamic a(of({'a', 'b', 'c'}));
        call(a, "compress", {code});
        EXPECT_EQ(a.as<ByteArrayData>()->b->bytes[0], first);
    }
}

TEST_F(ByteArrayDataTest, FromFile) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("kite-bytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The explicit count of 4 keeps the zero byte and what follows it. The stream is a temporary,
    // so the file is flushed and closed by the end of the statement, before it is read.
    std::ofstream(dir / "data.bin", std::ios::binary) << std::string("ab\0c", 4);
    std::ofstream(dir / "empty.bin", std::ios::binary);
    auto a = ByteArray::fromFile(rt::String((dir / "data.bin").string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(contents(*a), (Bytes{'a', 'b', 0, 'c'}));
    EXPECT_EQ(a->position, 0);
    // An empty file gives null, just as a missing one does, so callers cannot tell the two apart
    // by the result.
    EXPECT_FALSE(ByteArray::fromFile(rt::String((dir / "empty.bin").string())));
    EXPECT_FALSE(ByteArray::fromFile(rt::String((dir / "missing.bin").string())));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kite::utils
