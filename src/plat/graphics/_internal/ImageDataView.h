#pragma once
// The clipped rectangle of an image's pixel rows through which the pixel operations walk the bytes. It
// clamps the rectangle it is given in place (a rectangle left of or above the image moves into it), so
// loops need no per-pixel bounds arithmetic. `valid()` is false when the image has no pixel data or its
// window does not lie inside that data; operations then return through their guard.
#include <cstdint>
#include <optional>

#include "plat/math/Rectangle.h"

namespace plat::graphics {
class Image;
}

namespace plat::graphics::_internal {

class ImageDataView {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t width = 0;
    int64_t byteOffset = 0;
    const plat::graphics::Image* image = nullptr;
    plat::math::Rectangle* rect = nullptr;
    int32_t stride = 0;

    // Without a rectangle the view covers the whole image.
    ImageDataView(const plat::graphics::Image* image, plat::math::Rectangle* rect = nullptr);
    ImageDataView(const ImageDataView&) = delete;
    ImageDataView& operator=(const ImageDataView&) = delete;

    void clip(int32_t x, int32_t y, int32_t width, int32_t height);
    bool hasRow(int32_t row) const { return row >= 0 && row < height; }
    void offset(int32_t x, int32_t y);
    int64_t row(int32_t y) const { return byteOffset + static_cast<int64_t>(stride) * y; }
    void update_();

    bool valid() const { return valid_; }
    uint8_t* data() const { return data_; }

    // True when the image has 32-bit pixel data that holds its whole window.
    static bool windowInside(const plat::graphics::Image& image);

    // Registers "plat._internal.graphics._ImageDataUtil.ImageDataView": by name a view is an object that
    // keeps its image and its rectangle (the caller's box, clamped in place) alive.
    static void registerClass();

private:
    plat::math::Rectangle own_;
    std::optional<plat::math::Rectangle> tempRect_;
    uint8_t* data_ = nullptr;
    bool valid_ = false;
};

}  // namespace plat::graphics::_internal
