#pragma once
// The pixel operations on images whose pixels live in their buffer's data. Every operation returns
// through its guard, changing and marking nothing, when an image it needs has no pixel data or a window
// that does not lie inside that data. After changing pixels an operation sets the image's `dirty` and
// raises its `version`. Colours arrive in a pixel format and are worked on as straight RGBA.
//
// One implementation serves both the own loops and the native primitives of these operations, so the
// native-call switch changes nothing here; only the PNG and JPEG encoders and the file decoder consult it.
#include <cstdint>
#include <span>
#include <vector>

#include "plat/graphics/Image.h"
#include "plat/math/Vector4.h"

namespace plat::math {
class ColorMatrix;
}

namespace plat::graphics::_internal {

using plat::graphics::Image;
using plat::graphics::PixelFormat;
using plat::math::Rectangle;
using plat::math::Vector2;
using plat::math::Vector4;

class ImageDataUtil {
public:
    // Formats and premultiplication.
    static void setFormat(Image& image, PixelFormat format);
    static void multiplyAlpha(Image& image);
    static void unmultiplyAlpha(Image& image);
    // Single pixels; the caller checks that (x, y) lies inside the image.
    static int32_t getPixel(const Image& image, int32_t x, int32_t y, PixelFormat format = PixelFormat::RGBA32);
    static int32_t getPixel32(const Image& image, int32_t x, int32_t y, PixelFormat format = PixelFormat::RGBA32);
    static void setPixel(Image& image, int32_t x, int32_t y, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    static void setPixel32(Image& image, int32_t x, int32_t y, int32_t color,
                           PixelFormat format = PixelFormat::RGBA32);

    // Copying and blending.
    static void copyPixels(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                           Image* alphaImage = nullptr, const Vector2* alphaPoint = nullptr, bool mergeAlpha = false);
    static void copyChannel(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                            int32_t sourceChannel, int32_t destChannel);
    static void merge(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                      int32_t redMultiplier, int32_t greenMultiplier, int32_t blueMultiplier,
                      int32_t alphaMultiplier);

    // Colour transforms, fills and pixel tests.
    static void colorTransform(Image& image, Rectangle& rect, const plat::math::ColorMatrix& colorMatrix);
    static void fillRect(Image& image, Rectangle& rect, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    static void floodFill(Image& image, int32_t x, int32_t y, int32_t color, PixelFormat format = PixelFormat::RGBA32);
    static int32_t threshold(Image& image, Image& sourceImage, Rectangle& sourceRect, const Vector2& destPoint,
                             const rt::String& operation, int32_t threshold, int32_t color, int32_t mask,
                             bool copySource, PixelFormat format = PixelFormat::RGBA32);
    static Rectangle getColorBoundsRect(const Image& image, int32_t mask, int32_t color, bool findColor = true,
                                        PixelFormat format = PixelFormat::RGBA32);
    static int32_t pixelCompare_(uint32_t first, uint32_t second);

    // Resampling and buffer growth; both throw "Invalid image size" for a negative or too large size.
    static void resize(Image& image, int32_t newWidth, int32_t newHeight);
    static void resizeBuffer(Image& image, int32_t newWidth, int32_t newHeight);

    // Displacement map and interpolation.
    static void displaceMap(Image& target, Image& source, Image& map, const Vector2& mapPoint,
                            const Vector4& componentX, const Vector4& componentY, bool smooth);
    static double lerp(double a, double b, double ratio) { return a * (1 - ratio) + b * ratio; }
    static uint32_t lerpRGBA(uint32_t a, uint32_t b, double ratio);
    static Vector4 lerp4f(const Vector4& a, const Vector4& b, double ratio);
    static uint32_t bilinear(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, double px, double py);

    // Gaussian blur (through the stack blur) and the box-blur passes.
    static Image& gaussianBlur(Image& image, Image& sourceImage, Rectangle& sourceRect, Vector2& destPoint,
                               double blurX = 4, double blurY = 4, int32_t quality = 1, double strength = 1);
    static std::vector<double> getBoxesForGaussianBlur_(double sigma, int32_t n);
    // Windows wider than the row (or column) repeat its edge pixel.
    static void boxBlurH_(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t w, int32_t h,
                          int32_t r, int32_t channel);
    static void boxBlurT_(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t w, int32_t h,
                          int32_t r, int32_t channel);
    // The result is in b; a serves as scratch.
    static void boxBlur_(std::span<uint8_t> a, std::span<uint8_t> b, int32_t w, int32_t h, double bx, double by);
    static void translatePixel_(std::span<uint8_t> pixels, const Rectangle& sourceRect, const Rectangle& destRect,
                                const Vector2& destPoint, int32_t destX, int32_t destY, double strength);
    static int32_t calculateSourceOffset_(const Rectangle& sourceRect, const Vector2& destPoint, int32_t destX,
                                          int32_t destY);

    // Pixel import and export. getPixels returns null without pixel data; its byte count comes from the
    // rectangle as given (never negative), the bytes past the existing pixels are zero.
    static rt::Ref<utils::Bytes> getPixels(Image& image, Rectangle& rect, PixelFormat format = PixelFormat::RGBA32);
    static void setPixels(Image& image, Rectangle& rect, std::span<const uint8_t> bytes, int64_t offset,
                          PixelFormat format, bool bigEndian);

    // Largest side and pixel count of an image.
    static constexpr int32_t MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t{1} << 26;
    static bool sizeAllowed(int64_t width, int64_t height) {
        return width >= 0 && height >= 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
    }
    // Registers "plat._internal.graphics.ImageDataUtil": every operation by name.
    static void registerClass();

    static void markChanged(Image& image) {
        image.dirty = true;
        image.version = static_cast<int32_t>(static_cast<uint32_t>(image.version) + 1);
    }
};

}  // namespace plat::graphics::_internal
