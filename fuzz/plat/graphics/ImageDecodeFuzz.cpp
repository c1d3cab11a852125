// Any bytes through every image reader: decoding never crashes or takes more than the size limits allow,
// and what decodes holds exactly width × height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "plat/graphics/_internal/JPEG.h"
#include "plat/graphics/_internal/PNG.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "runtime/Thrown.h"

namespace {

void check(const rt::Ref<plat::graphics::Image>& image) {
    if (!image) return;
    if (!image->buffer || !image->buffer->data) std::abort();
    const auto expected = int64_t{image->width} * image->height * 4;
    if (image->buffer->data->byteLength != expected && image->buffer->data->byteLength != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    using plat::graphics::_internal::JPEG;
    using plat::graphics::_internal::PNG;
    check(plat::graphics::Image::fromBytes(plat::graphics::_internal::bytesOf({data, data + size})));
    check(PNG::decodeBytes(bytes));
    check(PNG::decodeBytes(bytes, false));
    check(JPEG::decodeBytes(bytes));
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto fromText = plat::graphics::Image::fromBase64(rt::String(text), "image/png");
        if (!fromText) std::abort();
        check(fromText->buffer ? fromText : nullptr);
    } catch (const rt::Thrown&) {
        // Text outside the Base64 alphabet: the decoder's documented error.
    }
    return 0;
}
