/*
 * Checks how typed array views convert, store, share and refuse data. The tests build views from
 * lengths, number lists, byte buffers and other views, then read back elements, raw bytes or the
 * thrown text. Most cases turn on the split between a view and the buffer under it: offsets count
 * from the view's first element, subarrays write through to the parent's bytes, and copies do not.
 * The last tests reach the same code by class name through reflection and cover the plain buffer
 * helpers. The fixture registers the classes anew around each test, which the lookups by name
 * depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plat/utils/ArrayBuffer.h"
#include "plat/utils/BytesError.h"
#include "plat/utils/TAError.h"
#include "plat/utils/TypedArray.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"
#include "plat/utils/Registered.h"
#include "runtime/Anon.h"

namespace plat::utils {
namespace {

using testing_::thrownText;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Callers may pass `.get()` of the result straight into a call, since the temporary reference
// lives until that full expression ends. Keeping the raw pointer any longer would leave it
// dangling.
rt::Ref<rt::Array> numbers(std::initializer_list<double> v) {
    auto a = rt::make<rt::Array>();
    for (double d : v) a->push(d);
    return a;
}

// Whether f throws the value TAError.RangeError (the enumeration value, with its qualified text).
template <class F>
bool throwsRangeError(F&& f) {
    try {
        f();
    } catch (const rt::Thrown& t) {
        // Both the thrown value and its text must match. Another thrown value gives false, as does
        // a normal return, while an exception that is not an rt::Thrown passes through and fails
        // the test by itself.
        return t.value() == rt::Dynamic(TAError::value(TAError::RangeError)) && std::string(t.what()) == "TAError.RangeError";
    }
    return false;
}

struct TypedArrayTest : testing_::Registered {};

TEST_F(TypedArrayTest, WriteRules) {
    struct Case {
        const char* name;
        std::vector<double> in;
        std::vector<double> out;
        std::function<std::vector<double>(std::span<const double>)> run;
    };
    // The tag only carries the array type into the lambda, and its value is never read. Each
    // returned function writes the inputs through fromArray and widens the stored elements back to
    // double, so one table can serve integer and floating kinds.
    auto through = [](auto tag) {
        using TA = decltype(tag);
        return [](std::span<const double> in) {
            TA a = TA::fromArray(in);
            std::vector<double> r;
            for (int i = 0; i < a.get_length(); ++i) r.push_back(static_cast<double>(a[i]));
            return r;
        };
    };
    // Integer kinds drop the fraction and then keep the low bits: 300 becomes 300 - 256 = 44 as
    // uint8, 70000.5 becomes 70000 - 65536 = 4464 as uint16, and 3000000000 becomes -1294967296 as
    // int32. The clamped kind limits the integer instead, so 300.7 gives 255 and -3 gives 0.
    // Infinity turns into 0 in the integer kinds, but NaN turns into the lowest int32, whose low
    // byte is 0 and so reads as 0 in uint8. Float32 overflows 1e300 to infinity.
    std::vector<Case> cases = {
        {"clamped", {300.7, -3, 12.9, kNaN, 1.9, kInf, -0.5}, {255, 0, 12, 0, 1, 255 * 0, 0}, through(UInt8ClampedArray())},
        {"uint8", {256, 300, -1, 1.9, kInf, -kInf, kNaN}, {0, 44, 255, 1, 0, 0, 0}, through(UInt8Array())},
        {"uint32", {3000000000.0, -1, kInf}, {3000000000.0, 4294967295.0, 0}, through(UInt32Array())},
        {"int32", {3000000000.0, -kInf, kNaN, 2147483647.9}, {-1294967296, 0, -2147483648.0, 2147483647}, through(Int32Array())},
        {"int8", {128, -129, 255.9}, {-128, 127, -1}, through(Int8Array())},
        {"int16", {32768, -1, 65535}, {-32768, -1, -1}, through(Int16Array())},
        {"uint16", {65536, -1, 70000.5}, {0, 65535, 4464}, through(UInt16Array())},
        {"float32", {0.1, 1e300, -2.5}, {static_cast<double>(0.1f), kInf, -2.5}, through(Float32Array())},
        {"float64", {0.1, kNaN}, {0.1, kNaN}, through(Float64Array())},
    };
    for (const Case& c : cases) {
        std::vector<double> got = c.run(c.in);
        ASSERT_EQ(got.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN compares unequal to itself, so an expected NaN needs its own check.
            if (std::isnan(c.out[i])) EXPECT_TRUE(std::isnan(got[i])) << c.name << " #" << i;
            else EXPECT_EQ(got[i], c.out[i]) << c.name << " #" << i;
        }
    }
    // Infinity into a clamped element: the integer conversion gives 0 first.
    UInt8ClampedArray inf = UInt8ClampedArray::fromArray(std::vector<double>{kInf});
    EXPECT_EQ(inf[0], 0);
}

TEST_F(TypedArrayTest, ElementAccessIsLittleEndianInPlace) {
    auto bytes = Bytes::alloc(8);
    // Offset 4 in 8 bytes leaves room for one element, at bytes 4 to 7. Its lowest byte, 0x44,
    // must land first.
    UInt32Array u = UInt32Array::fromBytes(bytes, 4);
    u.set(0, 0x11223344);
    EXPECT_EQ(bytes->get(4), 0x44);
    EXPECT_EQ(bytes->get(7), 0x11);
    Float64Array d(2);
    d.set(1, -0.25);
    EXPECT_EQ(d[1], -0.25);
    EXPECT_EQ(d[0], 0);  // fresh storage is zero-filled
}

TEST_F(TypedArrayTest, BufferForm) {
    struct Case {
        const char* name;
        // Construction is deferred so that the exception rises inside throwsRangeError and not
        // while the table is built.
        std::function<rt::Ref<ArrayBufferView>()> make;
        bool throws;
        int byteLength, length;
    };
    auto over = [](int n) { return Bytes::alloc(n); };
    // Without a count, the bytes after the offset must be a whole number of elements, so 10 bytes
    // fail for Float32. With a count, spare bytes are allowed: offset 4 and count 1 use 4 of the
    // remaining 6. The offset must be a multiple of the element size, which is why offset 2 fails
    // although 8 bytes remain. The count 0x20000001 times 8 is 0x100000008, which would wrap to 8
    // in 32 bits and seem to fit, so the size has to be worked out more widely.
    std::vector<Case> cases = {
        {"f32 10 bytes", [&] { return Float32Array::fromBytes(over(10)).view; }, true, 0, 0},
        {"f32 offset 2", [&] { return Float32Array::fromBytes(over(10), 2).view; }, true, 0, 0},
        {"f32 offset 4 count 1", [&] { return Float32Array::fromBytes(over(10), 4, 1).view; }, false, 4, 1},
        {"u16 4 bytes", [&] { return UInt16Array::fromBytes(over(4)).view; }, false, 4, 2},
        {"u32 offset 2", [&] { return UInt32Array::fromBytes(over(8), 2).view; }, true, 0, 0},
        {"f64 12 bytes", [&] { return Float64Array::fromBytes(over(12)).view; }, true, 0, 0},
        {"f64 12 bytes count 1", [&] { return Float64Array::fromBytes(over(12), 0, 1).view; }, false, 8, 1},
        {"u16 6 bytes offset 2 count 3", [&] { return UInt16Array::fromBytes(over(6), 2, 3).view; }, true, 0, 0},
        {"negative count", [&] { return UInt16Array::fromBytes(over(6), 0, -1).view; }, true, 0, 0},
        {"count past 32 bits", [&] { return Float64Array::fromBytes(over(16), 8, 0x20000001).view; }, true, 0, 0},
        {"offset past end", [&] { return UInt8Array::fromBytes(over(4), 5).view; }, true, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.throws) {
            EXPECT_TRUE(throwsRangeError(c.make)) << c.name;
            continue;
        }
        auto v = c.make();
        EXPECT_EQ(v->byteLength, c.byteLength) << c.name;
        EXPECT_EQ(v->length, c.length) << c.name;
    }
    // A failing initBuffer leaves the view as it was.
    Float32Array a(2);
    rt::Ref<Bytes> before = a->buffer;
    // The first call has a negative count, and the second needs bytes 8 to 11 of a 10-byte buffer.
    // Both must be refused before any field of the view changes.
    EXPECT_TRUE(throwsRangeError([&] { a->initBuffer(Bytes::alloc(10), 0, -1); }));
    EXPECT_TRUE(throwsRangeError([&] { a->initBuffer(Bytes::alloc(10), 8, 1); }));
    EXPECT_EQ(a->buffer, before);
    EXPECT_EQ(a->byteLength, 8);
    EXPECT_EQ(a->length, 2);
    EXPECT_EQ(thrownText([] { UInt8Array::fromBytes(nullptr); }), "Invalid constructor arguments for UInt8Array");
}

TEST_F(TypedArrayTest, SubarraysShareAndCopiesDoNot) {
    auto bytes = Bytes::alloc(12);
    UInt16Array parent = UInt16Array::fromBytes(bytes, 4);
    // The parent starts at byte 4 and holds four elements. Elements 1 up to but not including 3
    // therefore start at byte 4 + 1 * 2 = 6 and take 4 bytes.
    UInt16Array sub = parent.subarray(1, 3);
    EXPECT_EQ(sub->byteOffset, 6);
    EXPECT_EQ(sub->byteLength, 4);
    EXPECT_EQ(sub->length, 2);
    sub.set(0, 0xBEEF);
    EXPECT_EQ(parent[1], 0xBEEF);
    // toBytes hands back the whole shared buffer, not just the part the view covers, so callers
    // must apply byteOffset themselves.
    EXPECT_EQ(sub.toBytes(), bytes);
    // An end before the start is refused rather than swapped or treated as empty, and so is an end
    // beyond the parent's four elements.
    EXPECT_TRUE(throwsRangeError([&] { parent.subarray(3, 1); }));
    EXPECT_TRUE(throwsRangeError([&] { parent.subarray(0, 5); }));

    UInt16Array copy = UInt16Array::fromView(*sub.view);
    copy.set(0, 1);
    EXPECT_EQ(sub[0], 0xBEEF);
    EXPECT_EQ(copy->byteOffset, 0);
    EXPECT_EQ(copy.toBytes()->length, 6);  // copied to the end of the source buffer
    // Building from a view of a different element kind is not converted but refused.
    EXPECT_EQ(thrownText([&] { Float64Array::fromView(*sub.view); }), "unimplemented");

    // A view of a bufferless view is empty and bufferless.
    UInt16Array empty(0);
    UInt16Array fromEmpty = UInt16Array::fromView(*empty.view);
    EXPECT_FALSE(fromEmpty->buffer);
    EXPECT_EQ(fromEmpty->length, 0);
}

TEST_F(TypedArrayTest, WritesCountFromTheViewsFirstElement) {
    UInt8Array parent(6);
    UInt8Array sub = parent.subarray(2);
    sub->copyFromArray(*numbers({7, 8}));
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(parent[i]);
    EXPECT_EQ(got, (std::vector<int>{0, 0, 7, 8, 0, 0}));

    // Past the view's end: RangeError, nothing written.
    UInt8Array tail = parent.subarray(4, 5);
    // The tail covers only parent[4], so the first of the two values would fit. It must still not
    // be written, which means the range is checked before the first store.
    EXPECT_TRUE(throwsRangeError([&] { tail->copyFromArray(*numbers({1, 2})); }));
    EXPECT_TRUE(throwsRangeError([&] { tail->set(nullptr, numbers({1}).get(), 1); }));
    // Index -1 of this view is parent[1], which lies inside the shared buffer. The bounds are
    // those of the view, so a check against the buffer alone would let this write through.
    EXPECT_TRUE(throwsRangeError([&] { sub->copyFromArray(*numbers({1}), -1); }));
    EXPECT_EQ(parent[4], 0);
    EXPECT_EQ(parent[5], 0);
    EXPECT_EQ(parent[1], 0);

    // A view copied into another kind goes as raw bytes, four per Float32 element.
    Float32Array f = Float32Array::fromArray(std::vector<double>{1.0, -2.0});
    Int8Array target(10);
    Int8Array at2 = target.subarray(2);
    // The two floats take 8 bytes and the view starts at byte 2 of 10, so the copy fits exactly.
    at2->set(f.view.get(), nullptr, 0);
    EXPECT_EQ(std::memcmp(target->buffer->getData() + 2, f->buffer->getData(), 8), 0);
    EXPECT_EQ(target[0], 0);
    // A view that does not fit throws the buffer's OutsideBounds and writes nothing.
    Int8Array small(4);
    std::string text = thrownText([&] { small->set(f.view.get(), nullptr, 0); });
    EXPECT_EQ(text, "OutsideBounds");
    EXPECT_EQ(small[0], 0);
    // An empty source copies nothing, even into a view without a buffer.
    UInt8Array(0)->set(UInt8Array(0).view.get(), nullptr, 0);

    const char* both = "Invalid .set call. either view, or array must be not-null.";
    // Exactly one source must be given, so passing both and passing neither fail with the same
    // text.
    EXPECT_EQ(thrownText([&] { target->set(f.view.get(), numbers({1}).get(), 0); }), both);
    EXPECT_EQ(thrownText([&] { target->set(nullptr, nullptr, 0); }), both);
}

TEST_F(TypedArrayTest, TextsAndOddTypes) {
    EXPECT_EQ(Float32Array(16).toString(), "Float32Array [byteLength:64, length:16]");
    EXPECT_EQ(rt::make<ArrayBufferView>(0, 0)->toString(), "ArrayBufferView [byteLength:0, length:0]");
    EXPECT_EQ(thrownText([] { UInt8ClampedArray::_new(std::nullopt, nullptr, nullptr, {}, nullptr); }),
              "Invalid constructor arguments for UInt8ClampedArray");
    UInt8Array none(0);
    EXPECT_FALSE(none->buffer);
    EXPECT_EQ(none.toString(), "UInt8Array [byteLength:0, length:0]");
    // A view of length zero has no buffer, so even an empty subarray of it fails.
    EXPECT_EQ(thrownText([&] { none.subarray(0); }), "Invalid constructor arguments for UInt8Array");
    // A negative length also gives an empty view, but unlike zero it does get a buffer.
    UInt8Array negative(-3);
    EXPECT_TRUE(negative->buffer);
    EXPECT_EQ(negative->length, 0);

    auto blank = rt::make<ArrayBufferView>(4, 0);
    EXPECT_EQ(thrownText([&] { blank->copyFromArray(*numbers({1})); }), "copyFromArray on a base type ArrayBuffer");
    EXPECT_EQ(thrownText([&] { blank->subarray(0); }), "subarray on a blank ArrayBufferView");
    // A kind number outside the known ones falls back to one byte per element. Copying numbers
    // into such a view stores nothing, and its subarray is null, whereas the blank kind 0 above
    // throws for both.
    auto odd = rt::make<ArrayBufferView>(4, 12);
    EXPECT_EQ(odd->bytesPerElement, 1);
    odd->copyFromArray(*numbers({9}));
    EXPECT_EQ(odd->buffer->get(0), 0);
    EXPECT_FALSE(odd->subarray(0));
    EXPECT_EQ(odd->toString(), "ArrayBufferView [byteLength:4, length:4]");
}

TEST_F(TypedArrayTest, ByName) {
    using testing_::Registered;
    // The seven-argument constructor: the vector form reads "__array" by name.
    auto vec = rt::make<rt::Anon>();
    rt::Reflect::setField(rt::Dynamic(vec), rt::String("__array"), rt::Dynamic(numbers({1, 2, 3})));
    rt::Dynamic v = call("plat.utils._Int32Array.Int32Array_Impl_", "_new", {{}, {}, {}, rt::Dynamic(vec)});
    auto view = v.as<ArrayBufferView>();
    ASSERT_TRUE(view);
    EXPECT_EQ(Int32Array(view)[2], 3);
    EXPECT_EQ(call("plat.utils._Int32Array.Int32Array_Impl_", "get_length", {v}).toInt(), 3);
    const rt::ClassInfo* f64 = rt::Type::resolveClass("plat.utils._Float64Array.Float64Array_Impl_");
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(f64)), "BYTES_PER_ELEMENT").toInt(), 8);
    EXPECT_TRUE(call("plat.utils._Float32Array.Float32Array_Impl_", "toString", {{}}).isNull());
    const rt::ClassInfo* f32 = rt::Type::resolveClass("plat.utils._Float32Array.Float32Array_Impl_");
    // Int32Array answered get_length by name above, but this class has no such static, so the
    // statics reachable by name differ between kinds.
    EXPECT_EQ(f32->findStatic("get_length"), nullptr);
    // The view class by name, and a per-kind subarray alias.
    rt::Dynamic ctorArgs[] = {rt::Dynamic(4), rt::Dynamic(6)};
    auto made = rt::Type::createInstance("plat.utils.ArrayBufferView", ctorArgs);
    rt::Dynamic m = rt::Reflect::field(rt::Dynamic(made), "subarray_plat_utils_UInt16Array");
    rt::Dynamic subArgs[] = {rt::Dynamic(1), rt::Dynamic()};
    // The null end means the end of the view: from element 1 of 4, three elements remain, starting
    // at byte 1 * 2 = 2.
    auto sub = rt::Reflect::callMethod(m, subArgs).as<ArrayBufferView>();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->byteOffset, 2);
    EXPECT_EQ(sub->length, 3);
}

TEST_F(TypedArrayTest, ArrayBufferAndIO) {
    auto ten = Bytes::alloc(10);
    for (int i = 0; i < 10; ++i) ten->set(i, i);
    // A negative start is clamped to 0 and does not count back from the end, so all ten bytes are
    // copied. An end of 100 is likewise cut to 10, and a reversed or out-of-range slice is an
    // empty buffer, never null.
    EXPECT_EQ(ArrayBuffers::slice(*ten, -5)->length, 10);
    auto mid = ArrayBuffers::slice(*ten, 4, 100);
    EXPECT_EQ(mid->length, 6);
    EXPECT_EQ(mid->get(0), 4);
    auto none = ArrayBuffers::slice(*ten, 8, 2);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(ArrayBuffers::slice(*ten, 20)->length, 0);
    EXPECT_FALSE(ArrayBuffers::isView(rt::Dynamic()));
    EXPECT_FALSE(ArrayBuffers::isView(rt::Dynamic(ten)));
    EXPECT_TRUE(ArrayBuffers::isView(rt::Dynamic(UInt8Array(1).view)));
    EXPECT_EQ(ArrayBuffers::_new(std::nullopt)->length, 0);

    auto two = Bytes::alloc(2);
    two->set(0, 0xFE);
    two->set(1, 0xFF);
    // The bytes FE FF read low byte first give 0xFFFE, which as a signed 16-bit number is -2.
    EXPECT_EQ(ArrayBufferIO::getInt16(*two, 0), -2);
    ArrayBufferIO::setInt16(*two, 0, 65535);
    EXPECT_EQ(two->get(0), 0xFF);
    EXPECT_EQ(two->get(1), 0xFF);
    ArrayBufferIO::setInt16_BE(*two, 0, 0x1234);
    EXPECT_EQ(two->get(0), 0x12);
    EXPECT_EQ(ArrayBufferIO::getInt16_BE(*two, 0), 0x1234);
    // By name the reads are checked.
    EXPECT_EQ(thrownText([&] { call("plat.utils.ArrayBufferIO", "getInt16", {rt::Dynamic(two), rt::Dynamic(1)}); }),
              "OutsideBounds");
}

}  // namespace
}  // namespace plat::utils
