#pragma once
// The platform layer's image: an ImageBuffer seen through a window of its own (offsets and size), with a
// kind, and with `version` and `dirty`, which only the pixel-operations library changes, so that GPU
// textures and cairo surfaces know when to refresh. The pixel front ends supply defaults, test their
// arguments, clip rectangles against the image and hand DATA images to ImageDataUtil.
//
// Seam: the loaders that return futures (loadFromBytes, loadFromFile, loadFromBase64) and the image
// request belong with futures and requests and are not here.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "plat/graphics/ImageBuffer.h"
#include "plat/graphics/ImageChannel.h"
#include "plat/graphics/ImageFileFormat.h"
#include "plat/graphics/ImageType.h"
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/system/System.h"
#include "plat/utils/BytePointerData.h"
#include "plat/utils/LayoutField.h"
#include "runtime/Callback.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}
namespace plat::math {
class ColorMatrix;
}

namespace plat::graphics {

class Image : public rt::Object {
public:
    using Bytes = utils::Bytes;

    // The window and kind are layout fields: writing one raises the layout epoch (plat/utils/LayoutField.h).
    utils::LayoutField<rt::Ref<ImageBuffer>> buffer;
    bool dirty = false;
    utils::LayoutField<int32_t> height = -1;
    utils::LayoutField<int32_t> offsetX = 0;
    utils::LayoutField<int32_t> offsetY = 0;
    utils::LayoutField<ImageType> type = ImageType::DATA;
    int32_t version = 0;
    utils::LayoutField<int32_t> width = -1;
    double x = 0;
    double y = 0;

    // A DATA image without a buffer and with a size of at least 1 × 1 allocates zeroed pixels ("Invalid
    // image size" beyond 16384 a side or 2^26 pixels); a non-zero colour (RGBA32) then fills it.
    explicit Image(rt::Ref<ImageBuffer> buffer = nullptr, int32_t offsetX = 0, int32_t offsetY = 0,
                   int32_t width = -1, int32_t height = -1, std::optional<int32_t> color = std::nullopt,
                   ImageType type = ImageType::DATA);
    // Raises the layout epoch: a new image may take this one's address.
    ~Image() override;

    // --- construction, decoding, encoding ---
    rt::Ref<Image> clone() const;
    // BMP (RGB kind), JPEG at `quality`, or PNG; null when the encoder gives nothing.
    rt::Ref<Bytes> encode(ImageFileFormat format = ImageFileFormat::PNG, int32_t quality = 90) const;

    // Null for null bytes and for bytes that do not decode.
    static rt::Ref<Image> fromBytes(const rt::Ref<Bytes>& bytes);
    static rt::Ref<Image> fromFile(const rt::String& path);
    // Null only for null text; text that does not decode gives an image without buffer.
    static rt::Ref<Image> fromBase64(const rt::String& base64, const rt::String& type);
    // Null for null; else the object's member "image" when that is an Image, else null.
    static rt::Ref<Image> fromBitmapData(const rt::Dynamic& bitmapData);
    // Null for null; else a CANVAS image of the object's "width" × "height" over a buffer without pixel
    // storage, whose src is the object.
    static rt::Ref<Image> fromCanvas(const rt::Dynamic& canvas);
    static rt::Ref<Image> fromImageElement(const rt::Dynamic& element) { return fromCanvas(element); }

    // Futures of images. loadFromBytes decodes on the shared worker pool and completes with null when the
    // bytes do not decode; loadFromFile reads through the image request and fails with "" when the file
    // does not decode; loadFromBase64 is loadFromBytes of the decoded text. Null arguments give a future
    // already complete with null.
    static rt::Ref<app::Future> loadFromBytes(const rt::Ref<Bytes>& bytes);
    // loadFromBytes for callers that report why: bytes that do not decode fail the future with the
    // decoder's reason ("Unsupported image format" for no known format, else the codec's message).
    static rt::Ref<app::Future> decodeBytes(const rt::Ref<Bytes>& bytes);
    static rt::Ref<app::Future> loadFromFile(const rt::String& path);
    static rt::Ref<app::Future> loadFromBase64(const rt::String& base64, const rt::String& type);

    static bool isGIF_(const Bytes* bytes);
    static bool isJPG_(const Bytes* bytes);
    static bool isPNG_(const Bytes* bytes);
    static bool isWebP_(const Bytes* bytes);

    bool fromBytes_(std::span<const uint8_t> bytes, const rt::Callback<void(rt::Ref<Image>)>* onComplete = nullptr);
    bool fromFile_(const rt::String& path, const rt::Callback<void(rt::Ref<Image>)>* onComplete = nullptr);
    void fromBase64_(const rt::String& base64, const rt::String& type);
    void fromImageBuffer_(rt::Ref<ImageBuffer> buffer);

    // --- properties ---
    utils::UInt8Array get_data() const { return buffer ? buffer->data.value() : utils::UInt8Array(); }
    utils::UInt8Array set_data(utils::UInt8Array value);
    PixelFormat get_format() const { return buffer ? buffer->format.value() : PixelFormat::RGBA32; }
    PixelFormat set_format(PixelFormat value);
    bool get_powerOfTwo() const;
    bool set_powerOfTwo(bool value);
    bool get_premultiplied() const { return buffer && buffer->premultiplied; }
    rt::Ref<rt::Object> get_src() const { return buffer ? buffer->get_src() : nullptr; }
    rt::Ref<rt::Object> set_src(rt::Ref<rt::Object> value);
    bool set_premultiplied(bool value);
    math::Rectangle get_rect() const { return math::Rectangle(0, 0, width, height); }
    bool get_transparent() const { return buffer && buffer->transparent; }
    bool set_transparent(bool value);

    // --- pixel operations (front ends) ---
    void colorTransform(math::Rectangle* rect, const math::ColorMatrix& colorMatrix);
    void copyChannel(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint,
                     ImageChannel sourceChannel, ImageChannel destChannel);
    void copyPixels(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint,
                    Image* alphaImage = nullptr, math::Vector2* alphaPoint = nullptr, bool mergeAlpha = false);
    void fillRect(math::Rectangle* rect, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    void floodFill(int32_t x, int32_t y, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    std::optional<math::Rectangle> getColorBoundsRect(int32_t mask, int32_t color, bool findColor = true,
                                                      PixelFormat format = PixelFormat::RGBA32);
    int32_t getPixel(int32_t x, int32_t y, PixelFormat format = PixelFormat::RGBA32) const;
    int32_t getPixel32(int32_t x, int32_t y, PixelFormat format = PixelFormat::RGBA32) const;
    rt::Ref<Bytes> getPixels(math::Rectangle* rect, PixelFormat format = PixelFormat::RGBA32);
    void merge(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint, int32_t redMultiplier,
               int32_t greenMultiplier, int32_t blueMultiplier, int32_t alphaMultiplier);
    void resize(int32_t newWidth, int32_t newHeight);
    void scroll(int32_t x, int32_t y);
    void setPixel(int32_t x, int32_t y, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    void setPixel32(int32_t x, int32_t y, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    // Reads from the pointer's bytes at its offset; positions outside the bytes (or no pointer, no bytes)
    // read as 0. `endian` is a plat.system.Endian index.
    void setPixels(math::Rectangle* rect, const utils::BytePointerData* bytePointer,
                   PixelFormat format = PixelFormat::RGBA32, int32_t endian = system::Endian::BIG);
    int32_t threshold(Image* sourceImage, math::Rectangle* sourceRect, math::Vector2* destPoint,
                      const rt::String& operation, int32_t threshold, int32_t color = 0, int32_t mask = -1,
                      bool copySource = false, PixelFormat format = PixelFormat::RGBA32);
    // Clips `rect` in place against the image's size; null when nothing is left.
    math::Rectangle* clipRect_(math::Rectangle* rect) const;

    static void registerClass();
};

}  // namespace plat::graphics
