#include "plat/graphics/ImageBuffer.h"

#include "plat/_internal/graphics/PixelBytes.h"

#include "plat/graphics/ImageChannel.h"
#include "plat/graphics/ImageFileFormat.h"
#include "plat/graphics/ImageType.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics {

ImageBuffer::ImageBuffer(utils::UInt8Array data, int32_t width, int32_t height, int32_t bitsPerPixel,
                         PixelFormat format)
    : bitsPerPixel(bitsPerPixel), data(std::move(data)), format(format), height(height), width(width) {}

rt::Ref<ImageBuffer> ImageBuffer::clone() const {
    // The copy holds the bytes the view covers, in a buffer of its own.
    utils::UInt8Array copy;
    if (data) {
        const uint8_t* first = data->data();
        copy = _internal::graphics::pixelArrayOf(
            first ? std::vector<uint8_t>(first, first + data->byteLength) : std::vector<uint8_t>());
    }
    auto result = rt::make<ImageBuffer>(copy, width, height, bitsPerPixel);
    result->format = format;
    result->premultiplied = premultiplied;
    result->transparent = transparent;
    return result;
}

void ImageBuffer::registerClass() {
    rt::ClassBuilder<ImageBuffer>("plat.graphics.ImageBuffer")
        .factory([](rt::Args a) -> rt::Ref<rt::Object> {
            auto arg = [&](size_t i, int32_t fallback) {
                return a.size() > i && !a[i].isNull() ? a[i].toInt() : fallback;
            };
            return rt::make<ImageBuffer>(utils::UInt8Array(), arg(1, 0), arg(2, 0), arg(3, 32),
                                         static_cast<PixelFormat>(arg(4, 0)));
        })
        .field("bitsPerPixel", &ImageBuffer::bitsPerPixel)
        .field("height", &ImageBuffer::height)
        .field("premultiplied", &ImageBuffer::premultiplied)
        .property("stride", &ImageBuffer::get_stride)
        .field("transparent", &ImageBuffer::transparent)
        .field("width", &ImageBuffer::width);
    rt::registerEnum("plat.graphics.ImageType", {"CANVAS", "DATA", "PLUGIN", "CUSTOM"});
    rt::registerEnum("plat.graphics.ImageChannel", {"RED", "GREEN", "BLUE", "ALPHA"});
    rt::registerEnum("plat.graphics.ImageFileFormat", {"BMP", "JPEG", "PNG"});
}

}  // namespace plat::graphics
