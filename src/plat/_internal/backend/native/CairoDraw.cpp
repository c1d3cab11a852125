// Vector drawing on a cairo context: paths, transforms, line styles, sources, patterns and point tests.
// cairo puts a context or pattern into an error state for good when it is given a singular or
// non-finite matrix or a non-finite coordinate, so such values stop here and the call does nothing.
#include "plat/_internal/backend/native/CairoContext.h"

#include <cairo.h>

#include <cmath>

namespace plat::_internal::backend::native {

namespace {

// Ends the recursion of the template below. It has to be declared first: the arguments are plain
// doubles, so the call inside the template finds only overloads already visible there.
bool allFinite(double a) { return std::isfinite(a); }
// Peels off one argument per step and stops at the first infinity or NaN, so one call can guard a
// whole coordinate list.
template <class... D>
bool allFinite(double a, D... rest) {
    return std::isfinite(a) && allFinite(rest...);
}

// Invertible with every entry and the inverse finite: what cairo accepts as a matrix for good.
bool settableMatrix(const CairoMatrix& m) {
    // Tested ahead of the determinant so that each entry, x0 and y0 included, is covered; the
    // translation plays no part in the determinant.
    if (!allFinite(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0)) return false;
    // Finite entries can still give an unusable determinant. With xx = yy = 1e200 and no shear the
    // product overflows to infinity; with xx = yy = 1e-155 it is about 1e-310, which is not zero,
    // but its reciprocal overflows. An overflow on both sides gives NaN, which passes the
    // comparison with zero and is caught by isfinite.
    double det = m.xx * m.yy - m.yx * m.xy;
    return det != 0 && std::isfinite(det) && std::isfinite(1 / det);
}

cairo_matrix_t cairoMatrix(const CairoMatrix& m) {
    cairo_matrix_t c;
    // cairo takes the entries column by column, yx before xy, the same order as the fields of
    // CairoMatrix. Swapping the two would transpose rotations and shears.
    cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
    return c;
}

}  // namespace

// Drops one reference only: a pattern still set as a context's source lives on until that context
// lets go of it.
void CairoPatternRelease::operator()(_cairo_pattern* pattern) const noexcept { cairo_pattern_destroy(pattern); }

void plat_cairo_new_path(const CairoContextHandle& cr) {
    if (cr) cairo_new_path(cr.get());
}

void plat_cairo_close_path(const CairoContextHandle& cr) {
    if (cr) cairo_close_path(cr.get());
}

void plat_cairo_move_to(const CairoContextHandle& cr, double x, double y) {
    if (cr && allFinite(x, y)) cairo_move_to(cr.get(), x, y);
}

void plat_cairo_line_to(const CairoContextHandle& cr, double x, double y) {
    if (cr && allFinite(x, y)) cairo_line_to(cr.get(), x, y);
}

void plat_cairo_curve_to(const CairoContextHandle& cr, double x1, double y1, double x2, double y2, double x3, double y3) {
    if (cr && allFinite(x1, y1, x2, y2, x3, y3)) cairo_curve_to(cr.get(), x1, y1, x2, y2, x3, y3);
}

void plat_cairo_arc(const CairoContextHandle& cr, double xc, double yc, double radius, double angle1, double angle2) {
    // A zero radius passes, a negative one is dropped. When there is a current point, cairo joins
    // it to the start of the arc with a line, so a separate arc needs a new path or a move first.
    if (cr && allFinite(xc, yc, radius, angle1, angle2) && radius >= 0) cairo_arc(cr.get(), xc, yc, radius, angle1, angle2);
}

void plat_cairo_rectangle(const CairoContextHandle& cr, double x, double y, double width, double height) {
    // Only finiteness is tested, so a negative width or height goes through and the rectangle
    // extends left or up from (x, y).
    if (cr && allFinite(x, y, width, height)) cairo_rectangle(cr.get(), x, y, width, height);
}

bool plat_cairo_has_current_point(const CairoContextHandle& cr) {
    return cr && cairo_has_current_point(cr.get());
}

void plat_cairo_get_current_point(const CairoContextHandle& cr, double& x, double& y) {
    // Set before the handle is tested, so the caller's variables are defined on an empty handle
    // too.
    x = y = 0;
    if (cr) cairo_get_current_point(cr.get(), &x, &y);
}

std::vector<CairoPathPart> plat_cairo_copy_path(const CairoContextHandle& cr) {
    std::vector<CairoPathPart> parts;
    if (!cr) return parts;
    // cairo returns a path object even on failure, with the reason in its status, so the pointer
    // is read without a null test and destroyed on both outcomes.
    cairo_path_t* path = cairo_copy_path(cr.get());
    if (path->status == CAIRO_STATUS_SUCCESS) {
        // The header's length counts the header itself plus its points: 2 for a move or line, 4
        // for a curve, 1 for a close. A move, a curve and a close therefore start at 0, 2 and 6,
        // and the loop ends at 7.
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            CairoPathPart part;
            int points = 1;
            switch (d->header.type) {
                case CAIRO_PATH_MOVE_TO: part.kind = CairoPathPart::MoveTo; break;
                case CAIRO_PATH_LINE_TO: part.kind = CairoPathPart::LineTo; break;
                case CAIRO_PATH_CURVE_TO: part.kind = CairoPathPart::CurveTo, points = 3; break;
                case CAIRO_PATH_CLOSE_PATH: part.kind = CairoPathPart::ClosePath, points = 0; break;
            }
            for (int k = 0; k < points; ++k) {
                // The points follow the header, hence k + 1. For a curve, k = 2 reads d[3], the
                // end point, into points[4] and points[5]. Unused slots keep their zeros.
                part.points[2 * k] = d[k + 1].point.x;
                part.points[2 * k + 1] = d[k + 1].point.y;
            }
            parts.push_back(part);
        }
    }
    cairo_path_destroy(path);
    return parts;
}

bool plat_cairo_set_matrix(const CairoContextHandle& cr, const CairoMatrix& m) {
    if (!cr || !settableMatrix(m)) return false;
    cairo_matrix_t c = cairoMatrix(m);
    cairo_set_matrix(cr.get(), &c);
    return true;
}

void plat_cairo_translate(const CairoContextHandle& cr, double tx, double ty) {
    // Composes with the transform in force instead of replacing it: under a scale of 2, a shift of
    // 10 moves the origin by 20 device units.
    if (cr && allFinite(tx, ty)) cairo_translate(cr.get(), tx, ty);
}

void plat_cairo_set_fill_rule(const CairoContextHandle& cr, int fillRule) {
    if (cr) cairo_set_fill_rule(cr.get(), static_cast<cairo_fill_rule_t>(fillRule));
}

void plat_cairo_identity_matrix(const CairoContextHandle& cr) {
    if (cr) cairo_identity_matrix(cr.get());
}

CairoMatrix plat_cairo_get_matrix(const CairoContextHandle& cr) {
    if (!cr) return {};
    cairo_matrix_t c;
    cairo_get_matrix(cr.get(), &c);
    return {c.xx, c.yx, c.xy, c.yy, c.x0, c.y0};
}

int plat_cairo_get_operator(const CairoContextHandle& cr) {
    return cr ? static_cast<int>(cairo_get_operator(cr.get())) : static_cast<int>(CAIRO_OPERATOR_OVER);
}

int plat_cairo_get_antialias(const CairoContextHandle& cr) {
    return cr ? static_cast<int>(cairo_get_antialias(cr.get())) : static_cast<int>(CAIRO_ANTIALIAS_DEFAULT);
}

CairoRect plat_cairo_clip_extents(const CairoContextHandle& cr) {
    if (!cr) return {};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr.get(), &x1, &y1, &x2, &y2);
    // cairo reports two opposite corners, turned here into an origin and a size: (10, 20) and
    // (110, 70) become 10, 20, 100, 50.
    return {x1, y1, x2 - x1, y2 - y1};
}

void plat_cairo_set_antialias(const CairoContextHandle& cr, int antialias) {
    if (cr) cairo_set_antialias(cr.get(), static_cast<cairo_antialias_t>(antialias));
}

void plat_cairo_set_operator(const CairoContextHandle& cr, int op) {
    // An operator outside cairo's range is dropped and the one in force stays.
    if (cr && op >= CAIRO_OPERATOR_CLEAR && op <= CAIRO_OPERATOR_HSL_LUMINOSITY)
        cairo_set_operator(cr.get(), static_cast<cairo_operator_t>(op));
}

void plat_cairo_set_line_width(const CairoContextHandle& cr, double width) {
    // Zero is let through; a negative width leaves the former one in place.
    if (cr && allFinite(width) && width >= 0) cairo_set_line_width(cr.get(), width);
}

void plat_cairo_set_line_cap(const CairoContextHandle& cr, int cap) {
    if (cr) cairo_set_line_cap(cr.get(), static_cast<cairo_line_cap_t>(cap));
}

void plat_cairo_set_line_join(const CairoContextHandle& cr, int join) {
    if (cr) cairo_set_line_join(cr.get(), static_cast<cairo_line_join_t>(join));
}

void plat_cairo_set_miter_limit(const CairoContextHandle& cr, double limit) {
    if (cr && allFinite(limit)) cairo_set_miter_limit(cr.get(), limit);
}

void plat_cairo_set_source(const CairoContextHandle& cr, const CairoPatternHandle& pattern) {
    // The context takes its own reference, so the caller may release the pattern handle straight
    // afterwards.
    if (cr && pattern) cairo_set_source(cr.get(), pattern.get());
}

void plat_cairo_fill(const CairoContextHandle& cr) {
    // Consumes the path; the preserve variants keep it, so that one outline can be filled and then
    // stroked.
    if (cr) cairo_fill(cr.get());
}

void plat_cairo_fill_preserve(const CairoContextHandle& cr) {
    if (cr) cairo_fill_preserve(cr.get());
}

void plat_cairo_stroke_preserve(const CairoContextHandle& cr) {
    if (cr) cairo_stroke_preserve(cr.get());
}

void plat_cairo_paint_with_alpha(const CairoContextHandle& cr, double alpha) {
    if (cr && allFinite(alpha)) cairo_paint_with_alpha(cr.get(), alpha);
}

void plat_cairo_clip(const CairoContextHandle& cr) {
    // Intersects with the clip already in force and consumes the path. Clips only shrink this way;
    // a save before and a restore after bring the wider one back.
    if (cr) cairo_clip(cr.get());
}

bool plat_cairo_in_fill(const CairoContextHandle& cr, double x, double y) {
    // Follows the fill rule in force and ignores the clip, so a point that is clipped away can
    // still answer true.
    return cr && allFinite(x, y) && cairo_in_fill(cr.get(), x, y);
}

bool plat_cairo_in_stroke(const CairoContextHandle& cr, double x, double y) {
    return cr && allFinite(x, y) && cairo_in_stroke(cr.get(), x, y);
}

void plat_cairo_target_size(const CairoContextHandle& cr, int& width, int& height) {
    width = height = 0;
    if (!cr) return;
    // A borrowed pointer: the context keeps the reference, so it must not be destroyed here.
    cairo_surface_t* target = cairo_get_target(cr.get());
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    width = cairo_image_surface_get_width(target);
    height = cairo_image_surface_get_height(target);
}

namespace {
// Takes over the reference of a freshly created pattern. cairo's create functions signal failure
// through the pattern's status, not a null pointer, so the status is turned into an empty handle
// here and callers need to test only the handle.
CairoPatternHandle adoptPattern(cairo_pattern_t* p) {
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return {};
    }
    return CairoPatternHandle(p);
}
}  // namespace

CairoPatternHandle plat_cairo_pattern_create_rgb(double red, double green, double blue) {
    if (!allFinite(red, green, blue)) return {};
    return adoptPattern(cairo_pattern_create_rgb(red, green, blue));
}

CairoPatternHandle plat_cairo_pattern_create_rgba(double red, double green, double blue, double alpha) {
    if (!allFinite(red, green, blue, alpha)) return {};
    return adoptPattern(cairo_pattern_create_rgba(red, green, blue, alpha));
}

CairoPatternHandle plat_cairo_pattern_create_linear(double x0, double y0, double x1, double y1) {
    if (!allFinite(x0, y0, x1, y1)) return {};
    return adoptPattern(cairo_pattern_create_linear(x0, y0, x1, y1));
}

CairoPatternHandle plat_cairo_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1) {
    // Zero radii are allowed, as for a gradient that starts at a point.
    if (!allFinite(cx0, cy0, r0, cx1, cy1, r1) || r0 < 0 || r1 < 0) return {};
    return adoptPattern(cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1));
}

void plat_cairo_pattern_add_color_stop_rgba(const CairoPatternHandle& p, double offset, double red, double green,
                                            double blue, double alpha) {
    if (p && allFinite(offset, red, green, blue, alpha))
        cairo_pattern_add_color_stop_rgba(p.get(), offset, red, green, blue, alpha);
}

bool plat_cairo_pattern_set_matrix(const CairoPatternHandle& p, const CairoMatrix& m) {
    if (!p || !settableMatrix(m)) return false;
    cairo_matrix_t c = cairoMatrix(m);
    // The matrix maps user space to pattern space, the inverse of how the pattern appears to move:
    // a scale of 0.5 reads pattern x = 50 at user x = 100, so the image is drawn twice as large.
    cairo_pattern_set_matrix(p.get(), &c);
    return true;
}

CairoMatrix plat_cairo_pattern_get_matrix(const CairoPatternHandle& p) {
    if (!p) return {};
    cairo_matrix_t c;
    cairo_pattern_get_matrix(p.get(), &c);
    return {c.xx, c.yx, c.xy, c.yy, c.x0, c.y0};
}

void plat_cairo_pattern_set_filter(const CairoPatternHandle& p, int filter) {
    if (p) cairo_pattern_set_filter(p.get(), static_cast<cairo_filter_t>(filter));
}

void plat_cairo_pattern_set_extend(const CairoPatternHandle& p, int extend) {
    if (p) cairo_pattern_set_extend(p.get(), static_cast<cairo_extend_t>(extend));
}

int plat_cairo_pattern_get_extend(const CairoPatternHandle& p) {
    // The 0 for an empty handle equals EXTEND_NONE.
    return p ? static_cast<int>(cairo_pattern_get_extend(p.get())) : 0;
}

}  // namespace plat::_internal::backend::native
