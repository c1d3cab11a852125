// The reflection tables of ByteArray, Endian and CompressionAlgorithm. ByteArray's operations take the
// array first; those that the array class has under the same name forward to it.
#include "kite/errors/TypeError.h"
#include "kite/utils/ByteArray.h"
#include "kite/utils/CompressionAlgorithm.h"
#include "kite/utils/Endian.h"
#include "kite/utils/_internal/Codes.h"
#include "plat/app/Future.h"
#include "plat/utils/BytePointerData.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

using _internal::codeValue;
constexpr auto codeArg = _internal::codeOf;

ByteArrayData& arrayArg(rt::Args a) {
    auto* array = dynamic_cast<ByteArrayData*>(rt::arg(a, 0).asObject());
    if (!array) {
        errors::throwNew<errors::TypeError>(
            rt::String("Error #1009: Cannot access a property or method of a null object reference."));
    }
    return *array;
}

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
    b.staticProperty("__bytePointer", &BA::bytePointer_)
        .staticMethod("_new", &BA::_new)
        .staticMethod("fromArrayBuffer", &BA::fromArrayBuffer)
        .staticMethod("fromBytes", &BA::fromBytes)
        .staticMethod("fromBytesData", &BA::fromBytesData)
        .staticFunction("fromFile", [](rt::Args a) { return rt::Dynamic(BA::fromFile(rt::arg(a, 0).asString())); })
        .staticMethod("fromPlatBytes", &BA::fromPlatBytes)
        .staticFunction("get", [](rt::Args a) { return rt::Dynamic(BA::get(arrayArg(a), rt::arg(a, 1).toInt())); })
        .staticMethod("loadFromBytes", &BA::loadFromBytes)
        .staticFunction("loadFromFile", [](rt::Args a) {
            return rt::Dynamic(BA::loadFromFile(rt::arg(a, 0).asString()));
        })
        .staticFunction("set", [](rt::Args a) {
            return rt::Dynamic(BA::set(arrayArg(a), rt::arg(a, 1).toInt(), rt::arg(a, 2).toInt()));
        })
        .staticMethod("toArrayBuffer", &BA::toArrayBuffer)
        .staticFunction("toBytePointer", [](rt::Args a) { return rt::Dynamic(BA::toBytePointer(arrayArg(a))); })
        .staticFunction("toDataPointer", [](rt::Args a) { return rt::Dynamic(BA::toDataPointer(arrayArg(a))); })
        .staticMethod("toBytes", &BA::toBytes)
        .staticMethod("toBytesData", &BA::toBytesData)
        .staticMethod("toPlatBytes", &BA::toPlatBytes)
        .staticMethod("toString", &BA::toString)
        .staticFunction("get_bytesAvailable", [](rt::Args a) {
            return rt::Dynamic(static_cast<double>(arrayArg(a).get_bytesAvailable()));
        })
        .staticFunction("get_defaultEndian", [](rt::Args) { return codeValue(ByteArrayData::get_defaultEndian()); })
        .staticFunction("set_defaultEndian", [](rt::Args a) {
            return codeValue(ByteArrayData::defaultEndian_ = codeArg(rt::arg(a, 0)));
        })
        .staticFunction("get_defaultObjectEncoding", [](rt::Args) { return rt::Dynamic(ByteArrayData::defaultObjectEncoding); })
        .staticFunction("set_defaultObjectEncoding", [](rt::Args a) {
            return rt::Dynamic(ByteArrayData::defaultObjectEncoding = rt::arg(a, 0).toInt());
        })
        .staticMethod("get_length", &BA::get_length)
        .staticFunction("set_length", [](rt::Args a) {
            return rt::Dynamic(BA::set_length(arrayArg(a), rt::arg(a, 1).toInt()));
        })
        .staticFunction("get_objectEncoding", [](rt::Args a) { return rt::Dynamic(arrayArg(a).objectEncoding); })
        .staticFunction("set_objectEncoding", [](rt::Args a) {
            return rt::Dynamic(arrayArg(a).objectEncoding = rt::arg(a, 1).toInt());
        })
        .staticFunction("get_position", [](rt::Args a) { return rt::Dynamic(arrayArg(a).position); })
        .staticFunction("set_position", [](rt::Args a) {
            return rt::Dynamic(arrayArg(a).position = rt::arg(a, 1).toInt());
        });
    for (const char* name : kForwarded) {
        const rt::MethodInfo* m = rt::Registry::classOf<ByteArrayData>()->findMethod(name);
        auto call = m->call;
        b.staticFunction(name, [call](rt::Args a) { return call(arrayArg(a), rest(a)); });
    }
}

void registerCodes() {
    rt::ClassBuilder<Endian_Impl_>("kite.utils._Endian.Endian_Impl_")
        .staticConstant("BIG_ENDIAN", Endian::BIG)
        .staticConstant("LITTLE_ENDIAN", Endian::LITTLE)
        .staticFunction("fromPlatEndian", [](rt::Args a) { return codeValue(Endian_Impl_::fromPlatEndian(rt::arg(a, 0))); })
        .staticFunction("fromString", [](rt::Args a) { return codeValue(Endian_Impl_::fromString(rt::arg(a, 0).asString())); })
        .staticFunction("toPlatEndian", [](rt::Args a) { return Endian_Impl_::toPlatEndian(codeArg(rt::arg(a, 0))); })
        .staticFunction("toString", [](rt::Args a) {
            rt::String s = Endian_Impl_::toString(codeArg(rt::arg(a, 0)));
            return s.isNull() ? rt::Dynamic() : rt::Dynamic(s);
        });
    rt::ClassBuilder<CompressionAlgorithm_Impl_>("kite.utils._CompressionAlgorithm.CompressionAlgorithm_Impl_")
        .staticConstant("DEFLATE", CompressionAlgorithm::DEFLATE)
        .staticConstant("LZMA", CompressionAlgorithm::LZMA)
        .staticConstant("ZLIB", CompressionAlgorithm::ZLIB)
        .staticFunction("fromString", [](rt::Args a) {
            return codeValue(CompressionAlgorithm_Impl_::fromString(rt::arg(a, 0).asString()));
        })
        .staticFunction("toString", [](rt::Args a) {
            rt::String s = CompressionAlgorithm_Impl_::toString(codeArg(rt::arg(a, 0)));
            return s.isNull() ? rt::Dynamic() : rt::Dynamic(s);
        });
}

}  // namespace

void ByteArray::registerClass() {
    registerByteArray();
    registerCodes();
}

}  // namespace kite::utils
