#include "plat/graphics/ImageBuffer.h"

#include "plat/graphics/_internal/PixelBytes.h"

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
        copy = plat::graphics::_internal::pixelArrayOf(
            first ? std::vector<uint8_t>(first, first + data->byteLength) : std::vector<uint8_t>());
    }
    auto result = rt::make<ImageBuffer>(copy, width, height, bitsPerPixel);
    result->format = format;
    result->premultiplied = premultiplied;
    result->transparent = transparent;
    return result;
}

void ImageBuffer::registerClass() {
    using B = ImageBuffer;
    rt::ClassBuilder<B> b("plat.graphics.ImageBuffer");
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
        auto integer = [&](size_t i, int32_t fallback) {
            return a.size() > i && !a[i].isNull() ? a[i].toInt() : fallback;
        };
        return rt::make<B>(utils::UInt8Array(rt::arg(a, 0).as<utils::ArrayBufferView>()), integer(1, 0),
                           integer(2, 0), integer(3, 32), static_cast<PixelFormat>(integer(4, 0)));
    });
    auto& props = b.info().properties;
    b.field("bitsPerPixel", &B::bitsPerPixel);
    props.push_back(rt::PropertyInfo{
        rt::String("data"), [](rt::Object& o) { return rt::Dynamic(static_cast<B&>(o).data.view); },
        [](rt::Object& o, const rt::Dynamic& v) {
            static_cast<B&>(o).data = utils::UInt8Array(v.as<utils::ArrayBufferView>());
        },
        true});
    b.field("format", &B::format)
        .field("height", &B::height)
        .field("premultiplied", &B::premultiplied)
        .property("src", &B::get_src, &B::set_src, true)
        .property("stride", &B::get_stride, nullptr, true)
        .field("transparent", &B::transparent)
        .field("width", &B::width)
        .field("__srcCustom", &B::srcCustom_)
        .method("clone", &B::clone)
        .method("get_stride", &B::get_stride)
        .method("get_src", &B::get_src)
        .method("set_src", &B::set_src);
    rt::registerEnum("plat.graphics.ImageType", {"CANVAS", "DATA", "PLUGIN", "CUSTOM"});
    rt::registerEnum("plat.graphics.ImageChannel", {"RED", "GREEN", "BLUE", "ALPHA"});
    rt::registerEnum("plat.graphics.ImageFileFormat", {"BMP", "JPEG", "PNG"});
}

}  // namespace plat::graphics
