#pragma once
// Blurs pixels in place with repeated box passes (a horizontal then a vertical pass per iteration), each
// a running sum over a ring of window entries, the mean taken by a multiply and a shift from two tables.
// The passes average premultiplied colour: a straight buffer is premultiplied on the way in and the last
// vertical pass divides by alpha again; a premultiplied buffer stays premultiplied.
#include <array>
#include <cstdint>

#include "plat/graphics/Image.h"

namespace plat::graphics::_internal {

using plat::graphics::Image;

class StackBlur {
public:
    static const std::array<int32_t, 257> MUL_TABLE;
    static const std::array<int32_t, 257> SHG_TABLE;

    // Copies sourceRect of sourceImage to destPoint of image (clipping both in place), then blurs that
    // window of the image.
    static void blur(Image& image, Image& sourceImage, plat::math::Rectangle& sourceRect,
                     plat::math::Vector2& destPoint, double blurX, double blurY, int32_t quality);
    // Blurs the top-left width × height pixels of the image's window.
    static void stackBlurCanvasRGBA_(Image& image, int32_t width, int32_t height, double radiusX, double radiusY,
                                     int32_t iterations);

    // Registers "plat._internal.graphics.StackBlur" and its ring entry "plat._internal.graphics.BlurStack".
    static void registerClass();

private:
    static void blurWindow(Image& image, int32_t x, int32_t y, int32_t width, int32_t height, double radiusX,
                           double radiusY, int32_t iterations);
};

}  // namespace plat::graphics::_internal
