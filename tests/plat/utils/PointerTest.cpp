/*
 * Checks raw addresses kept as doubles, and BytePointer, a pair of a buffer and an offset.
 * DataPointer turns buffers, views, pairs and files into addresses, then moves and compares them;
 * 0 is the null address. BytePointer picks its buffer from several possible sources, reads and
 * writes single bytes relative to its offset, and converts to typed arrays over the same buffer.
 * Expected addresses are computed from the buffer's real address, so the sums are compared
 * exactly.
 */
#include <gtest/gtest.h>

#include "plat/utils/BytePointer.h"
#include "plat/utils/DataPointer.h"
#include "plat/utils/Registered.h"
#include "plat/utils/TAError.h"
#include "plat/utils/TempDir.h"

namespace plat::utils {
namespace {

using testing_::thrownText;

struct PointerTest : testing_::Registered {};

// Gives a real address in the same form DataPointer uses, so the two can be compared with ==.
double addressOf(const void* p) { return static_cast<double>(reinterpret_cast<std::uintptr_t>(p)); }

TEST_F(PointerTest, DataPointerAddresses) {
    // The null address stays 0 whatever the offset: the back end is not asked (it would move it).
    EXPECT_EQ(DataPointer::plus(0, 16), 0);
    EXPECT_EQ(DataPointer::minus(0, 16), 0);
    EXPECT_EQ(DataPointer::plusPointer(0, 16.9), 0);
    EXPECT_TRUE(DataPointer::equals(DataPointer::fromInt(0), 0));
    EXPECT_EQ(DataPointer::fromInt(-1), -1);

    auto empty = Bytes::alloc(0);
    double e = DataPointer::fromBytes(empty.get());
    // An empty buffer still has an address, so it can be told apart from a null one, which gives
    // 0.
    EXPECT_NE(e, 0);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(DataPointer::fromBytes(nullptr), 0);

    auto buf = Bytes::alloc(32);
    double base = addressOf(buf->getData());
    EXPECT_EQ(DataPointer::fromBytes(buf.get()), base);
    auto view = UInt8Array::fromBytes(buf, 12);
    auto ptr = BytePointer::_new(buf, 12);
    // The view and the pointer each add their own offset of 12 to the buffer's start, so both lead
    // to the same address.
    EXPECT_EQ(DataPointer::fromArrayBufferView(view.view.get()), base + 12);
    EXPECT_EQ(DataPointer::fromBytesPointer(ptr.get()), base + 12);
    EXPECT_EQ(DataPointer::plus(base, 12), base + 12);
    EXPECT_EQ(DataPointer::minus(base + 12, 12), base);
    // Fractions are cut off, so 12.7 moves the address by 12.
    EXPECT_EQ(DataPointer::minusPointer(base + 12, 12.7), base);
    EXPECT_TRUE(DataPointer::lessThanPointer(base, base + 1));
    EXPECT_FALSE(DataPointer::greaterThanOrEqualPointer(base, base + 1));
    // Without a buffer the offset is ignored: the result is the null address, not 12.
    EXPECT_EQ(DataPointer::fromBytesPointer(BytePointer::_new(nullptr, 12).get()), 0);
    EXPECT_EQ(DataPointer::fromBytesPointer(nullptr), 0);
    // A view without a buffer has no address.
    EXPECT_EQ(DataPointer::fromArrayBufferView(UInt8Array(0).view.get()), 0);
    // A number passes through unchanged, and a null value becomes the null address.
    EXPECT_EQ(DataPointer::fromCFFIPointer(rt::Dynamic(1234.0)), 1234.0);
    EXPECT_EQ(DataPointer::fromCFFIPointer(rt::Dynamic()), 0);
}

TEST_F(PointerTest, FromFileKeepsTheBufferAlive) {
    testing_::TempDir dir;
    std::string path = dir.file("one.bin", "Qrest");
    // Only a number comes back, so something other than the caller must own the loaded bytes for
    // the address to stay usable.
    double address = DataPointer::fromFile(rt::String(path));
    ASSERT_NE(address, 0);
    // Nothing in the test holds the buffer: reading through the address must still be valid (ASan).
    auto copy = Bytes::fromNativePointer_(address, 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get(0), 'Q');
    // A missing file and an empty one both give the null address.
    EXPECT_EQ(DataPointer::fromFile(rt::String((dir.path / "missing").string())), 0);
    EXPECT_EQ(DataPointer::fromFile(rt::String(dir.file("empty", ""))), 0);
}

TEST_F(PointerTest, BytePointerSetAndAccess) {
    auto first = Bytes::alloc(8);
    auto second = Bytes::alloc(8);
    auto viewBuf = Bytes::alloc(32);
    auto view = UInt8Array::fromBytes(viewBuf, 16);
    auto p = BytePointer::_new();

    // When both bytes and a view are given, the bytes win and the offset is used as it is.
    BytePointer::set(*p, first, view.view.get(), nullptr, 3);
    EXPECT_EQ(p->bytes, first);
    EXPECT_EQ(p->offset, 3);
    // With only a view, its buffer is taken and its own start is added: 16 + 4 = 20.
    BytePointer::set(*p, nullptr, view.view.get(), nullptr, 4);
    EXPECT_EQ(p->bytes, viewBuf);
    EXPECT_EQ(p->offset, 20);
    EXPECT_EQ(DataPointer::fromBytesPointer(p.get()), addressOf(viewBuf->getData()) + 20);
    // The fourth argument wins over the bytes in the second, and the offset falls back to 0 when
    // left out.
    BytePointer::set(*p, first, nullptr, second);
    EXPECT_EQ(p->bytes, second);
    EXPECT_EQ(p->offset, 0);
    // With no sources at all, the pointer is emptied and its offset goes back to 0.
    BytePointer::set(*p);
    EXPECT_FALSE(p->bytes);
    EXPECT_EQ(p->offset, 0);

    auto q = BytePointer::_new(first, 2);
    // Byte 7 of the buffer is index 5 of `q`, because the pointer starts at 2.
    first->set(7, 0xAB);
    EXPECT_EQ(BytePointer::arrayGet_(*q, 5), 0xAB);
    EXPECT_EQ(BytePointer::arrayGet_(*q, 6), 0);   // one past the end
    EXPECT_EQ(BytePointer::arrayGet_(*q, -3), 0);  // before the start
    // The whole value comes back, as from an assignment, while the stored byte keeps only the low
    // eight bits: 511 becomes 255.
    EXPECT_EQ(BytePointer::arraySet_(*q, 1, 511), 511);
    EXPECT_EQ(BytePointer::arrayGet_(*q, 1), 255);
    BytePointer::arraySet_(*q, 8, 1);  // past the storage: grows it, length stays
    // Index 8 from offset 2 is byte 10, so the storage has to hold 11 bytes.
    EXPECT_EQ(first->b->size(), 11);
    EXPECT_EQ(first->length, 8);
    BytePointer::arraySet_(*q, -5, 1);  // negative position: nothing
    // Reading through a pointer that has no buffer gives 0.
    EXPECT_EQ(BytePointer::arrayGet_(*BytePointer::_new(), 0), 0);
}

TEST_F(PointerTest, BytePointerConversions) {
    auto buf = Bytes::alloc(16);
    EXPECT_FALSE(BytePointer::fromArrayBuffer(nullptr));
    // Null bytes still give a pointer object, just one without a buffer, whereas a null array
    // buffer above gives no object at all.
    auto nullBytes = BytePointer::fromBytes(nullptr);
    ASSERT_TRUE(nullBytes);
    EXPECT_FALSE(nullBytes->bytes);
    // Missing bytes are handled by target type: the Float32Array conversion gives null, while the
    // UInt8Array one throws, also when the pointer itself is null.
    EXPECT_FALSE(BytePointer::toFloat32Array(nullBytes.get()));
    EXPECT_EQ(thrownText([&] { BytePointer::toUInt8Array(nullBytes.get()); }), "Invalid constructor arguments for UInt8Array");
    EXPECT_EQ(thrownText([&] { BytePointer::toUInt8Array(nullptr); }), "Invalid constructor arguments for UInt8Array");

    auto parent = UInt16Array::fromBytes(buf);
    // Element 3 of a 16-bit view starts at byte 3 * 2 = 6, and the pointer refers to the parent's
    // whole buffer.
    auto p = BytePointer::fromArrayBufferView(parent.subarray(3).view.get());
    EXPECT_EQ(p->bytes, buf);
    EXPECT_EQ(p->offset, 6);
    // The pointer's offset becomes the new view's byteOffset; the view runs to the buffer's end.
    Float32Array f = BytePointer::toFloat32Array(BytePointer::_new(buf, 8).get());
    EXPECT_EQ(f->byteOffset, 8);
    // From byte 8 of 16 there are 8 bytes left, which make two 4-byte floats.
    EXPECT_EQ(f->length, 2);
    EXPECT_EQ(f.toBytes(), buf);
    // The pointer's offset 6 is not a multiple of 4, so it cannot be the start of a view with
    // 32-bit elements.
    EXPECT_EQ(thrownText([&] { BytePointer::toUInt32Array(p.get()); }), "TAError.RangeError");
    // Wraps the given storage without copying it, so both sides hold the same block.
    auto data = BytePointer::fromBytesData(buf->b);
    EXPECT_EQ(data->bytes->b, buf->b);
    EXPECT_FALSE(BytePointer::fromBytesData(nullptr)->bytes);

    // By name.
    rt::Dynamic recArgs[] = {rt::Dynamic(buf), rt::Dynamic(4)};
    auto rec = rt::Type::createInstance("plat.utils.BytePointerData", recArgs);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(rec), "offset").toInt(), 4);
    // The call returns the full 300, while the byte at 4 + 0 keeps 300 - 256 = 44.
    EXPECT_EQ(call("plat.utils._BytePointer.BytePointer_Impl_", "__arraySet", {rt::Dynamic(BytePointer::_new(buf, 4)), rt::Dynamic(0), rt::Dynamic(300)}).toInt(), 300);
    EXPECT_EQ(buf->get(4), 44);
}

}  // namespace
}  // namespace plat::utils
