// The reflection table of ByteArrayData.
#include "kite/utils/ByteArrayData.h"

#include "kite/errors/TypeError.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils {

namespace {

[[noreturn]] void nullBytes() { errors::throwNew<errors::TypeError>("Parameter bytes must be non-null"); }
// Meant for bindings whose C++ parameter is a reference and so has no way to represent null.
constexpr auto bytesArg = rt::badObject<&nullBytes>;

// An interface's members by name: each forwards to the member of that name on the object's own class.
template <class B>
void interfaceMembers(B&& b, std::initializer_list<std::string_view> names) {
    // Each name gets its own closure that looks the member up again on every use, so one interface
    // table serves objects of any class that registers those names.
    for (std::string_view n : names) {
        // An owned copy, captured by value, because the closures run long after this loop has
        // ended.
        rt::String name(n);
        // objectEncoding is a data field with no accessor methods, so it goes through
        // findProperty. The other names, get_endian and set_endian among them, are looked up as
        // methods.
        if (name == "objectEncoding") {
            auto property = [name](rt::Object& o) -> const rt::PropertyInfo& {
                // The search uses the object's runtime class, not the interface, and a class
                // without the field raises the invalid field error.
                const rt::PropertyInfo* p = rt::Registry::classOf(o)->findProperty(name.view());
                if (!p) rt::throwValue(rt::String("Invalid field:" + name.str()));
                return *p;
            };
            b.property(
                n, [property](rt::Object& o) { return property(o).get(o); },
                [property, name](rt::Object& o, const rt::Dynamic& v) {
                    const rt::PropertyInfo& p = property(o);
                    // A property may be registered without a setter; assigning to it gives the
                    // same error as a field that does not exist.
                    if (!p.set) rt::throwValue(rt::String("Invalid field:" + name.str()));
                    p.set(o, v);
                },
                rt::listed);
            continue;
        }
        b.method(n, [name](rt::Object& o, rt::Args a) {
            const rt::MethodInfo* m = rt::Registry::classOf(o)->findMethod(name.view());
            // A class that lacks the method fails at the call, not when the interface is
            // registered.
            if (!m) rt::throwNullFunction();
            return m->call(o, a);
        });
    }
}

}  // namespace

// Registers the array class first, then the two interfaces whose members resolve to tables like
// this one. ByteArray's forwarded operations also find their callables among these methods, so
// renaming or removing one here affects them too.
void ByteArrayData::registerClass() {
    using B = ByteArrayData;
    // A Bytes by name too.
    rt::ClassBuilder<B, plat::utils::Bytes> b("kite.utils.ByteArrayData");
    // `position` and `length` are plain fields, so code working by name can set them to any 32-bit
    // value, negative or beyond the storage. The range checks in the read and write methods depend
    // on this being possible. bytesAvailable has no setter, and the capacity is not among these
    // fields.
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
    // A code by name is a whole number in 32 bits; anything else is none, which picks what every code
    // other than 0 and 1 picks (big-endian order, ZLIB), as no conversion to an integer may turn it into one.
    b.method("compress", &B::compress, rt::wholeInts);
    b.method("uncompress", &B::uncompress, rt::wholeInts);
    b.method("readBytes", &B::readBytes, bytesArg);
    // Has no bytesArg because it takes a pointer, and writeBytes treats null as nothing to write.
    b.method("writeBytes", &B::writeBytes);
    // Endian codes by name: a whole number in 32 bits, anything else none.
    b.property("endian", &B::get_endian, &B::set_endian, rt::accessors, rt::wholeInts)
        .staticProperty("defaultEndian", &B::get_defaultEndian, &B::set_defaultEndian, rt::wholeInts);
    // A null argument is valid here and gives a null result, so this one has no bytesArg either.
    b.staticMethod("fromBytes", &B::fromBytes);
    b.method("__fromBytes", &B::fromBytes_, bytesArg);
    b.method("__resize", &B::resize_);
    b.method("__setData", &B::setData_, bytesArg);
    // The same two functions also back the defaultEndian static property, so both ways of access
    // share one stored value.
    b.staticMethod("get_defaultEndian", &B::get_defaultEndian);
    b.staticMethod("set_defaultEndian", &B::set_defaultEndian, rt::wholeInts);
    // Names in these lists must match the registered names exactly, as they are resolved only when
    // used. Reading and writing both list the byte order accessors and objectEncoding, since one
    // object may be used through either interface.
    interfaceMembers(rt::ClassBuilder<IDataInput>("kite.utils.IDataInput").interface(),
                     {"get_bytesAvailable", "get_endian", "set_endian", "objectEncoding", "readBoolean", "readByte",
                      "readBytes", "readDouble", "readFloat", "readInt", "readMultiByte", "readObject", "readShort",
                      "readUnsignedByte", "readUnsignedInt", "readUnsignedShort", "readUTF", "readUTFBytes"});
    interfaceMembers(rt::ClassBuilder<IDataOutput>("kite.utils.IDataOutput").interface(),
                     {"get_endian", "set_endian", "objectEncoding", "writeBoolean", "writeByte", "writeBytes",
                      "writeDouble", "writeFloat", "writeInt", "writeMultiByte", "writeObject", "writeShort",
                      "writeUnsignedInt", "writeUTF", "writeUTFBytes"});
    // These defaults are static and would otherwise carry over a reset. Clearing the byte order,
    // rather than storing a value, makes the next query pick the machine's order again. Existing
    // arrays keep the settings they copied, and the installed text format functions are left in
    // place.
    rt::Registry::addResetHook([] {
        defaultObjectEncoding = 10;
        defaultEndian_.reset();
    });
}

}  // namespace kite::utils
