/*
 * Converts between images and JPEG data through the native codec. Encoding prepares the image,
 * checks its window and hands the codec a pointer into the pixel rows; both decoders pass the
 * codec's result through `imageFromDecoded`. Registration makes the encoder and decoders reachable
 * by name.
 */
#include "plat/graphics/_internal/JPEG.h"

#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/graphics/_internal/Codecs.h"
#include "plat/graphics/_internal/ByName.h"
#include "plat/graphics/_internal/ImageDataView.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/system/CFFI.h"
#include "runtime/ClassBuilder.h"

namespace plat::graphics::_internal {

using plat::graphics::Image;
namespace native = plat::_internal::backend::native;

rt::Ref<Image::Bytes> JPEG::encode(const Image& source, int32_t quality) {
    rt::Ref<Image> image = prepareForEncoding(source);
    // Null is the answer both without native support and for a window outside its data; the check
    // also makes the pointer arithmetic below valid.
    if (!system::CFFI::enabled || !ImageDataView::windowInside(*image)) return nullptr;
    const auto& buffer = *image->buffer;
    const int64_t stride = buffer.get_stride();
    // Points at the window's first pixel: with stride 40, offsetX 2 and offsetY 3 it starts at
    // byte 128. The codec also needs the buffer's stride, since rows may be longer than the
    // window.
    const uint8_t* first = buffer.data->data() + int64_t{image->offsetY} * stride + int64_t{image->offsetX} * 4;
    auto bytes = native::plat_jpeg_encode(first, image->width, image->height, stride, quality);
    return bytes ? bytesOf(std::move(*bytes)) : nullptr;
}

rt::Ref<Image> JPEG::decodeBytes(std::span<const uint8_t> bytes, bool decodeData) {
    return imageFromDecoded(native::plat_jpeg_decode_bytes(bytes, decodeData));
}

rt::Ref<Image> JPEG::decodeFile(const rt::String& path, bool decodeData) {
    if (path.isNull()) return nullptr;
    return imageFromDecoded(native::plat_jpeg_decode_file(path.str(), decodeData));
}

void JPEG::registerClass() {
    namespace byname = byname;
    using rt::arg;
    rt::ClassBuilder<JPEG> b("plat._internal.format.JPEG");
    b.staticFunction("encode", [](rt::Args a) {
        const Image* image = byname::image(arg(a, 0));
        return image ? rt::Dynamic(JPEG::encode(*image, byname::integer(a, 1, 0))) : rt::Dynamic();
    });
    byname::addDecoders<JPEG>(b);
}

}  // namespace plat::graphics::_internal
