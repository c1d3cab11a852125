/*
 * Drives the display list's OpenGL renderer on a GPU context and checks it in three ways: by
 * pixels read back from the window, by the state the context holds, and by the names and arguments
 * of recorded GL calls. The tests build a renderer over the fixture's stage, or over a BitmapData
 * target, then either call its internal steps directly or run a whole walk of the tree. Context
 * state is set first and sent later, so the blend tests call flushGL_ before they read the record,
 * while others read state_ without a flush. Tree walks are preceded by update_, and the stage size
 * is set before the renderer is made wherever the drawn area matters.
 */
#include "kite/display/_internal/OpenGLRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/Context3DGraphics.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/Vector.h"
#include "kite/events/RenderEvent.h"
#include "kite/filters/GlowFilter.h"
#include "plat/ui/Window.h"

namespace kite::display::_internal {
namespace {

using display3D::testing::call;
using display3D::testing::GL;

// Adds to the GPU fixture what these tests share: a renderer tied to the stage, a filter for
// recorded calls, and a window of a chosen size.
struct OpenGLRendererTest : display3D::testing::GpuFixture {
    // Ties the renderer to the stage and gives it the world transform before the size, so that
    // offsets and display size can be read as soon as it returns. tx and ty are the stage's offset
    // inside the window; width and height are the window's size, not the stage's.
    rt::Ref<OpenGLRenderer> stageRenderer(double tx = 0, double ty = 0, int32_t width = 64, int32_t height = 48) {
        auto r = rt::make<OpenGLRenderer>(context);
        r->stage_ = stage.get();
        r->setWorldTransform_(geom::Matrix(1, 0, 0, 1, tx, ty));
        r->resize_(width, height);
        return r;
    }
    // Matches by prefix and keeps the order of the calls: "blend" catches both blendEquation and
    // blendFunc, and "clear" also catches clearStencil. The result is a copy, so it stays valid
    // when the record is cleared.
    static std::vector<std::string> only(const std::vector<std::string>& calls, std::string_view prefix) {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
        return out;
    }
    // A fresh window of the size, with its stage and context.
    void reopen(int width, int height) {
        // The stage lets go of the old context before its window is replaced. From there the order
        // is fixed: the stage needs the new window, and the context needs the new stage.
        stage->context3D = nullptr;
        window = open(attributes({{"width", width}, {"height", height}}));
        ASSERT_TRUE(window);
        window->backend_->render();
        stage = rt::make<display::Stage>(window.get(), 0xFFFFFF);
        context = rt::make<display3D::Context3D>(stage.get());
        stage->context3D = context;
        // The fixture's gl has to follow the context, or it would still refer to the one just
        // replaced.
        gl = context->gl;
        context->configureBackBuffer(width, height, 0, true, false);
    }
    static bool sameRect(const geom::Rectangle& a, const geom::Rectangle& b) { return a.equals(&b); }
    // RGBA of window pixel (x, y), top row first.
    std::vector<int> at(int x, int y, int height) { return pixel(x, height - 1 - y); }
};

// ---- Frame, projection and matrices

TEST_F(OpenGLRendererTest, DrawnAreaRoundsTheWorldOffsetHalfUp) {
    stage->stageWidth = 800;
    stage->stageHeight = 600;
    // The offset is the floor of tx + 0.5: 80.5 gives 81, and -0.5 gives 0, where rounding away
    // from zero would give -1. The width stays at the stage's 800 even though the window is 1000
    // wide.
    struct Case {
        double tx;
        int32_t offsetX, displayWidth;
    } cases[] = {{0, 0, 800}, {100, 100, 800}, {80.5, 81, 800}, {-0.5, 0, 800}};
    for (const Case& c : cases) {
        auto r = stageRenderer(c.tx, 0, 1000, 600);
        EXPECT_EQ(r->offsetX_, c.offsetX) << c.tx;
        EXPECT_EQ(r->offsetY_, 0) << c.tx;
        EXPECT_EQ(r->displayWidth_, c.displayWidth) << c.tx;
        EXPECT_EQ(r->displayHeight_, 600) << c.tx;
    }
}

// The stage takes up columns 100 to 899 of a window 1000 wide, which leaves a bar of 100 columns
// on either side. The samples sit on both sides of the two edges, so an error of one column shows.
TEST_F(OpenGLRendererTest, BarsBesideAnOffsetStageAreOpaqueBlackAndTheInsideIsTheBackground) {
    reopen(1000, 600);
    stage->stageWidth = 800;
    stage->stageHeight = 600;
    stage->set_color(0x336699);
    auto r = stageRenderer(100, 0, 1000, 600);
    EXPECT_EQ(r->offsetX_, 100);
    EXPECT_EQ(r->displayWidth_, 800);
    context->setRenderToBackBuffer();
    context->clear(1, 0, 0, 1);  // red, so the bars must paint over it
    r->clear_();
    r->render_(*stage);
    for (int x : {0, 99, 900, 999}) EXPECT_EQ(at(x, 300, 600), (std::vector<int>{0, 0, 0, 255})) << x;
    for (int x : {100, 500, 899}) EXPECT_EQ(at(x, 300, 600), (std::vector<int>{0x33, 0x66, 0x99, 255})) << x;
}

// The pixel at (12, 12) lies inside the rectangle, which spans 8 to 24 both ways. A clear that
// came after the draw would leave the stage colour there instead of red.
TEST_F(OpenGLRendererTest, AStageFrameClearsToTheStageColourBeforeItsFirstDrawNotAfter) {
    stage->stageWidth = 64;
    stage->stageHeight = 48;
    stage->set_color(0x336699);
    auto shape = rt::make<Shape>();
    shape->get_graphics().beginFill(0xFF0000);
    shape->get_graphics().drawRect(8, 8, 16, 16);
    stage->addChild(shape);
    stage->renderer_ = stageRenderer();
    // Runs the frame through the stage's own render handler, not through render_, so the order of
    // clearing, drawing and presenting is part of what is tested.
    stage->onPlatRender_(window->context);
    EXPECT_EQ(at(12, 12, 48), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(40, 30, 48), (std::vector<int>{0x33, 0x66, 0x99, 255}));
    EXPECT_FALSE(context->present_) << "the frame was presented and its flags reset";
    // The stage gives up the renderer here, before the fixture is torn down.
    stage->renderer_ = nullptr;
}

TEST_F(OpenGLRendererTest, ClipSpaceMatrixOfTheIdentityOnAn800By600Stage) {
    stage->stageWidth = 800;
    stage->stageHeight = 600;
    auto r = stageRenderer(0, 0, 800, 600);
    const std::vector<double>& m = r->getMatrix_(geom::Matrix(), PixelSnapping::AUTO)->items;
    // Scales are 2/800 and -2/600, and the translation sits in elements 12 and 13. Stage point (0,
    // 0) goes to (-1, 1), the top left of clip space, and (400, 300) goes to 400 * 0.0025 - 1 = 0
    // and -300/300 + 1 = 0, the centre. The minus sign turns y, which runs down on the stage, to
    // run up.
    const float expected[16] = {0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
    ASSERT_EQ(m.size(), 16u);
    // Compared as floats, since the expected values are floats and the items are doubles. This
    // must come before the next call, which writes to the same array.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<float>(m[i]), expected[i]) << i;
    // One array for every call.
    EXPECT_EQ(&r->getMatrix_(geom::Matrix(2, 0, 0, 2, 0, 0), std::nullopt)->items, &m);
}

TEST_F(OpenGLRendererTest, AutoSnappingOnlyForNearUnitScaleWithoutRotation) {
    stage->stageWidth = 800;
    stage->stageHeight = 600;
    auto r = stageRenderer(0, 0, 800, 600);
    const double angle = 0.3;
    // The x translation of 10.4 shows whether snapping took place: 10 if so, 10.4 if not. Under
    // AUTO a scale of 1.0005 still counts as unit scale and 1.001 no longer does, while ALWAYS
    // snaps even at scale 3. No value at all behaves like NEVER.
    struct Case {
        geom::Matrix m;
        std::optional<PixelSnapping> snapping;
        bool snapped;
    } cases[] = {
        {geom::Matrix(1.0005, 0, 0, 1.0005, 10.4, 0), PixelSnapping::AUTO, true},
        {geom::Matrix(1.001, 0, 0, 1.001, 10.4, 0), PixelSnapping::AUTO, false},
        {geom::Matrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 10.4, 0), PixelSnapping::AUTO, false},
        {geom::Matrix(3, 0, 0, 3, 10.4, 0), PixelSnapping::ALWAYS, true},
        {geom::Matrix(1, 0, 0, 1, 10.4, 0), PixelSnapping::NEVER, false},
        {geom::Matrix(1, 0, 0, 1, 10.4, 0), std::nullopt, false},
    };
    for (const Case& c : cases) {
        const double clipX = r->getMatrix_(c.m, c.snapping)->items[12];
        // Undoes the projection, where clip x is pixel x / 400 - 1: an unsnapped 10.4 arrives as
        // -0.974 and comes back as 10.4.
        const double pixelX = (clipX + 1) * 400;
        EXPECT_NEAR(pixelX, c.snapped ? 10 : 10.4, 1e-3) << c.m.a;
    }
}

// ---- Blend modes

TEST_F(OpenGLRendererTest, BlendModesSendTheirFactorsAndEquationOnce) {
    auto r = stageRenderer();
    // Sends whatever state is still pending, so that the record below holds only what
    // setBlendMode_ causes.
    context->flushGL_();
    auto& calls = record();
    r->setBlendMode_(BlendMode::DARKEN);
    context->flushGL_();
    EXPECT_EQ(only(calls, "blend"), (std::vector<std::string>{call("blendEquation", 0x8007), call("blendFunc", 1, 1)}));
    calls.clear();
    // The same mode again changes nothing in the state, so the flush has no blend call to send.
    r->setBlendMode_(BlendMode::DARKEN);
    context->flushGL_();
    EXPECT_TRUE(only(calls, "blend").empty());
    r->setBlendMode_(BlendMode::NORMAL);
    context->flushGL_();
    EXPECT_EQ(only(calls, "blend"), (std::vector<std::string>{call("blendEquation", 0x8006), call("blendFunc", 1, 0x303)}));
    calls.clear();
    // The override wins over the mode asked for: MULTIPLY is requested, but the factors sent are
    // the ones of ADD.
    r->overrideBlendMode_ = BlendMode::ADD;
    r->setBlendMode_(BlendMode::MULTIPLY);
    context->flushGL_();
    EXPECT_EQ(only(calls, "blendFunc"), (std::vector<std::string>{call("blendFunc", 1, 1)}));
}

// Reads the factors from the context's state, so no flush is needed. ADD, DARKEN, LIGHTEN and
// SUBTRACT share one pair of factors, which means this table alone can't tell them apart.
TEST_F(OpenGLRendererTest, BlendModeTableOfFactors) {
    using F = display3D::Context3DBlendFactor;
    struct Case {
        BlendMode mode;
        int32_t source, destination;
    } cases[] = {{BlendMode::ADD, F::ONE, F::ONE},
                 {BlendMode::DARKEN, F::ONE, F::ONE},
                 {BlendMode::LIGHTEN, F::ONE, F::ONE},
                 {BlendMode::MULTIPLY, F::DESTINATION_COLOR, F::ONE_MINUS_SOURCE_ALPHA},
                 {BlendMode::SCREEN, F::ONE, F::ONE_MINUS_SOURCE_COLOR},
                 {BlendMode::SUBTRACT, F::ONE, F::ONE},
                 {BlendMode::DIFFERENCE, F::ONE, F::ONE_MINUS_SOURCE_ALPHA},
                 {BlendMode::OVERLAY, F::ONE, F::ONE_MINUS_SOURCE_ALPHA}};
    auto r = stageRenderer();
    for (const Case& c : cases) {
        r->setBlendMode_(c.mode);
        EXPECT_EQ(context->state_->blendSourceRGBFactor, c.source) << static_cast<int>(c.mode);
        EXPECT_EQ(context->state_->blendDestinationRGBFactor, c.destination) << static_cast<int>(c.mode);
    }
}

// ---- Scissor rectangles

TEST_F(OpenGLRendererTest, ScissorCoversEveryTouchedPixel) {
    auto r = stageRenderer();
    // The edges are rounded outwards, not the size: the left and top go down, the right and bottom
    // go up. In the first case x runs from 10.2 to 15.7 and becomes 10 to 16, so 6 wide, while y
    // runs from 10.7 to 16.2 and becomes 10 to 17, so 7 high, though both sizes are 5.5. A
    // negative width counts as 0.
    struct Case {
        geom::Rectangle in, out;
    } cases[] = {{{10.2, 10.7, 5.5, 5.5}, {10, 10, 6, 7}},
                 {{-0.5, 2.25, 3, 0.75}, {-1, 2, 4, 1}},
                 {{3, 4, 0, 0}, {3, 4, 0, 0}},
                 {{3, 4, -2, 5}, {3, 4, 0, 5}}};
    for (const Case& c : cases) {
        r->scissorRect_(&c.in);
        const geom::Rectangle& s = context->state_->scissorRectangle;
        // Holds for the empty rectangles too: an empty clip hides everything, which is not the
        // same as having no clip.
        EXPECT_TRUE(context->state_->scissorEnabled);
        EXPECT_EQ(s.x, c.out.x) << c.in.x;
        EXPECT_EQ(s.y, c.out.y) << c.in.x;
        EXPECT_EQ(s.width, c.out.width) << c.in.x;
        EXPECT_EQ(s.height, c.out.height) << c.in.x;
    }
}

TEST_F(OpenGLRendererTest, NestedClipRectanglesIntersectAndPoppingTheLastTurnsTheScissorOff) {
    auto r = stageRenderer();
    r->pushMaskRect_(geom::Rectangle(0, 0, 20, 20), geom::Matrix(2, 0, 0, 2, 1, 1));  // (1, 1, 40, 40)
    // The first clip ends at 41 and this one starts at 30, so 11 pixels remain in each direction.
    r->pushMaskRect_(geom::Rectangle(30, 30, 100, 100), geom::Matrix());
    EXPECT_TRUE(sameRect(context->state_->scissorRectangle, {30, 30, 11, 11}));
    r->pushMaskRect_(geom::Rectangle(0, 0, 0, 0), geom::Matrix());  // empty stays empty
    EXPECT_EQ(context->state_->scissorRectangle.width, 0);
    // Two pops take off the empty clip and the second rectangle, and the first must come back in
    // full rather than as the intersection.
    r->popMaskRect_();
    r->popMaskRect_();
    EXPECT_TRUE(sameRect(context->state_->scissorRectangle, {1, 1, 40, 40}));
    r->popMaskRect_();
    EXPECT_FALSE(context->state_->scissorEnabled);
    EXPECT_EQ(r->numClipRects_, 0);
    r->popMaskRect_();  // with none in force: nothing
    EXPECT_EQ(r->numClipRects_, 0);
}

// A scroll rectangle can clip in two ways, by scissor or by stencil, and numClipRects_ and
// stencilReference_ show which one was taken. The transform is changed between push and pop in
// both directions, because the pop has to undo what the push did and not what the new transform
// would call for.
TEST_F(OpenGLRendererTest, ScrollRectangleTakesTheScissorUnlessRotated) {
    auto r = stageRenderer();
    auto sprite = rt::make<Sprite>();
    sprite->scrollRect_ = geom::Rectangle(0, 0, 10, 10);
    sprite->renderTransform_ = geom::Matrix(2, 0, 0, 2, 5, 5);
    r->pushMaskObject_(*sprite);
    EXPECT_EQ(r->numClipRects_, 1);
    EXPECT_EQ(r->stencilReference_, 0);
    // A pop undoes its push even when the transform changed in between.
    sprite->renderTransform_ = geom::Matrix(0, 1, -1, 0, 5, 5);
    r->popMaskObject_(*sprite);
    EXPECT_EQ(r->numClipRects_, 0);
    EXPECT_EQ(r->stencilReference_, 0);

    // The transform is now a quarter turn. Its result would still be an upright rectangle, yet it
    // goes through the stencil like other rotations.
    r->pushMaskObject_(*sprite);
    EXPECT_EQ(r->numClipRects_, 0);
    EXPECT_EQ(r->stencilReference_, 1);
    // Without rotation a fresh push would use the scissor, but this pop must still take back the
    // stencil level.
    sprite->renderTransform_ = geom::Matrix();
    r->popMaskObject_(*sprite);
    EXPECT_EQ(r->stencilReference_, 0);
    EXPECT_EQ(r->scrollRectMasks_.size(), 1u);  // the shape went back to the pool, not to a user
}

// ---- Masks through the recorder

TEST_F(OpenGLRendererTest, MaskPushAndPopSendTheStencilStatesInOrder) {
    auto r = stageRenderer();
    auto mask = rt::make<Shape>();
    auto& calls = record();
    r->pushMask_(*mask);
    context->flushGL_();
    // The first mask starts from a cleared stencil, so nothing left by earlier drawing can count
    // as part of it.
    EXPECT_EQ(only(calls, "clear"), (std::vector<std::string>{call("clearStencil", 0), call("clear", 0x400)}));
    EXPECT_EQ(r->stencilReference_, 1);
    EXPECT_EQ(context->state_->stencilReferenceValue, 1);
    // Once the mask is in place, what follows is tested against the stencil without writing to it,
    // and colour writing is on again.
    EXPECT_EQ(context->state_->stencilWriteMask, 0);
    EXPECT_TRUE(context->state_->colorMaskRed);
    calls.clear();
    r->popMask_();  // at depth 1 the mask is not drawn again
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(r->stencilReference_, 0);
    EXPECT_EQ(context->state_->stencilReferenceValue, 0);
}

// ---- GPU vertex buffers

TEST_F(OpenGLRendererTest, BufferGrowsOnlyAndReplacesItsGpuBufferOnGrowthOrNewLayout) {
    // 2 quads of 4 vertices with 4 floats each make 32 floats.
    auto b = rt::make<Context3DBuffer>(context, Context3DElementType::QUADS, 2, 4);
    EXPECT_EQ(b->vertexBufferData.get_length(), 32);
    // A marker value, looked up again after the smaller and the larger resize.
    b->vertexBufferData.set(5, 7.0);
    b->resize(1);
    EXPECT_EQ(b->vertexBufferData.get_length(), 32);  // a smaller resize keeps the array
    EXPECT_EQ(b->vertexBufferData.get(5), 7.0f);
    auto& calls = record();
    // The GPU buffer is made at the first flush. It counts 32 / 4 = 8 vertices, while vertexCount
    // holds the number of floats.
    b->flushVertexBufferData();
    ASSERT_TRUE(b->vertexBuffer);
    EXPECT_EQ(b->vertexBuffer->numVertices_, 8);  // vertices, not floats
    EXPECT_EQ(b->vertexCount, 32);
    calls.clear();
    b->flushVertexBufferData();
    // The expected list is built from the first recorded upload, so this checks that there was
    // exactly one: the data is sent again, but into the buffer that already exists.
    EXPECT_EQ(only(calls, "bufferData"), (std::vector<std::string>{only(calls, "bufferData").at(0)}));
    EXPECT_TRUE(only(calls, "createBuffer").empty());
    // 6 floats per vertex instead of 4 need 2 * 4 * 6 = 48. The GPU buffer was made for the old
    // layout, so it is dropped and the count returns to 0.
    b->resize(2, 6);
    EXPECT_FALSE(b->vertexBuffer);
    EXPECT_EQ(b->vertexCount, 0);
    EXPECT_EQ(b->vertexBufferData.get_length(), 48);
    EXPECT_EQ(b->vertexBufferData.get(5), 7.0f);  // growing keeps the old contents
    // 3 triangles of 3 vertices with 2 floats each make 18.
    auto triangles = rt::make<Context3DBuffer>(context, Context3DElementType::TRIANGLES, 3, 2);
    EXPECT_EQ(triangles->vertexBufferData.get_length(), 18);
    calls.clear();
    b->drawElements(0);  // nothing fills the index buffers
    EXPECT_TRUE(only(calls, "drawElements").empty());
}

// ---- Compatibility of command lists with the GPU path

TEST_F(OpenGLRendererTest, CompatibilityTable) {
    auto bitmap = rt::make<BitmapData>(2, 2);
    auto rects = rt::make<_Vector::FloatVector>();
    for (double v : {0, 0, 1, 1}) rects->push(v);
    auto vertices = rt::make<_Vector::FloatVector>();
    for (double v : {0, 0, 1, 0, 0, 1}) vertices->push(v);
    // Rectangles need a solid fill, quads and triangles a bitmap fill that is still open, so
    // endFill before drawQuads rules the list out. A lineStyle call does so wherever it stands,
    // even without arguments. Outlines made of lineTo and circles are not compatible either.
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        bool compatible;
    } cases[] = {
        {"empty", [](Graphics&) {}, true},
        {"solid rect", [](Graphics& g) { g.beginFill(0xFF0000); g.drawRect(0, 0, 5, 5); g.endFill(); }, true},
        {"line style anywhere", [](Graphics& g) { g.lineStyle(); g.beginFill(0xFF0000); g.drawRect(0, 0, 5, 5); }, false},
        {"outline", [](Graphics& g) { g.beginFill(0); g.moveTo(0, 0); g.lineTo(5, 0); g.lineTo(0, 5); }, false},
        {"rect after bitmap fill", [&](Graphics& g) { g.beginBitmapFill(bitmap); g.drawRect(0, 0, 5, 5); }, false},
        {"quads after bitmap fill", [&](Graphics& g) { g.beginBitmapFill(bitmap); g.drawQuads(rects); }, true},
        {"quads after solid fill", [&](Graphics& g) { g.beginFill(0); g.drawQuads(rects); }, false},
        {"quads after end fill", [&](Graphics& g) { g.beginBitmapFill(bitmap); g.endFill(); g.drawQuads(rects); }, false},
        {"triangles after bitmap fill", [&](Graphics& g) { g.beginBitmapFill(bitmap); g.drawTriangles(vertices); }, true},
        {"circle", [](Graphics& g) { g.beginFill(0); g.drawCircle(5, 5, 5); }, false},
    };
    for (const Case& c : cases) {
        // A new shape for each case, since commands add up in a Graphics.
        auto shape = rt::make<Shape>();
        c.draw(shape->get_graphics());
        EXPECT_EQ(Context3DGraphics::isCompatible(shape->get_graphics()), c.compatible) << c.name;
    }
    auto grid = rt::make<Shape>();
    // An empty list is compatible by itself, as the first case shows, so the grid alone decides
    // here.
    grid->worldScale9Grid_ = geom::Rectangle(1, 1, 1, 1);
    EXPECT_FALSE(Context3DGraphics::isCompatible(grid->get_graphics()));  // even the empty list
}

// ---- GL objects of what the display list lets go

// A played piece does the same few things frame after frame: the timeline takes shapes off the stage and
// puts them back, a filtered button comes and goes, a bitmap gets new pixels. Each drops rasters that had
// textures, vertex buffers and render targets; after a few rounds, further rounds must hold no more GL
// objects than the first ones did.
TEST_F(OpenGLRendererTest, ChangesRepeatedFrameAfterFrameLeaveNoGLObjectsBehind) {
    stage->stageWidth = 64;
    stage->stageHeight = 48;
    // One renderer serves all three cases, as in a running program, so whatever it keeps between
    // frames is part of the count.
    stage->renderer_ = stageRenderer();
    auto circle = [](Graphics& g) {
        g.beginFill(0xFF0000);
        g.drawCircle(16, 16, 10);  // a curve: drawn through a software raster and its texture
    };
    auto shape = rt::make<Shape>();
    circle(shape->get_graphics());
    auto glowing = rt::make<Sprite>();
    circle(glowing->get_graphics());
    glowing->set_filters({rt::make<filters::GlowFilter>(0x00FF00, 1, 4, 4, 2, 1)});
    auto bitmap = rt::make<Bitmap>(nullptr);
    // Even rounds add the object and odd rounds remove it. The object is captured by value because
    // the argument is a temporary, converted from a reference to the derived type, and is gone
    // before the rounds run.
    auto onAndOff = [&](const rt::Ref<DisplayObject>& object) {
        return [&, object](int round) {
            if (round % 2) stage->removeChild(object);
            else stage->addChild(object);
        };
    };
    struct Case {
        const char* what;
        std::function<void(int)> change;
    } cases[] = {
        {"a shape drawn through a raster, off the stage and back", onAndOff(shape)},
        {"a sprite with a glow, off the stage and back", onAndOff(glowing)},
        {"a bitmap given new bitmap data", [&](int round) {
             // The bitmap is added once and then stays on the stage; only its data is replaced,
             // and each replacement lets go of the data from the round before.
             if (round == 0) stage->addChild(bitmap);
             bitmap->set_bitmapData(rt::make<BitmapData>(8, 8, true, static_cast<int32_t>(round % 2 ? 0xFF00FF00u : 0xFF0000FFu)));
         }},
    };
    const char* kinds[] = {"Texture", "Buffer", "Framebuffer", "Renderbuffer"};
    for (const Case& c : cases) {
        std::vector<std::string>& calls = record();
        // Creations minus deletions in the record, per kind of object. This is not the absolute
        // number alive, since objects made before recording may be deleted during it; only the
        // comparison of two counts has meaning.
        auto live = [&calls](std::string_view kind) {
            const std::string made = "create" + std::string(kind) + "(", gone = "delete" + std::string(kind) + "(";
            int n = 0;
            for (const std::string& call : calls)
                n += call.starts_with(made) ? 1 : call.starts_with(gone) ? -1 : 0;
            return n;
        };
        // Each change is followed by a full frame, so the renderer sees every state. Round numbers
        // run on from one call to the next, which keeps even and odd in step and round 0 unique.
        auto rounds = [&](int from, int to) {
            for (int round = from; round < to; ++round) {
                c.change(round);
                stage->onPlatRender_(window->context);
            }
        };
        // The first four rounds let pools and caches fill up. Both counts come after an odd round,
        // 3 and 23, so the object is in the same state each time and the counts can be compared.
        rounds(0, 4);
        std::vector<int> early;
        for (const char* kind : kinds) early.push_back(live(kind));
        rounds(4, 24);
        for (size_t k = 0; k < std::size(kinds); ++k) EXPECT_EQ(live(kinds[k]), early[k]) << c.what << ": " << kinds[k];
        // Empties the stage and draws one more frame, so that the next case starts without this
        // one's objects on the stage.
        stage->removeChildren();
        stage->onPlatRender_(window->context);
    }
    stage->renderer_ = nullptr;
}

// ---- Tree walks

TEST_F(OpenGLRendererTest, TransparentSpriteSkipsItsChildrenButLetsGoOfRemovedOnes) {
    auto r = stageRenderer();
    auto sprite = rt::make<Sprite>();
    auto kept = rt::make<Shape>();
    auto removed = rt::make<Shape>();
    sprite->addChild(kept);
    sprite->addChild(removed);
    stage->addChild(sprite);
    // Removed only after the sprite is on the stage, so that the child waits in removedChildren_
    // for the renderer to let go of it.
    sprite->removeChild(removed);
    sprite->set_alpha(0);
    stage->update_(false, true);
    // Set by hand after update_ as a trace: a stage renderer that visited the child would clear
    // it.
    kept->renderDirty_ = true;
    ASSERT_EQ(sprite->removedChildren_.size(), 1u);
    r->render_(*stage);
    EXPECT_TRUE(sprite->removedChildren_.empty());
    EXPECT_TRUE(kept->renderDirty_);  // not visited
}

// The order matters: the bitmap is drawn first and must leave the flags set, because the stage's
// own frame still needs them to know what changed. Only the stage renderer then clears them.
TEST_F(OpenGLRendererTest, StageRendererClearsRenderFlagsAndABitmapRendererNone) {
    auto sprite = rt::make<Sprite>();
    auto child = rt::make<Shape>();
    sprite->addChild(child);
    stage->addChild(sprite);
    stage->update_(false, true);
    child->renderDirty_ = sprite->renderDirty_ = true;
    auto target = rt::make<BitmapData>(8, 8, true, 0);
    auto intoBitmap = rt::make<OpenGLRenderer>(context, target);
    intoBitmap->resize_(8, 8);
    intoBitmap->render_(*sprite);
    EXPECT_TRUE(child->renderDirty_);
    EXPECT_TRUE(sprite->renderDirty_);
    stageRenderer()->render_(*stage);
    EXPECT_FALSE(child->renderDirty_);
    EXPECT_FALSE(sprite->renderDirty_);
}

// The listener empties the sprite while the renderer is walking through its children, after the
// sprite's scroll rectangle was pushed. The matching pop has to happen all the same, or the clip
// would carry over to later objects and frames.
TEST_F(OpenGLRendererTest, ChildrenRemovedMidWalkLeaveNoClipBehind) {
    auto r = stageRenderer();
    auto sprite = rt::make<Sprite>();
    const geom::Rectangle scroll(0, 0, 10, 10);
    sprite->set_scrollRect(&scroll);
    auto remover = rt::make<Shape>();
    // A plain pointer: the listener sits on the sprite's own child, so a reference would keep both alive.
    events::EventListener listener([s = sprite.get()](events::Event&) { s->removeChildren(); });
    remover->addEventListener(events::RenderEvent::RENDER_OPENGL, listener);
    sprite->addChild(remover);
    stage->addChild(sprite);
    for (int frame = 0; frame < 3; ++frame) {
        stage->update_(false, true);
        // The listener took the child away in the frame before, so it is put back, and the second
        // update_ brings the tree up to date with it.
        if (frame > 0) sprite->addChild(remover);
        stage->update_(false, true);
        r->render_(*stage);
        EXPECT_EQ(r->numClipRects_, 0) << frame;
        EXPECT_EQ(r->stencilReference_, 0) << frame;
    }
    // Three frames with one clip each leave one stored rectangle: it is used again rather than a
    // new one being added per frame.
    EXPECT_EQ(r->clipRects_.size(), 1u);
}

// An object drawn into a bitmap is drawn without its own mask and scroll rectangle. They are taken
// off only for the duration of the draw and must return even if the draw ends in an exception.
TEST_F(OpenGLRendererTest, DrawingIntoABitmapDetachesTheObjectsOwnClipAndGivesItBack) {
    auto sprite = rt::make<Sprite>();
    auto mask = rt::make<Shape>();
    sprite->set_mask(mask);
    const geom::Rectangle scroll(1, 2, 3, 4);
    sprite->set_scrollRect(&scroll);
    auto target = rt::make<BitmapData>(8, 8, true, 0);
    auto r = rt::make<OpenGLRenderer>(context, target);
    r->resize_(8, 8);
    bool seenWithout = false;
    events::EventListener listener([&](events::Event&) {
        // Looks at the sprite in the middle of the draw, the only moment at which the detached
        // state can be seen.
        seenWithout = !sprite->mask_ && !sprite->scrollRect_;
        throw rt::Thrown(rt::String("listener failed"));
    });
    sprite->addEventListener(events::RenderEvent::RENDER_OPENGL, listener);
    // The sprite is not on the stage, so it has to be updated by itself before it is drawn.
    sprite->update_(false, true);
    EXPECT_THROW(r->render_(*sprite), rt::Thrown);
    EXPECT_TRUE(seenWithout);
    // The mask must be the very same object, while the scroll rectangle is compared by value.
    EXPECT_EQ(sprite->mask_, mask);
    ASSERT_TRUE(sprite->scrollRect_);
    EXPECT_TRUE(sprite->scrollRect_->equals(&scroll));
}

}  // namespace
}  // namespace kite::display::_internal
