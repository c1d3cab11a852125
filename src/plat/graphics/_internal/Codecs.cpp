#include "plat/_internal/format/Codecs.h"

#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/_internal/graphics/PixelBytes.h"

namespace plat::_internal::format {

using plat::graphics::Image;
using plat::graphics::ImageBuffer;

rt::Ref<Image> prepareForEncoding(const Image& image) {
    if (!image.buffer || (!image.buffer->premultiplied && image.buffer->format == plat::graphics::PixelFormat::RGBA32)) {
        return rt::Ref<Image>(const_cast<Image*>(&image));
    }
    rt::Ref<Image> copy = image.clone();
    copy->set_premultiplied(false);
    copy->set_format(plat::graphics::PixelFormat::RGBA32);
    return copy;
}

rt::Ref<Image> imageFromDecoded(std::optional<backend::native::DecodedImage> decoded) {
    if (!decoded) return nullptr;
    auto data = graphics::pixelArrayOf(std::move(decoded->pixels));
    auto buffer = rt::make<ImageBuffer>(data, decoded->width, decoded->height);
    return rt::make<Image>(buffer);
}

}  // namespace plat::_internal::format
