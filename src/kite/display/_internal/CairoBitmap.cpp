/*
 * Paints the pixels of a bitmap display object with cairo. renderDrawable goes through the shared
 * cached draw, which either paints the cache bitmap with render or calls back the lambda here,
 * where the background and graphics go first and the pixels on top. render sets the blend mode and
 * mask before the paint and undoes them afterwards.
 */
#include "kite/display/_internal/CairoBitmap.h"

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;

void CairoBitmap::renderDrawable(Bitmap& bitmap, CairoRenderer& renderer) {
    CairoDisplayObject::renderCached(bitmap, renderer, [](DisplayObject& object, CairoRenderer& r) {
        CairoDisplayObject::render(object, r);
        render(static_cast<Bitmap&>(object), r);
    });
}

void CairoBitmap::renderDrawableMask(Bitmap& bitmap, CairoRenderer& renderer) {
    if (!renderer.cairo || !bitmap.bitmapData_) return;
    native::plat_cairo_rectangle(renderer.cairo->native_(), 0, 0, bitmap.bitmapData_->width, bitmap.bitmapData_->height);
}

void CairoBitmap::render(Bitmap& bitmap, CairoRenderer& renderer) {
    const double alpha = renderer.getAlpha_(bitmap.worldAlpha_);
    rt::Ref<BitmapData> data = bitmap.bitmapData_;
    // Written as !(alpha > 0) so that a NaN alpha is turned away as well.
    if (!bitmap.renderable_ || !(alpha > 0) || !data || !data->isValid_) return;
    renderer.setBlendMode_(bitmap.worldBlendMode_);
    renderer.pushMaskObject_(bitmap);
    // A transform cairo cannot take (a scale of 0, a NaN position) paints nothing.
    if (renderer.cairo && renderer.applyMatrix(bitmap.renderTransform_)) {
        const native::CairoSurfaceHandle& surface = data->getSurface();
        if (surface) {
            const native::CairoContextHandle& cr = renderer.cairo->native_();
            native::CairoPatternHandle pattern = native::plat_cairo_pattern_create_for_surface(surface);
            // Smooth sampling needs the consent of both the renderer and the bitmap.
            native::plat_cairo_pattern_set_filter(
                pattern, renderer.allowSmoothing_ && bitmap.smoothing ? cv::FILTER_GOOD : cv::FILTER_NEAREST);
            native::plat_cairo_set_source(cr, pattern);
            if (alpha == 1) native::plat_cairo_paint(cr);
            else native::plat_cairo_paint_with_alpha(cr, alpha);
        }
    }
    // Stands outside the matrix and surface checks so that the mask pushed above is popped even
    // when nothing was painted.
    renderer.popMaskObject_(bitmap);
    renderer.setBlendMode_(BlendMode::NORMAL);
}

}  // namespace kite::display::_internal
