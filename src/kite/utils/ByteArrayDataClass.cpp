// The reflection table of ByteArrayData.
#include "kite/utils/ByteArrayData.h"

#include "kite/errors/TypeError.h"
#include "kite/utils/_internal/Codes.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

// A code by name: a whole number in 32 bits; anything else is none, which picks what every code other
// than 0 and 1 picks (big-endian order, ZLIB), as no conversion to an integer may turn it into one.
using _internal::codeValue;
constexpr auto optCode = _internal::codeOf;

ByteArrayData& self(rt::Object& o) { return static_cast<ByteArrayData&>(o); }

ByteArrayData& target(rt::Args a) {
    auto* t = dynamic_cast<ByteArrayData*>(rt::arg(a, 0).asObject());
    if (!t) errors::throwNew<errors::TypeError>("Parameter bytes must be non-null");
    return *t;
}

const plat::utils::Bytes& bytesArg(rt::Args a) {
    auto* b = dynamic_cast<plat::utils::Bytes*>(rt::arg(a, 0).asObject());
    if (!b) errors::throwNew<errors::TypeError>("Parameter bytes must be non-null");
    return *b;
}

// An interface's members by name: each forwards to the member of that name on the object's own class.
template <class B>
void interfaceMembers(B&& b, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        rt::String name(n);
        if (name == "objectEncoding") {
            auto property = [name](rt::Object& o) -> const rt::PropertyInfo& {
                const rt::PropertyInfo* p = rt::Registry::classOf(o)->findProperty(name.view());
                if (!p) rt::throwValue(rt::String("Invalid field:" + name.str()));
                return *p;
            };
            b.property(
                n, [property](rt::Object& o) { return property(o).get(o); },
                [property, name](rt::Object& o, const rt::Dynamic& v) {
                    const rt::PropertyInfo& p = property(o);
                    if (!p.set) rt::throwValue(rt::String("Invalid field:" + name.str()));
                    p.set(o, v);
                },
                rt::listed);
            continue;
        }
        b.method(n, [name](rt::Object& o, rt::Args a) {
            const rt::MethodInfo* m = rt::Registry::classOf(o)->findMethod(name.view());
            if (!m) rt::throwNullFunction();
            return m->call(o, a);
        });
    }
}

}  // namespace

void ByteArrayData::registerClass() {
    using B = ByteArrayData;
    // A Bytes by name too, once the platform registered its classes.
    rt::ClassBuilder<B> b("kite.utils.ByteArrayData", rt::Registry::classOf<plat::utils::Bytes>());
    b.constructor<int32_t>()
        .field("objectEncoding", &B::objectEncoding)
        .field("position", &B::position)
        .field("length", &B::length)
        .property("bytesAvailable", &B::get_bytesAvailable)
        .method("clear", &B::clear)
        .method("deflate", &B::deflate)
        .method("inflate", &B::inflate)
        .method("readBoolean", &B::readBoolean)
        .method("readByte", &B::readByte)
        .method("readDouble", &B::readDouble)
        .method("readFloat", &B::readFloat)
        .method("readInt", &B::readInt)
        .method("readMultiByte", &B::readMultiByte)
        .method("readObject", &B::readObject)
        .method("readShort", &B::readShort)
        .method("readUTF", &B::readUTF)
        .method("readUTFBytes", &B::readUTFBytes)
        .method("readUnsignedByte", &B::readUnsignedByte)
        .method("readUnsignedInt", &B::readUnsignedInt)
        .method("readUnsignedShort", &B::readUnsignedShort)
        .method("writeBoolean", &B::writeBoolean)
        .method("writeByte", &B::writeByte)
        .method("writeDouble", &B::writeDouble)
        .method("writeFloat", &B::writeFloat)
        .method("writeInt", &B::writeInt)
        .method("writeMultiByte", &B::writeMultiByte)
        .method("writeObject", &B::writeObject)
        .method("writeShort", &B::writeShort)
        .method("writeUTF", &B::writeUTF)
        .method("writeUTFBytes", &B::writeUTFBytes)
        .method("writeUnsignedInt", &B::writeUnsignedInt)
        .staticField("defaultObjectEncoding", &defaultObjectEncoding);
    b.method("compress", [](rt::Object& o, rt::Args a) {
        self(o).compress(optCode(rt::arg(a, 0)));
        return rt::Dynamic();
    });
    b.method("uncompress", [](rt::Object& o, rt::Args a) {
        self(o).uncompress(optCode(rt::arg(a, 0)));
        return rt::Dynamic();
    });
    b.method("readBytes", [](rt::Object& o, rt::Args a) {
        self(o).readBytes(target(a), rt::arg(a, 1).toInt(), rt::arg(a, 2).toInt());
        return rt::Dynamic();
    });
    b.method("writeBytes", &B::writeBytes);
    // Endian codes by name: a whole number in 32 bits, anything else none.
    b.property("endian", &B::get_endian, [](B& s, const rt::Dynamic& v) { s.set_endian(optCode(v)); })
        .staticProperty("defaultEndian", &B::get_defaultEndian, [](const rt::Dynamic& v) { set_defaultEndian(optCode(v)); })
        .method("get_endian", &B::get_endian)
        .method("set_endian", [](B& s, const rt::Dynamic& v) { return s.set_endian(optCode(v)); });
    b.staticMethod("fromBytes", &B::fromBytes);
    b.method("__fromBytes", [](rt::Object& o, rt::Args a) {
        self(o).fromBytes_(bytesArg(a));
        return rt::Dynamic();
    });
    b.method("__resize", &B::resize_);
    b.method("__setData", [](rt::Object& o, rt::Args a) {
        self(o).setData_(bytesArg(a));
        return rt::Dynamic();
    });
    b.staticFunction("get_defaultEndian", [](rt::Args) { return codeValue(get_defaultEndian()); });
    b.staticFunction("set_defaultEndian", [](rt::Args a) { return codeValue(set_defaultEndian(optCode(rt::arg(a, 0)))); });
    interfaceMembers(rt::ClassBuilder<IDataInput>("kite.utils.IDataInput").interface(),
                     {"get_bytesAvailable", "get_endian", "set_endian", "objectEncoding", "readBoolean", "readByte",
                      "readBytes", "readDouble", "readFloat", "readInt", "readMultiByte", "readObject", "readShort",
                      "readUnsignedByte", "readUnsignedInt", "readUnsignedShort", "readUTF", "readUTFBytes"});
    interfaceMembers(rt::ClassBuilder<IDataOutput>("kite.utils.IDataOutput").interface(),
                     {"get_endian", "set_endian", "objectEncoding", "writeBoolean", "writeByte", "writeBytes",
                      "writeDouble", "writeFloat", "writeInt", "writeMultiByte", "writeObject", "writeShort",
                      "writeUnsignedInt", "writeUTF", "writeUTFBytes"});
    rt::Registry::addResetHook([] {
        defaultObjectEncoding = 10;
        defaultEndian_.reset();
    });
}

}  // namespace kite::utils
