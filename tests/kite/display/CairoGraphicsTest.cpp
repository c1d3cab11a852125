/*
 * Checks the software renderer of vector drawings mostly by pixels. A test records commands on the
 * fixture's Graphics, render() turns them into g.bitmap_, and the result is compared with fixed
 * colours or with an oracle, the same picture made by raw cairo calls. Further tests read a
 * drawing back as records and draw those again, ask for hits, which must work without a raster,
 * and inspect the path left by a mask. The one Graphics is shared by the cases of a test, so each
 * case clears it first, and the order is draw, render, then read pixels.
 */
#include "kite/display/_internal/CairoGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kite/KiteTest.h"
#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/GradientType.h"
#include "kite/display/Graphics.h"
#include "kite/display/GraphicsBitmapFill.h"
#include "kite/display/GraphicsEndFill.h"
#include "kite/display/GraphicsGradientFill.h"
#include "kite/display/GraphicsPath.h"
#include "kite/display/GraphicsPathWinding.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/GraphicsSolidFill.h"
#include "kite/display/GraphicsStroke.h"
#include "kite/display/ShaderInput.h"
#include "kite/display/Shape.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Array.h"

namespace kite::display::_internal {
namespace {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using Cairo = plat::graphics::cairo::Cairo;

// Holds one renderer and one shape per test. The shape must be declared before g, since members
// are initialised in that order and g refers to the shape's own graphics.
struct CairoGraphicsTest : KiteTest {
    CairoGraphics::Renderer renderer;
    rt::Ref<Shape> shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();

    void render() { CairoGraphics::render(g, renderer); }
    // Needs a raster, as g.bitmap_ is dereferenced. A pixel that can't be read comes back as 1, a
    // value with blue but no alpha that premultiplied colours don't produce, so it matches neither
    // an empty pixel nor an expected colour.
    uint32_t pixel(int x, int y) { return native::plat_cairo_read_pixel(g.bitmap_->getSurface(), x, y).value_or(1); }
    // Every pixel of the raster against the same drawing made with raw cairo calls on a surface of the
    // raster's size.
    void expectSameAs(const std::function<void(const native::CairoContextHandle&)>& draw) {
        // A fatal assertion returns from this helper and not from the test that called it, so a
        // loop over cases goes on with its next case.
        ASSERT_TRUE(g.bitmap_);
        // The oracle's surface copies the raster's size, so a raster that kept headroom from an
        // earlier case has its blank margin compared as well. The size itself is checked
        // elsewhere, against fixed numbers.
        const int w = g.bitmap_->width, h = g.bitmap_->height;
        auto surface = native::plat_cairo_image_create(w, h);
        auto cr = native::plat_cairo_create(surface);
        draw(cr);
        EXPECT_EQ(native::plat_cairo_status(cr), 0);
        // Differences are counted instead of asserted one by one, so a wrong drawing gives a
        // single failure that tells how many pixels are off. A failed read of the oracle counts as
        // a difference too, because an empty optional is unequal to every value.
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += native::plat_cairo_read_pixel(surface, x, y) != pixel(x, y);
        EXPECT_EQ(differ, 0);
        // A cairo context keeps its first error and ignores drawing after it, so a status of 0 at
        // the end covers the renderer's earlier calls on this context too.
        EXPECT_EQ(native::plat_cairo_status(g.cairo_->native_()), 0);
    }
    // A fresh drawing, rendered and compared with its oracle.
    void drawAndCompare(const std::function<void(Graphics&)>& draw,
                        const std::function<void(const native::CairoContextHandle&)>& oracle) {
        // The oracle runs last, after render(), because it may read state that the drawing has
        // set, such as g.bounds_.
        g.clear();
        draw(g);
        render();
        expectSameAs(oracle);
    }
    // Every pixel of the raster, row by row (none without one).
    std::vector<uint32_t> raster() {
        std::vector<uint32_t> out;
        // Returning an empty list lets a caller tell "no raster" from "a raster of empty pixels".
        if (!g.bitmap_) return out;
        for (int y = 0; y < g.bitmap_->height; ++y)
            for (int x = 0; x < g.bitmap_->width; ++x) out.push_back(pixel(x, y));
        return out;
    }
};

rt::Ref<_Vector::FloatVector> floats(std::initializer_list<double> v) {
    auto out = rt::make<_Vector::FloatVector>();
    for (double d : v) out->push(d);
    return out;
}
rt::Ref<_Vector::IntVector> ints(std::initializer_list<int32_t> v) {
    auto out = rt::make<_Vector::IntVector>();
    for (int32_t i : v) out->push(i);
    return out;
}
template <class E>
rt::Ref<_Vector::NativeArray<E>> array(std::initializer_list<E> v) {
    return rt::make<_Vector::NativeArray<E>>(std::vector<E>(v));
}

TEST_F(CairoGraphicsTest, SolidFillRasterisesPixelAlignedBytes) {
    g.beginFill(0xFF0000, 0.5);
    g.drawRect(0, 0, 10, 10);
    render();
    ASSERT_TRUE(g.bitmap_);
    // A drawing 10 wide gets a raster of 11: one pixel is added to each side length, which is why
    // column 10 exists below and is empty.
    EXPECT_EQ(g.bitmap_->width, 11);
    EXPECT_EQ(g.bitmap_->height, 11);
    EXPECT_EQ(pixel(0, 0), 0x80800000u);  // premultiplied: bytes 00 00 80 80
    EXPECT_EQ(pixel(9, 9), 0x80800000u);
    EXPECT_EQ(pixel(10, 5), 0u);
    EXPECT_FALSE(g.softwareDirty_);
    EXPECT_FALSE(g.dirty_);

    // As bytes both alphas would still come to 1 (0.004 × 255 = 1.02 and 0.005 × 255 = 1.275), so
    // it isn't rounding that removes the fainter fill but a cut-off lying between the two. The
    // raster exists in either case, or pixel() could not be called.
    for (double alpha : {0.004, 0.005}) {
        g.clear();
        g.beginFill(0x0000FF, alpha);
        g.drawRect(0, 0, 10, 10);
        render();
        EXPECT_EQ(pixel(5, 5) != 0, alpha >= 0.005) << alpha;
    }
}

TEST_F(CairoGraphicsTest, ARasterThatOutgrowsItsBitmapTakesHeadroomAndKeepsIt) {
    struct Step {
        double w, h;
        int wantW, wantH;
    };
    // Each side needs one pixel more than the drawing. 99 × 49 gives 100 × 50 exactly. 100 × 49
    // needs 101 × 50, which is too wide, so both sides grow by a quarter: 126.25 and 62.5, cut to
    // 126 and 62, although the height alone would still have fitted. 89 × 39 needs 90 × 40 and
    // stays in the larger bitmap, which shows that clear() does not give the headroom back.
    for (Step s : {Step{99, 49, 100, 50}, Step{100, 49, 126, 62}, Step{89, 39, 126, 62}}) {
        g.clear();
        g.beginFill(0);
        g.drawRect(0, 0, s.w, s.h);
        render();
        ASSERT_TRUE(g.bitmap_);
        EXPECT_EQ(g.bitmap_->width, s.wantW);
        EXPECT_EQ(g.bitmap_->height, s.wantH);
    }
    // Nothing that paints: no raster.
    g.clear();
    g.drawRect(0, 0, 5, 5);
    render();
    // The steps above left a raster and a context behind; both are released here, not just
    // blanked.
    EXPECT_FALSE(g.bitmap_);
    EXPECT_FALSE(g.cairo_);
}

TEST_F(CairoGraphicsTest, DrawingsMatchTheirRawCairoReplay) {
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::function<void(const native::CairoContextHandle&)> oracle;
    };
    // Adds opaque red, green and blue in that order, one for each offset, so at most three offsets
    // may be passed.
    auto stops = [](const native::CairoPatternHandle& p, std::vector<double> offsets) {
        const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (size_t i = 0; i < offsets.size(); ++i)
            native::plat_cairo_pattern_add_color_stop_rgba(p, offsets[i], colours[i][0], colours[i][1], colours[i][2], 1);
    };
    auto boxed = [](double w, double h, double tx = 0, double ty = 0) {
        geom::Matrix m;
        m.createGradientBox(w, h, 0, tx, ty);
        return m;
    };
    // Takes the matrix by value because invert() changes it in place. The inverse is needed since
    // a gradient box leads from gradient space to the drawing, while a cairo pattern matrix leads
    // from the drawing to the pattern.
    auto inverse = [](geom::Matrix m) {
        m.invert();
        return native::CairoMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
    };
    const Case cases[] = {
        {"fill from the pen",
         [](Graphics& g) { g.beginFill(0x0000FF), g.lineTo(10, 0), g.lineTo(10, 10); },
         [](const native::CairoContextHandle& cr) {
             native::plat_cairo_set_source_rgba(cr, 0, 0, 1, 1);
             // The drawing gives no moveTo, so its outline has to start at the pen's first
             // position, the origin. Raw cairo must be told so: there a first line_to would merely
             // set the current point.
             native::plat_cairo_move_to(cr, 0, 0), native::plat_cairo_line_to(cr, 10, 0);
             native::plat_cairo_line_to(cr, 10, 10), native::plat_cairo_close_path(cr);
             native::plat_cairo_fill(cr);
         }},
        {"ratios past 255",
         [&](Graphics& g) {
             geom::Matrix m = boxed(20, 10);
             // Ratios run from 0 to 255 and become offsets by division: 128 gives about 0.502,
             // while 300 would give 1.18 and is held at 1, as the oracle's last stop shows.
             g.beginGradientFill(GradientType::LINEAR, array<int32_t>({0xFF0000, 0x00FF00, 0x0000FF}),
                                 array<double>({1, 1, 1}), array<int32_t>({0, 128, 300}), &m);
             g.drawRect(0, 0, 20, 10);
         },
         [&](const native::CairoContextHandle& cr) {
             // Gradient space reaches from -819.2 to 819.2, whatever the size of the drawing; the
             // box matrix alone places it on the shape.
             auto p = native::plat_cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
             stops(p, {0, 128 / 255.0, 1});
             native::plat_cairo_pattern_set_matrix(p, inverse(boxed(20, 10)));
             native::plat_cairo_set_source(cr, p);
             native::plat_cairo_rectangle(cr, 0, 0, 20, 10), native::plat_cairo_fill(cr);
         }},
        {"reflected gradient",
         [&](Graphics& g) {
             geom::Matrix m = boxed(10, 10);
             // Neither alphas nor ratios are given. The oracle shows what stands in for them:
             // opaque colours, with the second stop at 128 / 255 and not at the far end, so the
             // second colour fills the rest of the span.
             g.beginGradientFill(GradientType::LINEAR, array<int32_t>({0xFF0000, 0x00FF00}), nullptr, nullptr, &m,
                                 SpreadMethod::REFLECT);
             // The rectangle is four times as wide as the gradient box, so the pixels past x = 10
             // depend on the spread method.
             g.drawRect(0, 0, 40, 10);
         },
         [&](const native::CairoContextHandle& cr) {
             auto p = native::plat_cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
             stops(p, {0, 128 / 255.0});
             native::plat_cairo_pattern_set_matrix(p, inverse(boxed(10, 10)));
             native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REFLECT);
             native::plat_cairo_set_source(cr, p);
             native::plat_cairo_rectangle(cr, 0, 0, 40, 10), native::plat_cairo_fill(cr);
         }},
        {"radial gradient scaled (2, 1)",
         [&](Graphics& g) {
             geom::Matrix m = boxed(40, 20, 0, 0);
             g.beginGradientFill(GradientType::RADIAL, array<int32_t>({0xFF0000, 0x0000FF}), nullptr, nullptr, &m);
             g.drawRect(0, 0, 40, 20);
         },
         [&](const native::CairoContextHandle& cr) {
             // Both circles share the centre (0, 0), with radii 0 and 819.2. The 40 × 20 box then
             // stretches the circle to an ellipse twice as wide as it is high.
             auto p = native::plat_cairo_pattern_create_radial(0, 0, 0, 0, 0, 819.2);
             const double colours[2][3] = {{1, 0, 0}, {0, 0, 1}};
             for (int i = 0; i < 2; ++i)
                 native::plat_cairo_pattern_add_color_stop_rgba(p, i * 128 / 255.0, colours[i][0], colours[i][1],
                                                                colours[i][2], 1);
             native::plat_cairo_pattern_set_matrix(p, inverse(boxed(40, 20, 0, 0)));
             native::plat_cairo_set_source(cr, p);
             native::plat_cairo_rectangle(cr, 0, 0, 40, 20), native::plat_cairo_fill(cr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawAndCompare(c.draw, c.oracle);
    }
}

// Raw cairo paths for the oracles, as a drawing's shapes are made: an ellipse of four cubic quarters, and
// quadratic segments raised to cubic ones (a rounded rectangle's corners are two such segments each).
void rawQuadratic(const native::CairoContextHandle& cr, double cx, double cy, double x, double y) {
    // Each cubic handle lies two thirds of the way from an end point to the quadratic's control
    // point. From (0, 0) with control (3, 0) to (3, 3), the handles are (2, 0) and (3, 1). The
    // start is the context's current point, so a path must already be open when this is called.
    double px, py;
    native::plat_cairo_get_current_point(cr, px, py);
    const double k = 2.0 / 3.0;
    native::plat_cairo_curve_to(cr, px + k * (cx - px), py + k * (cy - py), x + k * (cx - x), y + k * (cy - y), x, y);
}
// Starts at the middle of the left side and runs over the top, the right and the bottom back to
// it, so a fill needs no closing line. kappa is the handle length, as a share of the radius, that
// makes a cubic follow a quarter circle: a width of 40 gives handles of 20 × 0.5522848, about
// 11.05.
void rawEllipse(const native::CairoContextHandle& cr, double x, double y, double w, double h) {
    const double kappa = 0.5522848, ox = w / 2 * kappa, oy = h / 2 * kappa;
    const double xe = x + w, ye = y + h, xm = x + w / 2, ym = y + h / 2;
    native::plat_cairo_move_to(cr, x, ym);
    native::plat_cairo_curve_to(cr, x, ym - oy, xm - ox, y, xm, y);
    native::plat_cairo_curve_to(cr, xm + ox, y, xe, ym - oy, xe, ym);
    native::plat_cairo_curve_to(cr, xe, ym + oy, xm + ox, ye, xm, ye);
    native::plat_cairo_curve_to(cr, xm - ox, ye, x, ym + oy, x, ym);
}
// Runs from the lower end of the right side along the bottom, the left and the top, back to its
// start. Each corner is cut at its 45° point, and the offsets are negative distances from the
// outer edge: with rx = 6, cx1 is about -1.76, the x of that middle point, and cx2 about -3.51,
// the x of a control point. For the left and top edges the same offsets are subtracted, which
// moves the points inwards there.
void rawRoundRect(const native::CairoContextHandle& cr, double x, double y, double w, double h, double rx, double ry) {
    const double sin45 = 0.7071067811865476, tan22 = 0.41421356237309503;
    const double xe = x + w, ye = y + h;
    const double cx1 = rx * sin45 - rx, cx2 = rx * tan22 - rx, cy1 = ry * sin45 - ry, cy2 = ry * tan22 - ry;
    native::plat_cairo_move_to(cr, xe, ye - ry);
    rawQuadratic(cr, xe, ye + cy2, xe + cx1, ye + cy1);
    rawQuadratic(cr, xe + cx2, ye, xe - rx, ye);
    native::plat_cairo_line_to(cr, x + rx, ye);
    rawQuadratic(cr, x - cx2, ye, x - cx1, ye + cy1);
    rawQuadratic(cr, x, ye + cy2, x, ye - ry);
    native::plat_cairo_line_to(cr, x, y + ry);
    rawQuadratic(cr, x, y - cy2, x - cx1, y - cy1);
    rawQuadratic(cr, x - cx2, y, x + rx, y);
    native::plat_cairo_line_to(cr, xe - rx, y);
    rawQuadratic(cr, xe + cx2, y, xe + cx1, y - cy1);
    rawQuadratic(cr, xe, y - cy2, xe, y + ry);
    native::plat_cairo_line_to(cr, xe, ye - ry);
}
// A 4 × 4 bitmap of four colours in 2 × 2 blocks, for bitmap sources.
rt::Ref<BitmapData> quarters() {
    auto b = rt::make<BitmapData>(4, 4, true, static_cast<int32_t>(0xFFFF0000));
    // The index (y / 2) * 2 + x / 2 picks the block: (3, 0) takes entry 1, (0, 3) entry 2. The
    // last colour is half transparent, so a source that loses its alpha shows up as well.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFF00};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) b->setPixel32(x, y, static_cast<int32_t>(colours[(y / 2) * 2 + x / 2]));
    return b;
}

// Curves, ellipses, rounded rectangles, both fill rules, strokes with gradient and bitmap sources and shader
// fills, each against raw cairo drawing the same local path with the same sources: the raster's origin is
// the drawing's top-left bound, fills use the even-odd rule unless a path asks for non-zero, strokes have
// round joins and caps, and a bitmap source of a stroke or a shader is laid from the local origin.
TEST_F(CairoGraphicsTest, ShapesCurvesAndStrokeSourcesMatchTheirRawCairoReplay) {
    using Draw = std::function<void(const native::CairoContextHandle&)>;
    // Puts a raw context into the state the renderer is expected to draw in. The shift reads
    // g.bounds_ when the oracle runs, so the drawing must have been made by then: an ellipse at
    // (3, 2) is moved by (-3, -2) and lands in the raster's corner.
    auto local = [this](const native::CairoContextHandle& cr) {
        native::plat_cairo_set_fill_rule(cr, cv::FILL_EVEN_ODD);
        native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_SUBPIXEL);
        native::plat_cairo_translate(cr, -g.bounds_->x, -g.bounds_->y);
    };
    auto solid = [](const native::CairoContextHandle& cr, double r, double gr, double b) {
        native::plat_cairo_set_source(cr, native::plat_cairo_pattern_create_rgba(r, gr, b, 1));
    };
    // With round joins the miter limit has no influence on the pixels; it is set to mirror the
    // whole stroke state.
    auto stroke = [](const native::CairoContextHandle& cr, double width) {
        native::plat_cairo_set_line_width(cr, width);
        native::plat_cairo_set_line_join(cr, cv::LINE_JOIN_ROUND);
        native::plat_cairo_set_line_cap(cr, cv::LINE_CAP_ROUND);
        native::plat_cairo_set_miter_limit(cr, 3);
    };
    // Without repeat the pattern keeps cairo's default for surfaces, which is transparent outside
    // the image. The clamped shader fill is held against this, so past the 4 × 4 bitmap it must
    // leave pixels empty and not smear the border colours.
    auto image = [](const rt::Ref<BitmapData>& bitmap, bool repeat) {
        auto p = native::plat_cairo_pattern_create_for_surface(bitmap->getSurface());
        native::plat_cairo_pattern_set_filter(p, cv::FILTER_NEAREST);
        if (repeat) native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REPEAT);
        return p;
    };
    const rt::Ref<BitmapData> bitmap = quarters();
    geom::Matrix gradientBox;
    gradientBox.createGradientBox(40, 10, 0, 0, 0);
    geom::Matrix inverseBox = gradientBox;
    inverseBox.invert();
    // Makes a new shader on each call, so that the wrap mode of one case can't carry over to the
    // next.
    auto shaderOf = [&](int32_t wrap) {
        auto shader = rt::make<GraphicsShader>();
        shader->init_();
        shader->bitmap_->input = bitmap;
        shader->bitmap_->wrap = wrap;
        return shader;
    };
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        Draw oracle;
    };
    // A shader fill raises nothing by itself; the solid fill after it makes the drawing visible.
    auto shaderFill = [&](const char* name, int32_t wrap, bool repeat) {
        // The wrap mode and the repeat flag are captured by value, because these parameters are
        // gone by the time the case runs. The things captured by reference live until the test
        // ends.
        return Case{name,
                    [&, wrap](Graphics& g) {
                        g.beginShaderFill(shaderOf(wrap)), g.drawRect(0, 0, 14, 9);
                        g.beginFill(0);
                    },
                    [&, repeat](const native::CairoContextHandle& cr) {
                        local(cr);
                        native::plat_cairo_set_source(cr, image(bitmap, repeat));
                        native::plat_cairo_rectangle(cr, 0, 0, 14, 9);
                        native::plat_cairo_fill(cr);
                    }};
    };
    // A green rounded rectangle at the origin, against the corner radii it should get.
    auto roundRect = [&](const char* name, double w, double h, double ew, std::optional<double> eh, double rx,
                         double ry) {
        // Corner sizes are given as full widths and heights, and the radii are half of them: 12
        // gives 6 on both axes when no height is passed, 16 and 9 give 8 and 4.5. A radius is also
        // held to half its side: 40 would give 20, but a 10 × 16 rectangle allows just 5 and 8.
        // These captures are copies too, for the same reason as above.
        return Case{name, [=](Graphics& g) { g.beginFill(0x00FF00), g.drawRoundRect(0, 0, w, h, ew, eh); },
                    [&, w, h, rx, ry](const native::CairoContextHandle& cr) {
                        local(cr), solid(cr, 0, 1, 0);
                        rawRoundRect(cr, 0, 0, w, h, rx, ry);
                        native::plat_cairo_fill(cr);
                    }};
    };
    // The end of the test picks the case with the holes by its position, index 5, so a case added
    // before it shifts that number.
    const Case cases[] = {
        {"cubic curve",
         [](Graphics& g) { g.beginFill(0x0000FF), g.moveTo(0, 0), g.cubicCurveTo(40, 0, 0, 40, 40, 40), g.lineTo(0, 40); },
         [&](const native::CairoContextHandle& cr) {
             local(cr), solid(cr, 0, 0, 1);
             native::plat_cairo_move_to(cr, 0, 0);
             native::plat_cairo_curve_to(cr, 40, 0, 0, 40, 40, 40);
             native::plat_cairo_line_to(cr, 0, 40);
             native::plat_cairo_fill(cr);
         }},
        {"ellipse",
         [](Graphics& g) { g.beginFill(0xFF0000), g.drawEllipse(3, 2, 40, 21); },
         [&](const native::CairoContextHandle& cr) {
             local(cr), solid(cr, 1, 0, 0);
             rawEllipse(cr, 3, 2, 40, 21);
             native::plat_cairo_fill(cr);
         }},
        roundRect("rounded rectangle", 40, 20, 12, std::nullopt, 6, 6),
        roundRect("rounded rectangle of its own corner height", 40, 20, 16, 9, 8, 4.5),
        roundRect("rounded rectangle with corners past its sides", 10, 16, 40, std::nullopt, 5, 8),
        {"even-odd hole, then non-zero, then even-odd again in the next fill",
         [](Graphics& g) {
             g.beginFill(0), g.drawRect(0, 0, 30, 30), g.drawRect(10, 10, 10, 10);
             g.beginFill(0);
             // Command 1 moves and 2 draws a line. The two squares are traced in the same
             // direction, so the inner one has a winding number of 2: non-zero fills it, where
             // even-odd would leave a hole.
             g.drawPath(ints({1, 2, 2, 2, 2, 1, 2, 2, 2, 2}),
                        floats({40, 0, 70, 0, 70, 30, 40, 30, 40, 0, 50, 10, 60, 10, 60, 20, 50, 20, 50, 10}),
                        GraphicsPathWinding::NON_ZERO);
             // This fill names no rule, so it shows that the non-zero rule of the path before it
             // doesn't leak into the next fill.
             g.beginFill(0), g.drawRect(80, 0, 30, 30), g.drawRect(90, 10, 10, 10);
         },
         [&](const native::CairoContextHandle& cr) {
             local(cr), solid(cr, 0, 0, 0);
             native::plat_cairo_rectangle(cr, 0, 0, 30, 30), native::plat_cairo_rectangle(cr, 10, 10, 10, 10);
             native::plat_cairo_fill(cr);
             // cairo traces its rectangles in one direction, so two nested ones also wind twice,
             // as in the drawing's path.
             native::plat_cairo_set_fill_rule(cr, cv::FILL_WINDING);
             native::plat_cairo_rectangle(cr, 40, 0, 30, 30), native::plat_cairo_rectangle(cr, 50, 10, 10, 10);
             native::plat_cairo_fill(cr);
             native::plat_cairo_set_fill_rule(cr, cv::FILL_EVEN_ODD);
             native::plat_cairo_rectangle(cr, 80, 0, 30, 30), native::plat_cairo_rectangle(cr, 90, 10, 10, 10);
             native::plat_cairo_fill(cr);
         }},
        {"gradient line",
         [&](Graphics& g) {
             g.lineStyle(4.0);
             // Replaces the colour of the line style but keeps its width of 4, so it has to come
             // after lineStyle. Ratios 0 and 255 are the offsets 0 and 1 of the oracle.
             g.lineGradientStyle(GradientType::LINEAR, array<int32_t>({0xFF0000, 0x0000FF}), array<double>({1, 1}),
                                 array<int32_t>({0, 255}), &gradientBox);
             g.moveTo(2, 5), g.lineTo(38, 5), g.lineTo(38, 15);
         },
         [&](const native::CairoContextHandle& cr) {
             local(cr), stroke(cr, 4);
             auto p = native::plat_cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
             native::plat_cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
             native::plat_cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
             native::plat_cairo_pattern_set_matrix(p, {inverseBox.a, inverseBox.b, inverseBox.c, inverseBox.d,
                                                       inverseBox.tx, inverseBox.ty});
             native::plat_cairo_set_source(cr, p);
             native::plat_cairo_move_to(cr, 2, 5), native::plat_cairo_line_to(cr, 38, 5);
             native::plat_cairo_line_to(cr, 38, 15);
             native::plat_cairo_stroke_preserve(cr);
         }},
        {"bitmap line, its matrix unused",
         [&](Graphics& g) {
             // If this matrix were applied, the 2 × 2 blocks would be three times as large and
             // shifted by 1. The oracle's pattern has no matrix, so the tiles must appear at their
             // own size.
             geom::Matrix scale(3, 0, 0, 3, 1, 1);
             g.lineStyle(6.0);
             g.lineBitmapStyle(bitmap, &scale);
             g.moveTo(3, 3), g.lineTo(37, 3), g.lineTo(37, 20);
         },
         [&](const native::CairoContextHandle& cr) {
             local(cr), stroke(cr, 6);
             native::plat_cairo_set_source(cr, image(bitmap, true));
             native::plat_cairo_move_to(cr, 3, 3), native::plat_cairo_line_to(cr, 37, 3);
             native::plat_cairo_line_to(cr, 37, 20);
             native::plat_cairo_stroke_preserve(cr);
         }},
        {"filled and outlined by a bitmap line",
         [&](Graphics& g) {
             g.lineStyle(4.0);
             // The outline covers 0 to 14 on each axis, but an unrepeated bitmap ends at 4, so the
             // line is visible in the top left corner and transparent elsewhere.
             g.lineBitmapStyle(bitmap, nullptr, false);
             g.beginFill(0x0000FF, 0.5), g.drawRect(2, 2, 10, 10);
         },
         [&](const native::CairoContextHandle& cr) {
             local(cr);
             native::plat_cairo_set_source(cr, native::plat_cairo_pattern_create_rgba(0, 0, 1, 0.5));
             native::plat_cairo_rectangle(cr, 2, 2, 10, 10);
             native::plat_cairo_fill(cr);
             // The stroke comes after the fill. Half of the line's width lies over the
             // half-transparent rectangle, so the other order would give different pixels.
             stroke(cr, 4);
             native::plat_cairo_set_source(cr, image(bitmap, false));
             native::plat_cairo_rectangle(cr, 2, 2, 10, 10);
             native::plat_cairo_stroke_preserve(cr);
         }},
        shaderFill("repeating shader fill", display3D::Context3DWrapMode::REPEAT, true),
        shaderFill("clamped shader fill", display3D::Context3DWrapMode::CLAMP, false),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawAndCompare(c.draw, c.oracle);
        const std::vector<uint32_t> pixels = raster();
        // Two blank pictures would also compare as equal. More than ten painted pixels are
        // required, so that a case can't pass because nothing was drawn on either side.
        EXPECT_GT(pixels.size() - std::count(pixels.begin(), pixels.end(), 0u), 10u) << "the drawing paints";
    }
    // A shader fill alone leaves the drawing invisible: no raster.
    g.clear();
    g.beginShaderFill(shaderOf(display3D::Context3DWrapMode::REPEAT));
    g.drawRect(0, 0, 14, 9);
    render();
    // The raster of the last case is gone as well, so a drawing that turns invisible gives its
    // bitmap up.
    EXPECT_FALSE(g.bitmap_);

    // The fill rules, read off the raster: the even-odd hole is empty, the non-zero one filled.
    g.clear();
    cases[5].draw(g);
    render();
    // The three points are the centres of the inner squares, which span 10 to 20, 50 to 60 and 90
    // to 100. This ties the rules to fixed values, independent of the oracle.
    EXPECT_EQ(pixel(15, 15), 0u);
    EXPECT_EQ(pixel(55, 15), 0xFF000000u);
    EXPECT_EQ(pixel(95, 15), 0u);
}

// A drawing of bitmap and gradient fills, curves and a solid line reads back as records that name the
// same sources, and those records drawn again give the same raster.
TEST_F(CairoGraphicsTest, RecordsOfBitmapAndGradientFillsAndCurvesDrawTheSamePixels) {
    const rt::Ref<BitmapData> bitmap = quarters();
    // Scales by 2 and moves by 1, so that a matrix lost on the way through the records would
    // change the raster as well as fail the comparison below.
    geom::Matrix placed(2, 0, 0, 2, 1, 1);
    geom::Matrix radial;
    radial.createGradientBox(30, 30, 0, 20, 0);
    g.beginBitmapFill(bitmap, &placed, true, false);
    g.drawRect(0, 0, 20, 20);
    g.endFill();
    // The line style is set after the first fill has ended, so its record must come between the
    // two fills and the rectangle stays without an outline.
    g.lineStyle(2.0, 0x00FF00);
    g.beginGradientFill(GradientType::RADIAL, array<int32_t>({0xFF0000, 0x0000FF}), array<double>({1, 0.5}),
                        array<int32_t>({0, 255}), &radial);
    g.moveTo(20, 0);
    g.curveTo(50, 0, 50, 30);
    g.cubicCurveTo(40, 40, 30, 20, 20, 30);
    g.lineTo(20, 0);
    g.endFill();
    render();
    // A copy of the pixels, taken now because the same Graphics is cleared and drawn on again at
    // the end.
    const std::vector<uint32_t> before = raster();
    ASSERT_FALSE(before.empty());

    rt::Ref<rt::Array> records = g.readGraphicsData(false);
    // In order: bitmap fill, rectangle path, end of fill, line style, gradient fill, curved path,
    // end of fill. The calls between two style changes are gathered in one path record, so the
    // move, both curves and the line count once.
    ASSERT_EQ(records->length(), 7);
    auto fill = records->get(0).as<GraphicsBitmapFill>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->bitmapData, bitmap);
    ASSERT_TRUE(fill->matrix);
    EXPECT_TRUE(fill->matrix->equals(&placed));
    EXPECT_TRUE(fill->repeat);
    EXPECT_FALSE(fill->smooth);
    auto rect = records->get(1).as<GraphicsPath>();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->commands->get_length(), 5);
    EXPECT_TRUE(records->get(2).as<GraphicsEndFill>());
    auto line = records->get(3).as<GraphicsStroke>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->thickness, 2);
    auto lineFill = rt::cast<GraphicsSolidFill>(line->fill);
    ASSERT_TRUE(lineFill);
    EXPECT_EQ(lineFill->color, 0x00FF00);
    auto gradient = records->get(4).as<GraphicsGradientFill>();
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->type, GradientType::RADIAL);
    // Stops the test if a list or the matrix is missing, since the lines after it dereference
    // them.
    ASSERT_TRUE(gradient->colors && gradient->alphas && gradient->ratios && gradient->matrix);
    EXPECT_EQ(gradient->colors->items, (std::vector<int32_t>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(gradient->alphas->items, (std::vector<double>{1, 0.5}));
    EXPECT_EQ(gradient->ratios->items, (std::vector<int32_t>{0, 255}));
    EXPECT_TRUE(gradient->matrix->equals(&radial));
    auto curves = records->get(5).as<GraphicsPath>();
    ASSERT_TRUE(curves);
    std::vector<int32_t> commands;
    for (int32_t i = 0; i < curves->commands->get_length(); ++i) commands.push_back(curves->commands->get(i));
    // One command for each drawing call: move, quadratic curve, cubic curve, line. They take 2, 4,
    // 6 and 2 numbers, which makes the 14 values compared below. The cubic is kept as such and not
    // split into quadratics.
    EXPECT_EQ(commands, (std::vector<int32_t>{1, 3, 6, 2}));
    std::vector<double> data;
    for (int32_t i = 0; i < curves->data->get_length(); ++i) data.push_back(curves->data->get(i));
    EXPECT_EQ(data, (std::vector<double>{20, 0, 50, 0, 50, 30, 40, 40, 30, 20, 20, 30, 20, 0}));
    EXPECT_TRUE(records->get(6).as<GraphicsEndFill>());

    // The records were read before this clear and must not depend on what it removes.
    g.clear();
    g.drawGraphicsData(*records);
    render();
    EXPECT_EQ(raster(), before);
}

TEST_F(CairoGraphicsTest, RecordsDrawnBackGiveTheSameRaster) {
    g.beginFill(0xFF0000, 0.5);
    g.drawRect(0, 0, 10, 10);
    g.endFill();
    render();
    const std::vector<uint32_t> before = raster();
    // 11 × 11 pixels: the 10 × 10 square plus the extra row and column.
    ASSERT_EQ(before.size(), 121u);
    rt::Ref<rt::Array> records = g.readGraphicsData(false);
    g.clear();
    g.drawGraphicsData(*records);
    render();
    EXPECT_EQ(raster(), before);
}

TEST_F(CairoGraphicsTest, ASingularBitmapMatrixPaintsNothingAndTheContextStaysUsable) {
    auto bitmap = rt::make<BitmapData>(4, 4, false, 0xFF00FF00);
    // With all four scale and skew terms 0 the matrix has no inverse, and a fill needs the inverse
    // for its pattern. Given such a matrix, cairo would put the pattern in error, and using that
    // as a source would put the context in error too, so later fills would vanish.
    geom::Matrix singular(0, 0, 0, 0, 1, 1);
    g.beginBitmapFill(bitmap, &singular);
    g.drawRect(0, 0, 10, 10);
    g.beginFill(0xFF0000);
    g.drawRect(10, 0, 10, 10);
    render();
    EXPECT_EQ(pixel(5, 5), 0u);
    // The fill after the singular one must still paint, on the same context.
    EXPECT_EQ(pixel(15, 5), 0xFFFF0000u);
    EXPECT_EQ(native::plat_cairo_status(g.cairo_->native_()), 0);
}

TEST_F(CairoGraphicsTest, QuadsPaintTilesOfTheFillBitmap) {
    auto bitmap = rt::make<BitmapData>(4, 4, false, 0xFFFF0000);
    renderer.worldAlpha = 0.5;
    g.beginBitmapFill(bitmap);
    // Four numbers make a rectangle, so the list holds two full ones and a tail of two numbers
    // that makes none. With no index list they are taken in order, and each has an x, y pair: the
    // tiles land at (0, 0) and (10, 0), with a gap from 4 to 10. Opaque red at a world alpha of
    // 0.5 gives the premultiplied 0x80800000.
    g.drawQuads(floats({0, 0, 4, 4, 0, 0, 4, 4, 9, 9}), nullptr, floats({0, 0, 10, 0}));
    render();
    EXPECT_EQ(pixel(1, 1), 0x80800000u);
    EXPECT_EQ(pixel(11, 1), 0x80800000u);
    EXPECT_EQ(pixel(6, 1), 0u);

    // A quad list emptied after it was drawn ends its fill section's replay: the rectangle after it is
    // not drawn.
    renderer.worldAlpha = 1;
    g.clear();
    auto rects = floats({0, 0, 4, 4});
    g.beginBitmapFill(bitmap);
    g.drawQuads(rects);
    g.drawRect(0, 0, 8, 8);
    // Emptied between the call and render(), so the outcome rests on the drawing holding this same
    // list and not a copy of its values.
    rects->set_length(0);
    render();
    ASSERT_TRUE(g.bitmap_);
    // (6, 6) lies outside the 4 × 4 tile but inside the 8 × 8 rectangle. The rectangle still
    // counts towards the bounds, so there is a raster to read.
    EXPECT_EQ(pixel(6, 6), 0u);
}

TEST_F(CairoGraphicsTest, TrianglesMapTheirBitmapAndCullByTurn) {
    auto bitmap = rt::make<BitmapData>(64, 64, false, 0xFFFF0000);
    // The right half turns blue, so a wrong scale or a swapped axis moves a visible border.
    native::plat_cairo_fill_rect(bitmap->getSurface(), {32, 0, 32, 64}, {0, 0, 1, 1});
    g.beginBitmapFill(bitmap);
    // The texture coordinates run from 0 to 1 across 128 units, which stretches the 64-pixel
    // bitmap to twice its size.
    g.drawTriangles(floats({0, 0, 128, 0, 0, 128}), nullptr, floats({0, 0, 1, 0, 0, 1}));
    render();
    expectSameAs([&](const native::CairoContextHandle& cr) {
        // Unlike the shapes above, triangles are expected without antialiasing, so each pixel on
        // the slanted edge is either full or empty.
        native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_NONE);
        auto p = native::plat_cairo_pattern_create_for_surface(bitmap->getSurface());
        native::plat_cairo_pattern_set_filter(p, cv::FILTER_NEAREST);
        native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REPEAT);
        // Leads from the drawing to the bitmap: x = 100 reads column 50, in the blue half.
        native::plat_cairo_pattern_set_matrix(p, {0.5, 0, 0, 0.5, 0, 0});
        native::plat_cairo_set_source(cr, p);
        native::plat_cairo_move_to(cr, 0, 0), native::plat_cairo_line_to(cr, 128, 0);
        native::plat_cairo_line_to(cr, 0, 128), native::plat_cairo_close_path(cr);
        native::plat_cairo_fill(cr);
    });

    // Colour-filled: a clockwise triangle on the left, a counter-clockwise one on the right; POSITIVE
    // keeps the counter-clockwise one; a negative index skips its triangle.
    struct Case {
        std::optional<int32_t> culling;
        rt::Ref<_Vector::IntVector> indices;
        bool left, right;
    };
    const Case cases[] = {
        {TriangleCulling::NONE, ints({0, 1, 2, 3, 4, 5}), true, true},
        {TriangleCulling::POSITIVE, ints({0, 1, 2, 3, 4, 5}), false, true},
        {TriangleCulling::NEGATIVE, ints({0, 1, 2, 3, 4, 5}), true, false},
        {TriangleCulling::NONE, ints({-1, 1, 2, 3, 4, 5}), false, true},
    };
    for (const Case& c : cases) {
        g.clear();
        g.beginFill(0x00FF00);
        g.drawTriangles(floats({0, 0, 20, 0, 0, 20, 40, 0, 40, 20, 60, 0}), c.indices, nullptr, c.culling);
        render();
        EXPECT_EQ(pixel(3, 3) != 0, c.left);
        // The raster still starts at x = 0 when the left triangle is culled or skipped. If the
        // bounds shrank to the right triangle, column 43 would lie beyond it.
        EXPECT_EQ(pixel(43, 3) != 0, c.right);
    }

    // The flag says that each vertex has three values, so the input is two vertices: (0.5, 2, 9)
    // and (0.25, 0.75, 7). The third values are dropped from the result and don't count towards
    // the maximum, which is 2 and not 9.
    auto n = CairoGraphics::normalizeUVT(floats({0.5, 2, 9, 0.25, 0.75, 7}), true);
    EXPECT_EQ(n.max, 2);
    ASSERT_EQ(n.uvt->get_length(), 4);
    EXPECT_EQ((std::vector<double>{n.uvt->get(0), n.uvt->get(1), n.uvt->get(2), n.uvt->get(3)}),
              (std::vector<double>{0.5, 2, 0.25, 0.75}));
}

TEST_F(CairoGraphicsTest, HitTestsFollowTheFillRuleInForceAndAllocateNoRaster) {
    const geom::Matrix identity;
    // Renders nothing first: the tests ask right after the drawing commands. The identity matrix
    // means that points are given in the drawing's own coordinates.
    auto hit = [&](double x, double y) { return g.hitTest_(x, y, true, identity); };
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        bool inHole;
    };
    const Case cases[] = {
        {"even-odd hole", [](Graphics& g) { g.beginFill(0), g.drawRect(0, 0, 30, 30), g.drawRect(10, 10, 10, 10); }, false},
        {"non-zero, same turn",
         [](Graphics& g) {
             g.beginFill(0);
             // The same two nested squares, traced in one direction, as in the raster test. The
             // hit test has to apply the rule of the path just as the renderer does.
             g.drawPath(ints({1, 2, 2, 2, 2, 1, 2, 2, 2, 2}),
                        floats({0, 0, 30, 0, 30, 30, 0, 30, 0, 0, 10, 10, 20, 10, 20, 20, 10, 20, 10, 10}), 1);
         },
         true},
    };
    for (const Case& c : cases) {
        g.clear();
        c.draw(g);
        EXPECT_TRUE(hit(5, 5)) << c.name;
        EXPECT_EQ(hit(15, 15), c.inHole) << c.name;
        EXPECT_FALSE(hit(35, 5)) << c.name;
    }

    // A stroke style stays in force for the outlines of later fills.
    g.clear();
    g.lineStyle(4.0);
    g.beginFill(0);
    g.drawRect(0, 0, 10, 10);
    g.endFill();
    g.beginFill(0);
    g.drawRect(20, 0, 10, 10);
    // endFill ends the fill but not the line style, so the second square is outlined as well. Half
    // of the width 4 lies outside it, from x = 18 to 20, which takes in 19. At x = 15 the point is
    // clear of both outlines, as the first ends at 12.
    EXPECT_TRUE(hit(19, 5));
    EXPECT_FALSE(hit(15, 5));

    g.clear();
    // A fully transparent fill is still hit. At this size a raster would need about 10^14 pixels,
    // so the answer has to come from the path itself.
    g.beginFill(0xFF0000, 0);
    g.drawRect(0, 0, 1e7, 1e7);
    EXPECT_TRUE(hit(5e6, 5e6));
    EXPECT_FALSE(g.bitmap_);
    EXPECT_FALSE(g.cairo_);
}

// A hit test replays each stretch between fills from the drawing's own commands: an outline that starts
// with a segment starts at the pen, also where an earlier stretch left it, and strokes and fills of
// earlier and later stretches keep their own paths.
TEST_F(CairoGraphicsTest, HitTestsStartEachStretchAtThePen) {
    const geom::Matrix identity;
    struct Point {
        double x, y;
        bool hit;
    };
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::vector<Point> points;
    };
    // In the second case the fill starts at the pen, (10, 0), and makes a triangle with (10, 10)
    // and (0, 10): (4, 9) is inside and (3, 3) outside. If the line drawn before beginFill were
    // part of the fill, the shape would be the whole square and (3, 3) would be hit. In the stroke
    // cases a line reaches half its width to each side, so y = 1 hits at width 4 and y = 5 misses.
    const Case cases[] = {
        {"outline from the origin",
         [](Graphics& g) { g.beginFill(0), g.lineTo(30, 0), g.lineTo(30, 30), g.lineTo(0, 30); },
         {{5, 5, true}, {25, 25, true}}},
        {"pen carried into a fill",
         [](Graphics& g) { g.moveTo(0, 0), g.lineTo(10, 0), g.beginFill(0), g.lineTo(10, 10), g.lineTo(0, 10); },
         {{4, 9, true}, {3, 3, false}}},
        {"stroke without a fill",
         [](Graphics& g) { g.lineStyle(4.0), g.moveTo(0, 0), g.lineTo(30, 0); },
         {{15, 1, true}, {15, 5, false}}},
        {"stroke after an ended fill",
         [](Graphics& g) {
             // A point in the square and one on the later line must both hit, so neither stretch
             // may replace the other's path.
             g.beginFill(0), g.drawRect(0, 0, 10, 10), g.endFill();
             g.lineStyle(2.0), g.moveTo(20, 0), g.lineTo(40, 0);
         },
         {{5, 5, true}, {30, 0.5, true}, {15, 5, false}, {30, 5, false}}},
    };
    for (const Case& c : cases) {
        g.clear();
        c.draw(g);
        for (const Point& p : c.points)
            EXPECT_EQ(g.hitTest_(p.x, p.y, true, identity), p.hit) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST_F(CairoGraphicsTest, MaskOutlineJoinsALineToTheCircleThatFollows) {
    g.lineTo(50, 0);
    g.drawCircle(100, 0, 10);
    // The surface can be tiny because no pixels are read, just the path that renderMask leaves on
    // the context. Neither a fill nor a line style is set, so the outline is taken from the shape
    // commands alone.
    auto cairo = rt::make<Cairo>(native::plat_cairo_image_create(4, 4));
    native::plat_cairo_new_path(cairo->native_());
    CairoGraphics::renderMask(g, *cairo);
    std::vector<native::CairoPathPart> path = native::plat_cairo_copy_path(cairo->native_());
    ASSERT_GE(path.size(), 3u);
    // On an empty path cairo turns a first line_to into a move_to, so the line to (50, 0) shows up
    // as the path's start.
    EXPECT_EQ(path[0].kind, native::CairoPathPart::MoveTo);
    EXPECT_EQ(path[0].points[0], 50);
    EXPECT_EQ(path[1].kind, native::CairoPathPart::LineTo);
    // The circle begins at its rightmost point, 100 + 10, and is joined by a line instead of
    // starting a new subpath. The tolerance allows for rounding in that computed point.
    EXPECT_NEAR(path[1].points[0], 110, 1e-6);
    EXPECT_NEAR(path[1].points[1], 0, 1e-6);
    EXPECT_EQ(path[2].kind, native::CairoPathPart::CurveTo);
}

}  // namespace
}  // namespace kite::display::_internal
