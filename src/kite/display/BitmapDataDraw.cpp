// How pixels get into a BitmapData other than through the pixel API: drawing a drawable (software through
// cairo over the bitmap's own bytes, or into its texture through a hardware renderer), encoding a
// rectangle as PNG or JPEG, and making bitmaps from Base64 text, encoded bytes or files.
#include <cmath>

#include "kite/Lib.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/JPEGEncoderOptions.h"
#include "kite/display/PNGEncoderOptions.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "plat/app/Application.h"
#include "plat/app/Future.h"
#include "plat/graphics/_internal/ImageDataUtil.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/ui/Window.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "runtime/Registry.h"
#include "runtime/Reflect.h"

namespace kite::display {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using plat::graphics::cairo::Cairo;
using plat::graphics::_internal::ImageDataUtil;

// Both hooks start out empty. Without cairoDraw_, drawCairo can still draw a bitmap data by itself
// but no other kind of source; without makeOpenGLRenderer_, draw leaves a bitmap that takes the
// GPU path as it is.
std::function<void(Cairo&, IBitmapDrawable&, const BitmapData::DrawState&)> BitmapData::cairoDraw_;
std::function<rt::Ref<OpenGLRenderer>(display3D::Context3D&, BitmapData&)> BitmapData::makeOpenGLRenderer_;

// Goes from the current root to its stage and on to the stage's 3D context. The result is null
// when the root is no display object or is not on a stage, and draw then has no GPU to turn to.
rt::Ref<display3D::Context3D> BitmapData::defaultStageContext3D_() {
    auto* root = dynamic_cast<DisplayObject*>(Lib::get_current().get());
    return root && root->stage ? root->stage->context3D : nullptr;
}

// Starts as the lookup through the current root and can be replaced. draw and fillRect_ test it
// for being empty before they call it, and both cope with a null context.
std::function<rt::Ref<display3D::Context3D>()> BitmapData::stageContext3D_ = defaultStageContext3D_;

namespace {

// The drawable fields that draw reads: those of a display object or of a bitmap data.
struct SourceFields {
    // These point into the source itself, so they hold only as long as it lives. fieldsOf sets all
    // three or none, which is why draw tests just this one.
    geom::Matrix* renderTransform = nullptr;
    double* worldAlpha = nullptr;
    geom::ColorTransform* worldColorTransform = nullptr;
};

SourceFields fieldsOf(IBitmapDrawable& source) {
    if (auto* d = dynamic_cast<DisplayObject*>(&source))
        return {&d->renderTransform_, &d->worldAlpha_, &d->worldColorTransform_};
    if (auto* b = dynamic_cast<BitmapData*>(&source))
        return {&b->renderTransform_, &b->worldAlpha_, &b->worldColorTransform_};
    return {};
}

// Accepts a matrix that is finite and can be inverted. A scale of 2 by 3 has determinant 6 and
// passes; a scale of 0 on one axis gives 0 and fails. The determinant is tested for being finite
// as well, since products of large finite entries can overflow.
bool drawable(const geom::Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && det != 0 && std::isfinite(det);
}

native::CairoMatrix toCairo(const geom::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// A missing mode counts as NORMAL, and a mode without a case of its own is drawn with the plain
// OVER operator rather than refused.
int cairoOperator(std::optional<BlendMode> mode) {
    switch (mode.value_or(BlendMode::NORMAL)) {
        case BlendMode::ADD: return 12;         // CAIRO_OPERATOR_ADD
        case BlendMode::DARKEN: return 17;      // CAIRO_OPERATOR_DARKEN
        case BlendMode::DIFFERENCE: return 20;  // CAIRO_OPERATOR_DIFFERENCE
        case BlendMode::HARDLIGHT: return 19;   // CAIRO_OPERATOR_HARD_LIGHT
        case BlendMode::LIGHTEN: return 18;     // CAIRO_OPERATOR_LIGHTEN
        case BlendMode::MULTIPLY: return 14;    // CAIRO_OPERATOR_MULTIPLY
        case BlendMode::OVERLAY: return 16;     // CAIRO_OPERATOR_OVERLAY
        case BlendMode::SCREEN: return 15;      // CAIRO_OPERATOR_SCREEN
        default: return cv::OPERATOR_OVER;
    }
}

// Draws a bitmap data source straight through cairo, for when no renderer has filled the seam.
void drawBitmapSource(Cairo& cairo, BitmapData& source, const BitmapData::DrawState& state) {
    const native::CairoContextHandle& cr = cairo.native_();
    const BitmapData::Surface& surface = source.getSurface();
    // Leaves before the save below, so that save and restore stay paired.
    if (!surface) return;
    native::plat_cairo_save(cr);
    // The clip is set before the matrix, so its rectangle is read in the coordinates of the target
    // and not in those of the source.
    if (state.clipRect) {
        native::plat_cairo_rectangle(cr, state.clipRect->x, state.clipRect->y, state.clipRect->width,
                                     state.clipRect->height);
        native::plat_cairo_clip(cr);
    }
    // The source's own transform comes first, then the one from draw, which begins with the
    // inverse of that same transform. The two cancel out and the caller's matrix remains.
    geom::Matrix m = source.renderTransform_;
    m.concat(state.worldTransform);
    if (drawable(m) && native::plat_cairo_set_matrix(cr, toCairo(m))) {
        native::CairoPatternHandle pattern = native::plat_cairo_pattern_create_for_surface(surface);
        native::plat_cairo_pattern_set_filter(pattern, state.allowSmoothing ? cv::FILTER_GOOD : cv::FILTER_NEAREST);
        native::plat_cairo_set_source(cr, pattern);
        native::plat_cairo_set_operator(cr, cairoOperator(state.overrideBlendMode));
        // Clipping to the source's own size, now under its matrix, confines the paint below to the
        // area the bitmap covers; paint would otherwise reach the whole clip region.
        native::plat_cairo_rectangle(cr, 0, 0, source.width, source.height);
        native::plat_cairo_clip(cr);
        // draw passes the reciprocal of the source's alpha, so a source at 0.5 gives 2 * 0.5 = 1
        // and is drawn at full strength. The minimum keeps the product from passing 1.
        native::plat_cairo_paint_with_alpha(cr, std::min(1.0, state.worldAlpha * source.worldAlpha_));
    }
    native::plat_cairo_restore(cr);
}

}  // namespace

// Draws the source as if it had no placement, alpha or colour of its own: the inverse of each goes
// into the state, and the renderer's use of the source's fields cancels it. A readable bitmap is
// drawn in software even when a stage context exists; one that is not readable needs the GPU.
void BitmapData::draw(IBitmapDrawable* source, const geom::Matrix* matrix, const geom::ColorTransform* colorTransform,
                      std::optional<BlendMode> blendMode, const geom::Rectangle* clipRect, bool smoothing) {
    if (!source) return;
    // Runs before the fields are read, so that what gets inverted below is the source's state
    // after the update.
    source->update_(false, true);
    SourceFields fields = fieldsOf(*source);
    if (!fields.renderTransform) return;
    // A source that is not seen at all draws nothing (its inverse alpha would be infinite).
    if (!(*fields.worldAlpha != 0) || !std::isfinite(*fields.worldAlpha)) return;
    // Works on a copy, so the source keeps its transform. For a source placed at x = 100 and a
    // matrix that moves by 5, the result moves by -100 + 5 = -95; once the source's own 100 is
    // applied, its origin lands at 5.
    geom::Matrix transform = *fields.renderTransform;
    transform.invert();
    if (matrix) transform.concat(*matrix);
    // A matrix cairo cannot take would break the context for good.
    if (!drawable(transform)) return;
    geom::ColorTransform colour;
    colour.copyFrom_(*fields.worldColorTransform);
    colour.invert_();

    rt::Ref<display3D::Context3D> context = readable ? nullptr : (stageContext3D_ ? stageContext3D_() : nullptr);
    DrawState state;
    state.worldTransform = transform;
    state.worldAlpha = 1 / *fields.worldAlpha;
    state.overrideBlendMode = blendMode;
    state.allowSmoothing = smoothing;
    // The state holds bare pointers to this rectangle and the matrix after it. Both are locals of
    // the whole method, so they outlive the drawCairo and drawGL_ calls that read them.
    geom::Rectangle clip;
    geom::Matrix clipMatrix = transform;
    if (clipRect) {
        clip = *clipRect;
        // The clip matrix is the inverse of the drawing transform; drawable has already made sure
        // that it can be inverted.
        clipMatrix.invert();
        state.clipRect = &clip;
        state.clipMatrix = &clipMatrix;
    }
    if (!context) {
        // Without pixels and without a GPU there is nothing to draw into.
        if (!readable) return;
        // Declared outside the branch because source is pointed at this bitmap further down, and
        // it has to live until drawCairo has returned.
        rt::Ref<BitmapData> coloured;
        if (colorTransform) {
            // A coloured copy of the part of the source that can land here.
            geom::Rectangle bounds;
            source->getBounds_(bounds, geom::Matrix());
            geom::Matrix back = transform;
            back.invert();
            geom::Rectangle area = clipRect ? clip : *rect, seen;
            // A clip rectangle may reach past this bitmap; cutting it to the bitmap's bounds keeps
            // the temporary copy from covering pixels that cannot land here.
            if (clipRect) area.contract_(0, 0, width, height);
            area.transform_(seen, back);
            // The edges are widened to whole pixels: a span from 2.3 to 6.3 becomes 2 to 7, so
            // partly covered pixels at the border are kept. The source's bounds limit the result.
            const double left = std::max(bounds.x, std::floor(seen.x)), top = std::max(bounds.y, std::floor(seen.y));
            const double right = std::min(bounds.x + bounds.width, std::ceil(seen.x + seen.width));
            const double bottom = std::min(bounds.y + bounds.height, std::ceil(seen.y + seen.height));
            // Written as a negated test so that a NaN edge ends here too, along with an empty
            // overlap.
            if (!(right > left && bottom > top)) return;
            const double w = std::ceil(right - left), h = std::ceil(bottom - top);
            // Checked in 64 bits before the sizes are narrowed to 32 bits for the new bitmap.
            if (!ImageDataUtil::sizeAllowed(int64_t(w), int64_t(h))) return;
            coloured = rt::make<BitmapData>(static_cast<int32_t>(w), static_cast<int32_t>(h), true, 0);
            geom::Matrix shift(1, 0, 0, 1, -left, -top);
            // Draws without a colour transform, so the nested call does not enter this branch
            // again. The shift puts the corner (left, top) at the copy's origin.
            coloured->draw(source, &shift);
            coloured->colorTransform(&*coloured->rect, colorTransform);
            // Moves the copy back by the same (left, top) and then gives it the source's
            // transform, alpha and colour. The state was worked out against those fields of the
            // source, so it fits the copy without being computed again.
            geom::Matrix placed(1, 0, 0, 1, left, top);
            placed.concat(*fields.renderTransform);
            coloured->renderTransform_ = placed;
            coloured->worldAlpha_ = *fields.worldAlpha;
            coloured->worldColorTransform_ = *fields.worldColorTransform;
            source = coloured.get();
        }
        // On this path the caller's colour transform is already in the pixels of the copy, so the
        // state carries just the inverse of the source's own colour.
        state.worldColorTransform = colour;
        auto cairo = rt::make<Cairo>(getSurface());
        if (cairo->get_status() != 0) return;
        drawCairo(*source, *cairo, state);
        return;
    }
    // On the GPU path no coloured copy is made; the caller's transform is combined with the
    // inverse, and the renderer gets both in one.
    if (colorTransform) colour.combine_(*colorTransform);
    state.worldColorTransform = colour;
    if (!textureContext_ && plat::app::Application::current && plat::app::Application::current->window_)
        textureContext_ = plat::app::Application::current->window_->context;
    if (!makeOpenGLRenderer_) return;
    rt::Ref<OpenGLRenderer> renderer = makeOpenGLRenderer_(*context, *this);
    if (!renderer) return;
    // The renderer takes the size of this bitmap before anything is drawn into its texture.
    renderer->resize_(width, height);
    drawGL_(source, renderer.get(), state);
}

// Only LOW has an effect: it turns smoothing off, even when the caller asked for it. Any other
// quality, or none, leaves the smoothing argument as given.
void BitmapData::drawWithQuality(IBitmapDrawable* source, const geom::Matrix* matrix,
                                 const geom::ColorTransform* colorTransform, std::optional<BlendMode> blendMode,
                                 const geom::Rectangle* clipRect, bool smoothing, std::optional<StageQuality> quality) {
    if (quality == StageQuality::LOW) smoothing = false;
    draw(source, matrix, colorTransform, blendMode, clipRect, smoothing);
}

void BitmapData::drawCairo(IBitmapDrawable& source, Cairo& cairo, const DrawState& state) {
    // Reading and writing the same pixels must not overlap: a bitmap drawn into itself draws a copy.
    rt::Ref<BitmapData> copy;
    IBitmapDrawable* from = &source;
    // The cast makes both sides pointers to the same base, so the comparison is one of object
    // identity.
    if (&source == static_cast<IBitmapDrawable*>(this)) {
        copy = clone();
        from = copy.get();
    }
    const native::CairoContextHandle& cr = cairo.native_();
    if (!state.allowSmoothing) native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_NONE);
    // The hook takes any kind of source. Without it only a bitmap data can be drawn, and other
    // sources leave the pixels as they were.
    if (cairoDraw_) {
        cairoDraw_(cairo, *from, state);
    } else if (auto* bitmap = dynamic_cast<BitmapData*>(from)) {
        drawBitmapSource(cairo, *bitmap, state);
    }
    if (!state.allowSmoothing) native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_GOOD);
    // cairo may hold back finished drawing, so it is flushed to the bitmap's bytes before
    // surfaceChanged_ runs.
    native::plat_cairo_flush_target(cr);
    surfaceChanged_();
}

// ---- Encoding

BitmapData::ByteArrayRef BitmapData::encode(const geom::Rectangle* area, const rt::Dynamic& compressor,
                                            ByteArrayRef byteArray) {
    // The class of the options picks the format. Anything that is neither kind of options gives
    // null, and the caller's byte array is then left untouched.
    rt::Object* options = compressor.asObject();
    // PNG at the image encoder's default quality; `fastCompression` is not read.
    if (dynamic_cast<PNGEncoderOptions*>(options))
        return encode_(area, plat::graphics::ImageFileFormat::PNG, 90, std::move(byteArray));
    if (auto* jpeg = dynamic_cast<JPEGEncoderOptions*>(options))
        return encode_(area, plat::graphics::ImageFileFormat::JPEG, jpeg->quality, std::move(byteArray));
    return nullptr;
}

BitmapData::ByteArrayRef BitmapData::encode_(const geom::Rectangle* area, plat::graphics::ImageFileFormat format,
                                             int32_t quality, ByteArrayRef byteArray) {
    if (!readable || !image || !area || !rect) return nullptr;
    // Values that are not finite have to go before the casts to integers below, whose result would
    // be undefined for them.
    if (!std::isfinite(area->x) || !std::isfinite(area->y) || !std::isfinite(area->width) ||
        !std::isfinite(area->height))
        return nullptr;
    rt::Ref<Image> source = image;
    // When the whole bitmap is asked for, its image is encoded directly. Any other area is first
    // drawn into a bitmap of its own.
    if (!area->equals(&*rect)) {
        const double w = std::ceil(area->width), h = std::ceil(area->height);
        if (!(w >= 1 && h >= 1) || !ImageDataUtil::sizeAllowed(int64_t(w), int64_t(h))) return nullptr;
        // Rounds the start to a whole pixel, a half going down: x = 2.6 gives floor(-2.1) = -3 and
        // so starts at column 3, while x = 2.5 gives -2 and starts at column 2.
        geom::Matrix shift(1, 0, 0, 1, std::floor(0.5 - area->x), std::floor(0.5 - area->y));
        auto part = rt::make<BitmapData>(static_cast<int32_t>(w), static_cast<int32_t>(h), true, 0);
        part->draw(this, &shift);
        source = part->image;
    }
    rt::Ref<plat::utils::Bytes> encoded = source->encode(format, quality);
    if (!encoded) return nullptr;
    // A caller's array is written to and handed back; a new one is made only when none was given,
    // and only after the encoding has worked.
    if (!byteArray) byteArray = utils::ByteArray::_new();
    ByteArrayRef data = utils::ByteArray::fromBytes(encoded);
    byteArray->writeBytes(data.get(), 0, 0);
    return byteArray;
}

// ---- Loading

void BitmapData::fromBase64_(const rt::String& base64, const rt::String& type) {
    fromImage_(Image::fromBase64(base64, type));
}

void BitmapData::fromBytes_(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha) {
    fromImage_(Image::fromBytes(bytes));
    // The separate alpha is applied only when the bytes gave an image, because there are no pixels
    // to change otherwise.
    if (rawAlpha && image) applyAlpha_(rawAlpha);
}

void BitmapData::fromFile_(const rt::String& path) { fromImage_(Image::fromFile(path)); }

// Starts from a bitmap of 0 by 0 and lets the member function fill it. The bitmap is returned even
// when no image came of the text; fromFile returns null in that case.
rt::Ref<BitmapData> BitmapData::fromBase64(const rt::String& base64, const rt::String& type) {
    auto bitmap = rt::make<BitmapData>(0, 0, true, 0);
    bitmap->fromBase64_(base64, type);
    return bitmap;
}

rt::Ref<BitmapData> BitmapData::fromBytes(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha) {
    auto bitmap = rt::make<BitmapData>(0, 0, true, 0);
    bitmap->fromBytes_(bytes, rawAlpha);
    return bitmap;
}

rt::Ref<BitmapData> BitmapData::fromFile(const rt::String& path) {
    auto bitmap = rt::make<BitmapData>(0, 0, true, 0);
    bitmap->fromFile_(path);
    return bitmap->image ? bitmap : nullptr;
}

namespace {

using plat::app::Future;

// The image future, then a future already complete with what `adopt` makes of the image.
template <class F>
rt::Ref<Future> thenAdopt(const rt::Ref<Future>& images, F adopt) {
    // The callback keeps its own copy of adopt, and with it whatever adopt has captured, until the
    // image arrives. The bitmap is then wrapped in a finished future because the continuation has
    // to return a future itself.
    return images->then(Future::Next([adopt](rt::Dynamic value) {
        return Future::withValue(rt::Dynamic(adopt(value.as<plat::graphics::Image>())));
    }));
}

}  // namespace

rt::Ref<plat::app::Future> BitmapData::loadFromBase64(const rt::String& base64, const rt::String& type) {
    return thenAdopt(Image::loadFromBase64(base64, type), [](const rt::Ref<Image>& image) { return fromImage(image); });
}

rt::Ref<plat::app::Future> BitmapData::loadFromBytes(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha) {
    return thenAdopt(Image::loadFromBytes(bytes), [rawAlpha](const rt::Ref<Image>& image) {
        rt::Ref<BitmapData> bitmap = fromImage(image);
        // fromImage may give null, so the alpha is applied only to a bitmap that exists.
        if (bitmap && rawAlpha) bitmap->applyAlpha_(rawAlpha);
        return bitmap;
    });
}

rt::Ref<plat::app::Future> BitmapData::loadFromFile(const rt::String& path) {
    return thenAdopt(Image::loadFromFile(path), [](const rt::Ref<Image>& image) { return fromImage(image); });
}

rt::Ref<plat::app::Future> BitmapData::loadFromBase64_(const rt::String& base64, const rt::String& type) {
    // The callback holds this reference, which keeps the bitmap alive while the load is under way,
    // even if the caller lets go of it. The future then yields this same bitmap instead of a new
    // one.
    rt::Ref<BitmapData> self(this);
    return thenAdopt(Image::loadFromBase64(base64, type), [self](const rt::Ref<Image>& image) {
        self->fromImage_(image);
        return self;
    });
}

rt::Ref<plat::app::Future> BitmapData::loadFromBytes_(const ByteArrayRef& bytes, const ByteArrayRef& rawAlpha) {
    rt::Ref<BitmapData> self(this);
    return thenAdopt(Image::loadFromBytes(bytes), [self, rawAlpha](const rt::Ref<Image>& image) {
        self->fromImage_(image);
        // Tests the image after the adoption, since a load that brought none leaves nothing for
        // the alpha to act on.
        if (rawAlpha && self->image) self->applyAlpha_(rawAlpha);
        return self;
    });
}

rt::Ref<plat::app::Future> BitmapData::loadFromFile_(const rt::String& path) {
    rt::Ref<BitmapData> self(this);
    return thenAdopt(Image::loadFromFile(path), [self](const rt::Ref<Image>& image) {
        self->fromImage_(image);
        return self;
    });
}

}  // namespace kite::display
