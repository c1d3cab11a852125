// The reflection tables of ByteArray, Endian and CompressionAlgorithm. ByteArray's operations take the
// array first; those that the array class has under the same name forward to it.
#include "kite/errors/TypeError.h"
#include "kite/utils/ByteArray.h"
#include "kite/utils/CompressionAlgorithm.h"
#include "kite/utils/Endian.h"
#include "plat/app/Future.h"
#include "plat/utils/BytePointerData.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

// Both the `array` option and arrayArg end here, so a bad array gives the same TypeError whether
// the operation is bound directly or forwarded. It does not return, which lets arrayArg
// dereference its pointer right after the test.
[[noreturn]] void nullArray() {
    errors::throwNew<errors::TypeError>(
        rt::String("Error #1009: Cannot access a property or method of a null object reference."));
}
constexpr auto array = rt::badObject<&nullArray>;

// The pointer form of dynamic_cast gives null for a null object and also for an object of another
// class, so passing the wrong kind of object is reported as a null reference too. The result
// refers to the caller's object; no ownership moves.
ByteArrayData& arrayArg(rt::Args a) {
    auto* array = dynamic_cast<ByteArrayData*>(rt::arg(a, 0).asObject());
    if (!array) nullArray();
    return *array;
}

// Drops the array from the front: (array, 5, 2) becomes (5, 2), a view of the same arguments. An
// empty list has no first element to skip, so it is returned as it is.
rt::Args rest(rt::Args a) { return a.empty() ? a : a.subspan(1); }

// The operations that call the array's method of the same name with the arguments after the array.
constexpr const char* kForwarded[] = {
    "clear", "compress", "deflate", "inflate", "readBoolean", "readByte", "readBytes", "readDouble", "readFloat",
    "readInt", "readMultiByte", "readObject", "readShort", "readUTF", "readUTFBytes", "readUnsignedByte",
    "readUnsignedInt", "readUnsignedShort", "uncompress", "writeBoolean", "writeByte", "writeBytes", "writeDouble",
    "writeFloat", "writeInt", "writeMultiByte", "writeObject", "writeShort", "writeUTF", "writeUTFBytes",
    "writeUnsignedInt", "get_endian", "set_endian"};

void registerByteArray() {
    using BA = ByteArray;
    rt::ClassBuilder<BA> b("kite.utils._ByteArray.ByteArray_Impl_");
    // The operations bound one by one here have their own functions. get_bytesAvailable is an
    // instance method of ByteArrayData, so it carries valueFirst to take its object from the first
    // argument. The default byte order accessors also go straight to ByteArrayData, so both tables
    // read and set one shared value.
    b.staticProperty("__bytePointer", &BA::bytePointer_)
        .staticMethod("_new", &BA::_new)
        .staticMethod("fromArrayBuffer", &BA::fromArrayBuffer)
        .staticMethod("fromBytes", &BA::fromBytes)
        .staticMethod("fromBytesData", &BA::fromBytesData)
        .staticMethod("fromFile", &BA::fromFile, rt::onlyStrings)
        .staticMethod("fromPlatBytes", &BA::fromPlatBytes)
        .staticMethod("get", &BA::get, array)
        .staticMethod("loadFromBytes", &BA::loadFromBytes)
        .staticMethod("loadFromFile", &BA::loadFromFile, rt::onlyStrings)
        .staticMethod("set", &BA::set, array)
        .staticMethod("toArrayBuffer", &BA::toArrayBuffer)
        .staticMethod("toBytePointer", &BA::toBytePointer, array)
        .staticMethod("toDataPointer", &BA::toDataPointer, array)
        .staticMethod("toBytes", &BA::toBytes)
        .staticMethod("toBytesData", &BA::toBytesData)
        .staticMethod("toPlatBytes", &BA::toPlatBytes)
        .staticMethod("toString", &BA::toString)
        .staticMethod("get_bytesAvailable", &ByteArrayData::get_bytesAvailable, rt::valueFirst<ByteArrayData>, array)
        .staticMethod("get_defaultEndian", &ByteArrayData::get_defaultEndian)
        .staticMethod("set_defaultEndian", &ByteArrayData::set_defaultEndian, rt::wholeInts)
        .staticMethod("get_defaultObjectEncoding", &BA::get_defaultObjectEncoding)
        .staticMethod("set_defaultObjectEncoding", &BA::set_defaultObjectEncoding)
        .staticMethod("get_length", &BA::get_length)
        .staticMethod("set_length", &BA::set_length, array)
        .staticMethod("get_objectEncoding", &BA::get_objectEncoding, array)
        .staticMethod("set_objectEncoding", &BA::set_objectEncoding, array)
        .staticMethod("get_position", &BA::get_position, array)
        .staticMethod("set_position", &BA::set_position, array);
    for (const char* name : kForwarded) {
        // The lookup happens once, at registration, and its result is dereferenced at once. A name
        // added to kForwarded must therefore already be a method in ByteArrayData's table.
        const rt::MethodInfo* m = rt::Registry::classOf<ByteArrayData>()->findMethod(name);
        // The callable is copied and captured by value, so the lambda needs neither the loop
        // variable nor the MethodInfo later.
        auto call = m->call;
        // Argument conversions stay those of ByteArrayData's own binding, since the same callable
        // runs. A call writeBytes(array, source, 2, 4) becomes writeBytes(source, 2, 4) on the
        // array.
        b.staticMethod(name, [call](rt::Args a) { return call(arrayArg(a), rest(a)); });
    }
}

// The bindings that take a name carry onlyStrings and those that take a numeric code carry
// wholeInts, so each direction of a conversion accepts one kind of argument.
void registerCodes() {
    using E = Endian_Impl_;
    using C = CompressionAlgorithm_Impl_;
    rt::ClassBuilder<E>("kite.utils._Endian.Endian_Impl_")
        .staticConstant("BIG_ENDIAN", Endian::BIG)
        .staticConstant("LITTLE_ENDIAN", Endian::LITTLE)
        .staticMethod("fromPlatEndian", &E::fromPlatEndian)
        .staticMethod("fromString", &E::fromString, rt::onlyStrings)
        .staticMethod("toPlatEndian", &E::toPlatEndian, rt::wholeInts)
        .staticMethod("toString", &E::toString, rt::wholeInts);
    rt::ClassBuilder<C>("kite.utils._CompressionAlgorithm.CompressionAlgorithm_Impl_")
        .staticConstant("DEFLATE", CompressionAlgorithm::DEFLATE)
        .staticConstant("LZMA", CompressionAlgorithm::LZMA)
        .staticConstant("ZLIB", CompressionAlgorithm::ZLIB)
        .staticMethod("fromString", &C::fromString, rt::onlyStrings)
        .staticMethod("toString", &C::toString, rt::wholeInts);
}

}  // namespace

// The forwarding set up here searches ByteArrayData's table, so that table must be obtainable when
// this runs.
void ByteArray::registerClass() {
    registerByteArray();
    registerCodes();
    // The byte order and object encoding defaults are reset by a separate hook that ByteArrayData
    // adds.
    rt::Registry::addResetHook(&ByteArray::dropBytePointer_);
}

}  // namespace kite::utils
