#include "plat/graphics/_internal/BMP.h"

#include <algorithm>

#include "plat/graphics/_internal/Codecs.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace plat::graphics::_internal {

using plat::graphics::Image;

namespace {

struct BmpWriter {
    uint8_t* p;
    void u8(uint32_t v) { *p++ = static_cast<uint8_t>(v); }
    void u16(uint32_t v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(v); u16(v >> 16); }
};

}  // namespace

rt::Ref<Image::Bytes> BMP::encode(const Image& source, std::optional<BMPType> typeArg) {
    // A code outside the three (possible by name) is written as the default rather than overrunning.
    BMPType type = typeArg.value_or(BMPType::RGB);
    if (type != BMPType::BITFIELD && type != BMPType::ICO) type = BMPType::RGB;
    rt::Ref<Image> image = prepareForEncoding(source);
    const int64_t W = std::max<int32_t>(image->width, 0), H = std::max<int32_t>(image->height, 0);
    // A size past the largest image (written by name, or a canvas's) is refused as construction refuses
    // it: its byte count would not fit the output's 32-bit length.
    if (!ImageDataUtil::sizeAllowed(W, H)) rt::throwValue(rt::Dynamic(rt::String("Invalid image size")));

    const int64_t pad = (4 - (3 * W) % 4) % 4;
    const int64_t maskRow = (W + 31) / 32 * 4;  // the AND mask: 1 bit a pixel, rows padded to 4 bytes
    int64_t headerLength = 40, fileHeader = 14, S = 0;
    switch (type) {
        case BMPType::RGB: S = (3 * W + pad) * H; break;
        case BMPType::BITFIELD: headerLength = 108; S = 4 * W * H; break;
        case BMPType::ICO: fileHeader = 0; S = 4 * W * H + maskRow * H; break;
    }
    const int64_t total = fileHeader + headerLength + S;
    auto out = utils::Bytes::alloc(static_cast<int32_t>(total));
    BmpWriter w{out->getData()};
    if (type != BMPType::ICO) {
        w.u8('B');
        w.u8('M');
        w.u32(static_cast<uint32_t>(total));
        w.u16(0);
        w.u16(0);
        w.u32(static_cast<uint32_t>(fileHeader + headerLength));
    }
    w.u32(static_cast<uint32_t>(headerLength));
    w.u32(static_cast<uint32_t>(W));
    w.u32(static_cast<uint32_t>(type == BMPType::ICO ? 2 * H : H));
    w.u16(1);
    w.u16(type == BMPType::RGB ? 24 : 32);
    w.u32(type == BMPType::BITFIELD ? 3 : 0);
    w.u32(static_cast<uint32_t>(S));
    w.u32(0x2E30);
    w.u32(0x2E30);
    w.u32(0);
    w.u32(0);
    if (type == BMPType::BITFIELD) {
        w.u32(0x00FF0000);
        w.u32(0x0000FF00);
        w.u32(0x000000FF);
        w.u32(0xFF000000);
        w.u8(0x20);
        w.u8(0x6E);
        w.u8(0x69);
        w.u8(0x57);
        w.p += 48;  // zeros
    }

    plat::math::Rectangle all(0, 0, static_cast<double>(W), static_cast<double>(H));
    rt::Ref<Image::Bytes> argb = image->getPixels(&all, plat::graphics::PixelFormat::ARGB32);
    const uint8_t* px = argb && argb->length >= 4 * W * H ? argb->getData() : nullptr;
    for (int64_t y = H - 1; y >= 0; --y) {
        for (int64_t x = 0; x < W; ++x) {
            const uint8_t* p = px ? px + (y * W + x) * 4 : nullptr;
            const uint8_t a = p ? p[0] : 0, r = p ? p[1] : 0, g = p ? p[2] : 0, b = p ? p[3] : 0;
            w.u8(b);
            w.u8(g);
            w.u8(r);
            if (type != BMPType::RGB) w.u8(a);
        }
        if (type == BMPType::RGB) w.p += pad;
    }
    // The ICO AND mask stays all zero: every pixel is drawn, its alpha deciding the look.
    return out;
}

void BMP::registerClass() {
    BMPTypes::registerClass();
    rt::ClassBuilder<BMP>("plat._internal.format.BMP").staticMethod("encode", &BMP::encode, rt::skipsMissing);
}

}  // namespace plat::graphics::_internal
