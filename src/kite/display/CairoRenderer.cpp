#include "kite/display/CairoRenderer.h"

#include <algorithm>
#include <cmath>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/Stage.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/display/_internal/CairoBitmap.h"
#include "kite/display/_internal/CairoBitmapData.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "kite/display/_internal/CairoDisplayObjectContainer.h"
#include "kite/display/_internal/CairoShape.h"
#include "kite/display/_internal/CairoSimpleButton.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/display/_internal/CairoTilemap.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::display {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using namespace _internal;

constexpr double kMinScale = 1e-6;
constexpr double kMaxScale = 1e6;

CairoRenderer::CairoRenderer(rt::Ref<Cairo> cairo) : cairo(std::move(cairo)) { type_ = "cairo"; }

CairoRenderer::~CairoRenderer() = default;

void CairoRenderer::clear_() {
    if (!cairo) return;
    const native::CairoContextHandle& cr = cairo->native_();
    native::plat_cairo_identity_matrix(cr);
    if (stage_ && stage_->clearBeforeRender_) {
        const std::optional<BlendMode> cached = blendMode_;
        setBlendMode_(BlendMode::NORMAL);
        const std::vector<double>& c = stage_->colorSplit_;
        auto channel = [&c](size_t i) { return i < c.size() ? c[i] : 0.0; };
        native::plat_cairo_set_source_rgba(cr, channel(0), channel(1), channel(2), 1);
        native::plat_cairo_paint(cr);
        setBlendMode_(cached);
    }
}

void CairoRenderer::render_(IBitmapDrawable& object) {
    if (cairo) renderDrawable_(&object);
}

void CairoRenderer::setBlendMode_(std::optional<BlendMode> value) {
    if (overrideBlendMode_) value = overrideBlendMode_;
    if (value == blendMode_) return;
    blendMode_ = value;
    if (cairo) setBlendModeCairo_(*cairo, value);
}

void CairoRenderer::setBlendModeCairo_(Cairo& context, std::optional<BlendMode> value) {
    // cairo_operator_t values. Modes without a cairo operator (alpha, erase, invert, layer, shader,
    // subtract) composite as normal.
    int op = cv::OPERATOR_OVER;
    if (value) switch (*value) {
            case BlendMode::ADD: op = 12; break;
            case BlendMode::DARKEN: op = 17; break;
            case BlendMode::DIFFERENCE: op = 23; break;
            case BlendMode::HARDLIGHT: op = 21; break;
            case BlendMode::LIGHTEN: op = 18; break;
            case BlendMode::MULTIPLY: op = 14; break;
            case BlendMode::OVERLAY: op = 16; break;
            case BlendMode::SCREEN: op = 15; break;
            default: break;
        }
    native::plat_cairo_set_operator(context.native_(), op);
}

bool CairoRenderer::applyMatrix(const geom::Matrix& matrix, Cairo* context) {
    if (!context) context = cairo.get();
    if (!context) return false;
    matrix_ = matrix;
    if (context == cairo.get() && worldTransform_) matrix_.concat(*worldTransform_);
    // A transform that shrinks some direction below a millionth, or stretches one past a million times,
    // is refused like a singular one: cairo samples sources through such matrices out of memory, which
    // loses the context for good. The extremes are the matrix's singular values, not its axis lengths:
    // a rotation inside a one-axis squeeze keeps both axes long while folding them onto one line.
    const double sum = matrix_.a * matrix_.a + matrix_.b * matrix_.b + matrix_.c * matrix_.c + matrix_.d * matrix_.d;
    const double det = std::fabs(matrix_.a * matrix_.d - matrix_.b * matrix_.c);
    const double largest = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    const double smallest = largest > 0 ? det / largest : 0;
    if (!(smallest >= kMinScale && largest <= kMaxScale)) return false;
    native::CairoMatrix m{matrix_.a, matrix_.b, matrix_.c, matrix_.d, matrix_.tx, matrix_.ty};
    if (roundPixels_) {
        m.x0 = rt::num::roundToInt32(m.x0);
        m.y0 = rt::num::roundToInt32(m.y0);
    }
    return native::plat_cairo_set_matrix(context->native_(), m);
}

// ---- Masks and scroll rectangles: the cairo state stack

void CairoRenderer::pushMaskRect_(const geom::Rectangle& rect, const geom::Matrix& transform) {
    if (!cairo) return;
    const native::CairoContextHandle& cr = cairo->native_();
    native::plat_cairo_save(cr);
    // A transform cairo cannot take clips everything: an empty path.
    const bool placed = applyMatrix(transform);
    native::plat_cairo_new_path(cr);
    if (placed) native::plat_cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    native::plat_cairo_clip(cr);
}

void CairoRenderer::pushMask_(DisplayObject& mask) {
    if (!cairo) return;
    const native::CairoContextHandle& cr = cairo->native_();
    native::plat_cairo_save(cr);
    const bool placed = applyMatrix(mask.renderTransform_);
    native::plat_cairo_new_path(cr);
    if (placed) renderDrawableMask_(&mask);
    native::plat_cairo_clip(cr);
}

void CairoRenderer::popMask_() {
    if (cairo) native::plat_cairo_restore(cairo->native_());
}

void CairoRenderer::popMaskRect_() {
    if (cairo) native::plat_cairo_restore(cairo->native_());
}

void CairoRenderer::pushMaskObject_(DisplayObject& object, bool handleScrollRect) {
    if (handleScrollRect && object.scrollRect_) pushMaskRect_(*object.scrollRect_, object.renderTransform_);
    if (!object.isCacheBitmapRender_ && object.mask_) pushMask_(*object.mask_);
}

void CairoRenderer::popMaskObject_(DisplayObject& object, bool handleScrollRect) {
    if (!object.isCacheBitmapRender_ && object.mask_) popMask_();
    if (handleScrollRect && object.scrollRect_) popMaskRect_();
}

// ---- Dispatch by drawable type

void CairoRenderer::renderDrawable_(IBitmapDrawable* object) {
    if (!object) return;
    if (auto* d = dynamic_cast<DisplayObject*>(object)) return renderDisplayObject_(*d);
    if (auto* data = dynamic_cast<BitmapData*>(object))
        if (data->drawableType_ == BITMAP_DATA) CairoBitmapData::renderDrawable(*data, *this);
}

void CairoRenderer::renderDisplayObject_(DisplayObject& object) {
    DisplayObject* d = &object;
    switch (d->drawableType_) {
        case BITMAP:
            if (auto* bitmap = dynamic_cast<Bitmap*>(d)) CairoBitmap::renderDrawable(*bitmap, *this);
            break;
        case SHAPE: CairoShape::renderDrawable(*d, *this); break;
        case SPRITE:
        case STAGE:
            if (auto* container = dynamic_cast<DisplayObjectContainer*>(d))
                CairoDisplayObjectContainer::renderDrawable(*container, *this);
            break;
        case SIMPLE_BUTTON: CairoSimpleButton::renderDrawable(*d, *this); break;
        case TEXT_FIELD: CairoTextField::renderDrawable(*d, *this); break;
        case TILEMAP: CairoTilemap::renderDrawable(*d, *this); break;
        default: break;  // plain display objects and video have no cairo drawing
    }
}

void CairoRenderer::renderDrawableMask_(IBitmapDrawable* object) {
    auto* d = dynamic_cast<DisplayObject*>(object);
    if (!d) return;  // bitmap data gives no outline
    switch (d->drawableType_) {
        case BITMAP:
            if (auto* bitmap = dynamic_cast<Bitmap*>(d)) CairoBitmap::renderDrawableMask(*bitmap, *this);
            break;
        case SHAPE: CairoShape::renderDrawableMask(*d, *this); break;
        case TEXT_FIELD: CairoTextField::renderDrawableMask(*d, *this); break;
        case SPRITE:
        case STAGE:
            if (auto* container = dynamic_cast<DisplayObjectContainer*>(d))
                CairoDisplayObjectContainer::renderDrawableMask(*container, *this);
            break;
        case SIMPLE_BUTTON: CairoSimpleButton::renderDrawableMask(*d, *this); break;
        default: break;  // plain objects, video and tile maps give no outline
    }
}

// Cairo keeps the path in device space, so each outline is placed by the transform in force when it is
// added: a child inside the mask masks where it is drawn. An object whose transform cairo cannot take
// adds nothing, as it draws nothing.
void CairoRenderer::renderNestedMask_(DisplayObject& object) {
    if (!cairo) return;
    const native::CairoContextHandle& cr = cairo->native_();
    native::plat_cairo_save(cr);
    if (applyMatrix(object.renderTransform_)) renderDrawableMask_(&object);
    native::plat_cairo_restore(cr);
}

void CairoRenderer::registerClass() {
    using R = CairoRenderer;
    // Software drawing into bitmap data goes through a renderer made for the one call; a reset keeps it.
    auto install = [] {
        BitmapData::cairoDraw_ = [](Cairo& context, IBitmapDrawable& source, const BitmapData::DrawState& state) {
            rt::Ref<CairoRenderer> renderer = rt::make<CairoRenderer>(rt::Ref<Cairo>(&context));
            renderer->allowSmoothing_ = state.allowSmoothing;
            renderer->overrideBlendMode_ = state.overrideBlendMode;
            renderer->setWorldTransform_(state.worldTransform);
            renderer->worldAlpha_ = state.worldAlpha;
            renderer->worldColorTransform_ = state.worldColorTransform;
            const bool clipped = state.clipRect && state.clipMatrix;
            if (clipped) renderer->pushMaskRect_(*state.clipRect, *state.clipMatrix);
            renderer->render_(source);
            if (clipped) renderer->popMaskRect_();
        };
    };
    install();
    rt::Registry::addResetHook(install);
    rt::ClassBuilder<R, DisplayObjectRenderer>("kite.display.CairoRenderer")
        .constructor<rt::Ref<Cairo>>(rt::defaults(rt::Ref<Cairo>()))
        .field("cairo", &R::cairo)
        .field("__matrix", &R::matrix_)
        .method("__renderDrawable", &R::renderDrawable_)
        .method("__renderDrawableMask", &R::renderDrawableMask_)
        .staticMethod("__setBlendModeCairo", &R::setBlendModeCairo_, rt::skipsMissing)  // no context: nothing
        .method("applyMatrix", &R::applyMatrix, rt::defaults(static_cast<Cairo*>(nullptr)));
}

}  // namespace kite::display
