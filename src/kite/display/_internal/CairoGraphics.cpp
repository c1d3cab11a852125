/*
 * Replays a drawing's recorded commands as cairo paths, for three uses: painting the drawing's
 * raster, testing a point, and adding outlines to a mask path. render sorts the commands into a
 * fill list and a stroke list and flushes both when a fill starts or ends and once more at the
 * end, so each section's stroke lies over its fill. hitTest walks the same sections but replays
 * them straight from the drawing. Both go through Pass::playRange, and the Pass carries patterns
 * and flags from one section to the next.
 */
#include "kite/display/_internal/CairoGraphics.h"

#include <cassert>
#include <cmath>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/GradientType.h"
#include "kite/display/JointStyle.h"
#include "kite/display/CapsStyle.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using Cairo = plat::graphics::cairo::Cairo;
using T = DrawCommandType;

namespace {

constexpr int32_t kBlendNormal = 10;

native::CairoMatrix toCairo(const geom::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// The colour helpers unpack 0xRRGGBB into cairo's 0 to 1 range: 0xFF8000 gives 1, 128 / 255 and 0.
double red(int32_t c) { return ((c >> 16) & 0xFF) / 255.0; }
double green(int32_t c) { return ((c >> 8) & 0xFF) / 255.0; }
double blue(int32_t c) { return (c & 0xFF) / 255.0; }

// Guards the rasteriser against a pass starting inside another.
bool passActive = false;
// Sets the flag for the life of a scope, so early returns clear it too. With NDEBUG defined the
// assert is gone and the flag is no longer checked.
struct PassGuard {
    PassGuard() {
        assert(!passActive && "vector rasteriser passes do not nest");
        passActive = true;
    }
    ~PassGuard() { passActive = false; }
};

// Everything one pass (a render or a hit test) draws with.
struct Pass {
    // The graphics, the context and its native handle are held by reference and must outlive the
    // pass.
    const Graphics& graphics;
    Cairo& cairo;
    const native::CairoContextHandle& cr;
    CairoGraphics::Renderer* renderer = nullptr;
    // The drawing's box in its own coordinates. Its x and y are taken off the points given to
    // cairo, so the box's top-left corner lands on the raster's origin.
    geom::Rectangle bounds;
    bool allowSmoothing = true;
    double worldAlpha = 1;
    bool hitTesting = false;

    // A render's fill and stroke lists (a hit test replays the drawing's own commands instead).
    rt::Ref<DrawCommandBuffer> fillCommands;
    rt::Ref<DrawCommandBuffer> strokeCommands;
    bool fillHasPath = false;    // the fill list holds a path command
    bool strokeHasPath = false;  // the stroke list holds a path command
    bool strokeHasStyle = false;  // the stroke list holds a line style
    native::CairoPatternHandle fillPattern;
    native::CairoPatternHandle strokePattern;
    // Set only by a bitmap fill. Gradient patterns get their matrix when they are made, so the
    // other fill kinds clear this.
    std::optional<geom::Matrix> fillPatternMatrix;
    // The image behind a bitmap or shader fill. drawTriangles takes null to mean a colour or
    // gradient fill and then maps no texture.
    rt::Ref<BitmapData> bitmapFill;
    bool hasFill = false;
    bool hasStroke = false;

    Pass(const Graphics& g, Cairo& c) : graphics(g), cairo(c), cr(c.native_()) {}

    void playCommands(const DrawCommandBuffer& commands, bool stroke) {
        playRange(commands, 0, commands.types().size(), DrawCommandReader(commands), stroke, nullptr);
    }
    // Replays commands [from, to), r standing on the one before `from`. With `pen`, the range is a
    // stretch of the drawing itself that a hit test replays as the list it stands for: only the kinds
    // that list holds (fills, path commands, and windings for a fill or line styles for a stroke), every
    // fill opaque, and a first path command that is a segment starting at the pen.
    void playRange(const DrawCommandBuffer& commands, size_t from, size_t to, DrawCommandReader r, bool stroke,
                   const double* pen);
    // For renders only, since a hit test makes no lists. The list is emptied for the next section,
    // but the pattern and hasFill stay in the pass until a command changes them.
    void endFill() {
        native::plat_cairo_new_path(cr);
        playCommands(*fillCommands, false);
        fillCommands->clear();
        fillHasPath = false;
    }
    void endStroke() {
        native::plat_cairo_new_path(cr);
        // A list that holds no line style, after a flush that left no stroke, strokes nothing: its
        // replay would only build a path to throw away.
        if (hasStroke || strokeHasStyle) playCommands(*strokeCommands, true);
        strokeHasStyle = false;
        native::plat_cairo_close_path(cr);
        strokeCommands->clear();
        strokeHasPath = false;
    }
    // Strokes the current path with the stroke source, in local space (so that gradient and bitmap
    // sources line up with fills), then closes and ends it.
    void closePath() {
        // Without a stroke source the current path is left as it is, neither closed nor dropped.
        if (!strokePattern) return;
        strokeNow();
        native::plat_cairo_close_path(cr);
        native::plat_cairo_new_path(cr);
    }
    void strokeNow() {
        if (hitTesting) {  // nothing is painted, so the matrix stays
            native::plat_cairo_set_source(cr, strokePattern);
            return;
        }
        // cairo fixes path points in device space when they are added, so this shift moves the
        // source alone. With bounds.x = 10, local x 30 was added as 20, and the pattern's x 30 now
        // falls on 20 as well.
        native::plat_cairo_translate(cr, -bounds.x, -bounds.y);
        native::plat_cairo_set_source(cr, strokePattern);
        native::plat_cairo_stroke_preserve(cr);
        native::plat_cairo_translate(cr, bounds.x, bounds.y);
    }
    void quadraticCurveTo(double cx, double cy, double x, double y);
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       std::optional<double> ellipseHeight);
    void ellipse(double x, double y, double width, double height);
    native::CairoPatternHandle gradientPattern(std::optional<int32_t> type, const IntArrayRef& colors,
                                               const FloatArrayRef& alphas, const IntArrayRef& ratios,
                                               const geom::Matrix* matrix, std::optional<int32_t> spreadMethod);
    native::CairoPatternHandle imagePattern(const rt::Ref<BitmapData>& bitmap, bool repeat, bool smooth);
    void setUpStroke(const view::LineStyle& v);
    // False when the rest of the list is not replayed.
    bool drawQuads(const view::Quads& v, double penX, double penY);
    bool drawTriangles(const view::Triangles& v);
};

// cairo has only cubic curves, so the quadratic is raised: each cubic control point lies two
// thirds of the way from an end point to the quadratic control. From (0, 0) through (30, 60) to
// (60, 0) the controls become (20, 40) and (40, 40).
void Pass::quadraticCurveTo(double cx, double cy, double x, double y) {
    double px, py;
    // With no current point, the curve starts at its own control point.
    if (!native::plat_cairo_has_current_point(cr)) {
        native::plat_cairo_move_to(cr, cx, cy);
        px = cx, py = cy;
    } else {
        native::plat_cairo_get_current_point(cr, px, py);
    }
    const double k = 0.6666666666666666;
    native::plat_cairo_curve_to(cr, px + k * (cx - px), py + k * (cy - py), x + k * (cx - x), y + k * (cy - y), x, y);
}

// The ellipse sizes are diameters, halved here into radii, and a missing height takes the width.
// The outline starts on the right edge above the bottom corner and runs along the bottom, the left
// side and the top back to its start, with two quadratic curves to a corner.
void Pass::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                         std::optional<double> ellipseHeight) {
    double rx = ellipseWidth * 0.5, ry = ellipseHeight.value_or(ellipseWidth) * 0.5;
    // A radius is held to half its side so that opposite corners cannot overlap: a 100 × 20 box
    // with ellipse size 40 gets rx 20 and ry 10.
    if (width * 0.5 < rx) rx = width * 0.5;
    if (height * 0.5 < ry) ry = height * 0.5;
    const double xe = x + width, ye = y + height;
    const double cx1 = rx * CairoGraphics::SIN45 - rx, cx2 = rx * CairoGraphics::TAN22 - rx;
    const double cy1 = ry * CairoGraphics::SIN45 - ry, cy2 = ry * CairoGraphics::TAN22 - ry;
    native::plat_cairo_move_to(cr, xe, ye - ry);
    quadraticCurveTo(xe, ye + cy2, xe + cx1, ye + cy1);
    quadraticCurveTo(xe + cx2, ye, xe - rx, ye);
    native::plat_cairo_line_to(cr, x + rx, ye);
    quadraticCurveTo(x - cx2, ye, x - cx1, ye + cy1);
    quadraticCurveTo(x, ye + cy2, x, ye - ry);
    native::plat_cairo_line_to(cr, x, y + ry);
    quadraticCurveTo(x, y - cy2, x - cx1, y - cy1);
    quadraticCurveTo(x - cx2, y, x + rx, y);
    native::plat_cairo_line_to(cr, xe - rx, y);
    quadraticCurveTo(xe + cx2, y, xe + cx1, y - cy1);
    quadraticCurveTo(xe, y - cy2, xe, y + ry);
    native::plat_cairo_line_to(cr, xe, ye - ry);
}

// Four cubic curves, one to a quarter, starting and ending at the middle of the left side. x and y
// are the top-left corner of the box, not the centre. kappa is the usual control length for a
// quarter circle: a width of 100 puts the controls 50 × 0.5522848, about 27.6, from the axis
// points.
void Pass::ellipse(double x, double y, double width, double height) {
    const double kappa = 0.5522848;
    const double ox = width / 2 * kappa, oy = height / 2 * kappa;
    const double xe = x + width, ye = y + height, xm = x + width / 2, ym = y + height / 2;
    native::plat_cairo_move_to(cr, x, ym);
    native::plat_cairo_curve_to(cr, x, ym - oy, xm - ox, y, xm, y);
    native::plat_cairo_curve_to(cr, xm + ox, y, xe, ym - oy, xe, ym);
    native::plat_cairo_curve_to(cr, xe, ym + oy, xm + ox, ye, xm, ye);
    native::plat_cairo_curve_to(cr, xm - ox, ye, x, ym + oy, x, ym);
}

native::CairoPatternHandle Pass::gradientPattern(std::optional<int32_t> type, const IntArrayRef& colors,
                                                 const FloatArrayRef& alphas, const IntArrayRef& ratios,
                                                 const geom::Matrix* matrix, std::optional<int32_t> spreadMethod) {
    // The gradient is built in its box (1638.4 wide, centred on the origin) and placed in local space by
    // the whole matrix; the pattern's matrix is its inverse. A matrix without one paints nothing.
    geom::Matrix box = matrix ? *matrix : geom::Matrix();
    geom::Matrix inverse = box;
    if (box.a * box.d - box.b * box.c == 0) return {};
    inverse.invert();
    native::CairoPatternHandle p;
    // The linear ramp runs from the left to the right edge of the box, and the radial one from the
    // centre out to 819.2.
    if (type == GradientType::LINEAR) p = native::plat_cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
    else if (type == GradientType::RADIAL) p = native::plat_cairo_pattern_create_radial(0, 0, 0, 0, 0, 819.2);
    // A type that is neither linear nor radial leaves p empty. The empty handle returned here
    // makes the caller paint nothing.
    if (!p || !native::plat_cairo_pattern_set_matrix(p, toCairo(inverse))) return {};
    if (colors) {
        const auto& c = colors->items;
        for (size_t i = 0; i < c.size(); ++i) {
            // A colour without a matching alpha is fully transparent, and one without a ratio sits
            // at offset 0.
            double alpha = alphas && i < alphas->items.size() ? alphas->items[i] : 0;
            double ratio = ratios && i < ratios->items.size() ? ratios->items[i] : 0;
            // Ratios run from 0 to 255: 51 gives offset 0.2, and 300 is held to 1.
            double offset = std::clamp(ratio / 255, 0.0, 1.0);
            native::plat_cairo_pattern_add_color_stop_rgba(p, offset, red(c[i]), green(c[i]), blue(c[i]), alpha);
        }
    }
    // For other spread values cairo's default for gradients stays, which carries the end colours
    // on outwards.
    if (spreadMethod == SpreadMethod::REFLECT) native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REFLECT);
    else if (spreadMethod == SpreadMethod::REPEAT) native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REPEAT);
    return p;
}

// Returns an empty handle when there is no bitmap. Without repeat the pattern keeps cairo's
// default for surfaces, which is transparent outside the image.
native::CairoPatternHandle Pass::imagePattern(const rt::Ref<BitmapData>& bitmap, bool repeat, bool smooth) {
    if (!bitmap) return {};
    native::CairoPatternHandle p = native::plat_cairo_pattern_create_for_surface(bitmap->getSurface());
    native::plat_cairo_pattern_set_filter(p, smooth && allowSmoothing ? cv::FILTER_GOOD : cv::FILTER_NEAREST);
    if (repeat) native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REPEAT);
    return p;
}

// Needs a line style that has a thickness, because the optional is dereferenced unchecked;
// playRange tests hasStroke before it calls.
void Pass::setUpStroke(const view::LineStyle& v) {
    double thickness = *v.get_thickness();
    // A thickness of 0 or less is drawn 1 unit wide.
    native::plat_cairo_set_line_width(cr, thickness > 0 ? thickness : 1);
    std::optional<int32_t> joints = v.get_joints(), caps = v.get_caps();
    native::plat_cairo_set_line_join(cr, joints == JointStyle::BEVEL  ? cv::LINE_JOIN_BEVEL
                                         : joints == JointStyle::MITER ? cv::LINE_JOIN_MITER
                                                                       : cv::LINE_JOIN_ROUND);
    native::plat_cairo_set_line_cap(cr, caps == CapsStyle::NONE     ? cv::LINE_CAP_BUTT
                                        : caps == CapsStyle::SQUARE ? cv::LINE_CAP_SQUARE
                                                                    : cv::LINE_CAP_ROUND);
    native::plat_cairo_set_miter_limit(cr, v.get_miterLimit());
    int32_t c = v.get_color();
    const double alpha = hitTesting ? 1.0 : v.get_alpha();  // a hit test's stroke is opaque
    strokePattern = alpha == 1 ? native::plat_cairo_pattern_create_rgb(red(c), green(c), blue(c))
                               : native::plat_cairo_pattern_create_rgba(red(c), green(c), blue(c), alpha);
}

bool isPathSegment(T type) { return type == T::LINE_TO || type == T::CURVE_TO || type == T::CUBIC_CURVE_TO; }
bool isFillCommand(T type) {
    return type == T::BEGIN_FILL || type == T::BEGIN_BITMAP_FILL || type == T::BEGIN_GRADIENT_FILL ||
           type == T::BEGIN_SHADER_FILL;
}
bool isPathCommand(T type) {
    return isPathSegment(type) || type == T::MOVE_TO || type == T::DRAW_CIRCLE || type == T::DRAW_ELLIPSE ||
           type == T::DRAW_RECT || type == T::DRAW_ROUND_RECT;
}

// The kinds of command a hit test's fill list (fills, path commands, windings) or stroke list (fills,
// path commands, line styles) holds.
bool hitListHolds(T type, bool stroke) {
    if (isFillCommand(type) || isPathCommand(type)) return true;
    if (type == T::WINDING_EVEN_ODD || type == T::WINDING_NON_ZERO) return !stroke;
    return stroke && (type == T::LINE_BITMAP_STYLE || type == T::LINE_GRADIENT_STYLE || type == T::LINE_STYLE);
}

// Builds one path from the range and paints it at the end, as a fill or as a stroke. Style
// commands on the way change the source, and a change of line style first strokes what is already
// there. The pen is the last point a move or a straight line reached, the start is the point of
// the last move, and closeGap notes that the outline has a gap to close. Quads and triangles paint
// at once instead of joining the path.
void Pass::playRange(const DrawCommandBuffer& commands, size_t from, size_t to, DrawCommandReader r, bool stroke,
                     const double* pen) {
    if (from >= to) return;
    const double ox = bounds.x, oy = bounds.y;
    double penX = 0, penY = 0, startX = 0, startY = 0;
    bool startSet = false, closeGap = false, hasPath = false;
    bool listHasPath = false;  // with pen: a path command came before
    // Each replay begins with even-odd, so a non-zero winding lasts only within the range that
    // holds its command.
    native::plat_cairo_set_fill_rule(cr, cv::FILL_EVEN_ODD);
    native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_SUBPIXEL);
    // Pen and start are kept in the drawing's own coordinates and the offset is taken off only for
    // cairo, so the equality tests compare the recorded numbers exactly.
    auto moveTo = [&](double x, double y) {
        native::plat_cairo_move_to(cr, x - ox, y - oy);
        penX = x, penY = y;
        if (startSet && penX != startX && penY != startY) closeGap = true;
        startX = penX, startY = penY, startSet = true;
    };

    const std::vector<T>& types = commands.types();
    bool replaying = true;
    for (size_t k = from; k < to && replaying; ++k) {
        const T type = types[k];
        if (pen) {
            if (!hitListHolds(type, stroke)) {
                // The reader must step over the values of an ignored command too, or the next
                // command would read the wrong ones.
                r.skip(type);
                continue;
            }
            if (isPathCommand(type)) {
                // Gives the stretch the same starting move that copyCommand puts into a render's
                // list.
                if (!listHasPath && isPathSegment(type)) moveTo(pen[0], pen[1]);
                listHasPath = true;
            }
        }
        switch (type) {
            case T::BEGIN_BITMAP_FILL: {
                auto v = r.readBeginBitmapFill();
                fillPattern = imagePattern(v.get_bitmap(), v.get_repeat(), v.get_smooth());
                MatrixRef m = v.get_matrix();
                // Set aside here and put on the pattern only when the path is filled, at the end
                // of the replay.
                fillPatternMatrix = m ? std::optional<geom::Matrix>(*m) : std::nullopt;
                bitmapFill = v.get_bitmap();
                hasFill = true;
                break;
            }
            case T::BEGIN_FILL: {
                auto v = r.readBeginFill();
                fillPatternMatrix.reset();
                bitmapFill = nullptr;
                const double alpha = hitTesting ? 1.0 : v.get_alpha();  // a fill is hit whatever its alpha
                // So faint a fill counts as none, and a stroke replay then does not close an open
                // outline on its behalf.
                if (alpha < 0.005) {
                    hasFill = false;
                } else {
                    int32_t c = v.get_color();
                    fillPattern = native::plat_cairo_pattern_create_rgba(red(c), green(c), blue(c), alpha);
                    hasFill = true;
                }
                break;
            }
            case T::BEGIN_GRADIENT_FILL: {
                auto v = r.readBeginGradientFill();
                fillPatternMatrix.reset();
                MatrixRef m = v.get_matrix();
                fillPattern = gradientPattern(v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(), m.get(),
                                              v.get_spreadMethod());
                hasFill = true;
                bitmapFill = nullptr;
                break;
            }
            case T::BEGIN_SHADER_FILL: {
                rt::Ref<ShaderBuffer> b = r.readBeginShaderFill().get_shaderBuffer();
                // Only the first input is used, as an ordinary image fill. Without inputs the fill
                // that was in force stays.
                if (b && b->inputCount > 0 && !b->inputs.empty()) {
                    // A missing wrap entry means repeat, and a missing filter entry below means
                    // smooth.
                    bool repeat = b->inputWrap.empty() || b->inputWrap[0] != ShaderBuffer::WRAP_CLAMP;
                    bool smooth = b->inputFilter.empty() || b->inputFilter[0] != ShaderBuffer::FILTER_NEAREST;
                    fillPattern = imagePattern(b->inputs[0], repeat, smooth);
                    fillPatternMatrix.reset();
                    bitmapFill = b->inputs[0];
                    hasFill = true;
                }
                break;
            }
            case T::CUBIC_CURVE_TO: {
                auto v = r.readCubicCurveTo();
                hasPath = true;
                native::plat_cairo_curve_to(cr, v.get_controlX1() - ox, v.get_controlY1() - oy, v.get_controlX2() - ox,
                                            v.get_controlY2() - oy, v.get_anchorX() - ox, v.get_anchorY() - oy);
                break;
            }
            case T::CURVE_TO: {
                auto v = r.readCurveTo();
                hasPath = true;
                quadraticCurveTo(v.get_controlX() - ox, v.get_controlY() - oy, v.get_anchorX() - ox,
                                 v.get_anchorY() - oy);
                break;
            }
            case T::DRAW_CIRCLE: {
                auto v = r.readDrawCircle();
                hasPath = true;
                // Moves to the point at angle 0 first, because cairo_arc would otherwise draw a
                // line from the current point to the start of the arc.
                native::plat_cairo_move_to(cr, v.get_x() - ox + v.get_radius(), v.get_y() - oy);
                native::plat_cairo_arc(cr, v.get_x() - ox, v.get_y() - oy, v.get_radius(), 0, M_PI * 2);
                break;
            }
            case T::DRAW_ELLIPSE: {
                auto v = r.readDrawEllipse();
                hasPath = true;
                ellipse(v.get_x() - ox, v.get_y() - oy, v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_RECT: {
                auto v = r.readDrawRect();
                hasPath = true;
                native::plat_cairo_rectangle(cr, v.get_x() - ox, v.get_y() - oy, v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_ROUND_RECT: {
                auto v = r.readDrawRoundRect();
                hasPath = true;
                drawRoundRect(v.get_x() - ox, v.get_y() - oy, v.get_width(), v.get_height(), v.get_ellipseWidth(),
                              v.get_ellipseHeight());
                break;
            }
            case T::DRAW_QUADS: {
                // Leaves at once, so a path built earlier in the range is not painted. The
                // triangle case below only stops the loop and still reaches the final paint.
                if (!drawQuads(r.readDrawQuads(), penX, penY)) return;  // an empty quad list ends the replay
                break;
            }
            case T::DRAW_TRIANGLES: {
                if (!drawTriangles(r.readDrawTriangles())) replaying = false;
                break;
            }
            case T::LINE_BITMAP_STYLE:
            case T::LINE_GRADIENT_STYLE:
            case T::LINE_STYLE: {
                // Paints the stretch drawn so far with the old style before the new one replaces
                // its source and line settings.
                if (stroke && hasStroke) closePath();
                // The path may just have been dropped, so the next segment needs the pen as its
                // starting point.
                native::plat_cairo_move_to(cr, penX - ox, penY - oy);
                if (type == T::LINE_BITMAP_STYLE) {
                    auto v = r.readLineBitmapStyle();
                    // A line's bitmap never takes over the fill's matrix.
                    strokePattern = imagePattern(v.get_bitmap(), v.get_repeat(), v.get_smooth());
                    hasStroke = true;
                } else if (type == T::LINE_GRADIENT_STYLE) {
                    auto v = r.readLineGradientStyle();
                    MatrixRef m = v.get_matrix();
                    strokePattern = gradientPattern(v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(),
                                                    m.get(), v.get_spreadMethod());
                    hasStroke = true;
                } else {
                    auto v = r.readLineStyle();
                    // A line style without a thickness switches the stroke off.
                    hasStroke = v.get_thickness().has_value();
                    if (hasStroke) setUpStroke(v);
                }
                break;
            }
            case T::LINE_TO: {
                auto v = r.readLineTo();
                hasPath = true;
                native::plat_cairo_line_to(cr, v.get_x() - ox, v.get_y() - oy);
                penX = v.get_x(), penY = v.get_y();
                if (penX == startX && penY == startY) closeGap = true;
                break;
            }
            case T::MOVE_TO: {
                auto v = r.readMoveTo();
                moveTo(v.get_x(), v.get_y());
                break;
            }
            case T::WINDING_EVEN_ODD:
                r.readWindingEvenOdd();
                native::plat_cairo_set_fill_rule(cr, cv::FILL_EVEN_ODD);
                break;
            case T::WINDING_NON_ZERO:
                r.readWindingNonZero();
                native::plat_cairo_set_fill_rule(cr, cv::FILL_WINDING);
                break;
            default: r.skip(type); break;
        }
    }

    // Moves, styles, quads and triangles do not set hasPath, so a range made of these alone has
    // nothing left to paint.
    if (!hasPath) return;
    if (stroke) {
        if (!hasStroke) return;
        if (hasFill) {
            // A filled shape is stroked as a closed one. After a move to (0, 0) and lines to (10,
            // 0) and (10, 10), the pen is off the start, so a line back to (0, 0) is added.
            // closePath then empties the path, and the last strokeNow finds nothing more to draw.
            if (penX != startX || penY != startY) {
                native::plat_cairo_line_to(cr, startX - ox, startY - oy);
                closePath();
            } else if (closeGap) {
                closePath();
            }
        } else if (closeGap && penX == startX && penY == startY) {
            closePath();
        }
        if (strokePattern) strokeNow();
    } else if (hasFill) {
        // A hit test paints nothing, so it leaves the matrix alone: cairo then takes points as they are.
        if (!hitTesting) native::plat_cairo_translate(cr, -ox, -oy);
        bool paints = static_cast<bool>(fillPattern);
        if (paints && fillPatternMatrix) {
            // The bitmap's matrix maps bitmap pixels into local space; the pattern takes the inverse. A
            // matrix without one paints nothing, and the context stays usable.
            geom::Matrix m = *fillPatternMatrix;
            paints = m.a * m.d - m.b * m.c != 0 && native::plat_cairo_pattern_set_matrix(fillPattern, toCairo(m.invert()));
        }
        if (paints) {
            native::plat_cairo_set_source(cr, fillPattern);
            // A hit test leaves the path unpainted but in place, for cairo_in_fill to examine
            // afterwards.
            if (!hitTesting) native::plat_cairo_fill_preserve(cr);
        }
        if (!hitTesting) native::plat_cairo_translate(cr, ox, oy);
        native::plat_cairo_close_path(cr);
    }
}

// Paints bitmap tiles, each a rectangle of the fill's bitmap placed by an optional transform.
// Returns false only when there are no quads.
bool Pass::drawQuads(const view::Quads& v, double penX, double penY) {
    FloatVectorRef rects = v.get_rects(), transforms = v.get_transforms();
    IntVectorRef indices = v.get_indices();
    const int extend = native::plat_cairo_pattern_get_extend(fillPattern);
    // Keeps a rectangle that reaches past the bitmap's edge from showing repeated pixels; the
    // fill's own setting is put back after the loop.
    native::plat_cairo_pattern_set_extend(fillPattern, cv::EXTEND_NONE);
    // Indices set the number of quads when present; otherwise each four rectangle values make one,
    // so 12 values give 3.
    const int64_t n = indices ? indices->get_length() : rects ? rects->get_length() / 4 : 0;
    if (n == 0) return false;
    const int64_t L = transforms ? transforms->get_length() : 0;
    // The widest layout the values suffice for is taken: a whole matrix (6), a matrix without
    // position (4) or a position alone (2). Ten quads with 40 values get 4. With 0, a quad sits at
    // its rectangle's own x and y.
    const int stride = L >= 6 * n ? 6 : L >= 4 * n ? 4 : L >= 2 * n ? 2 : 0;
    // Reads outside the vector give 0, so an index past the last rectangle yields an empty size
    // and the tile is skipped below.
    auto value = [](const FloatVectorRef& vec, int64_t k) {
        return vec && k >= 0 && k < vec->get_length() ? vec->get(static_cast<int32_t>(k)) : 0.0;
    };
    const geom::Matrix& R = graphics.renderTransform_;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t r = 4 * (indices ? int64_t(indices->get(static_cast<int32_t>(i))) : i);
        if (r < 0) continue;
        const double x = value(rects, r), y = value(rects, r + 1), w = value(rects, r + 2), h = value(rects, r + 3);
        if (!(w > 0 && h > 0)) continue;
        geom::Matrix tile(1, 0, 0, 1, x, y);
        const int64_t t = i * stride;
        if (stride == 6) tile.setTo(value(transforms, t), value(transforms, t + 1), value(transforms, t + 2),
                                    value(transforms, t + 3), value(transforms, t + 4), value(transforms, t + 5));
        else if (stride == 4) tile.setTo(value(transforms, t), value(transforms, t + 1), value(transforms, t + 2),
                                         value(transforms, t + 3), x, y);
        else if (stride == 2) tile.setTo(1, 0, 0, 1, value(transforms, t), value(transforms, t + 1));
        // Tiles are placed relative to the pen, then moved into raster space by the render
        // transform.
        tile.tx += penX - bounds.x;
        tile.ty += penY - bounds.y;
        tile.concat(R);
        // A tile whose transform cannot reach cairo is not painted.
        if (!fillPattern || !native::plat_cairo_set_matrix(cr, toCairo(tile))) continue;
        // The pattern matrix maps tile space to bitmap space, so the tile's corner (0, 0) shows
        // the bitmap's pixel (x, y).
        native::plat_cairo_pattern_set_matrix(fillPattern, {1, 0, 0, 1, x, y});
        native::plat_cairo_set_source(cr, fillPattern);
        // cairo intersects each new clip with the present one, so without this save and its
        // restore the second tile would be cut to the first.
        native::plat_cairo_save(cr);
        native::plat_cairo_new_path(cr);
        native::plat_cairo_rectangle(cr, 0, 0, w, h);
        native::plat_cairo_clip(cr);
        if (!hitTesting) {
            if (worldAlpha == 1) native::plat_cairo_paint(cr);
            else native::plat_cairo_paint_with_alpha(cr, worldAlpha);
        }
        native::plat_cairo_restore(cr);
    }
    // The tiles replaced the context's matrix; the commands that follow expect the render
    // transform.
    native::plat_cairo_set_matrix(cr, toCairo(R));
    native::plat_cairo_pattern_set_extend(fillPattern, extend);
    return true;
}

// Draws indexed triangles, either filled with the current colour or gradient, or textured through
// one affine map to a triangle. Missing vertices or indices draw nothing, and the replay goes on.
// Texture coordinates without a bitmap return false, which ends it.
bool Pass::drawTriangles(const view::Triangles& v) {
    FloatVectorRef vertices = v.get_vertices(), uvtData = v.get_uvtData();
    IntVectorRef indices = v.get_indices();
    if (!vertices || !indices) return true;
    const bool colourFilled = !bitmapFill;
    if (colourFilled && uvtData) return false;
    const double ox = bounds.x, oy = bounds.y;
    auto value = [](const FloatVectorRef& vec, int64_t k) {
        return vec && k >= 0 && k < vec->get_length() ? vec->get(static_cast<int32_t>(k)) : 0.0;
    };
    FloatVectorRef uvt;
    double texW = 0, texH = 0;
    if (!colourFilled) {
        bool skipT = false;
        if (uvtData) {
            uvt = uvtData;
            // Vertices take two numbers each, so texture data of another length is read as triples
            // with a third value to drop. Four vertices have 8 coordinates: 8 texture values are
            // pairs, 12 are triples.
            skipT = uvtData->get_length() != vertices->get_length();
        } else {
            // The bitmap laid over the drawing from its bounds' top-left corner.
            uvt = rt::make<_Vector::FloatVector>();
            const int32_t count = vertices->get_length() / 2;
            for (int32_t k = 0; k < count; ++k) {
                uvt->push((vertices->get(2 * k) - ox) / bitmapFill->width);
                uvt->push((vertices->get(2 * k + 1) - oy) / bitmapFill->height);
            }
        }
        CairoGraphics::NormalizedUVT n = CairoGraphics::normalizeUVT(uvt, skipT);
        uvt = n.uvt;
        // Texture coordinates are scaled by the bitmap's size while none exceeds 1, so u = 0.5 on
        // a bitmap 64 wide becomes 32. Beyond 1 the whole-number size of the bounds is used
        // instead.
        if (n.max > 1) texW = std::trunc(bounds.width), texH = std::trunc(bounds.height);
        else texW = bitmapFill->width, texH = bitmapFill->height;
    }
    // Smoothed edges would let the background show through along the seams between neighbouring
    // triangles. The setting lasts until the next playRange.
    native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_NONE);
    const geom::Matrix& R = graphics.renderTransform_;
    const std::optional<int32_t> culling = v.get_culling();
    const int64_t length = indices->get_length();
    for (int64_t i = 0; i < length; i += 3) {
        const int64_t ia = indices->get(static_cast<int32_t>(i));
        // A last triple that is cut short takes vertex 0 for its missing corners.
        const int64_t ib = i + 1 < length ? indices->get(static_cast<int32_t>(i + 1)) : 0;
        const int64_t ic = i + 2 < length ? indices->get(static_cast<int32_t>(i + 2)) : 0;
        if (ia < 0 || ib < 0 || ic < 0) continue;
        const double x1 = value(vertices, 2 * ia) - ox, y1 = value(vertices, 2 * ia + 1) - oy;
        const double x2 = value(vertices, 2 * ib) - ox, y2 = value(vertices, 2 * ib + 1) - oy;
        const double x3 = value(vertices, 2 * ic) - ox, y3 = value(vertices, 2 * ic + 1) - oy;
        const bool ccw = CairoGraphics::isCCW(x1, y1, x2, y2, x3, y3);
        // NEGATIVE drops the triangles isCCW accepts and POSITIVE drops the rest; with another
        // value, or none, both kinds are drawn.
        if ((culling == TriangleCulling::NEGATIVE && ccw) || (culling == TriangleCulling::POSITIVE && !ccw)) continue;
        if (colourFilled) {
            native::plat_cairo_new_path(cr);
            native::plat_cairo_move_to(cr, x1, y1);
            native::plat_cairo_line_to(cr, x2, y2);
            native::plat_cairo_line_to(cr, x3, y3);
            native::plat_cairo_close_path(cr);
            if (fillPattern) {
                native::plat_cairo_set_source(cr, fillPattern);
                if (!hitTesting) native::plat_cairo_fill_preserve(cr);
            }
            continue;
        }
        // The corners must be added under the render transform alone. The texture map set further
        // down then moves only the source, because the path is already fixed in device space.
        native::plat_cairo_set_matrix(cr, toCairo(R));
        const double U1 = value(uvt, 2 * ia) * texW, V1 = value(uvt, 2 * ia + 1) * texH;
        const double U2 = value(uvt, 2 * ib) * texW, V2 = value(uvt, 2 * ib + 1) * texH;
        const double U3 = value(uvt, 2 * ic) * texW, V3 = value(uvt, 2 * ic + 1) * texH;
        const double denom = U1 * (V3 - V2) - U2 * V3 + U3 * V2 + (U2 - U3) * V1;
        // denom is twice the signed area of the texture triangle. At 0 its corners lie on one line
        // and no affine map exists, so the triangle is skipped before the divisions.
        if (denom == 0) continue;
        native::plat_cairo_new_path(cr);
        native::plat_cairo_move_to(cr, x1, y1);
        native::plat_cairo_line_to(cr, x2, y2);
        native::plat_cairo_line_to(cr, x3, y3);
        native::plat_cairo_close_path(cr);
        // The affine map taking each texture corner (Uk, Vk) onto its corner, then the render transform.
        const double t1 = -(V1 * (x3 - x2) - V2 * x3 + V3 * x2 + (V2 - V3) * x1) / denom;
        const double t2 = (V2 * y3 + V1 * (y2 - y3) - V3 * y2 + (V3 - V2) * y1) / denom;
        const double t3 = (U1 * (x3 - x2) - U2 * x3 + U3 * x2 + (U2 - U3) * x1) / denom;
        const double t4 = -(U2 * y3 + U1 * (y2 - y3) - U3 * y2 + (U3 - U2) * y1) / denom;
        const double dx = (U1 * (V3 * x2 - V2 * x3) + V1 * (U2 * x3 - U3 * x2) + (U3 * V2 - U2 * V3) * x1) / denom;
        const double dy = (U1 * (V3 * y2 - V2 * y3) + V1 * (U2 * y3 - U3 * y2) + (U3 * V2 - U2 * V3) * y1) / denom;
        // Texture corners (0, 0), (64, 0), (0, 64) going to (0, 0), (128, 0), (0, 128) give denom
        // −4096 and the matrix (2, 0, 0, 2, 0, 0), a plain doubling.
        geom::Matrix map(t1, t2, t3, t4, dx, dy);
        map.concat(R);
        if (fillPattern && native::plat_cairo_set_matrix(cr, toCairo(map))) {
            native::plat_cairo_set_source(cr, fillPattern);
            if (!hitTesting) native::plat_cairo_fill(cr);
        }
        native::plat_cairo_new_path(cr);
    }
    native::plat_cairo_set_matrix(cr, toCairo(R));
    return true;
}


// Appends one command, read through the reader, to a list. A list whose first path command is a
// segment first moves to the pen, so a drawing that starts with lineTo draws from where the pen is.
void copyCommand(DrawCommandReader& r, T type, DrawCommandBuffer& to, bool& hasPath, double penX, double penY,
                 std::optional<double> fillAlpha = std::nullopt, std::optional<double> lineAlpha = std::nullopt) {
    if (isPathCommand(type)) {
        if (!hasPath && isPathSegment(type)) to.moveTo(penX, penY);
        hasPath = true;
    }
    switch (type) {
        case T::BEGIN_BITMAP_FILL: {
            view::BitmapFill v{{r}};
            to.beginBitmapFill(v.get_bitmap(), v.get_matrix(), v.get_repeat(), v.get_smooth());
            break;
        }
        case T::BEGIN_FILL: {
            view::Fill v{{r}};
            to.beginFill(v.get_color(), fillAlpha.value_or(v.get_alpha()));
            break;
        }
        case T::BEGIN_GRADIENT_FILL:
        case T::LINE_GRADIENT_STYLE: {
            // Fill and line gradients are read through the same view, so the type only decides
            // which of the two methods appends it.
            view::GradientFill v{{r}};
            (to.*(type == T::BEGIN_GRADIENT_FILL ? &DrawCommandBuffer::beginGradientFill
                                                  : &DrawCommandBuffer::lineGradientStyle))(
                v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(), v.get_matrix(), v.get_spreadMethod(),
                v.get_interpolationMethod(), v.get_focalPointRatio());
            break;
        }
        case T::BEGIN_SHADER_FILL: to.beginShaderFill(view::ShaderFill{{r}}.get_shaderBuffer()); break;
        case T::CUBIC_CURVE_TO: {
            view::CubicCurveTo v{{r}};
            to.cubicCurveTo(v.get_controlX1(), v.get_controlY1(), v.get_controlX2(), v.get_controlY2(), v.get_anchorX(),
                            v.get_anchorY());
            break;
        }
        case T::CURVE_TO: {
            view::CurveTo v{{r}};
            to.curveTo(v.get_controlX(), v.get_controlY(), v.get_anchorX(), v.get_anchorY());
            break;
        }
        case T::DRAW_CIRCLE: {
            view::Circle v{{r}};
            to.drawCircle(v.get_x(), v.get_y(), v.get_radius());
            break;
        }
        case T::DRAW_ELLIPSE: {
            view::Rect v{{r}};
            to.drawEllipse(v.get_x(), v.get_y(), v.get_width(), v.get_height());
            break;
        }
        case T::DRAW_RECT: {
            view::Rect v{{r}};
            to.drawRect(v.get_x(), v.get_y(), v.get_width(), v.get_height());
            break;
        }
        case T::DRAW_ROUND_RECT: {
            view::RoundRect v{{{r}}};
            to.drawRoundRect(v.get_x(), v.get_y(), v.get_width(), v.get_height(), v.get_ellipseWidth(),
                             v.get_ellipseHeight());
            break;
        }
        case T::DRAW_QUADS: {
            view::Quads v{{r}};
            to.drawQuads(v.get_rects(), v.get_indices(), v.get_transforms());
            break;
        }
        case T::DRAW_TRIANGLES: {
            view::Triangles v{{r}};
            to.drawTriangles(v.get_vertices(), v.get_indices(), v.get_uvtData(), v.get_culling());
            break;
        }
        case T::LINE_BITMAP_STYLE: {
            view::BitmapFill v{{r}};
            to.lineBitmapStyle(v.get_bitmap(), v.get_matrix(), v.get_repeat(), v.get_smooth());
            break;
        }
        case T::LINE_STYLE: {
            view::LineStyle v{{r}};
            to.lineStyle(v.get_thickness(), v.get_color(), lineAlpha.value_or(v.get_alpha()), v.get_pixelHinting(),
                         v.get_scaleMode(), v.get_caps(), v.get_joints(), v.get_miterLimit());
            break;
        }
        case T::LINE_TO: {
            view::Point v{{r}};
            to.lineTo(v.get_x(), v.get_y());
            break;
        }
        case T::MOVE_TO: {
            view::Point v{{r}};
            to.moveTo(v.get_x(), v.get_y());
            break;
        }
        case T::WINDING_EVEN_ODD: to.windingEvenOdd(); break;
        case T::WINDING_NON_ZERO: to.windingNonZero(); break;
        default: break;
    }
}

// The end point of a path command, which becomes the pen (shapes leave it where it was).
inline void movePen(const DrawCommandReader& r, T type, double& penX, double& penY) {
    // The end point is the last pair of a command's numbers, after its control points: index 2 for
    // a quadratic curve and 4 for a cubic one. The reader must already stand on that command.
    if (type == T::LINE_TO || type == T::MOVE_TO) penX = r.float_(0), penY = r.float_(1);
    else if (type == T::CURVE_TO) penX = r.float_(2), penY = r.float_(3);
    else if (type == T::CUBIC_CURVE_TO) penX = r.float_(4), penY = r.float_(5);
}

// Makes the graphics' raster and its context when it has none or outgrew them. A raster that outgrows
// its bitmap takes 25% headroom, within the raster cap, and within what a bitmap holds (without room for
// headroom it is made at its own size). Each side is capped, yet both together may still be more than a
// bitmap holds: such a drawing gets no raster and is not drawn (logged once), and is tried again when its
// raster size changes. False when there is no raster.
bool prepareRaster(Graphics& graphics, int32_t width, int32_t height) {
    bool grew = false;
    if (graphics.cairo_) {
        int sw = 0, sh = 0;
        native::plat_cairo_target_size(graphics.cairo_->native_(), sw, sh);
        // Only growth replaces the raster. A drawing that shrinks goes on using the larger one.
        if (width > sw || height > sh) graphics.cairo_ = nullptr, grew = true;
    }
    if (graphics.cairo_ && graphics.bitmap_) return true;
    int32_t w = width, h = height;
    if (grew) {
        // A needed width of 400 asks for 500, or 450 under a cap of 450. The outer max keeps the
        // result from falling below the needed width.
        w = std::max(width, std::min(static_cast<int32_t>(width * 1.25), Graphics::maxRasterWidth_()));
        h = std::max(height, std::min(static_cast<int32_t>(height * 1.25), Graphics::maxRasterHeight_()));
        if (!BitmapData::sizeAllowed_(w, h)) w = width, h = height;
    }
    if (!DisplayObjectRenderer::rasterAllowed_(graphics.owner_, w, h, "vector raster")) return false;
    graphics.bitmap_ = rt::make<BitmapData>(w, h, true, 0);
    // The context draws into the bitmap's own surface, which is why the two are made and dropped
    // together.
    graphics.cairo_ = rt::make<Cairo>(graphics.bitmap_->getSurface());
    return true;
}

// Returned by reference so that hitTest can put a new context in place of a failed one.
rt::Ref<Cairo>& hitContext() {
    // One 1 × 1 context serves every hit test: cairo tests points against the path, not the pixels.
    static rt::Ref<Cairo> context = rt::make<Cairo>(native::plat_cairo_image_create(1, 1));
    return context;
}

}  // namespace

void CairoGraphics::Renderer::setBlendModeCairo_(Cairo& cairo, std::optional<int32_t>) {
    native::plat_cairo_set_operator(cairo.native_(), cv::OPERATOR_OVER);
}

bool CairoGraphics::Renderer::applyMatrix(const geom::Matrix& matrix, Cairo& cairo) {
    return native::plat_cairo_set_matrix(cairo.native_(), toCairo(matrix));
}

// Redraws the graphics' raster when it is out of date. The loop only sorts commands into the two
// lists; cairo draws when endFill and endStroke replay them. Whether or not a raster results, the
// dirty flags are cleared at the end.
void CairoGraphics::render(Graphics& graphics, Renderer& renderer) {
    PassGuard guard;
    const double ownerAlpha = graphics.owner_ ? graphics.owner_->worldAlpha_ : 1;
    graphics.update_(renderer.worldTransform, renderer.pixelRatio);
    if (!graphics.softwareDirty_ || graphics.managed_) return;

    const int32_t width = graphics.width_, height = graphics.height_;
    // prepareRaster is tested last, so it runs only for a visible, non-empty drawing of at least 1
    // × 1.
    if (!graphics.visible_ || graphics.commands_->get_length() == 0 || !graphics.bounds_ || width < 1 || height < 1 ||
        !prepareRaster(graphics, width, height)) {
        graphics.cairo_ = nullptr;
        graphics.bitmap_ = nullptr;
    } else {
        Pass pass(graphics, *graphics.cairo_);
        pass.fillCommands = rt::make<DrawCommandBuffer>();
        pass.strokeCommands = rt::make<DrawCommandBuffer>();
        pass.renderer = &renderer;
        pass.bounds = *graphics.bounds_;
        pass.allowSmoothing = renderer.allowSmoothing;
        pass.worldAlpha = renderer.getAlpha_(ownerAlpha);
        renderer.setBlendModeCairo_(pass.cairo, kBlendNormal);
        const native::CairoContextHandle& cr = pass.cr;
        // The raster is kept between renders, so the old pixels are wiped before the drawing goes
        // on top.
        native::plat_cairo_set_operator(cr, cv::OPERATOR_CLEAR);
        native::plat_cairo_paint(cr);
        native::plat_cairo_set_operator(cr, cv::OPERATOR_OVER);
        // A render transform that cairo cannot take draws nothing.
        if (renderer.applyMatrix(graphics.renderTransform_, pass.cairo)) {
            const DrawCommandBuffer& commands = *graphics.commands_;
            DrawCommandReader r(commands);
            bool lineStyle = false;
            double penX = 0, penY = 0;
            for (T type : commands.types()) {
                r.skip(type);  // moves onto this command's values; copyCommand reads them through the reader
                switch (type) {
                    case T::BEGIN_BITMAP_FILL:
                    case T::BEGIN_FILL:
                    case T::BEGIN_GRADIENT_FILL:
                    case T::BEGIN_SHADER_FILL:
                        // Ends the previous section, with the fill first so that its outline lies
                        // over it.
                        pass.endFill();
                        pass.endStroke();
                        copyCommand(r, type, *pass.fillCommands, pass.fillHasPath, penX, penY);
                        // The stroke list needs the fill as well: its replay closes an open
                        // outline only when hasFill is set.
                        copyCommand(r, type, *pass.strokeCommands, pass.strokeHasPath, penX, penY);
                        break;
                    case T::CUBIC_CURVE_TO:
                    case T::CURVE_TO:
                    case T::LINE_TO:
                    case T::MOVE_TO:
                    case T::DRAW_CIRCLE:
                    case T::DRAW_ELLIPSE:
                    case T::DRAW_RECT:
                    case T::DRAW_ROUND_RECT:
                        copyCommand(r, type, *pass.fillCommands, pass.fillHasPath, penX, penY);
                        // Path commands drawn with no line style in force never reach the stroke
                        // list.
                        if (lineStyle) copyCommand(r, type, *pass.strokeCommands, pass.strokeHasPath, penX, penY);
                        // The pen moves after the copies, because a list that begins with a
                        // segment must start from the place before this command.
                        movePen(r, type, penX, penY);
                        break;
                    case T::DRAW_QUADS:
                    case T::DRAW_TRIANGLES:
                    case T::WINDING_EVEN_ODD:
                    case T::WINDING_NON_ZERO:
                        // Goes to the fill list alone, so quads and triangles get no outline and a
                        // winding rule does not touch strokes.
                        copyCommand(r, type, *pass.fillCommands, pass.fillHasPath, penX, penY);
                        break;
                    case T::END_FILL:
                        pass.endFill();
                        pass.endStroke();
                        // From here on, path commands are stroked only after a new line style.
                        lineStyle = false;
                        pass.hasFill = false;
                        pass.bitmapFill = nullptr;
                        break;
                    case T::LINE_BITMAP_STYLE:
                    case T::LINE_GRADIENT_STYLE:
                    case T::LINE_STYLE: {
                        // A bitmap or gradient line style always turns the stroke on; a plain one
                        // does so only with a thickness. After a stroked line to (10, 0), a style
                        // without thickness, a line to (20, 0) and a new style, the stroke list
                        // first gets a move to (20, 0).
                        const bool on = type != T::LINE_STYLE || view::LineStyle{{r}}.get_thickness().has_value();
                        // A stroke that starts after an unstroked stretch of path starts at the pen.
                        if (on && !lineStyle && pass.strokeHasPath) pass.strokeCommands->moveTo(penX, penY);
                        lineStyle = on;
                        copyCommand(r, type, *pass.strokeCommands, pass.strokeHasPath, penX, penY);
                        pass.strokeHasStyle = true;
                        break;
                    }
                    case T::OVERRIDE_BLEND_MODE:
                        renderer.setBlendModeCairo_(pass.cairo, view::BlendMode{{r}}.get_blendMode());
                        break;
                    default: break;
                }
            }
            // The last section has no following fill command to flush it.
            if (pass.fillCommands->get_length() > 0) pass.endFill();
            if (pass.strokeCommands->get_length() > 0) pass.endStroke();
        }
        native::plat_cairo_flush_target(cr);
        // cairo wrote to the surface directly, so the bitmap data is told that its pixels changed.
        if (graphics.bitmap_) graphics.bitmap_->surfaceChanged_();
        // cairo can still fail inside a drawing call (it runs out of memory on a bitmap source shrunk
        // to a tiny fraction of a pixel, say), and a failed context, or surface, stays failed. The
        // raster is dropped then, and the next pass makes a fresh one.
        if (native::plat_cairo_status(cr) != 0) {
            graphics.cairo_ = nullptr;
            graphics.bitmap_ = nullptr;
        }
    }
    graphics.softwareDirty_ = false;
    graphics.set_dirty_(false);
}

// Takes the point in the drawing's own coordinates. A drawing without commands or bounds, or with
// a side of 0, is never hit, nor is a point outside the bounds.
bool CairoGraphics::hitTest(const Graphics& graphics, double x, double y) {
    const DrawCommandBuffer& commands = *graphics.commands_;
    if (commands.get_length() == 0 || !graphics.bounds_) return false;
    const geom::Rectangle& b = *graphics.bounds_;
    if (b.width == 0 || b.height == 0 || !b.contains(x, y)) return false;
    PassGuard guard;
    Cairo& cairo = *hitContext();
    Pass pass(graphics, cairo);
    pass.bounds = b;
    pass.hitTesting = true;
    // The path is built relative to the bounds' corner, so the point is moved the same way.
    const double px = x - b.x, py = y - b.y;
    const native::CairoContextHandle& cr = pass.cr;
    // cairo keeps path coordinates in 24.8 fixed point (about ±8.4 million); a larger drawing is tested
    // scaled down into that range, which scales the point and the line widths alike. At scale 1 the
    // identity lets cairo take each point as it is.
    const double scale = std::min(1.0, 4.0e6 / std::max(b.width, b.height));
    // A drawing 16 million units wide gets the scale 4 / 16 = 0.25; up to 4 million it stays 1.
    if (scale == 1) native::plat_cairo_identity_matrix(cr);
    else native::plat_cairo_set_matrix(cr, {scale, 0, 0, scale, 0, 0});
    // The context is shared between tests, so a path left in it would count towards this one.
    native::plat_cairo_new_path(cr);
    native::plat_cairo_set_fill_rule(cr, cv::FILL_EVEN_ODD);

    // The drawing is tested a section at a time (a section ends at each fill and at its end): its fill,
    // then its stroke, each replayed straight from the drawing's commands in [from, to).
    const std::vector<T>& types = commands.types();
    size_t from = 0;
    DrawCommandReader r(commands), sectionStart = r;
    double pen[2] = {0, 0};
    // The last command that moved the pen, and where its values start: the pen is read only when a
    // section starts.
    T penCommand = T::UNKNOWN;
    int32_t penValues = 0;
    bool fillListed = false, strokeListed = false;  // the section holds commands of that list
    auto startSection = [&](size_t k, const DrawCommandReader& at) {
        // The reader is copied because playRange needs it standing on the command before the
        // section, while r itself runs on.
        from = k, sectionStart = at;
        DrawCommandReader last(commands);
        // movePen reads only floats, so the float position is all this reader needs. Before the
        // first pen command the type is UNKNOWN and the pen stays at (0, 0).
        last.fPos = penValues;
        movePen(last, penCommand, pen[0], pen[1]);
        fillListed = strokeListed = false;
        pass.strokeHasStyle = false;
    };
    auto fillHit = [&](size_t to) {
        native::plat_cairo_new_path(cr);
        if (fillListed) pass.playRange(commands, from, to, sectionStart, false, pen);
        // hasFill is read after the replay, which may have changed it.
        return pass.hasFill && native::plat_cairo_in_fill(cr, px, py);
    };
    auto strokeHit = [&](size_t to) {
        native::plat_cairo_new_path(cr);
        // A list that holds no line style, after a flush that left no stroke, strokes nothing.
        if (strokeListed && (pass.hasStroke || pass.strokeHasStyle))
            pass.playRange(commands, from, to, sectionStart, true, pen);
        native::plat_cairo_close_path(cr);
        return pass.hasStroke && native::plat_cairo_in_stroke(cr, px, py);
    };
    for (size_t k = 0; k < types.size(); ++k) {
        const T type = types[k];
        if (isFillCommand(type)) {
            // Stops at the first hit. A miss still serves a purpose: the replays leave their fill
            // and stroke state in the pass for the next section, as the flushes do in render.
            if (fillHit(k) || strokeHit(k)) return true;
            startSection(k, r);  // r still stands on the command before the fill
            // The fill command belongs to the new section and counts for both lists, as in render.
            fillListed = strokeListed = true;
        }
        r.skip(type);
        if (isPathCommand(type)) {
            fillListed = strokeListed = true;
            // After skip, fPos is where this command's floats begin, which is what startSection
            // needs later.
            if (isPathSegment(type) || type == T::MOVE_TO) penCommand = type, penValues = r.fPos;  // shapes keep it
            continue;
        }
        switch (type) {
            case T::END_FILL:
                if (fillHit(k) || strokeHit(k)) return true;
                // The next section begins after this command, which is in neither list.
                startSection(k + 1, r);
                pass.hasFill = false;
                pass.bitmapFill = nullptr;
                break;
            case T::LINE_BITMAP_STYLE:
            case T::LINE_GRADIENT_STYLE:
            case T::LINE_STYLE:
                strokeListed = true;
                pass.strokeHasStyle = true;
                break;
            case T::WINDING_EVEN_ODD:
            case T::WINDING_NON_ZERO:
                // The winding goes with the fill it belongs to, as when the drawing is rendered.
                fillListed = true;
                break;
            default: break;
        }
    }
    bool hit = fillListed && fillHit(types.size());
    // The stroke is tried only when the fill missed.
    if (!hit && strokeListed) hit = strokeHit(types.size());
    native::plat_cairo_new_path(cr);
    // A failed context stays failed: the next test gets a fresh one.
    if (native::plat_cairo_status(cr) != 0) hitContext() = rt::make<Cairo>(native::plat_cairo_image_create(1, 1));
    return hit;
}

// Adds the drawing's outlines to the context's current path and paints nothing. Points go in
// without the bounds offset, so the caller's matrix must already place the drawing. The Pass is
// there for its curve and shape helpers.
void CairoGraphics::renderMask(const Graphics& graphics, Cairo& cairo) {
    const DrawCommandBuffer& commands = *graphics.commands_;
    if (commands.get_length() == 0) return;
    PassGuard guard;
    Pass pass(graphics, cairo);
    const native::CairoContextHandle& cr = pass.cr;
    DrawCommandReader r(commands);
    for (T type : commands.types()) {
        switch (type) {
            case T::CUBIC_CURVE_TO: {
                auto v = r.readCubicCurveTo();
                native::plat_cairo_curve_to(cr, v.get_controlX1(), v.get_controlY1(), v.get_controlX2(),
                                            v.get_controlY2(), v.get_anchorX(), v.get_anchorY());
                break;
            }
            case T::CURVE_TO: {
                auto v = r.readCurveTo();
                pass.quadraticCurveTo(v.get_controlX(), v.get_controlY(), v.get_anchorX(), v.get_anchorY());
                break;
            }
            case T::DRAW_CIRCLE: {
                auto v = r.readDrawCircle();
                native::plat_cairo_arc(cr, v.get_x(), v.get_y(), v.get_radius(), 0, M_PI * 2);
                break;
            }
            case T::DRAW_ELLIPSE: {
                auto v = r.readDrawEllipse();
                pass.ellipse(v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_RECT: {
                auto v = r.readDrawRect();
                native::plat_cairo_rectangle(cr, v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_ROUND_RECT: {
                auto v = r.readDrawRoundRect();
                pass.drawRoundRect(v.get_x(), v.get_y(), v.get_width(), v.get_height(), v.get_ellipseWidth(),
                                   v.get_ellipseHeight());
                break;
            }
            case T::LINE_TO: {
                auto v = r.readLineTo();
                native::plat_cairo_line_to(cr, v.get_x(), v.get_y());
                break;
            }
            case T::MOVE_TO: {
                auto v = r.readMoveTo();
                native::plat_cairo_move_to(cr, v.get_x(), v.get_y());
                break;
            }
            // Fills, line styles, quads and triangles add nothing to a mask, but their values must
            // still be stepped over.
            default: r.skip(type); break;
        }
    }
}

// Finds the largest U or V and, with skipT, strips the third value of each triple. The values 0.1,
// 0.2, 1, 0.3, 0.4, 1 give max 0.4 and the pairs 0.1, 0.2, 0.3, 0.4.
CairoGraphics::NormalizedUVT CairoGraphics::normalizeUVT(const FloatVectorRef& uvt, bool skipT) {
    // Stays at minus infinity for an empty vector, so the caller's test for more than 1 fails and
    // the bitmap's size is used.
    double max = -INFINITY;
    const int32_t length = uvt ? uvt->get_length() : 0;
    for (int32_t t = 1; t <= length; ++t) {
        // t counts from 1, so multiples of 3 are the third values.
        if (skipT && t % 3 == 0) continue;
        double v = uvt->get(t - 1);
        if (v > max) max = v;
    }
    // Pairs need no change, so the given vector itself is handed back.
    if (!skipT) return {max, uvt};
    auto out = rt::make<_Vector::FloatVector>();
    for (int32_t t = 1; t <= length; ++t)
        if (t % 3 != 0) out->push(uvt->get(t - 1));
    return {max, out};
}

void CairoGraphics::registerClass() {
    rt::ClassBuilder<CairoGraphics>("kite.display._internal.CairoGraphics")
        .staticConstant("SIN45", SIN45)
        .staticConstant("TAN22", TAN22)
        .staticMethod("isCCW", &CairoGraphics::isCCW)
        .staticMethod("hitTest", &CairoGraphics::hitTest, rt::skipsMissing);  // no graphics: false
}

}  // namespace kite::display::_internal
