#include "kite/display/BitmapData.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

BitmapData::BitmapData(int32_t width, int32_t height, bool transparent, int32_t)
    : width(width < 0 ? 0 : width), height(height < 0 ? 0 : height),
      rect(0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height), transparent(transparent) {}

void BitmapData::dispose() {
    width = height = 0;
    rect = geom::Rectangle();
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
        .field("__drawableType", &BitmapData::drawableType_)
        .field("__renderTransform", &BitmapData::renderTransform_)
        .field("__worldTransform", &BitmapData::worldTransform_)
        .method("dispose", &BitmapData::dispose)
        .method("__getBounds", [](BitmapData& self, geom::Rectangle& rect, const geom::Matrix& m) { self.getBounds_(rect, m); })
        .method("__update", &BitmapData::update_)
        .method("__updateTransforms", [](BitmapData& self, const geom::Matrix* m) { self.updateTransforms_(m); });
}

}  // namespace kite::display
