#include "plat/_internal/backend/native/CairoFill.h"

#include <cairo.h>

namespace plat::_internal::backend::native {

bool plat_cairo_in_fill(std::span<const CairoRect> rects, bool evenOdd, double x, double y) {
    if (rects.empty()) return false;
    // cairo_in_fill needs a context but never touches its target, so a 0 by 0 image serves.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    for (const CairoRect& r : rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    bool inside = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_in_fill(cr, x, y);
    cairo_destroy(cr);
    return inside;
}

}  // namespace plat::_internal::backend::native
