/*
 * Builds pixel buffers, makes independent copies of them and exposes them to access by name. A
 * copy gets its own bytes first and then the settings, so later pixel writes on either side stay
 * apart. Registration routes the layout fields through accessors, because a write by name must
 * raise the layout epoch just as a direct write does.
 */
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
    // The copy holds the bytes the view covers (as far as its storage holds them), in a buffer of its own.
    utils::UInt8Array copy;
    // A buffer without data gives a copy without data. A view that is present but has no bytes
    // behind it gives an empty array instead.
    if (data) {
        const uint8_t* first = data->data();
        copy = plat::graphics::_internal::pixelArrayOf(
            first ? std::vector<uint8_t>(first, first + data->storedLength()) : std::vector<uint8_t>());
    }
    auto result = rt::make<ImageBuffer>(copy, width, height, bitsPerPixel);
    // The constructor takes no alpha flags, so they are set afterwards; otherwise a premultiplied
    // buffer would yield a copy marked as straight.
    result->format = format;
    result->premultiplied = premultiplied;
    result->transparent = transparent;
    return result;
}

namespace {
// Layout fields are written by name through the field, so a write raises the layout epoch.
template <auto Member>
using M = utils::LayoutMember<Member>;
}  // namespace

void ImageBuffer::registerClass() {
    using B = ImageBuffer;
    // The two constructor defaults stand for bitsPerPixel and format. Stride has no setter, since
    // it is computed from width and bitsPerPixel at each read.
    rt::ClassBuilder<B>("plat.graphics.ImageBuffer")
        .constructor<utils::UInt8Array, int32_t, int32_t, int32_t, PixelFormat>(rt::defaults(32, PixelFormat::RGBA32))
        .property("bitsPerPixel", &M<&B::bitsPerPixel>::get, &M<&B::bitsPerPixel>::set, rt::listed)
        .property("data", &M<&B::data>::get, &M<&B::data>::set, rt::listed)
        .property("format", &M<&B::format>::get, &M<&B::format>::set, rt::listed)
        .property("height", &M<&B::height>::get, &M<&B::height>::set, rt::listed)
        .property("premultiplied", &M<&B::premultiplied>::get, &M<&B::premultiplied>::set, rt::listed)
        .property("src", &B::get_src, &B::set_src, rt::listed, rt::accessors)
        .property("stride", &B::get_stride, rt::listed, rt::accessors)
        .property("transparent", &M<&B::transparent>::get, &M<&B::transparent>::set, rt::listed)
        .property("width", &M<&B::width>::get, &M<&B::width>::set, rt::listed)
        .field("__srcCustom", &B::srcCustom_)
        .method("clone", &B::clone);
    // These enums are registered along with the buffer class, so code that looks them up by name
    // needs this call to have run.
    rt::registerEnum<ImageType>();
    rt::registerEnum<ImageChannel>();
    rt::registerEnum<ImageFileFormat>();
}

}  // namespace plat::graphics
