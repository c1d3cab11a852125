// Construction, decoding, encoding and the properties of images.
#include "plat/graphics/Image.h"

#include <cstring>

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/ImageCodec.h"
#include "plat/graphics/_internal/BMP.h"
#include "plat/graphics/_internal/JPEG.h"
#include "plat/graphics/_internal/PNG.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/_internal/format/Base64.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/app/Future.h"
#include "plat/graphics/HTTPRequest_plat_graphics_Image.h"
#include "plat/system/CFFI.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace plat::graphics {

using plat::graphics::_internal::ImageDataUtil;
namespace native = plat::_internal::backend::native;

// A given buffer takes precedence: the colour is then ignored and only sizes of -1 are filled in
// from it. So a 64 × 32 buffer with width 20 and height -1 gives a 20 × 32 window. Without a
// buffer, the kind decides what storage is made.
Image::Image(rt::Ref<ImageBuffer> buffer_, int32_t offsetX_, int32_t offsetY_, int32_t width_, int32_t height_,
             std::optional<int32_t> color, ImageType type_)
    : height(height_), offsetX(offsetX_), offsetY(offsetY_), type(type_), width(width_) {
    if (buffer_) {
        buffer = std::move(buffer_);
        if (width == -1) width = buffer->width;
        if (height == -1) height = buffer->height;
        return;
    }
    // The default sizes of -1 end here, leaving an image without a buffer. The decoding factories
    // start from such an image, and fromImageBuffer_ later replaces the -1 sizes with the decoded
    // ones.
    if (width < 1 || height < 1) return;
    switch (type) {
        case ImageType::DATA: {
            // The size must pass before anything is allocated. A 100 × 50 image then asks for 100
            // × 50 × 4 = 20000 bytes.
            if (!ImageDataUtil::sizeAllowed(width, height)) {
                rt::throwValue(rt::Dynamic(rt::String("Invalid image size")));
            }
            auto data = plat::graphics::_internal::pixelArray(int64_t{width} * height * 4);
            buffer = rt::make<ImageBuffer>(data, width, height);
            break;
        }
        // A canvas buffer records its size but holds no pixel bytes.
        case ImageType::CANVAS: buffer = rt::make<ImageBuffer>(utils::UInt8Array(), width, height); break;
        default: return;
    }
    // Colour 0 needs no fill because the new pixels are already zero.
    if (color && *color != 0) {
        math::Rectangle all(0, 0, width, height);
        fillRect(&all, *color);
    }
}

Image::~Image() { utils::LayoutEpoch::raise(); }

// The pixels are copied through ImageBuffer::clone, so writes to the copy do not reach this image
// or others sharing its buffer. The window, kind and version carry over, while dirty, x and y
// start at their defaults.
rt::Ref<Image> Image::clone() const {
    if (buffer) {
        auto copy = rt::make<Image>(buffer->clone(), offsetX, offsetY, width, height, std::nullopt, type);
        copy->version = version;
        return copy;
    }
    // The constructor applies its own rules here: a DATA image of at least 1 × 1 without a buffer
    // comes back with newly allocated zeroed pixels, and its version starts at 0.
    return rt::make<Image>(nullptr, offsetX, offsetY, width, height, std::nullopt, type);
}

// Only JPEG uses the quality; a format other than BMP or JPEG is written as PNG.
rt::Ref<utils::Bytes> Image::encode(ImageFileFormat format, int32_t quality) const {
    switch (format) {
        case ImageFileFormat::BMP: return plat::graphics::_internal::BMP::encode(*this);
        case ImageFileFormat::JPEG: return plat::graphics::_internal::JPEG::encode(*this, quality);
        default: return plat::graphics::_internal::PNG::encode(*this);
    }
}

// --- decoding ---

namespace {

// A new buffer over decoded pixels, RGBA32, straight, transparent.
rt::Ref<ImageBuffer> bufferOf(native::DecodedImage&& decoded) {
    auto data = plat::graphics::_internal::pixelArrayOf(std::move(decoded.pixels));
    return rt::make<ImageBuffer>(data, decoded.width, decoded.height);
}

}  // namespace

// A failed decode returns before any field is written, so the image keeps its earlier buffer and
// size and the callback is not called. On success the callback runs before this method returns,
// with the buffer already in place.
bool Image::fromBytes_(std::span<const uint8_t> bytes, const rt::Callback<void(rt::Ref<Image>)>* onComplete) {
    auto decoded = native::plat_image_load_bytes(bytes);
    if (!decoded) return false;
    fromImageBuffer_(bufferOf(std::move(*decoded)));
    if (onComplete && *onComplete) (*onComplete)(rt::Ref<Image>(this));
    return true;
}

bool Image::fromFile_(const rt::String& path, const rt::Callback<void(rt::Ref<Image>)>* onComplete) {
    // With CFFI disabled no file is opened, and the caller sees the same false as for a file that
    // does not decode.
    if (!system::CFFI::enabled || path.isNull()) return false;
    auto decoded = native::plat_image_load_file(path.str());
    if (!decoded) return false;
    fromImageBuffer_(bufferOf(std::move(*decoded)));
    if (onComplete && *onComplete) (*onComplete)(rt::Ref<Image>(this));
    return true;
}

// The type is not consulted; the format is found from the decoded bytes. The result of fromBytes_
// is dropped, so a caller can recognise failure only by the buffer being unchanged.
void Image::fromBase64_(const rt::String& base64, const rt::String& /*type*/) {
    if (base64.isNull()) return;
    rt::Ref<utils::Bytes> bytes = plat::_internal::format::Base64::decode(base64);
    if (bytes) fromBytes_(bytes->span());
}

// The size is adopted only while it is still -1. An image already 64 wide stays 64 wide when a
// 128-wide buffer arrives, and so shows a part of it. A null buffer detaches the old one and
// leaves the size alone.
void Image::fromImageBuffer_(rt::Ref<ImageBuffer> buffer_) {
    buffer = std::move(buffer_);
    if (!buffer) return;
    if (width == -1) width = buffer->width;
    if (height == -1) height = buffer->height;
}

rt::Ref<Image> Image::fromBytes(const rt::Ref<Bytes>& bytes) {
    if (!bytes) return nullptr;
    auto image = rt::make<Image>();
    return image->fromBytes_(bytes->span()) ? image : nullptr;
}

rt::Ref<Image> Image::fromFile(const rt::String& path) {
    if (path.isNull()) return nullptr;
    auto image = rt::make<Image>();
    return image->fromFile_(path) ? image : nullptr;
}

rt::Ref<Image> Image::fromBase64(const rt::String& base64, const rt::String& type) {
    if (base64.isNull()) return nullptr;
    auto image = rt::make<Image>();
    image->fromBase64_(base64, type);
    return image;
}

rt::Ref<Image> Image::fromBitmapData(const rt::Dynamic& bitmapData) {
    if (bitmapData.isNull()) return nullptr;
    return rt::Reflect::field(bitmapData, "image").as<Image>();
}

rt::Ref<Image> Image::fromCanvas(const rt::Dynamic& canvas) {
    if (canvas.isNull()) return nullptr;
    // The object's size goes into the buffer, and the image is then made with -1 sizes so that the
    // constructor copies them: a 300 × 150 canvas gives a 300 × 150 image.
    auto buffer = rt::make<ImageBuffer>(utils::UInt8Array(), rt::Reflect::field(canvas, "width").toInt(),
                                        rt::Reflect::field(canvas, "height").toInt());
    buffer->set_src(rt::Ref<rt::Object>(canvas.asObject()));
    return rt::make<Image>(buffer, 0, 0, -1, -1, std::nullopt, ImageType::CANVAS);
}

// --- futures ---

rt::Ref<app::Future> Image::loadFromBytes(const rt::Ref<Bytes>& bytes) {
    // Null is answered at once without a worker. Otherwise the work captures the reference by
    // value, which keeps the bytes alive until it has run.
    if (!bytes) return app::Future::withValue(rt::Dynamic());
    // The worker decodes and builds the image; the bytes are only read while it runs.
    return rt::make<app::Future>(app::Future::Work([bytes] { return rt::Dynamic(fromBytes(bytes)); }), true);
}

rt::Ref<app::Future> Image::decodeBytes(const rt::Ref<Bytes>& bytes) {
    if (!bytes) return app::Future::withValue(rt::Dynamic());
    return rt::make<app::Future>(app::Future::Work([bytes] {
        // The decoder leaves its reason on this worker thread.
        native::plat_clear_error();
        // The error was cleared just before, so a reason found after this call comes from this
        // decode and not from an earlier task on the same thread.
        if (rt::Ref<Image> image = fromBytes(bytes)) return rt::Dynamic(image);
        const std::string reason = native::plat_get_error();
        // Throwing inside the work is what fails the future; returning null would complete it, as
        // loadFromBytes does.
        rt::throwValue(rt::Dynamic(rt::String(reason.empty() ? "Unsupported image format" : reason)));
    }), true);
}

rt::Ref<app::Future> Image::loadFromFile(const rt::String& path) {
    if (path.isNull()) return app::Future::withValue(rt::Dynamic());
    auto request = rt::make<net::HTTPRequest_plat_graphics_Image>();
    // The request has already passed the bytes through its fromBytes, so the result here is an
    // image or null, and this step turns the null into a failure.
    return request->load(path)->then(app::Future::Next([](rt::Dynamic result) {
        // A file that does not decode fails with the empty text: decoding failures carry no message.
        if (result.as<Image>()) return app::Future::withValue(result);
        return app::Future::withError(rt::Dynamic(rt::String("")));
    }));
}

// The text is decoded on the calling thread; only the image decoding goes to a worker. The type is
// tested for null but otherwise unused.
rt::Ref<app::Future> Image::loadFromBase64(const rt::String& base64, const rt::String& type) {
    if (base64.isNull() || type.isNull()) return app::Future::withValue(rt::Dynamic());
    return loadFromBytes(plat::_internal::format::Base64::decode(base64));
}

bool Image::isGIF_(const Bytes* bytes) {
    if (!bytes || bytes->length < 6) return false;
    return std::memcmp(bytes->getData(), "GIF87a", 6) == 0 || std::memcmp(bytes->getData(), "GIF89a", 6) == 0;
}

// Tests the start marker FF D8 and the end marker FF D9 in the last two bytes, so a truncated file
// or one with bytes after the end marker is not recognised. The minimum of 4 keeps the two pairs
// from overlapping.
bool Image::isJPG_(const Bytes* bytes) {
    if (!bytes || bytes->length < 4) return false;
    const uint8_t* b = bytes->getData();
    const size_t n = bytes->length;
    return b[0] == 0xFF && b[1] == 0xD8 && b[n - 2] == 0xFF && b[n - 1] == 0xD9;
}

bool Image::isPNG_(const Bytes* bytes) {
    static constexpr uint8_t sig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes && bytes->length >= 8 && std::memcmp(bytes->getData(), sig, 8) == 0;
}

// Bytes 4 to 7, the RIFF size field, are skipped unchecked. A bare 12-byte header is refused
// because at least 16 bytes are required.
bool Image::isWebP_(const Bytes* bytes) {
    return bytes && bytes->length >= 16 && std::memcmp(bytes->getData(), "RIFF", 4) == 0 &&
           std::memcmp(bytes->getData() + 8, "WEBP", 4) == 0;
}

// --- properties ---

utils::UInt8Array Image::set_data(utils::UInt8Array value) {
    // The new array replaces the storage for every image sharing this buffer, and its length is
    // not compared with the size.
    if (buffer) buffer->data = value;
    return value;
}

PixelFormat Image::set_format(PixelFormat value) {
    if (!buffer) return value;
    // The pixels are converted while buffer->format still names their old order; changing the
    // field first would lose it. Other kinds only get the new value.
    if (value != buffer->format && type == ImageType::DATA) ImageDataUtil::setFormat(*this, value);
    buffer->format = value;
    return value;
}

bool Image::get_powerOfTwo() const {
    if (!buffer) return false;
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. The sizes tested are
    // the buffer's, not the window's.
    auto pow2 = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
    return pow2(buffer->width) && pow2(buffer->height);
}

bool Image::set_powerOfTwo(bool value) {
    if (!buffer || value == get_powerOfTwo()) return value;
    // Rounds up by doubling: 100 gives 128 and 64 stays 64. The 64-bit result matters above 2^30,
    // where the next power, 2^31, does not fit an int32_t.
    auto next = [](int32_t v) {
        int64_t p = 1;
        while (p < v) p *= 2;
        return p;
    };
    const int64_t w = next(buffer->width), h = next(buffer->height);
    // This is the path for false on a buffer that is already a power of two: rounding changes
    // neither side, so asking for false never resizes.
    if (w == buffer->width && h == buffer->height) return value;
    if (type == ImageType::DATA) {
        // The check runs on the 64-bit sizes, before they are narrowed for the resize.
        if (!ImageDataUtil::sizeAllowed(w, h)) rt::throwValue(rt::Dynamic(rt::String("Invalid image size")));
        ImageDataUtil::resizeBuffer(*this, static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    return value;
}

bool Image::set_premultiplied(bool value) {
    if (!buffer || type != ImageType::DATA) return value;
    // Each conversion runs only when the state differs from the request; multiplying twice would
    // darken translucent pixels again.
    if (value && !buffer->premultiplied) ImageDataUtil::multiplyAlpha(*this);
    else if (!value && buffer->premultiplied) ImageDataUtil::unmultiplyAlpha(*this);
    return value;
}

rt::Ref<rt::Object> Image::set_src(rt::Ref<rt::Object> value) {
    if (buffer) buffer->set_src(value);
    return value;
}

bool Image::set_transparent(bool value) {
    // Without a buffer the answer is false whatever was asked, unlike the setters above, which
    // return the value given. With one, only the flag changes and the pixels stay as they are.
    if (!buffer) return false;
    buffer->transparent = value;
    return value;
}

}  // namespace plat::graphics
