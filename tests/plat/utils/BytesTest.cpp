/*
 * Checks Bytes, a length laid over a separate storage block that several Bytes can share. Access
 * to single bytes is lenient: reads outside the storage give 0 and a write past its end grows it.
 * Blits, substrings and floating-point access throw OutsideBounds instead and leave the data as it
 * was. Loading files, (de)compressing and copying from a native address report failure with a null
 * result, so callers there must test the result before using it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "plat/utils/Bytes.h"
#include "plat/utils/BytesError.h"
#include "plat/utils/TypedArray.h"
#include "plat/utils/Registered.h"
#include "plat/utils/TempDir.h"

namespace plat::utils {
namespace {

using testing_::thrownText;

struct BytesTest : testing_::Registered {};

TEST_F(BytesTest, SharingAndConstruction) {
    auto a = Bytes::alloc(4);
    EXPECT_EQ(a->length, 4);
    EXPECT_EQ(a->get(3), 0);
    auto b = Bytes::fromBytes(a);
    EXPECT_EQ(b->length, 4);
    // Only the low eight bits are kept, so 0x1FF is stored as 0xFF. Reading it through `a` proves
    // that both share one storage.
    b->set(2, 0x1FF);
    EXPECT_EQ(a->get(2), 0xFF);
    EXPECT_FALSE(Bytes::fromBytes(nullptr));
    EXPECT_EQ(Bytes::ofData(a->b)->length, 4);
    EXPECT_EQ(Bytes::ofData(a->b)->b, a->b);

    auto empty = Bytes::ofString(rt::String(""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length, 0);
    // Length counts UTF-8 bytes, not characters: one for h, two for the accented letter and one
    // for the exclamation mark make 4.
    auto text = Bytes::ofString(rt::String("h\xC3\xA9!"));
    EXPECT_EQ(text->length, 4);
    EXPECT_EQ(text->toString(), "h\xC3\xA9!");
    // A negative size gives an empty buffer, not an error.
    EXPECT_EQ(Bytes::alloc(-2)->length, 0);

    // A buffer made over a shorter storage grows it, so the storage always holds `length` bytes.
    auto grown = rt::make<Bytes>(10, rt::make<BytesData>(2));
    EXPECT_EQ(grown->b->size(), 10);
    // Setting the length by name must grow the storage as well. The 40 bytes then hold 10 elements
    // of 4 bytes in the view below.
    rt::Reflect::setField(rt::Dynamic(grown), rt::String("length"), rt::Dynamic(40));
    EXPECT_EQ(grown->b->size(), 40);
    EXPECT_EQ(plat::utils::UInt32Array::fromBytes(grown)->length, 10);
}

TEST_F(BytesTest, ByteAccessGrowsTheStorage) {
    auto a = Bytes::alloc(2);
    EXPECT_EQ(a->get(-1), 0);
    EXPECT_EQ(a->get(5), 0);
    a->set(-1, 9);  // dropped
    // Position 5 needs 6 bytes, so the storage grows from 2 to 6 with zeros in the gap, while
    // `length` stays 2.
    a->set(5, 7);
    EXPECT_EQ(a->b->size(), 6);
    EXPECT_EQ(a->get(5), 7);
    EXPECT_EQ(a->get(4), 0);
    EXPECT_EQ(a->length, 2);
    // fastGet is handed the storage itself, so it reaches byte 5 although `length` is 2.
    EXPECT_EQ(Bytes::fastGet(*a->b, 5), 7);
}

TEST_F(BytesTest, RangeChecksThrowOutsideBoundsAndChangeNothing) {
    auto dst = Bytes::ofString(rt::String("abcdef"));
    auto src = Bytes::ofString(rt::String("XYZ"));
    dst->blit(1, src, 0, 3);
    EXPECT_EQ(dst->toString(), "aXYZef");
    // Bytes 1 to 5 ("XYZef") move to 0 to 4 and the final f stays, giving "XYZeff". The copy must
    // behave like memmove, since source and target overlap.
    dst->blit(0, dst, 1, 5);  // overlapping
    EXPECT_EQ(dst->toString(), "XYZeff");
    struct Case {
        int pos, srcpos, len;
    };
    // In the fourth case 4 + 3 passes the target's 6 bytes; in the fifth 1 + 3 passes the source's
    // 3. In the last, 0x7FFFFFFF + 1 overflows a 32-bit int, so a check that simply adds the two
    // could wrap and let it through.
    for (Case c : {Case{-1, 0, 1}, Case{0, -1, 1}, Case{0, 0, -1}, Case{4, 0, 3}, Case{0, 1, 3}, Case{0x7FFFFFFF, 0, 1}}) {
        EXPECT_EQ(thrownText([&] { dst->blit(c.pos, src, c.srcpos, c.len); }), "OutsideBounds")
            << c.pos << " " << c.srcpos << " " << c.len;
    }
    EXPECT_EQ(dst->toString(), "XYZeff");
    try {
        // A null source counts as out of bounds even when no bytes are asked for. It is caught by
        // hand because the thrown value itself is compared, not just its text.
        dst->blit(0, nullptr, 0, 0);
        ADD_FAILURE();
    } catch (const rt::Thrown& t) {
        EXPECT_EQ(t.value(), rt::Dynamic(BytesError::value(BytesError::OutsideBounds)));
    }

    EXPECT_EQ(dst->getString(1, 2), "YZ");
    EXPECT_EQ(thrownText([&] { dst->getString(5, 2); }), "OutsideBounds");
    EXPECT_EQ(thrownText([&] { dst->getString(-1, 1); }), "OutsideBounds");

    auto f = Bytes::alloc(12);
    f->setFloat(0, 0.1);
    // 0.1 is stored in single precision, so it reads back as the float nearest to 0.1 widened to
    // double, which is not equal to the double 0.1.
    EXPECT_EQ(f->getFloat(0), static_cast<double>(0.1f));
    // These are the little-endian bytes of the double 1.0. At offset 4 they end exactly at byte
    // 12; from offset 5 the read would need 13.
    std::memcpy(f->getData() + 4, "\x00\x00\x00\x00\x00\x00\xF0\x3F", 8);
    EXPECT_EQ(f->getDouble(4), 1.0);
    EXPECT_EQ(thrownText([&] { f->getDouble(5); }), "OutsideBounds");
    EXPECT_EQ(thrownText([&] { f->setFloat(9, 1); }), "OutsideBounds");
    EXPECT_EQ(thrownText([&] { f->getFloat(-1); }), "OutsideBounds");

    // fill is cut short at both ends of the storage.
    auto g = Bytes::alloc(4);
    g->fill(2, 10, 0x41);
    // Covers positions -1 and 0, so only byte 0 changes. Byte 1 is touched by neither call and
    // stays zero.
    g->fill(-1, 2, 0x42);
    EXPECT_EQ(g->toString().view(), std::string_view("B\0AA", 4));
    // Unlike set, fill past the end writes nothing and does not grow the storage.
    g->fill(9, 1, 0x43);
    EXPECT_EQ(g->b->size(), 4);
}

TEST_F(BytesTest, FromFile) {
    testing_::TempDir dir;
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string.
    std::string data = dir.file("data.bin", std::string("\x00\x01zz", 4));
    auto read = Bytes::fromFile(rt::String(data));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->length, 4);
    EXPECT_EQ(read->get(1), 1);

    std::string fifo = (dir.path / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each gives null at once; the FIFO has no writer, so a blocking open would hang here.
    for (std::string p : {(dir.path / "missing").string(), dir.file("empty", ""), dir.path.string(), fifo,
                          std::string("/dev/null"), std::string("")})
        EXPECT_FALSE(Bytes::fromFile(rt::String(p))) << p;
    EXPECT_FALSE(Bytes::fromFile(rt::String()));
}

TEST_F(BytesTest, CompressionDispatch) {
    auto input = Bytes::ofString(rt::String("dispatch dispatch dispatch"));
    // GZIP goes to the gzip codec: its output starts with the gzip magic bytes.
    auto gz = Bytes::compress(input, CompressionAlgorithm::GZIP);
    ASSERT_TRUE(gz);
    EXPECT_EQ(gz->get(0), 0x1F);
    EXPECT_EQ(gz->get(1), 0x8B);
    auto z = Bytes::compress(input, CompressionAlgorithm::ZLIB);
    // 0x78 is the usual first byte of a zlib stream, which tells it apart from gzip and raw
    // deflate output.
    EXPECT_EQ(z->get(0), 0x78);
    // Data in another format gives null, not garbage or an exception.
    EXPECT_FALSE(Bytes::decompress(gz, CompressionAlgorithm::DEFLATE));
    EXPECT_EQ(Bytes::decompress(gz, CompressionAlgorithm::GZIP)->toString(), "dispatch dispatch dispatch");
    EXPECT_FALSE(Bytes::compress(input, static_cast<CompressionAlgorithm>(4)));
    EXPECT_FALSE(Bytes::decompress(gz, static_cast<CompressionAlgorithm>(-1)));
    EXPECT_EQ(CompressionAlgorithms::toString(CompressionAlgorithm::ZLIB), "CompressionAlgorithm.ZLIB");

    // By name, with the registered enumeration value.
    const rt::EnumInfo* e = rt::Type::resolveEnum("plat.utils.CompressionAlgorithm");
    ASSERT_NE(e, nullptr);
    rt::Dynamic lz = call("plat.utils.Bytes", "compress", {rt::Dynamic(input), rt::Dynamic(e->value("LZMA"))});
    rt::Dynamic back = call("plat.utils.Bytes", "decompress", {lz, rt::Dynamic(e->value("LZMA"))});
    EXPECT_EQ(back.as<Bytes>()->toString(), "dispatch dispatch dispatch");
    // A plain integer in place of the enumeration value also gives null when called by name.
    EXPECT_TRUE(call("plat.utils.Bytes", "compress", {rt::Dynamic(input), rt::Dynamic(7)}).isNull());
}

TEST_F(BytesTest, NativePointerCopy) {
    auto src = Bytes::ofString(rt::String("native"));
    // The address travels as a double, which holds whole numbers exactly up to 2^53.
    double address = static_cast<double>(reinterpret_cast<std::uintptr_t>(src->getData()));
    // Starting one byte into "native" and taking 3 bytes gives "ati", in storage of its own.
    auto copy = Bytes::fromNativePointer_(address + 1, 3);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->toString(), "ati");
    EXPECT_NE(copy->b, src->b);
    EXPECT_FALSE(Bytes::fromNativePointer_(0, 3));
    EXPECT_FALSE(Bytes::fromNativePointer_(address, 0));
}

}  // namespace
}  // namespace plat::utils
