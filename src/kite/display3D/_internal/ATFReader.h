#pragma once
// Reads an ATF texture container from a byte array: the signature and length, then a header checked against
// the texture that asks (size and kind), then every compressed block, handed to a callback. Decodes no pixel
// and makes no GL call. Bounds are worked out in 64 bits, so that no length from the file can wrap past a
// check; a block is allocated only after its length fits the data.
#include <cstdint>
#include <functional>

#include "kite/utils/ByteArray.h"

namespace plat::utils {
class Bytes;
}

namespace kite::display3D::_internal {

class ATFReader : public rt::Object {
public:
    // side, level, GPU-format index, level width, level height, block length, the block's bytes.
    using Upload = std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                      const rt::Ref<plat::utils::Bytes>&)>;

    // Checks the signature and the length; leaves the position after the length field.
    ATFReader(const utils::ByteArray::Ref& data, uint32_t byteArrayOffset);

    int32_t atfFormat = 0;
    bool cubeMap = false;
    utils::ByteArray::Ref data;
    int64_t height = 0;
    int32_t mipCount = 0;
    int32_t version = 0;
    int64_t width = 0;

    // Reads and checks the header; true when the data has alpha (format 5).
    bool readHeader(int32_t textureWidth, int32_t textureHeight, bool cubeMap);
    // Calls `upload` for each block of non-zero length, in block order.
    void readTextures(const Upload& upload);

    static uint32_t readUInt24_(utils::ByteArrayData& data);
    static uint32_t readUInt32_(utils::ByteArrayData& data);

    static void registerClass();
};

}  // namespace kite::display3D::_internal
