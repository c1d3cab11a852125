// Batched GPU drawing of vector quads, filled rectangles and tile maps, seen through the GL call recorder
// (the calls still reach Mesa).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kite/Vector.h"
#include "kite/display/Bitmap.h"
#include "kite/display/OpenGLFixture.h"
#include "kite/display/Tile.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display/_internal/Context3DTilemap.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/textures/RectangleTexture.h"

namespace kite::display::_internal {
namespace {

struct OpenGLBatchTest : testing::OpenGLFixture {
    // The counts of the indexed draws, in order.
    static std::vector<int> drawCounts(const std::vector<std::string>& calls) {
        std::vector<int> out;
        for (auto& c : only(calls, "drawElements(")) out.push_back(std::stoi(c.substr(c.find(", ") + 2)));
        return out;
    }
    // Whether some attribute was pointed at this float offset of its buffer.
    static bool pointedAt(const std::vector<std::string>& calls, int64_t floatOffset) {
        const std::string tail = ", " + std::to_string(floatOffset * 4) + ")";
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind("vertexAttribPointer", 0) == 0 && c.size() > tail.size() &&
                   c.compare(c.size() - tail.size(), tail.size(), tail) == 0;
        });
    }
    void frame() {
        stage->update_(false, true);
        renderer->clear_();
        renderer->render_(*stage);
    }
};

TEST_F(OpenGLBatchTest, TwentyThousandQuadsDrawInTwoBatches) {
    auto shape = rt::make<Shape>();
    auto rects = rt::make<_Vector::FloatVector>();
    for (int i = 0; i < 20000; ++i)
        for (double v : {double(i % 60), double(i % 40), 1.0, 1.0}) rects->push(v);
    shape->get_graphics().beginBitmapFill(solid(2, 2, 0xFF00FF00));
    shape->get_graphics().drawQuads(rects);
    stage->addChild(shape);
    auto& calls = record();
    frame();
    EXPECT_EQ(drawCounts(calls), (std::vector<int>{16383 * 6, 3617 * 6}));
    EXPECT_TRUE(pointedAt(calls, 262128));
    EXPECT_EQ(readPixel(0, 0), 0xFF00FF00u);
    // An unchanged frame uploads nothing again.
    calls.clear();
    frame();
    EXPECT_TRUE(only(calls, "bufferData").empty());
    EXPECT_EQ(drawCounts(calls).size(), 2u);
}

TEST_F(OpenGLBatchTest, FillAlphaIsTheWholeByteOfTheFillTimesWorldAlpha) {
    auto shape = rt::make<Shape>();
    shape->get_graphics().beginFill(0xFF0000, 0.5);
    shape->get_graphics().drawRect(0, 0, 8, 8);
    shape->set_alpha(0.5);
    stage->addChild(shape);
    frame();
    EXPECT_DOUBLE_EQ(OpenGLRenderer::alphaValue_->items[0], 127.0 / 255 * 0.5);
    // Past 1 the alpha is clamped, not wrapped into the colour byte.
    shape->get_graphics().clear();
    shape->get_graphics().beginFill(0xFF0000, 1.5);
    shape->get_graphics().drawRect(0, 0, 8, 8);
    shape->set_alpha(1);
    frame();
    EXPECT_DOUBLE_EQ(OpenGLRenderer::alphaValue_->items[0], 1.0);
    EXPECT_EQ(readPixel(4, 4), 0xFFFF0000u);
}

TEST_F(OpenGLBatchTest, AFillWithoutShapesDrawsNothingAndCleansItsFlags) {
    auto shape = rt::make<Shape>();
    Graphics& g = shape->get_graphics();
    g.beginFill(0xFF0000);
    g.moveTo(3, 3);
    g.endFill();
    stage->addChild(shape);
    auto& calls = record();
    frame();
    EXPECT_TRUE(only(calls, "drawElements").empty());
    EXPECT_FALSE(g.dirty_);
    EXPECT_FALSE(g.hardwareDirty_);
    EXPECT_FALSE(g.bitmap_);
}

struct TilemapBatchTest : OpenGLBatchTest {
    rt::Ref<Tileset> tileset(uint32_t colour) {
        auto set = rt::make<Tileset>(solid(4, 4, colour));
        const geom::Rectangle r(0, 0, 2, 2);
        set->addRect(&r);
        return set;
    }
    static rt::Ref<Tile> tile(double x, double y, rt::Ref<Tileset> set = nullptr) {
        auto t = rt::make<Tile>(0, x, y);
        if (set) t->set_tileset(set);
        return t;
    }
};

TEST_F(TilemapBatchTest, ANewBitmapSplitsABatchAndAHiddenTileBetweenDoesNot) {
    auto red = tileset(0xFFFF0000), blue = tileset(0xFF0000FF);
    auto map = rt::make<Tilemap>(W, H, red);
    map->addTile(tile(0, 0));
    auto hidden = tile(2, 0, blue);
    hidden->visible_ = false;
    map->addTile(hidden);
    map->addTile(tile(4, 0));
    map->addTile(tile(6, 0, blue));
    auto negative = tile(8, 0);
    negative->id_ = -2;  // no entry: skipped in both passes
    map->addTile(negative);
    map->addTile(tile(10, 0));
    stage->addChild(map);
    auto& calls = record();
    frame();
    EXPECT_EQ(drawCounts(calls), (std::vector<int>{2 * 6, 1 * 6, 1 * 6}));
    EXPECT_EQ(readPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(readPixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(readPixel(6, 0), 0xFF0000FFu);
    EXPECT_EQ(readPixel(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(readPixel(10, 0), 0xFFFF0000u);
}

TEST_F(TilemapBatchTest, TwentyThousandTilesDrawInChunksAtTheirOwnQuads) {
    auto map = rt::make<Tilemap>(W, H, tileset(0xFFFF0000));
    std::vector<rt::Ref<Tile>> tiles;
    for (int i = 0; i < 20000; ++i) tiles.push_back(tile(i % 60, i % 40));
    map->addTiles(tiles);
    stage->addChild(map);
    auto& calls = record();
    frame();
    EXPECT_EQ(Context3DTilemap::dataPerVertex(), 13);
    EXPECT_EQ(drawCounts(calls), (std::vector<int>{16383 * 6, 3617 * 6}));
    for (int64_t offset : {851916, 851918, 851920, 851921, 851925}) EXPECT_TRUE(pointedAt(calls, offset)) << offset;
}

TEST_F(TilemapBatchTest, RoundPixelsSnapsHalvesUp) {
    auto map = rt::make<Tilemap>(W, H, tileset(0xFFFF0000));
    map->addTile(tile(2.5, -2.5));
    stage->addChild(map);
    renderer->roundPixels_ = true;
    frame();
    auto buffer = rt::cast<Context3DBuffer>(map->buffer_);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->vertexBufferData.get(0), 3.0f);
    EXPECT_EQ(buffer->vertexBufferData.get(1), -2.0f);
}

// ---- What the context keeps between draws

// Two red bitmaps of one bitmap data at different places.
void addTwoBitmaps(Stage& stage) {
    auto data = testing::OpenGLFixture::solid(8, 8, 0xFFFF0000);
    for (int i = 0; i < 2; ++i) {
        auto b = rt::make<Bitmap>(data);
        b->set_x(4 + 20 * i);
        b->set_y(4 + 10 * i);
        stage.addChild(b);
    }
}

TEST_F(OpenGLBatchTest, AnUnchangedFrameSendsBitmapsOfOneDataAsOneUploadAndOneDraw) {
    addTwoBitmaps(*stage);
    frame();
    auto& calls = record();
    frame();
    std::vector<std::string> names;
    for (auto& c : calls) names.push_back(c.substr(0, c.find('(')));
    // The frame's clear (outside the scissor), then both quads.
    EXPECT_EQ(names, (std::vector<std::string>{"clearColor", "disable", "clear", "bufferData", "enable", "drawElements"}));
    EXPECT_EQ(drawCounts(calls), std::vector<int>{12});
}

// Consecutive bitmaps of one bitmap data drawn alike go as one draw; another bitmap data, a mask or another
// blend mode between them ends the run, and each part draws where it stands.
TEST_F(OpenGLBatchTest, ConsecutiveBitmapsOfOneDataDrawAsOneUntilSomethingElseComesBetween) {
    auto red = solid(4, 4, 0xFFFF0000), blue = solid(4, 4, 0xFF0000FF);
    const struct {
        const char* name;
        std::function<void(Bitmap&)> middle;  // what the third of five red bitmaps becomes
        std::vector<int> draws;
        uint32_t middleColour;
    } cases[] = {
        {"all alike", [](Bitmap&) {}, {5 * 6}, 0xFFFF0000},
        {"another bitmap data", [&](Bitmap& b) { b.set_bitmapData(blue); }, {2 * 6, 6, 2 * 6}, 0xFF0000FF},
        {"a mask", [&](Bitmap& b) {
             auto mask = rt::make<Shape>();
             mask->get_graphics().beginFill(0);
             mask->get_graphics().drawRect(0, 0, 2, 2);
             mask->set_x(b.get_x());
             b.set_mask(mask);
         },
         {2 * 6, 6, 6, 2 * 6}, 0xFFFF0000},
        {"another blend mode", [](Bitmap& b) { b.set_blendMode(BlendMode::ADD); }, {2 * 6, 6, 2 * 6}, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        for (int i = 0; i < 5; ++i) {
            auto b = rt::make<Bitmap>(red);
            b->set_x(8 * i);
            if (i == 2) c.middle(*b);
            stage->addChild(b);
        }
        auto& calls = record();
        frame();
        EXPECT_EQ(drawCounts(calls), c.draws);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(readPixel(8 * i + 1, 1), i == 2 ? c.middleColour : 0xFFFF0000u) << i;
    }
}

// A Stage3D-style user of the same context between two frames (its own program, attribute 0 at its own
// buffer, another texture on unit 0, other blending) leaves the renderer's next frame as it was.
TEST_F(OpenGLBatchTest, AContextUserBetweenFramesLeavesTheNextFrameIntact) {
    addTwoBitmaps(*stage);
    const auto first = gpu();
    ASSERT_EQ(first[6 * W + 6], 0xFFFF0000u);
    context->setProgram(colourProgram("0.0, 1.0, 0.0, 1.0"));
    context->setTextureAt(0, context->createRectangleTexture(2, 2, 1, false));
    context->setBlendFactors(display3D::Context3DBlendFactor::ONE, display3D::Context3DBlendFactor::ZERO);
    quad(-1, -1, 0, 0);
    context->drawTriangles(indices);
    EXPECT_EQ(gpu(), first);
}

}  // namespace
}  // namespace kite::display::_internal
