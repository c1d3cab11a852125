// BMP is written, never read: the writer takes images whose size, pixel format, alpha flags and pixel
// bytes come from outside data (a decoded file, values set by name). For any of them each BMP type
// writes a file whose header states its own length, or refuses the size; PNG and JPEG writers answer too.
#include <cstddef>
#include <cstdint>

#include "plat/graphics/_internal/BMP.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "plat/utils/Bytes.h"
#include "runtime/Thrown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    using namespace plat::graphics;
    const int32_t width = data[0] % 40, height = data[1] % 40;
    const auto format = static_cast<PixelFormat>(data[2] % 3);
    const size_t pixels = size - 6;
    // The pixel bytes as given, however many there are: fewer or more than the size asks for.
    auto array = plat::graphics::_internal::pixelArray(static_cast<int64_t>(data[3] & 1 ? size_t(width) * height * 4 : pixels));
    for (size_t i = 0; i < static_cast<size_t>(array->byteLength); ++i) array->data()[i] = i < pixels ? data[6 + i] : 0;
    auto buffer = rt::make<ImageBuffer>(array, width, height, data[3] & 2 ? 8 : 32, format);
    buffer->premultiplied = data[4] & 1;
    buffer->transparent = data[4] & 2;
    auto image = rt::make<Image>(buffer, 0, 0, data[5] & 0x80 ? -1 : width, height);
    for (auto type : {plat::graphics::_internal::BMPType::RGB, plat::graphics::_internal::BMPType::BITFIELD,
                      plat::graphics::_internal::BMPType::ICO}) {
        try {
            auto out = plat::graphics::_internal::BMP::encode(*image, type);
            if (!out) __builtin_trap();
            const uint8_t* b = out->getData();
            if (type != plat::graphics::_internal::BMPType::ICO &&
                (out->length < 14 || (b[2] | b[3] << 8 | b[4] << 16 | uint32_t(b[5]) << 24) != uint32_t(out->length)))
                __builtin_trap();
        } catch (const rt::Thrown&) {
        }
    }
    try {
        image->encode(ImageFileFormat::PNG);
        image->encode(ImageFileFormat::JPEG, data[5] % 101);
    } catch (const rt::Thrown&) {
    }
    return 0;
}
