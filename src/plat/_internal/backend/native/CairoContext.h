#pragma once
// cairo drawing contexts: the owning handle and the calls on it. Each call on an empty handle does
// nothing (the status reads as cairo's null-pointer error).
#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/_internal/backend/native/Handle.h"

#include <vector>

struct _cairo;
struct _cairo_pattern;

namespace plat::_internal::backend::native {

struct CairoContextRelease {
    void operator()(_cairo* cr) const noexcept;
};
using CairoContextHandle = Handle<_cairo*, CairoContextRelease>;

// A cairo context drawing into the surface; empty when cairo refuses. The context holds its own
// reference to the surface, so the surface handle may be released first.
CairoContextHandle plat_cairo_create(const CairoSurfaceHandle& surface);
void plat_cairo_save(const CairoContextHandle& cr);
void plat_cairo_restore(const CairoContextHandle& cr);
// Straight colour, each channel in [0, 1].
void plat_cairo_set_source_rgba(const CairoContextHandle& cr, double red, double green, double blue, double alpha);
void plat_cairo_paint(const CairoContextHandle& cr);
// cairo's status code of the context (0 is success).
int plat_cairo_status(const CairoContextHandle& cr);
// Writes pending drawing into the pixels of the context's target surface.
void plat_cairo_flush_target(const CairoContextHandle& cr);

// ---- Paths, transforms, sources and tests for vector drawing. Calls on an empty handle do nothing and
// answer false or zero. A value that cairo would take into an error state for good (a non-finite
// coordinate or size, a singular or non-finite matrix) is refused instead: the call does nothing and,
// where it answers, says false, so the context stays usable.

struct CairoPatternRelease {
    void operator()(_cairo_pattern* pattern) const noexcept;
};
using CairoPatternHandle = Handle<_cairo_pattern*, CairoPatternRelease>;

// A 2D affine transform as cairo takes it: (x, y) maps to (xx·x + xy·y + x0, yx·x + yy·y + y0).
struct CairoMatrix {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};

// One element of a copied path: a move, line or cubic curve with its end point last, or a close.
struct CairoPathPart {
    enum Kind : int { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };
    Kind kind = MoveTo;
    double points[6] = {0, 0, 0, 0, 0, 0};  // x, y pairs: one for moves and lines, three for curves
};

// cairo's own enumeration values, as the int arguments below take them.
namespace cairo_value {
enum FillRule : int { FILL_WINDING = 0, FILL_EVEN_ODD = 1 };
enum Antialias : int { ANTIALIAS_NONE = 1, ANTIALIAS_SUBPIXEL = 3, ANTIALIAS_GOOD = 5 };
enum Operator : int { OPERATOR_CLEAR = 0, OPERATOR_OVER = 2 };
enum Filter : int { FILTER_GOOD = 1, FILTER_NEAREST = 3 };
enum Extend : int { EXTEND_NONE = 0, EXTEND_REPEAT = 1, EXTEND_REFLECT = 2, EXTEND_PAD = 3 };
enum LineCap : int { LINE_CAP_BUTT = 0, LINE_CAP_ROUND = 1, LINE_CAP_SQUARE = 2 };
enum LineJoin : int { LINE_JOIN_MITER = 0, LINE_JOIN_ROUND = 1, LINE_JOIN_BEVEL = 2 };
}  // namespace cairo_value

void plat_cairo_new_path(const CairoContextHandle& cr);
void plat_cairo_close_path(const CairoContextHandle& cr);
void plat_cairo_move_to(const CairoContextHandle& cr, double x, double y);
void plat_cairo_line_to(const CairoContextHandle& cr, double x, double y);
void plat_cairo_curve_to(const CairoContextHandle& cr, double x1, double y1, double x2, double y2, double x3, double y3);
void plat_cairo_arc(const CairoContextHandle& cr, double xc, double yc, double radius, double angle1, double angle2);
void plat_cairo_rectangle(const CairoContextHandle& cr, double x, double y, double width, double height);
bool plat_cairo_has_current_point(const CairoContextHandle& cr);
// The current point in user space; (0, 0) without one.
void plat_cairo_get_current_point(const CairoContextHandle& cr, double& x, double& y);
// The current path in user space, curves kept as curves.
std::vector<CairoPathPart> plat_cairo_copy_path(const CairoContextHandle& cr);

// False (and nothing set) for a singular or non-finite matrix.
bool plat_cairo_set_matrix(const CairoContextHandle& cr, const CairoMatrix& m);
void plat_cairo_translate(const CairoContextHandle& cr, double tx, double ty);
void plat_cairo_identity_matrix(const CairoContextHandle& cr);
// The current transform; the identity on an empty handle.
CairoMatrix plat_cairo_get_matrix(const CairoContextHandle& cr);
void plat_cairo_set_fill_rule(const CairoContextHandle& cr, int fillRule);
void plat_cairo_set_antialias(const CairoContextHandle& cr, int antialias);
void plat_cairo_set_operator(const CairoContextHandle& cr, int op);
// The compositing operator and antialias mode in force; OVER and DEFAULT (0) on an empty handle.
int plat_cairo_get_operator(const CairoContextHandle& cr);
int plat_cairo_get_antialias(const CairoContextHandle& cr);
void plat_cairo_set_line_width(const CairoContextHandle& cr, double width);
void plat_cairo_set_line_cap(const CairoContextHandle& cr, int cap);
void plat_cairo_set_line_join(const CairoContextHandle& cr, int join);
void plat_cairo_set_miter_limit(const CairoContextHandle& cr, double limit);
// An empty pattern leaves the source as it was.
void plat_cairo_set_source(const CairoContextHandle& cr, const CairoPatternHandle& pattern);
void plat_cairo_fill(const CairoContextHandle& cr);
void plat_cairo_fill_preserve(const CairoContextHandle& cr);
void plat_cairo_stroke_preserve(const CairoContextHandle& cr);
void plat_cairo_paint_with_alpha(const CairoContextHandle& cr, double alpha);
void plat_cairo_clip(const CairoContextHandle& cr);
// The clip's bounding box in user space; all zero on an empty handle.
CairoRect plat_cairo_clip_extents(const CairoContextHandle& cr);
// Whether the user-space point lies in the area that filling, or stroking, the current path would cover.
bool plat_cairo_in_fill(const CairoContextHandle& cr, double x, double y);
bool plat_cairo_in_stroke(const CairoContextHandle& cr, double x, double y);
// The size of the context's target when it is an image surface; 0 × 0 otherwise.
void plat_cairo_target_size(const CairoContextHandle& cr, int& width, int& height);

// Straight colours, channels in [0, 1]. Empty handles when cairo refuses (a non-finite value).
CairoPatternHandle plat_cairo_pattern_create_rgb(double red, double green, double blue);
CairoPatternHandle plat_cairo_pattern_create_rgba(double red, double green, double blue, double alpha);
CairoPatternHandle plat_cairo_pattern_create_linear(double x0, double y0, double x1, double y1);
CairoPatternHandle plat_cairo_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1);
CairoPatternHandle plat_cairo_pattern_create_for_surface(const CairoSurfaceHandle& surface);
void plat_cairo_pattern_add_color_stop_rgba(const CairoPatternHandle& p, double offset, double red, double green,
                                            double blue, double alpha);
// False (and nothing set) for a singular or non-finite matrix.
bool plat_cairo_pattern_set_matrix(const CairoPatternHandle& p, const CairoMatrix& m);
CairoMatrix plat_cairo_pattern_get_matrix(const CairoPatternHandle& p);
void plat_cairo_pattern_set_filter(const CairoPatternHandle& p, int filter);
void plat_cairo_pattern_set_extend(const CairoPatternHandle& p, int extend);
int plat_cairo_pattern_get_extend(const CairoPatternHandle& p);

}  // namespace plat::_internal::backend::native
