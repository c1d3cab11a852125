#include "kite/display/BitmapData.h"

#include <algorithm>

#include "kite/filters/BitmapFilter.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

using plat::graphics::PixelFormat;

BitmapData::BitmapData(int32_t w, int32_t h, bool transparent_, uint32_t fillColor)
    : width(std::max(w, 0)), height(std::max(h, 0)), transparent(transparent_) {
    rect = geom::Rectangle(0, 0, width, height);
    if (width < 1 || height < 1) return;
    image = rt::make<plat::graphics::Image>(nullptr, 0, 0, width, height);
    image->set_format(PixelFormat::BGRA32);
    image->set_premultiplied(true);
    image->set_transparent(transparent);
    if (!transparent) fillColor |= 0xFF000000u;
    if (fillColor != 0) {
        plat::math::Rectangle all(0, 0, width, height);
        image->fillRect(&all, static_cast<int32_t>(fillColor), PixelFormat::ARGB32);
    }
    readable = true;
}

int32_t BitmapData::getPixel32(int32_t x, int32_t y) const {
    if (!readable) return 0;
    return image->getPixel32(x, y, PixelFormat::ARGB32);
}

void BitmapData::setPixel32(int32_t x, int32_t y, int32_t color) {
    if (!readable) return;
    image->setPixel32(x, y, color, PixelFormat::ARGB32);
}

void BitmapData::applyFilter(BitmapData* source, const geom::Rectangle& sourceRect, const geom::Point& destPoint,
                             filters::BitmapFilter* filter) {
    if (!readable || !source || !source->readable || !filter) return;
    rt::Ref<BitmapData> second(this);
    if (filter->needSecondBitmapData_) second = rt::make<BitmapData>(width, height, true, 0);
    rt::Ref<BitmapData> copy;
    if (filter->preserveObject_) {
        copy = rt::make<BitmapData>(width, height, true, 0);
        plat::math::Rectangle all(0, 0, width, height);
        plat::math::Vector2 at = destPoint.toPlatVector2_();
        copy->image->copyPixels(image.get(), &all, &at);
    }
    rt::Ref<BitmapData> last = filter->applyFilter_(second, rt::Ref<BitmapData>(this), sourceRect, destPoint);
    if (copy && last && last->image) {
        // Source over: the unfiltered pixels on top of the filter's result.
        plat::math::Rectangle all(0, 0, width, height);
        plat::math::Vector2 origin(0, 0);
        last->image->copyPixels(copy->image.get(), &all, &origin, nullptr, nullptr, true);
    }
    if (filter->needSecondBitmapData_ && last == second) {
        second->image->version = image->version;
        image = second->image;
    }
    plat::graphics::_internal::ImageDataUtil::markChanged(*image);
}

void BitmapData::dispose() {
    image = nullptr;
    readable = false;
    width = height = 0;
    rect.reset();
}

void BitmapData::registerClass() {
    rt::ClassBuilder<BitmapData>("kite.display.BitmapData")
        .constructor<int32_t, int32_t, bool, uint32_t>(rt::defaults(true, 0xFFFFFFFFu))
        .field("width", &BitmapData::width)
        .field("height", &BitmapData::height)
        .field("image", &BitmapData::image)
        .field("readable", &BitmapData::readable)
        .field("transparent", &BitmapData::transparent)
        .field("rect", &BitmapData::rect)
        .method("getPixel32", &BitmapData::getPixel32)
        .method("setPixel32", &BitmapData::setPixel32, rt::wrapInts)
        .method("applyFilter", &BitmapData::applyFilter)
        .method("dispose", &BitmapData::dispose);
}

}  // namespace kite::display
