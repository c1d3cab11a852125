#include "kite/display/BitmapData.h"

#include "kite/filters/BitmapFilter.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

using plat::graphics::PixelFormat;

BitmapData::BitmapData(int32_t width, int32_t height, bool transparent, int32_t fillColor)
    : width(width < 0 ? 0 : width), height(height < 0 ? 0 : height),
      rect(0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height), transparent(transparent),
      fillColor_(fillColor) {
    if (this->width < 1 || this->height < 1) return;
    image = rt::make<plat::graphics::Image>(nullptr, 0, 0, this->width, this->height);
    image->set_format(PixelFormat::BGRA32);
    image->set_premultiplied(true);
    image->set_transparent(transparent);
    if (!transparent) fillColor = static_cast<int32_t>(static_cast<uint32_t>(fillColor) | 0xFF000000u);
    if (fillColor != 0) {
        plat::math::Rectangle all(0, 0, this->width, this->height);
        image->fillRect(&all, fillColor, PixelFormat::ARGB32);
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

const plat::_internal::backend::native::CairoSurfaceHandle& BitmapData::getSurface() {
    namespace native = plat::_internal::backend::native;
    if (!surface_ && !disposed_ && width > 0 && height > 0) {
        surface_ = native::plat_cairo_image_create(width, height);
        auto channel = [this](int shift) { return ((fillColor_ >> shift) & 0xFF) / 255.0; };
        double alpha = transparent ? channel(24) : 1;
        if (alpha > 0)
            native::plat_cairo_fill_rect(surface_, {0, 0, double(width), double(height)},
                                         {channel(16), channel(8), channel(0), alpha});
    }
    return surface_;
}

void BitmapData::dispose() {
    surface_.reset();
    width = height = 0;
    rect = geom::Rectangle();
    image = nullptr;
    readable = false;
    disposed_ = true;
}

void BitmapData::getBounds_(geom::Rectangle& target, const geom::Matrix& matrix) {
    geom::Rectangle box;
    geom::Rectangle(0, 0, width, height).transform_(box, matrix);
    target.expand_(box.x, box.y, box.width, box.height);
}

void BitmapData::update_(bool, bool) {
    worldTransform_.identity();
    renderTransform_ = worldTransform_;
}

void BitmapData::updateTransforms_(const geom::Matrix* overrideTransform) {
    if (overrideTransform) worldTransform_ = *overrideTransform;
    else worldTransform_.identity();
    renderTransform_ = worldTransform_;
}

void BitmapData::registerClass() {
    rt::ClassBuilder<BitmapData>("kite.display.BitmapData")
        .constructor<int32_t, int32_t, bool, int32_t>(rt::defaults(true, -1))
        .field("width", &BitmapData::width)
        .field("height", &BitmapData::height)
        .field("rect", &BitmapData::rect)
        .field("transparent", &BitmapData::transparent)
        .field("image", &BitmapData::image)
        .field("readable", &BitmapData::readable)
        .field("__drawableType", &BitmapData::drawableType_)
        .field("__renderTransform", &BitmapData::renderTransform_)
        .field("__worldTransform", &BitmapData::worldTransform_)
        .method("getPixel32", &BitmapData::getPixel32)
        .method("setPixel32", &BitmapData::setPixel32, rt::wrapInts)
        .method("applyFilter", &BitmapData::applyFilter)
        .method("dispose", &BitmapData::dispose)
        .method("__getBounds", [](BitmapData& self, geom::Rectangle& rect, const geom::Matrix& m) { self.getBounds_(rect, m); })
        .method("__update", &BitmapData::update_)
        .method("__updateTransforms", [](BitmapData& self, const geom::Matrix* m) { self.updateTransforms_(m); });
}

}  // namespace kite::display
