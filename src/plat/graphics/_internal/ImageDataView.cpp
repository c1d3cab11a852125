#include "plat/graphics/_internal/ImageDataView.h"

#include <algorithm>
#include <cmath>

#include "plat/graphics/Image.h"
#include "runtime/Number.h"

namespace plat::graphics::_internal {

ImageDataView::ImageDataView(const plat::graphics::Image* image, plat::math::Rectangle* rect) : image(image) {
    if (rect) {
        if (rect->x < 0) rect->x = 0;
        if (rect->y < 0) rect->y = 0;
        if (rect->x + rect->width > image->width) rect->width = image->width - rect->x;
        if (rect->y + rect->height > image->height) rect->height = image->height - rect->y;
        if (rect->width < 0) rect->width = 0;
        if (rect->height < 0) rect->height = 0;
        this->rect = rect;
    } else {
        own_ = plat::math::Rectangle(0, 0, image->width, image->height);
        this->rect = &own_;
    }
    valid_ = windowInside(*image);
    if (valid_) data_ = image->buffer->data->data();
    stride = image->buffer ? image->buffer->get_stride() : 0;
    update_();
}

bool ImageDataView::windowInside(const plat::graphics::Image& image) {
    const auto* buffer = image.buffer.get();
    if (!buffer || !buffer->data || buffer->bitsPerPixel != 32) return false;
    if (image.offsetX < 0 || image.offsetY < 0 || image.width < 0 || image.height < 0) return false;
    // The true row length: a stride that wrapped past 32 bits would let rows overlap the data's end.
    const int64_t stride = int64_t{buffer->width} * 4;
    if (stride != buffer->get_stride()) return false;
    if ((static_cast<int64_t>(image.offsetX) + image.width) * 4 > stride) return false;
    // Against the bytes the view really has: a range written by name may pass its storage.
    const utils::ArrayBufferView& view = *buffer->data.value().view;
    if (view.byteOffset < 0) return false;
    return (static_cast<int64_t>(image.offsetY) + image.height) * stride <= view.storedLength();
}

void ImageDataView::update_() {
    const auto& r = *rect;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
        x = y = width = height = 0;
    } else {
        x = rt::num::truncToInt32(std::ceil(r.x));
        y = rt::num::truncToInt32(std::ceil(r.y));
        width = rt::num::truncToInt32(std::floor(r.width));
        height = rt::num::truncToInt32(std::floor(r.height));
    }
    // The clamping keeps the view inside the image; a view built from values the clamp cannot reach (a
    // rectangle moved after construction) is cut back here so that no walk leaves the window.
    if (x < 0 || y < 0 || width < 0 || height < 0) width = height = 0;
    if (static_cast<int64_t>(x) + width > image->width) width = std::max(0, image->width - x);
    if (static_cast<int64_t>(y) + height > image->height) height = std::max(0, image->height - y);
    byteOffset = (static_cast<int64_t>(image->offsetY) + y) * stride + static_cast<int64_t>(x) * 4 +
                 static_cast<int64_t>(image->offsetX) * 4;
}

void ImageDataView::clip(int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
    if (!tempRect_) tempRect_.emplace();
    tempRect_->setTo(cx, cy, cw, ch);
    rect->intersection(*tempRect_, rect);
    update_();
}

void ImageDataView::offset(int32_t dx, int32_t dy) {
    if (dx < 0) {
        rect->x += dx;
        if (rect->x < 0) rect->x = 0;
    } else {
        rect->x += dx;
        rect->width -= dx;
    }
    if (dy < 0) {
        rect->y += dy;
        if (rect->y < 0) rect->y = 0;
    } else {
        rect->y += dy;
        rect->height -= dy;
    }
    update_();
}

}  // namespace plat::graphics::_internal
