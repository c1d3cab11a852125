/*
 * Walks an ATF container from front to back, using the position of one shared byte array as its
 * cursor. The constructor finds the layout and stops at the header, readHeader takes the next four
 * bytes, and readTextures reads blocks from there with the version, cubeMap and mipCount the first
 * two set. So they must run in that order, once each, with nothing else moving the array's
 * position in between. A failed check raises IllegalOperationError.
 */
#include "kite/display3D/_internal/ATFReader.h"

#include <algorithm>
#include <cstring>

#include "kite/errors/IllegalOperationError.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

namespace {

[[noreturn]] void fail(const char* message) { errors::throwNew<errors::IllegalOperationError>(message); }

int64_t lengthOf(const utils::ByteArrayData& data) { return data.length; }

// 1 shifted left by the exponent taken modulo 32, in 64 bits: exponent 31 gives 2^31, which no texture
// size equals.
int64_t sizeOf(int32_t exponent) { return int64_t{1} << (exponent & 31); }

// Halves the size once per level, rounding down: 256 at level 3 gives 32. The mip count is a byte,
// so a level can reach 254, and shifting a 64-bit value by 64 or more is undefined; hence the
// cut-off.
int32_t levelSize(int64_t size, int32_t level) { return level >= 63 ? 0 : static_cast<int32_t>(size >> level); }

}  // namespace

ATFReader::ATFReader(const utils::ByteArray::Ref& bytes, uint32_t offset) {
    if (!bytes) fail("ATF signature not found");
    utils::ByteArrayData& d = *bytes;
    // Widened so that adding header offsets or the file's length cannot wrap.
    int64_t o = offset;
    // Past the end, the signature read below runs out of bytes and raises the end-of-file error.
    d.position = static_cast<int32_t>(std::min<int64_t>(o, lengthOf(d)));
    rt::String signature = d.readUTFBytes(3);
    d.position = static_cast<int32_t>(o);
    if (signature != "ATF") fail("ATF signature not found");
    auto byteAt = [&](int64_t i) { return i < INT32_MAX ? utils::ByteArray::get(d, static_cast<int32_t>(i)) : 0; };
    int64_t length;
    // 0xFF at byte 6 marks the longer layout: version in byte 7, a four-byte length from byte 8,
    // header at o + 12. Otherwise the three bytes after the signature are the length and byte 6
    // already starts the header, where 0xFF would mean a cube map of format 127.
    if (byteAt(o + 6) == 0xFF) {
        version = byteAt(o + 7);
        d.position = static_cast<int32_t>(o + 8);
        length = readUInt32_(d);
    } else {
        version = 0;
        d.position = static_cast<int32_t>(o + 3);
        length = readUInt24_(d);
    }
    if (o + length > lengthOf(d)) fail("ATF length exceeds byte array length");
    data = bytes;
}

// The first byte packs two values: 0x85 is a cube map (top bit) of format 5 (low seven bits).
// Sizes are stored as exponents, so 9 stands for 512. An unlisted format is only logged and
// reading goes on.
bool ATFReader::readHeader(int32_t textureWidth, int32_t textureHeight, bool expectCube) {
    utils::ByteArrayData& d = *data;
    int32_t b = d.readUnsignedByte();
    int32_t kind = b >> 7;
    if (expectCube && kind != 1) fail("ATF Cube map expected");
    if (!expectCube && kind != 0) fail("ATF Cube map not expected");
    cubeMap = expectCube;
    atfFormat = b & 0x7F;
    if (atfFormat != 3 && atfFormat != 5)
        plat::utils::Log::warn(rt::Dynamic(rt::String("Only ATF block compressed textures without JPEG-XR+LZMA are supported")));
    width = sizeOf(d.readUnsignedByte());
    height = sizeOf(d.readUnsignedByte());
    if (width != textureWidth || height != textureHeight) fail("ATF width and height dont match");
    mipCount = d.readUnsignedByte();
    return atfFormat == 5;
}

void ATFReader::readTextures(const Upload& upload) {
    utils::ByteArrayData& d = *data;
    int32_t indices = version >= 3 ? 4 : 3;
    int32_t faces = cubeMap ? 6 : 1;
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < mipCount; ++level) {
            for (int32_t index = 0; index < indices; ++index) {
                int64_t length = version == 0 ? readUInt24_(d) : readUInt32_(d);
                if (d.position + length > lengthOf(d)) fail("Block length exceeds ATF file length");
                // An empty block is just its length field; the index still advances, so later
                // blocks keep their format slot.
                if (length == 0) continue;
                auto block = plat::utils::Bytes::alloc(static_cast<int32_t>(length));
                std::memcpy(block->getData(), d.b->bytes.data() + d.position, static_cast<size_t>(length));
                d.position += static_cast<int32_t>(length);
                // Without a callback the walk still checks lengths and moves the position.
                if (upload)
                    upload(face, level, index, levelSize(width, level), levelSize(height, level),
                           static_cast<int32_t>(length), block);
            }
        }
    }
}

// Big-endian: bytes 1, 2, 3 give 0x010203. Each byte is read in its own statement because C++ does
// not fix the order in which the operands of | are evaluated.
uint32_t ATFReader::readUInt24_(utils::ByteArrayData& d) {
    uint32_t v = static_cast<uint32_t>(d.readUnsignedByte()) << 16;
    v |= static_cast<uint32_t>(d.readUnsignedByte()) << 8;
    return v | static_cast<uint32_t>(d.readUnsignedByte());
}

// The cast to unsigned comes before the shift, since a byte of 0x80 or more moved up by 24 does
// not fit a signed 32-bit value.
uint32_t ATFReader::readUInt32_(utils::ByteArrayData& d) {
    uint32_t v = static_cast<uint32_t>(d.readUnsignedByte()) << 24;
    v |= static_cast<uint32_t>(d.readUnsignedByte()) << 16;
    v |= static_cast<uint32_t>(d.readUnsignedByte()) << 8;
    return v | static_cast<uint32_t>(d.readUnsignedByte());
}

void ATFReader::registerClass() {
    rt::ClassBuilder<ATFReader>("kite.display3D._internal.ATFReader")
        .constructor<utils::ByteArray::Ref, uint32_t>()
        .field("atfFormat", &ATFReader::atfFormat)
        .field("cubeMap", &ATFReader::cubeMap)
        .field("data", &ATFReader::data)
        .property("height", &ATFReader::height)
        .field("mipCount", &ATFReader::mipCount)
        .field("version", &ATFReader::version)
        .property("width", &ATFReader::width)
        .method("readHeader", &ATFReader::readHeader)
        .staticMethod("__readUInt24", &readUInt24_)
        .staticMethod("__readUInt32", &readUInt32_);
}

}  // namespace kite::display3D::_internal
