// Arbitrary bytes through every byte-array read, in both byte orders and from any position (negative
// and past the end included), then through readObject with encodings 10 and 12 and uncompress with
// DEFLATE, LZMA and ZLIB. Errors are thrown values; nothing may crash, read outside the storage or
// leave the array inconsistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kite/utils/ByteArrayData.h"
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
    return 0;
}
