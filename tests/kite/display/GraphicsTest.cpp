/*
 * Checks how drawing calls turn into recorded commands and bounds, and how the bounds and the
 * render transform then decide the size and place of the raster. The tests draw through the
 * Graphics of a Shape or Sprite, then inspect its command buffer, often with a reader, and
 * internal state such as the bounds, the stroke padding and the dirty flag. Bounds and padding
 * build up from call to call, so a test that needs a clean start takes a new shape or calls
 * clear() first. Other tests cover shader buffers shared between copies and the round trip through
 * graphics data records.
 */
#include "kite/display/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kite/KiteTest.h"
#include "kite/Vector.h"
#include "kite/display/GraphicsEndFill.h"
#include "kite/display/GraphicsPath.h"
#include "kite/display/GraphicsSolidFill.h"
#include "kite/display/JointStyle.h"
#include "kite/display/Shader.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/errors/ArgumentError.h"
#include "runtime/Array.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using _internal::DrawCommandType;
using T = DrawCommandType;
struct GraphicsTest : KiteTest {};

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

struct Box {
    double left, top, right, bottom;
};
// Dereferences the bounds, which do not exist until something has been drawn, so callers assert
// them first.
Box box(const Graphics& g) {
    const geom::Rectangle& b = *g.bounds_;
    return {b.x, b.y, b.x + b.width, b.y + b.height};
}

// Curves are bounded by where they turn, not by their control points. The quadratic 0, 10, 5 turns
// at t = 2/3, where x = 2 * 1/3 * 2/3 * 10 + 4/9 * 5 = 20/3. In the cubic 0, 10, 10, 0 the cubic
// term cancels, which leaves a linear derivative with its root at t = 1/2 and x = 7.5; solving it
// as a quadratic would divide by zero.
TEST_F(GraphicsTest, DrawingCallsGrowTheBoundsByWhatTheyCanReachAndThePadding) {
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        Box want;
    };
    // Half the stroke is added on each side, so a line from 0 to 10 with thickness 2 covers -1 to
    // 11. A width of -5 from x = 10 spans 5 to 10, padded to 4 and 11. The quad at (5, 5) counts
    // from the origin, since only its size enters the bounds.
    const Case cases[] = {
        {"padded line", [](Graphics& g) { g.lineStyle(2.0), g.moveTo(0, 0), g.lineTo(10, 0); }, {-1, -1, 11, 1}},
        {"rectangle drawn leftwards", [](Graphics& g) { g.lineStyle(2.0), g.drawRect(10, 10, -5, 5); }, {4, 9, 11, 16}},
        {"quadratic turning point", [](Graphics& g) { g.curveTo(10, 0, 5, 0); }, {0, 0, 20.0 / 3, 0}},
        {"cubic with a linear derivative", [](Graphics& g) { g.cubicCurveTo(10, 0, 10, 0, 0, 0); }, {0, 0, 7.5, 0}},
        {"quads ignore their position", [](Graphics& g) { g.drawQuads(floats({5, 5, 10, 10})); }, {0, 0, 10, 10}},
        {"circle", [](Graphics& g) { g.drawCircle(5, 5, 5); }, {0, 0, 10, 10}},
        {"round corners stay inside",
         [](Graphics& g) { g.drawRoundRectComplex(0, 0, 10, 20, 50, 50, 50, 50); }, {0, 0, 10, 20}},
    };
    for (const Case& c : cases) {
        // A new shape for each case, because bounds and padding would carry over from the one
        // before.
        auto shape = rt::make<Shape>();
        Graphics& g = shape->get_graphics();
        c.draw(g);
        ASSERT_TRUE(g.bounds_) << c.name;
        Box b = box(g);
        EXPECT_NEAR(b.left, c.want.left, 1e-9) << c.name;
        EXPECT_NEAR(b.top, c.want.top, 1e-9) << c.name;
        EXPECT_NEAR(b.right, c.want.right, 1e-9) << c.name;
        EXPECT_NEAR(b.bottom, c.want.bottom, 1e-9) << c.name;
    }
}

TEST_F(GraphicsTest, StrokePaddingOnlyGrowsAndOnlyLeftOrUpMovesTheCorner) {
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.lineStyle(3.0);
    // Half of 3 is 1.5, which is held as 2.
    EXPECT_EQ(g.strokePadding_, 2);
    g.lineStyle(3.0, 0, 1, false, 2, std::nullopt, JointStyle::MITER);
    EXPECT_EQ(g.strokePadding_, 3);
    // Shapes drawn with the wider stroke may still be in the buffer, so a thinner stroke must not
    // take the padding back.
    g.lineStyle(1.0);
    EXPECT_EQ(g.strokePadding_, 3);

    g.clear();
    g.drawRect(0, 0, 5, 5);
    // Reset by hand so that only the calls below can set it.
    g.transformDirty_ = false;
    // The corner stays at (0, 0) here. The flag concerns that corner because the raster's
    // translation is computed from it, while growth to the right or down changes just the size.
    g.drawRect(0, 0, 9, 9);  // right and down
    EXPECT_FALSE(g.transformDirty_);
    g.drawRect(-1, 0, 2, 2);  // left
    EXPECT_TRUE(g.transformDirty_);
}

TEST_F(GraphicsTest, InputsThatCannotDrawAppendNothingAndKeepTheBoundsFinite) {
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.moveTo(INFINITY, 0);
    g.lineTo(NAN, 5);
    g.drawRect(NAN, 0, 5, 5);
    g.drawCircle(0, 0, 0);
    g.drawEllipse(0, 0, INFINITY, 2);
    g.curveTo(1, 2, NAN, 4);
    g.drawRoundRect(0, 0, 4, 4, INFINITY);
    g.drawPath(nullptr, floats({1, 2}));
    g.beginShaderFill(nullptr);
    // None of the calls above may leave a trace, neither a command nor bounds, as one infinite or
    // NaN coordinate would spoil all bounds merged later.
    EXPECT_EQ(g.commands_->get_length(), 0);
    EXPECT_FALSE(g.bounds_);

    // Bulk data does produce bounds, unlike the calls above, but the infinite vertex must not
    // enter them.
    g.drawTriangles(floats({0, 0, INFINITY, 0, 4, 4}));
    // The inputs are finite, yet the transform multiplies 1e308 by 1e308, which overflows to
    // infinity; the check has to look at the result, not just at the arguments.
    g.drawQuads(floats({0, 0, 1e308, 1e308}), nullptr, floats({1e308, 0, 0, 1e308, 1e308, 1e308}));
    ASSERT_TRUE(g.bounds_);
    Box b = box(g);
    EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom));
}

TEST_F(GraphicsTest, PathsAndMeshesRecordWhatTheirDataSays) {
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    try {
        // Eight numbers are four points, one more than a triangle needs, so the call has to throw.
        g.drawTriangles(floats({0, 0, 1, 0, 1, 1, 0, 1}));
        FAIL() << "no error";
    } catch (const rt::Thrown& e) {
        auto error = e.value().as<errors::ArgumentError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, "Not enough vertices to close a triangle.");
    }
    // The error comes before anything is recorded, which leaves the buffer usable for the calls
    // that follow.
    EXPECT_EQ(g.commands_->get_length(), 0);

    g.drawTriangles(floats({0, 0, 1, 0, 1, 1, 0, 1, 2, 2, 3, 3}));
    // Command 1 is a move and takes (0, 0). Command 4 also moves but takes four numbers and uses
    // the last two, so (9, 9) is skipped and (5, 5) stays. Command 2 draws a line to (7, 7).
    g.drawPath(ints({1, 4, 2}), floats({0, 0, 9, 9, 5, 5, 7, 7}));
    g.drawRoundRectComplex(0, 0, 10, 20, 50, 50, 50, 50);

    _internal::DrawCommandReader r(*g.commands_);
    const auto& types = g.commands_->types();
    ASSERT_GE(types.size(), 5u);
    EXPECT_EQ((std::vector<T>(types.begin(), types.begin() + 4)),
              (std::vector<T>{T::DRAW_TRIANGLES, T::MOVE_TO, T::MOVE_TO, T::LINE_TO}));
    auto tri = r.readDrawTriangles();
    // No indices were given, so the recorded ones are made up to run through the six points in
    // order, 0 to 5.
    ASSERT_TRUE(tri.get_indices());
    EXPECT_EQ(tri.get_indices()->get_length(), 6);
    EXPECT_EQ(tri.get_indices()->get(5), 5);
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 3; ++k) {
        auto p = k < 2 ? r.readMoveTo() : r.readLineTo();
        points.push_back({p.get_x(), p.get_y()});
    }
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{0, 0}, {5, 5}, {7, 7}}));
    // The rounded rectangle's radii are clamped to half the smaller side.
    auto first = r.readMoveTo();
    // The radius 50 becomes 10 / 2 = 5, so the outline starts on the right edge, 5 above the
    // bottom: (10, 20 - 5).
    EXPECT_EQ(first.get_x(), 10);
    EXPECT_EQ(first.get_y(), 15);
    // The outline ends with a line to the point where it began.
    EXPECT_EQ(types.back(), T::LINE_TO);
    const auto& f = g.commands_->f();
    EXPECT_EQ(f[f.size() - 2], 10);
    EXPECT_EQ(f[f.size() - 1], 15);
}

TEST_F(GraphicsTest, ACopiesShaderFillSurvivesTheSourcesClearAndNextShaderFill) {
    auto a = rt::make<Shape>(), b = rt::make<Shape>();
    auto shader = rt::make<Shader>();
    a->get_graphics().beginShaderFill(shader);
    b->get_graphics().copyFrom(a->get_graphics());
    _internal::DrawCommandReader before(*b->get_graphics().commands_);
    // Holding a reference also keeps the old buffer alive, so its address cannot be handed out
    // again and upset the comparison below.
    rt::Ref<_internal::ShaderBuffer> kept = before.readBeginShaderFill().get_shaderBuffer();
    ASSERT_TRUE(kept);
    a->get_graphics().clear();
    // The copy's commands still refer to the first shader buffer; filling that one again would
    // change what the copy draws, so the source must take another.
    a->get_graphics().beginShaderFill(shader);
    _internal::DrawCommandReader next(*a->get_graphics().commands_);
    EXPECT_NE(next.readBeginShaderFill().get_shaderBuffer(), kept);

    // Without a sharer the buffer goes back to the pool and serves the next fill.
    auto c = rt::make<Shape>();
    Graphics& g = c->get_graphics();
    g.beginShaderFill(shader);
    // Only the address is kept, for comparison. A counted reference held here could itself pass
    // for a sharer.
    const _internal::ShaderBuffer* first = g.usedShaderBuffers_.front().get();
    g.clear();
    g.beginShaderFill(shader);
    EXPECT_EQ(g.usedShaderBuffers_.front().get(), first);
}

TEST_F(GraphicsTest, UpdateSizesTheRasterAndSplitsTheTranslation) {
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.drawRect(0, 0, 10, 10);
    shape->renderTransform_ = geom::Matrix();
    g.update_(nullptr, 1);
    // The extent of 10 plus one extra pixel.
    EXPECT_EQ(g.width_, 11);
    shape->renderTransform_ = geom::Matrix(2.25, 0, 0, 2.25);
    g.update_(nullptr, 1);
    // 10 * 2.25 = 22.5 is rounded up to 23, and one pixel is added.
    EXPECT_EQ(g.width_, 24);
    EXPECT_EQ(g.height_, 24);

    g.clear();
    g.drawRect(0.25, 0, 10, 10);
    shape->renderTransform_ = geom::Matrix(1, 0, 0, 1, 10.4, 3.6);
    g.update_(nullptr, 1);
    // The left edge lies at 10.4 + 0.25 = 10.65. The world transform takes the nearest whole
    // pixel, 11, and the render transform keeps the rest, 10.65 - 11 = -0.35. Vertically 3.6
    // splits into 4 and -0.4.
    EXPECT_EQ(g.worldTransform_.tx, 11);
    EXPECT_EQ(g.worldTransform_.ty, 4);
    EXPECT_NEAR(g.renderTransform_.tx, -0.35, 1e-9);
    EXPECT_NEAR(g.renderTransform_.ty, -0.4, 1e-9);

    // The raster, one pixel wider than the extent, stays within the cap.
    g.clear();
    g.drawRect(0, 0, 5000, 100);
    shape->renderTransform_ = geom::Matrix();
    // These limits are static and apply to every Graphics, so they are unset again below before
    // other tests run.
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = 4096;
    g.update_(nullptr, 1);
    // 5000 + 1 exceeds the limit and is cut to 4096, while the height of 100 + 1 is left alone.
    EXPECT_EQ(g.width_, 4096);
    EXPECT_EQ(g.height_, 101);
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = std::nullopt;
    g.clear();
    g.drawRect(0, 0, 1e7, 1e7);
    // Without a configured limit, a shape ten million units wide must still not ask for a raster
    // of that size.
    g.update_(nullptr, 1);
    EXPECT_LE(g.width_, 8192);
    EXPECT_LE(g.height_, 8192);
}

TEST_F(GraphicsTest, RecordsReadBackAsDrawnAndBadRecordsArePassedOver) {
    GraphicsPath circle;
    circle.drawCircle_(0, 0, 10);
    EXPECT_EQ(circle.commands->get_length(), 13);
    EXPECT_EQ(circle.data->get_length(), 42);

    auto sprite = rt::make<Sprite>();
    Graphics& g = sprite->get_graphics();
    g.beginFill(0xFF0000, 0.5);
    g.drawRect(0, 0, 10, 10);
    g.endFill();
    auto child = rt::make<Shape>();
    child->get_graphics().beginFill(0x00FF00);
    sprite->addChild(child);

    // The argument says whether children are included: three records for the sprite alone, and a
    // fourth further down for the child's fill.
    rt::Ref<rt::Array> own = g.readGraphicsData(false);
    ASSERT_EQ(own->length(), 3);
    auto fill = own->get(0).as<GraphicsSolidFill>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->color, 0xFF0000);
    EXPECT_EQ(fill->alpha, 0.5);
    auto path = own->get(1).as<GraphicsPath>();
    ASSERT_TRUE(path);
    // A rectangle is one move and four lines, the last of them back to the start.
    EXPECT_EQ(path->commands->get_length(), 5);
    EXPECT_TRUE(own->get(2).as<GraphicsEndFill>());
    EXPECT_EQ(g.readGraphicsData(true)->length(), 4);

    // A record whose code names no class, or another class, is passed over.
    auto odd = rt::make<GraphicsSolidFill>(0x0000FF, 1);
    auto wrong = rt::make<GraphicsSolidFill>(0x00FF00, 1);
    odd->graphicsDataType_ = 9;
    wrong->graphicsDataType_ = 3;
    auto minus = rt::make<GraphicsEndFill>();
    minus->graphicsDataType_ = -1;
    auto replay = rt::make<Shape>();
    // A null entry sits among the bad records too and must be skipped without ending the replay.
    rt::Array list({rt::Dynamic(odd), rt::Dynamic(), rt::Dynamic(wrong), rt::Dynamic(minus), own->get(0),
                    own->get(1), own->get(2)});
    replay->get_graphics().drawGraphicsData(list);
    // Only the good fill, path and end fill show up. A bad record let through would add a second
    // BEGIN_FILL or END_FILL.
    EXPECT_EQ(replay->get_graphics().commands_->types(),
              (std::vector<T>{T::BEGIN_FILL, T::MOVE_TO, T::LINE_TO, T::LINE_TO, T::LINE_TO, T::LINE_TO, T::END_FILL}));
}

}  // namespace
}  // namespace kite::display
