#include "kite/display/_internal/CairoGraphics.h"

#include <gtest/gtest.h>

#include <functional>

#include "kite/KiteTest.h"
#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/GradientType.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/SpreadMethod.h"
#include "kite/display/TriangleCulling.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Array.h"

namespace kite::display::_internal {
namespace {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using Cairo = plat::graphics::cairo::Cairo;

struct CairoGraphicsTest : KiteTest {
    CairoGraphics::Renderer renderer;
    rt::Ref<Shape> shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();

    void render() { CairoGraphics::render(g, renderer); }
    uint32_t pixel(int x, int y) { return native::plat_cairo_read_pixel(g.bitmap_->getSurface(), x, y).value_or(1); }
    // Every pixel of the raster against the same drawing made with raw cairo calls on a surface of the
    // raster's size.
    void expectSameAs(const std::function<void(const native::CairoContextHandle&)>& draw) {
        ASSERT_TRUE(g.bitmap_);
        const int w = g.bitmap_->width, h = g.bitmap_->height;
        auto surface = native::plat_cairo_image_create(w, h);
        auto cr = native::plat_cairo_create(surface);
        draw(cr);
        EXPECT_EQ(native::plat_cairo_status(cr), 0);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += native::plat_cairo_read_pixel(surface, x, y) != pixel(x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(native::plat_cairo_status(g.cairo_->native_()), 0);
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
    EXPECT_EQ(g.bitmap_->width, 11);
    EXPECT_EQ(g.bitmap_->height, 11);
    EXPECT_EQ(pixel(0, 0), 0x80800000u);  // premultiplied: bytes 00 00 80 80
    EXPECT_EQ(pixel(9, 9), 0x80800000u);
    EXPECT_EQ(pixel(10, 5), 0u);
    EXPECT_FALSE(g.softwareDirty_);
    EXPECT_FALSE(g.dirty_);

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
    EXPECT_FALSE(g.bitmap_);
    EXPECT_FALSE(g.cairo_);
}

TEST_F(CairoGraphicsTest, DrawingsMatchTheirRawCairoReplay) {
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::function<void(const native::CairoContextHandle&)> oracle;
    };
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
    auto inverse = [](geom::Matrix m) {
        m.invert();
        return native::CairoMatrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
    };
    const Case cases[] = {
        {"fill from the pen",
         [](Graphics& g) { g.beginFill(0x0000FF), g.lineTo(10, 0), g.lineTo(10, 10); },
         [](const native::CairoContextHandle& cr) {
             native::plat_cairo_set_source_rgba(cr, 0, 0, 1, 1);
             native::plat_cairo_move_to(cr, 0, 0), native::plat_cairo_line_to(cr, 10, 0);
             native::plat_cairo_line_to(cr, 10, 10), native::plat_cairo_close_path(cr);
             native::plat_cairo_fill(cr);
         }},
        {"ratios past 255",
         [&](Graphics& g) {
             geom::Matrix m = boxed(20, 10);
             g.beginGradientFill(GradientType::LINEAR, array<int32_t>({0xFF0000, 0x00FF00, 0x0000FF}),
                                 array<double>({1, 1, 1}), array<int32_t>({0, 128, 300}), &m);
             g.drawRect(0, 0, 20, 10);
         },
         [&](const native::CairoContextHandle& cr) {
             auto p = native::plat_cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
             stops(p, {0, 128 / 255.0, 1});
             native::plat_cairo_pattern_set_matrix(p, inverse(boxed(20, 10)));
             native::plat_cairo_set_source(cr, p);
             native::plat_cairo_rectangle(cr, 0, 0, 20, 10), native::plat_cairo_fill(cr);
         }},
        {"reflected gradient",
         [&](Graphics& g) {
             geom::Matrix m = boxed(10, 10);
             g.beginGradientFill(GradientType::LINEAR, array<int32_t>({0xFF0000, 0x00FF00}), nullptr, nullptr, &m,
                                 SpreadMethod::REFLECT);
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
        g.clear();
        c.draw(g);
        render();
        expectSameAs(c.oracle);
    }
}

TEST_F(CairoGraphicsTest, RecordsDrawnBackGiveTheSameRaster) {
    g.beginFill(0xFF0000, 0.5);
    g.drawRect(0, 0, 10, 10);
    g.endFill();
    render();
    std::vector<uint32_t> before;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) before.push_back(pixel(x, y));
    rt::Ref<rt::Array> records = g.readGraphicsData(false);
    g.clear();
    g.drawGraphicsData(*records);
    render();
    std::vector<uint32_t> after;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) after.push_back(pixel(x, y));
    EXPECT_EQ(before, after);
}

TEST_F(CairoGraphicsTest, ASingularBitmapMatrixPaintsNothingAndTheContextStaysUsable) {
    auto bitmap = rt::make<BitmapData>(4, 4, false, 0xFF00FF00);
    geom::Matrix singular(0, 0, 0, 0, 1, 1);
    g.beginBitmapFill(bitmap, &singular);
    g.drawRect(0, 0, 10, 10);
    g.beginFill(0xFF0000);
    g.drawRect(10, 0, 10, 10);
    render();
    EXPECT_EQ(pixel(5, 5), 0u);
    EXPECT_EQ(pixel(15, 5), 0xFFFF0000u);
    EXPECT_EQ(native::plat_cairo_status(g.cairo_->native_()), 0);
}

TEST_F(CairoGraphicsTest, QuadsPaintTilesOfTheFillBitmap) {
    auto bitmap = rt::make<BitmapData>(4, 4, false, 0xFFFF0000);
    renderer.worldAlpha = 0.5;
    g.beginBitmapFill(bitmap);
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
    rects->set_length(0);
    render();
    ASSERT_TRUE(g.bitmap_);
    EXPECT_EQ(pixel(6, 6), 0u);
}

TEST_F(CairoGraphicsTest, TrianglesMapTheirBitmapAndCullByTurn) {
    auto bitmap = rt::make<BitmapData>(64, 64, false, 0xFFFF0000);
    native::plat_cairo_fill_rect(bitmap->getSurface(), {32, 0, 32, 64}, {0, 0, 1, 1});
    g.beginBitmapFill(bitmap);
    g.drawTriangles(floats({0, 0, 128, 0, 0, 128}), nullptr, floats({0, 0, 1, 0, 0, 1}));
    render();
    expectSameAs([&](const native::CairoContextHandle& cr) {
        native::plat_cairo_set_antialias(cr, cv::ANTIALIAS_NONE);
        auto p = native::plat_cairo_pattern_create_for_surface(bitmap->getSurface());
        native::plat_cairo_pattern_set_filter(p, cv::FILTER_NEAREST);
        native::plat_cairo_pattern_set_extend(p, cv::EXTEND_REPEAT);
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
        EXPECT_EQ(pixel(43, 3) != 0, c.right);
    }

    auto n = CairoGraphics::normalizeUVT(floats({0.5, 2, 9, 0.25, 0.75, 7}), true);
    EXPECT_EQ(n.max, 2);
    ASSERT_EQ(n.uvt->get_length(), 4);
    EXPECT_EQ((std::vector<double>{n.uvt->get(0), n.uvt->get(1), n.uvt->get(2), n.uvt->get(3)}),
              (std::vector<double>{0.5, 2, 0.25, 0.75}));
}

TEST_F(CairoGraphicsTest, HitTestsFollowTheFillRuleInForceAndAllocateNoRaster) {
    const geom::Matrix identity;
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
    EXPECT_TRUE(hit(19, 5));
    EXPECT_FALSE(hit(15, 5));

    g.clear();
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
    auto cairo = rt::make<Cairo>(native::plat_cairo_image_create(4, 4));
    native::plat_cairo_new_path(cairo->native_());
    CairoGraphics::renderMask(g, *cairo);
    std::vector<native::CairoPathPart> path = native::plat_cairo_copy_path(cairo->native_());
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[0].kind, native::CairoPathPart::MoveTo);
    EXPECT_EQ(path[0].points[0], 50);
    EXPECT_EQ(path[1].kind, native::CairoPathPart::LineTo);
    EXPECT_NEAR(path[1].points[0], 110, 1e-6);
    EXPECT_NEAR(path[1].points[1], 0, 1e-6);
    EXPECT_EQ(path[2].kind, native::CairoPathPart::CurveTo);
}

}  // namespace
}  // namespace kite::display::_internal
