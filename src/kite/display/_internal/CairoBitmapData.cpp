/*
 * Paints bitmap data straight onto the renderer's context, through a pattern made from its
 * surface. Unreadable data, no context, a transform that applyMatrix refuses or an empty surface
 * ends the draw early with nothing painted.
 */
#include "kite/display/_internal/CairoBitmapData.h"

#include "kite/display/BitmapData.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;

void CairoBitmapData::renderDrawable(BitmapData& bitmapData, CairoRenderer& renderer) {
    if (!bitmapData.readable || !renderer.cairo) return;
    if (!renderer.applyMatrix(bitmapData.renderTransform_)) return;
    const native::CairoSurfaceHandle& surface = bitmapData.getSurface();
    if (!surface) return;
    const native::CairoContextHandle& cr = renderer.cairo->native_();
    native::CairoPatternHandle pattern = native::plat_cairo_pattern_create_for_surface(surface);
    // The context's antialias setting decides too: when it is off, the nearest pixel is taken.
    const bool smooth = renderer.allowSmoothing_ && native::plat_cairo_get_antialias(cr) != cv::ANTIALIAS_NONE;
    native::plat_cairo_pattern_set_filter(pattern, smooth ? cv::FILTER_GOOD : cv::FILTER_NEAREST);
    native::plat_cairo_set_source(cr, pattern);
    native::plat_cairo_paint(cr);
}

}  // namespace kite::display::_internal
