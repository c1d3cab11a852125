#include "kite/display/Graphics.h"

#include "kite/display/DisplayObject.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Graphics::Graphics(DisplayObject* owner) : owner_(owner) {}

void Graphics::beginFill(int32_t color, double alpha) {
    fills_.push_back({color & 0xFFFFFF, alpha, {}});
}

void Graphics::drawRect(double x, double y, double width, double height) {
    if (fills_.empty()) beginFill(0, 1);
    fills_.back().rects.push_back(geom::Rectangle(x, y, width, height));
    // Bounds follow the rectangle's extent whatever the sign of its sides.
    double left = width < 0 ? x + width : x, top = height < 0 ? y + height : y;
    double w = width < 0 ? -width : width, h = height < 0 ? -height : height;
    if (!hasBounds_) {
        bounds_ = geom::Rectangle(left, top, w, h);
        hasBounds_ = true;
    } else {
        bounds_.expand_(left, top, w, h);
    }
    dirty_ = true;
    if (owner_) owner_->setRenderDirty_();
}

void Graphics::clear() {
    fills_.clear();
    hasBounds_ = false;
    bounds_ = geom::Rectangle();
    dirty_ = true;
    if (owner_) owner_->setRenderDirty_();
}

void Graphics::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) const {
    if (!hasBounds_) return;
    geom::Rectangle r;
    bounds_.transform_(r, matrix);
    rect.expand_(r.x, r.y, r.width, r.height);
}

bool Graphics::hitTest_(double x, double y, bool shapeFlag, const geom::Matrix& matrix) const {
    if (!hasBounds_) return false;
    double px = matrix.transformInverseX_(x, y), py = matrix.transformInverseY_(x, y);
    if (!(px > bounds_.x && py > bounds_.y && bounds_.contains(px, py))) return false;
    if (!shapeFlag) return true;
    std::vector<plat::_internal::backend::native::CairoRect> rects;
    for (const Fill& f : fills_) {
        rects.clear();
        for (const geom::Rectangle& r : f.rects) rects.push_back({r.x, r.y, r.width, r.height});
        if (plat::graphics::cairo::Cairo::inFill_(rects, true, px, py)) return true;
    }
    return false;
}

void Graphics::readGraphicsData_(rt::Array& graphicsData) const {
    for (const Fill& f : fills_) graphicsData.items.push_back(rt::Dynamic(f.color));
}

void Graphics::cleanup_() {
    if (!hasBounds_) return;
    if (owner_) owner_->setParentRenderDirty_();
    dirty_ = true;
    transformDirty_ = true;
}

void Graphics::registerClass() {
    rt::ClassBuilder<Graphics>("kite.display.Graphics")
        .method("beginFill", &Graphics::beginFill, rt::defaults(0, 1.0))
        .method("drawRect", &Graphics::drawRect)
        .method("clear", &Graphics::clear)
        .method("__cleanup", &Graphics::cleanup_);
}

}  // namespace kite::display
