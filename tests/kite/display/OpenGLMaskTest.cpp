// Masks, scroll rectangles, caches and bitmap drawing on the GPU, read back from Mesa.
#include <gtest/gtest.h>

#include "kite/display/OpenGLFixture.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/Tile.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/filters/BlurFilter.h"
#include "kite/geom/Rectangle.h"
#include "kite/text/TextField.h"

namespace kite::display::_internal {
namespace {

using display3D::testing::call;

struct OpenGLMaskTest : testing::OpenGLFixture {
    static rt::Ref<Shape> rect(double x, double y, double w, double h, int32_t colour = 0xFF0000) {
        auto s = rt::make<Shape>();
        s->get_graphics().beginFill(colour);
        s->get_graphics().drawRect(x, y, w, h);
        return s;
    }
    // A sprite filled blue over the whole stage, to be clipped.
    rt::Ref<Sprite> blueSprite() {
        auto sprite = rt::make<Sprite>();
        sprite->addChild(rect(0, 0, W, H, 0x0000FF));
        stage->addChild(sprite);
        return sprite;
    }
    static constexpr uint32_t BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
};

TEST_F(OpenGLMaskTest, NestedMasksShowOnlyTheirOverlapAndTheOuterAreaAfterTheInnerPop) {
    auto outer = blueSprite();
    auto outerMask = rect(0, 0, 30, 30);
    stage->addChild(outerMask);
    outer->set_mask(outerMask);
    auto inner = rt::make<Sprite>();
    inner->addChild(rect(0, 0, W, H, 0x00FF00));
    auto innerMask = rect(20, 20, 30, 20);
    stage->addChild(innerMask);
    inner->set_mask(innerMask);
    outer->addChild(inner);
    outer->addChild(rect(0, 40, W, 8, 0xFF00FF));  // after the inner pop: only the outer mask applies
    const auto g = gpu();
    EXPECT_EQ(g[25 * W + 25], 0xFF00FF00u);  // both masks
    EXPECT_EQ(g[10 * W + 10], BLUE);         // outer only: the inner content is masked away
    EXPECT_EQ(g[25 * W + 40], WHITE);        // inner only: outside the outer mask
    EXPECT_EQ(g[45 * W + 10], WHITE);        // the magenta strip lies outside the outer mask
    EXPECT_EQ(g[29 * W + 5], BLUE);
    EXPECT_EQ(differing(g, cairo(), 0), 0);
}

TEST_F(OpenGLMaskTest, ABitmapMaskCoversItsRectangleAndABitmapDataMaskOnlyItsOpaqueTexels) {
    auto sprite = blueSprite();
    auto data = rt::make<BitmapData>(8, 8, true, 0);
    data->setPixel32(1, 1, static_cast<int32_t>(0x80FFFFFF));
    auto mask = rt::make<Bitmap>(data);
    mask->set_x(10);
    mask->set_y(10);
    stage->addChild(mask);
    sprite->set_mask(mask);
    auto g = gpu();
    EXPECT_EQ(g[10 * W + 10], BLUE);  // transparent texel, still inside the bitmap's rectangle
    EXPECT_EQ(g[17 * W + 17], BLUE);
    EXPECT_EQ(g[18 * W + 18], WHITE);

    // The bitmap data itself as a mask, through the renderer's mask stack.
    sprite->set_mask(nullptr);
    stage->removeChild(mask);
    stage->update_(false, true);
    data->worldTransform_ = geom::Matrix(1, 0, 0, 1, 10, 10);
    context->setRenderToBackBuffer();
    renderer->clear_();
    renderer->render_(*stage);  // the blue everywhere
    renderer->clear_();
    renderer->pushMaskDrawable_(data.get());
    renderer->renderDrawable_(sprite.get());
    renderer->popMask_();
    context->present();
    EXPECT_EQ(readPixel(11, 11), BLUE);
    EXPECT_EQ(readPixel(10, 10), WHITE);
    EXPECT_EQ(readPixel(12, 12), WHITE);
}

TEST_F(OpenGLMaskTest, ScrollRectanglesClipTheSameThroughScissorOrStencil) {
    // A 90° rotation takes the stencil, a scale the scissor; both show the same pixels as cairo.
    struct Case {
        const char* name;
        geom::Matrix m;
    } cases[] = {{"scaled", geom::Matrix(2, 0, 0, 2, 4, 4)}, {"rotated", geom::Matrix(0, 1, -1, 0, 40, 4)}};
    for (const Case& c : cases) {
        while (stage->get_numChildren() > 0) stage->removeChildAt(0);
        auto sprite = blueSprite();
        const geom::Rectangle scroll(2, 3, 10, 6);
        sprite->set_scrollRect(&scroll);
        sprite->get_transform()->set_matrix(&c.m);
        const auto g = gpu(), ca = cairo();
        EXPECT_EQ(differing(g, ca, 0), 0) << c.name;
        EXPECT_EQ(renderer->numClipRects_, 0) << c.name;
        EXPECT_EQ(renderer->stencilReference_, 0) << c.name;
    }
}

TEST_F(OpenGLMaskTest, ACacheInsideAMaskedParentIsDrawnWholeAndTheParentIsClippedAgain) {
    auto parent = blueSprite();
    auto mask = rect(0, 0, 20, 20);
    stage->addChild(mask);
    parent->set_mask(mask);
    auto cached = rt::make<Sprite>();
    cached->addChild(rect(0, 0, 40, 40, 0x00FF00));
    cached->set_cacheAsBitmap(true);
    parent->addChild(cached);
    parent->addChild(rect(0, 0, 10, 10, 0xFF0000));  // drawn after the cache: clipped again
    // Cairo first: a cache drawn on the GPU lives in its texture, which the cairo renderer cannot read.
    const auto c = cairo();
    const auto g = gpu();
    ASSERT_TRUE(cached->cacheBitmap_);
    EXPECT_EQ(g[5 * W + 5], 0xFFFF0000u);
    EXPECT_EQ(g[15 * W + 15], 0xFF00FF00u);  // the cache, although the parent's stencil was on while it was drawn
    EXPECT_EQ(g[30 * W + 30], WHITE);        // the cache is drawn under the parent's mask
    EXPECT_EQ(differing(g, c, 0), 0);
}

TEST_F(OpenGLMaskTest, MaskStencilCallsFollowEachOtherInOrder) {
    auto shape = rect(0, 0, 4, 4);
    stage->addChild(shape);
    stage->update_(false, true);
    renderer->clear_();
    context->flushGL_();
    auto& calls = record();
    renderer->pushMask_(*shape);
    renderer->renderDrawable_(shape.get());
    auto stencil = [&] {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.rfind("stencil", 0) == 0 || c.rfind("colorMask", 0) == 0 || c.rfind("clear", 0) == 0 ||
                c.rfind("drawElements", 0) == 0)
                out.push_back(c);
        calls.clear();
        return out;
    };
    EXPECT_EQ(stencil(), (std::vector<std::string>{
                             call("clearStencil", 0), call("clear", 0x400),
                             call("colorMask", false, false, false, false),
                             call("stencilOpSeparate", 0x408, 0x1E00, 0x1E00, 0x1E02),
                             call("stencilFunc", 0x202, 0, 255), call("drawElements", 4, 6, 0x1403, 0),
                             call("colorMask", true, true, true, true),
                             call("stencilOpSeparate", 0x408, 0x1E00, 0x1E00, 0x1E00),
                             call("stencilMask", 0), call("stencilFunc", 0x202, 1, 255),
                             call("drawElements", 4, 6, 0x1403, 0)}));
    renderer->popMask_();
    context->flushGL_();
    EXPECT_TRUE(only(stencil(), "drawElements").empty());
}

// Display objects of every kind as masks, on both renderers. A mask is never drawn itself; it lets the
// masked sprite's blue through where it has an outline (cairo) or stencil coverage (GPU).
TEST_F(OpenGLMaskTest, SpritesButtonsTextFieldsAndTilemapsMaskOnBothRenderers) {
    // Inside the union of the rectangles: blue; elsewhere white.
    using Rects = std::vector<geom::Rectangle>;
    auto expected = [](const Rects& rects) {
        std::vector<uint32_t> out(W * H, WHITE);
        for (const auto& r : rects)
            for (int y = int(r.y); y < int(r.y + r.height); ++y)
                for (int x = int(r.x); x < int(r.x + r.width); ++x) out[y * W + x] = BLUE;
        return out;
    };
    struct Case {
        const char* name;
        std::function<rt::Ref<DisplayObject>()> mask;
        Rects gpu, cairo;
    };
    const Case cases[] = {
        // Its own graphics, then each child's outline where the child is placed.
        {"sprite", [] {
             auto s = rt::make<Sprite>();
             s->get_graphics().beginFill(0xFF0000);
             s->get_graphics().drawRect(40, 0, 10, 10);
             s->addChild(rect(0, 0, 10, 10));
             auto inner = rt::make<Sprite>();
             inner->set_x(20);
             inner->set_y(20);
             inner->addChild(rect(0, 0, 10, 8));
             s->addChild(inner);
             return rt::Ref<DisplayObject>(s);
         },
         {{40, 0, 10, 10}, {0, 0, 10, 10}, {20, 20, 10, 8}}, {{40, 0, 10, 10}, {0, 0, 10, 10}, {20, 20, 10, 8}}},
        // The state shown (up) masks, where it is placed in the button; the other states do not.
        {"button", [] {
             auto up = rect(8, 4, 20, 12);
             up->set_x(3);
             auto b = rt::make<SimpleButton>(up, rect(0, 0, W, H), rect(0, 0, W, H), rect(0, 0, W, H));
             b->set_x(2);
             return rt::Ref<DisplayObject>(b);
         },
         {{13, 4, 20, 12}}, {{13, 4, 20, 12}}},
        // A button that shows no state masks everything away.
        {"button without states", [] { return rt::Ref<DisplayObject>(rt::make<SimpleButton>()); }, {}, {}},
        // The GPU masks with the field's raster (here its opaque background); cairo clips to the outline of
        // the field's drawing commands, and a field has none, so everything is clipped away.
        {"text field", [] {
             auto f = rt::make<text::TextField>();
             f->set_background(true);
             f->set_backgroundColor(0x00FF00);
             f->set_width(20);
             f->set_height(10);
             f->set_x(5);
             f->set_y(6);
             return rt::Ref<DisplayObject>(f);
         },
         {{5, 6, 20, 10}}, {}},
        // Tiles never mask, on either renderer; a tile map has no drawing of its own.
        {"tilemap", [] {
             auto set = rt::make<Tileset>(solid(8, 8, 0xFF00FF00));
             const geom::Rectangle r(0, 0, 8, 8);
             set->addRect(&r);
             auto map = rt::make<Tilemap>(32, 32, set);
             map->addTile(rt::make<Tile>(0, 4, 4));
             return rt::Ref<DisplayObject>(map);
         },
         {}, {}},
    };
    for (const Case& c : cases) {
        while (stage->get_numChildren() > 0) stage->removeChildAt(0);
        auto sprite = blueSprite();
        auto mask = c.mask();
        stage->addChild(mask);
        sprite->set_mask(mask);
        const auto ca = cairo();
        const auto g = gpu();
        EXPECT_EQ(differing(ca, expected(c.cairo), 0), 0) << c.name << " on cairo";
        EXPECT_EQ(differing(g, expected(c.gpu), 0), 0) << c.name << " on the GPU";
        EXPECT_EQ(renderer->stencilReference_, 0) << c.name;
    }
}

}  // namespace
}  // namespace kite::display::_internal
