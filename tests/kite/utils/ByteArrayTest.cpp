// ByteArray's loaders, pointers, typed request and reflection, with the platform's classes registered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/utils/ByteArray.h"
#include "kite/utils/HTTPRequest_kite_utils_ByteArray.h"
#include "plat/Classes.h"
#include "plat/app/Future.h"
#include "plat/system/System.h"
#include "plat/utils/BytePointerData.h"
#include "plat/utils/DataPointer.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"
#include "runtime/Type.h"

namespace kite::utils {
namespace {

namespace fs = std::filesystem;

// Each test runs against a registry rebuilt from nothing and a temporary directory holding one
// four-byte file. The helpers build arrays byte by byte, turn results into comparable text, and
// reach static functions through reflection, so the same operations can be tested both as direct
// C++ calls and by class and function name.
struct ByteArrayTest : testing::Test {
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share the path, so TearDown must remove it before the next SetUp fills it
    // again.
    fs::path dir = fs::temp_directory_path() / ("kite-bytearray-" + std::to_string(::getpid()));

    void SetUp() override {
        rt::Registry::reset();
        plat::registerClasses();
        kite::registerClasses();
        fs::create_directories(dir);
        // The explicit length 4 matters: built from the literal alone, the string would stop at
        // the zero byte and hold only "ab". The temporary stream closes at the end of this
        // statement, so the file is complete before a test reads it.
        std::ofstream(dir / "data.bin", std::ios::binary) << std::string("ab\0c", 4);
    }
    void TearDown() override {
        rt::Registry::reset();
        fs::remove_all(dir);
    }
    rt::String path(const char* name) const { return rt::String((dir / name).string()); }

    // Starts from an empty array and lets each writeByte extend it, then rewinds, because writing
    // leaves the position at the end. Tests that read from the array or take its pointer rely on
    // starting at position 0.
    static rt::Ref<ByteArrayData> array(std::vector<uint8_t> bytes) {
        auto a = ByteArray::_new(0);
        for (uint8_t b : bytes) a->writeByte(b);
        a->position = 0;
        return a;
    }
    // Passes the length explicitly so that zero bytes survive into the string. A value that is not
    // an array becomes "<null>", which makes a failed load show up as a text mismatch rather than
    // a null dereference.
    static std::string text(const rt::Dynamic& v) {
        auto a = v.as<ByteArrayData>();
        return a ? std::string(reinterpret_cast<const char*>(a->getData()), static_cast<size_t>(a->length)) : "<null>";
    }
    // The request backend reads on a worker when a window runs the loop, and at once otherwise; the
    // result is settled either way by the time the future is asked.
    static rt::Ref<plat::app::Future> settled(rt::Ref<plat::app::Future> f) {
        // The outcome of the wait is not checked here, so each test looks at the future's state or
        // value itself.
        f->ready(5000);
        return f;
    }
    // Looks the function up as a field of the class and calls the value found there. No receiver
    // is passed along, so everything the function needs must be in args.
    rt::Dynamic callStatic(std::string_view cls, std::string_view name, std::vector<rt::Dynamic> args) {
        rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(cls)));
        return rt::Reflect::callMethod(rt::Reflect::field(c, name), args);
    }
    // The operations are static functions over an array, so the array being worked on goes first
    // in args, as in {a, 9, 300} for set.
    rt::Dynamic byName(std::string_view name, std::vector<rt::Dynamic> args) {
        return callStatic("kite.utils._ByteArray.ByteArray_Impl_", name, std::move(args));
    }
};

TEST_F(ByteArrayTest, LoadFromBytesAndFile) {
    auto source = plat::utils::Bytes::ofString(rt::String("hi"));
    auto f = ByteArray::loadFromBytes(source);
    ASSERT_TRUE(f->isComplete);
    auto a = f->value.as<ByteArrayData>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->b, source->b);  // shares the storage
    EXPECT_EQ(a->position, 0);
    // The platform loader hands over new bytes on the same storage: even an array comes back as a new
    // one, at position 0.
    a->position = 1;
    auto again = ByteArray::loadFromBytes(a)->value.as<ByteArrayData>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, a);
    EXPECT_EQ(again->b, a->b);
    EXPECT_EQ(again->position, 0);
    // Null bytes still give a usable future; it is the value inside that is null.
    EXPECT_TRUE(ByteArray::loadFromBytes(nullptr)->value.isNull());

    auto file = settled(ByteArray::loadFromFile(path("data.bin")));
    ASSERT_TRUE(file->isComplete) << file->error.toString().str();
    EXPECT_EQ(text(file->value), std::string("ab\0c", 4));
    auto missing = settled(ByteArray::loadFromFile(path("missing.bin")));
    // A missing file settles the future as an error instead of throwing from loadFromFile, and the
    // message carries the full path.
    ASSERT_TRUE(missing->isError);
    EXPECT_EQ(missing->error.toString().str(), "Cannot load file: " + (dir / "missing.bin").string());
}

TEST_F(ByteArrayTest, TypedRequestGivesByteArrays) {
    auto r = rt::make<HTTPRequest_kite_utils_ByteArray>(path("data.bin"));
    auto f = settled(r->load());
    ASSERT_TRUE(f->isComplete);
    EXPECT_EQ(text(f->value), std::string("ab\0c", 4));
    // The request keeps the same object that the future delivers.
    EXPECT_EQ(r->responseData, f->value);
    auto same = array({1});
    // Unlike loadFromBytes, which wraps an array in a new one, fromBytes hands an existing array
    // straight back.
    EXPECT_EQ(r->fromBytes(same).as<ByteArrayData>(), same);
    EXPECT_TRUE(r->fromBytes(nullptr).isNull());

    // By name: made with the URI alone, loading through the base's load, a byte request by class.
    std::vector<rt::Dynamic> args = {rt::Dynamic(path("data.bin"))};
    rt::Dynamic named(rt::Type::createInstance("plat.net._HTTPRequest_kite_utils_ByteArray", args));
    ASSERT_FALSE(named.isNull());
    EXPECT_TRUE(rt::Type::getClass(named)->isSubclassOf(rt::Registry::findClass("plat.net._HTTPRequest_Bytes")));
    auto loaded = rt::Reflect::callMethod(rt::Reflect::field(named, "load"), {}).as<plat::app::Future>();
    ASSERT_TRUE(loaded);
    settled(loaded);
    EXPECT_EQ(text(loaded->value), std::string("ab\0c", 4));
    std::vector<rt::Dynamic> sameArg = {rt::Dynamic(same)};
    EXPECT_EQ(text(rt::Reflect::callMethod(rt::Reflect::field(named, "fromBytes"), sameArg)), "\x01");
}

TEST_F(ByteArrayTest, OnePointerFollowsTheLatestArray) {
    auto a = array({1, 2, 3, 4, 5, 6, 7, 8});
    auto b = array({9, 9});
    a->position = 6;
    // The offset is taken from the array's position at the time of the call, here 6.
    auto pa = ByteArray::toBytePointer(*a);
    EXPECT_EQ(pa->bytes, rt::Ref<plat::utils::Bytes>(a));
    EXPECT_EQ(pa->offset, 6);
    auto pb = ByteArray::toBytePointer(*b);
    // Both calls return one shared pointer object, so the second call changes what pa describes:
    // it now refers to b at offset 0. A caller must finish with a pointer before asking for the
    // next one.
    EXPECT_EQ(pb, pa);
    EXPECT_EQ(pa->bytes, rt::Ref<plat::utils::Bytes>(b));
    EXPECT_EQ(pa->offset, 0);

    // The address travels as a double and includes the position: the start of the data plus 6 is
    // the seventh byte, whose value is 7.
    double address = ByteArray::toDataPointer(*a);
    EXPECT_EQ(address, static_cast<double>(reinterpret_cast<uintptr_t>(a->getData()) + 6));
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)), 7);
    EXPECT_EQ(pa->bytes, rt::Ref<plat::utils::Bytes>(a));  // toDataPointer re-points it too
    rt::Dynamic cls(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.utils._ByteArray.ByteArray_Impl_")));
    EXPECT_EQ(rt::Reflect::field(cls, "__bytePointer").as<plat::utils::BytePointerData>(), pa);
}

TEST_F(ByteArrayTest, OperationsByName) {
    rt::Dynamic a = byName("_new", {3});
    ASSERT_TRUE(a.as<ByteArrayData>());
    EXPECT_EQ(byName("get_length", {a}).toInt(), 3);
    // Writing at index 9 of a three-byte array grows it to length 10. The call returns the 300 it
    // was given, but the stored byte keeps only the low eight bits, 300 - 256 = 44.
    EXPECT_EQ(byName("set", {a, 9, 300}).toInt(), 300);
    EXPECT_EQ(byName("get", {a, 9}).toInt(), 44);
    EXPECT_EQ(byName("get_length", {a}).toInt(), 10);
    // Code 0 is big endian. The four bytes of writeInt move the position from 0 to 4, leaving 10 -
    // 4 = 6 available.
    byName("set_endian", {a, 0});
    byName("set_position", {a, 0});
    byName("writeInt", {a, 258});
    EXPECT_EQ(byName("get_position", {a}).toInt(), 4);
    EXPECT_EQ(byName("get_bytesAvailable", {a}).toInt(), 6);
    byName("set_position", {a, 0});
    EXPECT_EQ(byName("readInt", {a}).toInt(), 258);
    EXPECT_EQ(byName("get_endian", {a}).toInt(), 0);
    // Shortening the array below its position pulls the position back, here from 4 to 2. That
    // leaves nothing to read, which the readInt expected to throw further down depends on.
    byName("set_length", {a, 2});
    EXPECT_EQ(byName("get_position", {a}).toInt(), 2);
    byName("set_objectEncoding", {a, 12});
    EXPECT_EQ(a.as<ByteArrayData>()->objectEncoding, 12);
    EXPECT_EQ(byName("toBytes", {a}), a);
    EXPECT_EQ(byName("fromBytes", {a}), a);
    // toBytes and fromBytes return the array itself, while fromArrayBuffer makes a different
    // object.
    EXPECT_NE(byName("fromArrayBuffer", {a}), a);
    EXPECT_EQ(byName("toString", {rt::Dynamic(array({0x68, 0x69}))}).toString().str(), "hi");
    // A null array counts as length 0 here, although readInt on null throws.
    EXPECT_EQ(byName("get_length", {rt::Dynamic()}).toInt(), 0);
    // The direct file read answers a missing file with null, where loadFromFile reports an error.
    EXPECT_TRUE(byName("fromFile", {path("missing.bin")}).isNull());
    EXPECT_EQ(text(byName("fromFile", {path("data.bin")})), std::string("ab\0c", 4));
    // An array is a Bytes by name as well.
    EXPECT_TRUE(rt::Type::getClass(a)->isSubclassOf(rt::Registry::findClass("plat.utils.Bytes")));
    std::vector<rt::Dynamic> range = {0, 2};
    EXPECT_EQ(rt::Reflect::callMethod(rt::Reflect::field(byName("fromFile", {path("data.bin")}), "getString"), range)
                  .toString()
                  .str(),
              "ab");
    EXPECT_THROW(byName("readInt", {rt::Dynamic()}), rt::Thrown);  // a null array
    EXPECT_THROW(byName("readInt", {a}), rt::Thrown);               // EOFError passes through

    byName("set_defaultObjectEncoding", {12});
    // Defaults are picked up when an array is created, so a new one is made after each change.
    EXPECT_EQ(ByteArray::_new()->objectEncoding, 12);
    byName("set_defaultEndian", {0});
    EXPECT_EQ(ByteArray::_new()->endian_, 0);
    byName("set_defaultEndian", {rt::Dynamic()});  // null: computed again from the machine
    EXPECT_EQ(byName("get_defaultEndian", {}).toInt(), std::endian::native == std::endian::little ? 1 : 0);
}

// Lengths that do not match the storage, made by name, then handed on and written through: every
// array's capacity stays within its storage and the bytes land where they belong.
TEST_F(ByteArrayTest, LengthsBeyondTheStorageByName) {
    auto field = [](const rt::Dynamic& o, const char* name, rt::Dynamic v) {
        rt::Reflect::setField(o, rt::String(name), std::move(v));
    };
    struct Case {
        const char* name;
        // The fixture comes in as a parameter so the lambdas need not capture it. Those marked [&]
        // capture only to reach the field helper above, which outlives the table's use.
        std::function<rt::Dynamic(ByteArrayTest&)> make;  // the array the write goes to
        // First index of the write. The loop below touches five bytes, at to at + 4; in the last
        // two cases that range starts beyond the block the array was given.
        int32_t at;
    };
    const Case cases[] = {
        {"length field past the capacity, then a view",
         [&](ByteArrayTest& t) {
             rt::Dynamic a = t.byName("_new", {0});
             field(a, "length", 64);
             return t.byName("fromArrayBuffer", {a});
         },
         0},
        {"most negative length, then a view",
         [](ByteArrayTest& t) {
             rt::Dynamic a = t.byName("_new", {2});
             t.byName("set_length", {a, INT32_MIN});
             return t.byName("fromArrayBuffer", {a});
         },
         0},
        {"a smaller block taken over, then a view",
         [](ByteArrayTest& t) {
             rt::Dynamic a = t.byName("_new", {10});
             std::vector<rt::Dynamic> block = {rt::Dynamic(plat::utils::Bytes::alloc(3))};
             rt::Reflect::callMethod(rt::Reflect::field(a, "__setData"), block);
             return t.byName("fromArrayBuffer", {a});
         },
         4},
        {"a view of an array whose length passes its block",
         [&](ByteArrayTest& t) {
             rt::Dynamic a = t.byName("_new", {0});
             field(a, "length", 64);
             rt::Dynamic v = t.byName("_new", {0});
             std::vector<rt::Dynamic> from = {a};
             rt::Reflect::callMethod(rt::Reflect::field(v, "__fromBytes"), from);
             return v;
         },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Dynamic v = c.make(*this);
        // The raw pointer stays valid because v holds a reference for the whole iteration.
        auto* a = v.as<ByteArrayData>().get();
        ASSERT_TRUE(a);
        // Both sides are widened to a signed 64-bit type, so a negative length is not turned into
        // a huge unsigned number by the comparison.
        EXPECT_LE(static_cast<int64_t>(a->length_), static_cast<int64_t>(a->b->bytes.size()));
        byName("set_endian", {v, 0});
        byName("set_position", {v, c.at});
        // In big endian order this stores 1, 2, 3, 4 from c.at onwards, and the set after it adds
        // 5. Index c.at + i must therefore read i + 1; with at = 4, index 8 holds 5.
        byName("writeInt", {v, 0x01020304});
        byName("set", {v, c.at + 4, 5});
        ASSERT_LE(static_cast<int64_t>(a->length_), static_cast<int64_t>(a->b->bytes.size()));
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(byName("get", {v, c.at + i}).toInt(), i + 1);
    }

    // A block read into a target whose length passes its storage grows the storage first.
    auto target = ByteArray::_new(0);
    field(rt::Dynamic(target), "length", 64);
    rt::Dynamic source(array({1, 2, 3, 4}));
    // Copies four bytes to indices 50 to 53. That lies inside the claimed length of 64 but outside
    // the storage of an array created empty, so the length alone cannot show that there is room.
    byName("readBytes", {source, rt::Dynamic(target), 50, 4});
    ASSERT_LE(static_cast<int64_t>(target->length_), static_cast<int64_t>(target->b->bytes.size()));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ByteArray::get(*target, 50 + i), i + 1);
}

TEST_F(ByteArrayTest, EndianAndCompressionCodesByName) {
    auto endian = [&](std::string_view name, rt::Dynamic v) {
        return callStatic("kite.utils._Endian.Endian_Impl_", name, {v});
    };
    auto platEndian = [](int32_t index) { return rt::Dynamic(plat::system::Endian::value(index)); };
    EXPECT_EQ(endian("fromPlatEndian", platEndian(plat::system::Endian::LITTLE)).toInt(), 1);
    EXPECT_EQ(endian("fromPlatEndian", platEndian(plat::system::Endian::BIG)).toInt(), 0);
    // The plain number 0 is refused even though it is the code for big endian: this direction
    // accepts the platform's enum values only.
    EXPECT_TRUE(endian("fromPlatEndian", 0).isNull());
    EXPECT_TRUE(endian("fromPlatEndian", rt::Dynamic()).isNull());
    EXPECT_EQ(endian("toPlatEndian", 1).asEnum(), plat::system::Endian::value(plat::system::Endian::LITTLE));
    // Whole numbers held as doubles work as codes. A number without a matching code, such as 2 or
    // 0.5, gives null, and so does the string "0", which is not parsed.
    EXPECT_EQ(endian("toPlatEndian", 0.0).asEnum(), plat::system::Endian::value(plat::system::Endian::BIG));
    EXPECT_TRUE(endian("toPlatEndian", 2).isNull());
    EXPECT_EQ(endian("toString", 1.0).toString().str(), "littleEndian");
    EXPECT_TRUE(endian("toString", 0.5).isNull());
    EXPECT_TRUE(endian("toString", "0").isNull());
    EXPECT_EQ(endian("fromString", "bigEndian").toInt(), 0);
    auto c = rt::Dynamic(const_cast<rt::ClassInfo*>(
        rt::Registry::findClass("kite.utils._CompressionAlgorithm.CompressionAlgorithm_Impl_")));
    // The constants can also be read by name as fields of the class.
    EXPECT_EQ(rt::Reflect::field(c, "LZMA").toInt(), 1);
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(const_cast<rt::ClassInfo*>(
                                     rt::Registry::findClass("kite.utils._Endian.Endian_Impl_"))),
                                 "LITTLE_ENDIAN")
                  .toInt(),
              1);
    EXPECT_EQ(callStatic("kite.utils._CompressionAlgorithm.CompressionAlgorithm_Impl_", "toString", {2}).toString().str(),
              "zlib");
    // An unknown algorithm name gives null rather than an exception.
    EXPECT_TRUE(callStatic("kite.utils._CompressionAlgorithm.CompressionAlgorithm_Impl_", "fromString", {"gzip"}).isNull());
}

}  // namespace
}  // namespace kite::utils
