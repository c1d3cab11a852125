/*
 * Brings images into the form encoders read, and wraps decoded pixels in a buffer and an image.
 */
#include "plat/graphics/_internal/Codecs.h"

#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/graphics/_internal/PixelBytes.h"

namespace plat::graphics::_internal {

using plat::graphics::Image;
using plat::graphics::ImageBuffer;

rt::Ref<Image> prepareForEncoding(const Image& image) {
    if (!image.buffer || (!image.buffer->premultiplied && image.buffer->format == plat::graphics::PixelFormat::RGBA32)) {
        // Hands back the caller's own image with const cast away, so encoders must only read it.
        // An image without a buffer takes this way too.
        return rt::Ref<Image>(const_cast<Image*>(&image));
    }
    rt::Ref<Image> copy = image.clone();
    copy->set_premultiplied(false);
    copy->set_format(plat::graphics::PixelFormat::RGBA32);
    return copy;
}

rt::Ref<Image> imageFromDecoded(std::optional<plat::_internal::backend::native::DecodedImage> decoded) {
    if (!decoded) return nullptr;
    // Moves the pixels out; only width and height are read from decoded afterwards.
    auto data = pixelArrayOf(std::move(decoded->pixels));
    auto buffer = rt::make<ImageBuffer>(data, decoded->width, decoded->height);
    return rt::make<Image>(buffer);
}

}  // namespace plat::graphics::_internal
