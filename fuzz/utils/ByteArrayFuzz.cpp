// Arbitrary bytes through every byte-array read, in both byte orders and from any position (negative
// and past the end included), then through readObject with encodings 10 and 12 and uncompress with
// DEFLATE, LZMA and ZLIB. Errors are thrown values; nothing may crash, read outside the storage or
// leave the array inconsistent. A last stage drives the byte array type's operations and the array's
// own members by name with hostile arguments: extreme numbers, nulls, text, other arrays and lengths
// that do not match the storage.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "kite/Classes.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/Classes.h"
#include "runtime/Anon.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace {

using kite::utils::ByteArrayData;

rt::Ref<ByteArrayData> arrayOf(const uint8_t* data, size_t size) {
    auto a = rt::make<ByteArrayData>(0);
    for (size_t i = 0; i < size; ++i) a->writeByte(data[i]);
    a->position = 0;
    return a;
}

void check(const ByteArrayData& a) {
    if (a.length > a.length_ && a.length >= 0) std::abort();
    if (static_cast<size_t>(a.length_) > a.b->bytes.size()) std::abort();
}

// Sizes a call may ask for without being refused: beyond this a call would only test the allocator.
constexpr int32_t kLarge = 1 << 16;

bool large(const rt::Dynamic& v) { return (v.isInt() || v.isDouble()) && v.toInt() > kLarge; }

// The operations of the byte array type by name; the array comes first.
constexpr const char* kOperations[] = {
    "_new", "clear", "compress", "fromArrayBuffer", "fromBytes", "fromBytesData", "get", "readBytes",
    "readInt", "readUTF", "readUTFBytes", "readDouble", "readFloat", "readMultiByte", "readObject", "set",
    "set_length", "set_position", "set_endian", "set_objectEncoding", "toBytePointer", "toDataPointer",
    "toString", "uncompress", "writeBytes", "writeByte", "writeInt", "writeDouble", "writeFloat", "writeShort",
    "writeUTF", "writeUTFBytes", "writeMultiByte", "writeObject", "get_bytesAvailable", "get_length",
    "toBytesData"};
// The array's own members and fields by name, with one argument.
constexpr const char* kMembers[] = {"fromBytes_", "setData_", "resize_", "length", "position"};
constexpr size_t kOps = std::size(kOperations) + std::size(kMembers);

bool allocates(std::string_view op) {
    return op == "_new" || op == "set" || op == "set_length" || op == "readBytes" || op == "resize_";
}

void byName(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        plat::registerClasses();
        kite::registerClasses();
        return true;
    }();
    (void)registered;
    rt::Dynamic type(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.utils._ByteArray.ByteArray_Impl_")));
    if (type.isNull()) std::abort();
    rt::Ref<ByteArrayData> slots[3] = {arrayOf(data, size), arrayOf(data, size / 2), rt::make<ByteArrayData>(0)};
    auto value = [&](uint8_t k) -> rt::Dynamic {
        switch (k % 28) {
            case 0: return rt::Dynamic();
            case 1: return INT32_MIN;
            case 2: return INT32_MIN + 1;
            case 3: return -5;
            case 4: return -1;
            case 5: return 0;
            case 6: return 1;
            case 7: return 2;
            case 8: return 3;
            case 9: return 4;
            case 10: return 7;
            case 11: return 64;
            case 12: return INT32_MAX;
            case 13: return INT32_MAX - 3;
            case 14: return std::nan("");
            case 15: return 1e12;
            case 16: return -1e12;
            case 17: return 0.5;
            case 18: return rt::String("x");
            case 19: return rt::String("\xE2\x82\xAC");
            case 20: return rt::Dynamic(plat::utils::Bytes::alloc(3));
            case 21: return rt::Dynamic(rt::make<plat::utils::BytesData>(size_t{2}));
            case 22: return rt::Dynamic(rt::make<rt::Anon>());
            case 23: return true;
            case 24: return 10;
            case 25: return 12;
            default: return rt::Dynamic(slots[k % 3]);
        }
    };
    for (size_t i = 0; i + 4 < size && i < 4 * 48; i += 5) {
        size_t op = data[i] % kOps;
        // Mostly one of the arrays first, sometimes anything.
        rt::Dynamic self = data[i + 1] < 224 ? rt::Dynamic(slots[data[i + 1] % 3]) : value(data[i + 1]);
        std::vector<rt::Dynamic> args = {self, value(data[i + 2]), value(data[i + 3]), value(data[i + 4])};
        auto* array = self.as<ByteArrayData>().get();
        try {
            if (op < std::size(kOperations)) {
                std::string_view name = kOperations[op];
                bool big = large(args[0]) || large(args[1]) || large(args[2]) || large(args[3]);
                if (allocates(name) && big) continue;
                if (name == "readBytes" && array && array->length > kLarge) continue;  // "to the end"
                if (name.starts_with("write") && array && array->position > kLarge) continue;
                rt::Dynamic result = rt::Reflect::callMethod(rt::Reflect::field(type, name), args);
                if (auto made = result.as<ByteArrayData>()) slots[data[i] % 3] = made;
            } else {
                if (!array) continue;
                std::string_view name = kMembers[op - std::size(kOperations)];
                if (name == "length" || name == "position") {
                    rt::Reflect::setField(self, rt::String(name), args[1]);
                } else if (!(name == "resize_" && large(args[1]))) {
                    std::vector<rt::Dynamic> one = {args[1]};
                    rt::Reflect::callMethod(rt::Reflect::field(self, name), one);
                }
            }
        } catch (const rt::Thrown&) {
        }
        // By name the length may be set anywhere; the capacity must stay within the storage.
        for (const auto& a : slots) {
            if (a->length_ < 0 || static_cast<size_t>(a->length_) > a->b->bytes.size()) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    uint8_t mode = data[0];
    int32_t start = static_cast<int8_t>(data[1]);  // -128 .. 127
    data += 2;
    size -= 2;
    auto a = arrayOf(data, size);
    a->set_endian(mode & 1);
    a->position = start;
    auto target = rt::make<ByteArrayData>(0);
    for (size_t step = 0; step < 64; ++step) {
        try {
            switch ((mode + step) % 13) {
                case 0: a->readBoolean(); break;
                case 1: a->readByte(); break;
                case 2: a->readUnsignedByte(); break;
                case 3: a->readShort(); break;
                case 4: a->readUnsignedShort(); break;
                case 5: a->readInt(); break;
                case 6: a->readUnsignedInt(); break;
                case 7: a->readFloat(); break;
                case 8: a->readDouble(); break;
                case 9: a->readUTF(); break;
                case 10: a->readUTFBytes(static_cast<int32_t>(step) - 3); break;
                case 11: a->readBytes(*target, static_cast<int32_t>(step % 5), static_cast<int32_t>(step % 7)); break;
                case 12: a->readMultiByte(static_cast<int32_t>(step % 9), "utf-8"); break;
            }
        } catch (const rt::Thrown&) {
        }
        check(*a);
        check(*target);
    }
    for (int32_t encoding : {10, 12}) {
        auto o = arrayOf(data, size);
        o->objectEncoding = encoding;
        try {
            o->readObject();
        } catch (const rt::Thrown&) {
        }
        check(*o);
    }
    for (int32_t algorithm : {0, 1, 2}) {
        auto c = arrayOf(data, size);
        int32_t before = c->length;
        try {
            c->uncompress(algorithm);
        } catch (const rt::Thrown&) {
            if (c->length != before) std::abort();  // a failure changes nothing
        }
        check(*c);
    }
    byName(data, size);
    return 0;
}
