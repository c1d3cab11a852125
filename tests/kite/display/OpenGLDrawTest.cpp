#include "kite/display/_internal/OpenGLRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/OpenGLFixture.h"
#include "kite/display/Tile.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Rectangle.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextTest.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {
namespace {

struct OpenGLDrawTest : testing::OpenGLFixture {
    // 4 × 4 red texels, (1, 1) green and (2, 1) half-transparent blue.
    static rt::Ref<BitmapData> pattern() {
        auto data = solid(4, 4, 0xFFFF0000);
        data->setPixel32(1, 1, static_cast<int32_t>(0xFF00FF00));
        data->setPixel32(2, 1, static_cast<int32_t>(0x800000FF));
        return data;
    }
    rt::Ref<Bitmap> addBitmap(const rt::Ref<BitmapData>& data, double x, double y) {
        auto bitmap = rt::make<Bitmap>(data);
        bitmap->set_x(x);
        bitmap->set_y(y);
        stage->addChild(bitmap);
        return bitmap;
    }
    // A green shape on the stage, bounded by a curve from (x0, y0) to (x1, y1): anti-aliased, so cairo
    // rasterises it for both renderers.
    rt::Ref<Shape> addCurve(double x0, double y0, double x1, double y1) {
        auto curve = rt::make<Shape>();
        Graphics& g = curve->get_graphics();
        g.beginFill(0x00AA00);
        g.moveTo(x0, y0);
        g.curveTo(x1, y0, x1, y1);
        g.lineTo(x0, y1);
        g.endFill();
        stage->addChild(curve);
        return curve;
    }
};

TEST_F(OpenGLDrawTest, BitmapsAtWholePixelsMatchCairoExactly) {
    addBitmap(pattern(), 10, 5);
    addBitmap(solid(6, 3, 0xFF00FFFF), 30, 20)->set_alpha(0.5);
    const auto g = gpu(), c = cairo();
    EXPECT_EQ(g[5 * W + 10], 0xFFFF0000u);
    EXPECT_EQ(g[6 * W + 11], 0xFF00FF00u);
    EXPECT_EQ(g[0], 0xFFFFFFFFu);
    EXPECT_EQ(differing(g, c, 0), 0);
}

TEST_F(OpenGLDrawTest, ShapesRasterisedByCairoAndSolidRectsOnTheGpuMatchCairo) {
    auto rects = rt::make<Shape>();
    rects->get_graphics().beginFill(0x3366CC);
    rects->get_graphics().drawRect(2, 2, 20, 10);
    rects->get_graphics().beginFill(0xFF0000, 0.5);
    rects->get_graphics().drawRect(12, 6, 20, 10);
    stage->addChild(rects);
    addCurve(30, 30, 60, 46);
    const auto g = gpu(), c = cairo();
    EXPECT_EQ(g[3 * W + 3], 0xFF3366CCu);
    EXPECT_EQ(differing(g, c, 2), 0);
}

TEST_F(OpenGLDrawTest, ColourTransformTintsASolidRectLikeCairo) {
    auto rect = rt::make<Shape>();
    rect->get_graphics().beginFill(0xFF0000);
    rect->get_graphics().drawRect(0, 0, 16, 16);
    geom::ColorTransform tint(0.5, 0.5, 0.5, 1, 0, 40, 0, 0);
    rect->get_transform()->set_colorTransform(&tint);
    stage->addChild(rect);
    const auto g = gpu(), c = cairo();
    // Red 255 × 0.5, green 0 + 40: the multiplier reaches the fill colour, not only the texel under it.
    EXPECT_EQ(differing({g[8 * W + 8]}, {0xFF802800u}, 1), 0);
    EXPECT_EQ(differing(g, c, 1), 0);
}

// Everything the two renderers draw, in one tree: pixel-aligned content sampled nearest matches exactly,
// and only the anti-aliased edges of the curve and the text (pixels they cover in part) within 2.
TEST_F(OpenGLDrawTest, OneTreeMatchesCairoExactlyButForAntiAliasedEdges) {
    auto data = pattern();
    addBitmap(data, 1, 1);
    auto rects = rt::make<Shape>();  // solid rectangles: drawn on the GPU
    rects->get_graphics().beginFill(0x3366CC);
    rects->get_graphics().drawRect(6, 1, 10, 6);
    rects->get_graphics().beginFill(0xFF0000, 0.5);
    rects->get_graphics().drawRect(12, 4, 6, 6);
    stage->addChild(rects);
    auto tiled = rt::make<Shape>();  // a bitmap-filled rectangle: rasterised by cairo
    tiled->get_graphics().beginBitmapFill(data);
    tiled->get_graphics().drawRect(20, 1, 6, 8);
    stage->addChild(tiled);
    auto curve = addCurve(30, 1, 46, 14);

    // A masked sprite holding a scrolled, tinted sprite and a half-transparent one under a mask of its own.
    auto outer = rt::make<Sprite>();
    outer->set_y(16);
    auto outerMask = rt::make<Shape>();
    outerMask->get_graphics().beginFill(0);
    outerMask->get_graphics().drawRect(0, 16, 30, 20);
    stage->addChild(outerMask);
    outer->set_mask(outerMask);
    auto scrolled = rt::make<Sprite>();
    scrolled->addChild(rt::make<Bitmap>(solid(40, 40, 0xFF2040E0)));
    auto inside = rt::make<Bitmap>(data);
    inside->set_x(4);
    inside->set_y(4);
    scrolled->addChild(inside);
    const geom::Rectangle scroll(2, 2, 20, 12);
    scrolled->set_scrollRect(&scroll);
    geom::ColorTransform tint(0.75, 1, 1, 1, 0, 40, 0, 0);
    scrolled->get_transform()->set_colorTransform(&tint);
    outer->addChild(scrolled);
    auto faded = rt::make<Sprite>();
    faded->set_alpha(0.5);
    auto fadedFill = rt::make<Shape>();
    fadedFill->get_graphics().beginFill(0xFFFF00);
    fadedFill->get_graphics().drawRect(0, 0, 40, 40);
    faded->addChild(fadedFill);
    auto innerMask = rt::make<Shape>();
    innerMask->get_graphics().beginFill(0);
    innerMask->get_graphics().drawRect(10, 26, 30, 6);
    stage->addChild(innerMask);
    faded->set_mask(innerMask);
    outer->addChild(faded);
    stage->addChild(outer);

    auto field = rt::make<text::TextField>();
    field->set_defaultTextFormat(rt::make<text::TextFormat>(rt::String(text::kSans), 14, 0x202020));
    field->set_text(rt::String("Kite"));
    field->set_x(32);
    field->set_y(16);
    stage->addChild(field);

    auto tileset = rt::make<Tileset>(data);
    const geom::Rectangle tileRect(0, 0, 4, 4);
    tileset->addRect(&tileRect);
    auto map = rt::make<Tilemap>(24, 8, tileset);
    map->addTile(rt::make<Tile>(0, 0, 0));
    auto faint = rt::make<Tile>(0, 6, 0);
    faint->set_alpha(0.5);
    map->addTile(faint);
    map->set_x(36);
    map->set_y(38);
    stage->addChild(map);

    // Cairo first: the renderers share the rasters of the curve and the text.
    const auto c = cairo(), curveAlone = cairo(curve.get()), textAlone = cairo(field.get());
    const auto g = gpu();
    auto partly = [](uint32_t p) { return (p >> 24) > 0 && (p >> 24) < 255; };
    int exactMisses = 0, edgeMisses = 0, edges = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        const bool edge = partly(curveAlone[i]) || partly(textAlone[i]);
        edges += edge;
        if (differing({g[i]}, {c[i]}, edge ? 2 : 0) == 0) continue;
        (edge ? edgeMisses : exactMisses)++;
        ADD_FAILURE() << (edge ? "edge" : "exact") << " pixel " << i % W << ", " << i / W << ": gpu " << std::hex
                      << g[i] << ", cairo " << c[i];
        if (exactMisses + edgeMisses > 8) break;
    }
    EXPECT_GT(edges, 20);  // both the curve and the text have their edges
    // A few pixels known on their own: a texel, the tinted backdrop (red 0x20 × 0.75, green 0x40 + 40),
    // the half-transparent texel over white, a tile.
    EXPECT_EQ(g[2 * W + 2], 0xFF00FF00u);
    EXPECT_EQ(g[17 * W + 1], 0xFF1868E0u);
    EXPECT_EQ(differing({g[2 * W + 3]}, {0xFF7F7FFFu}, 1), 0) << std::hex << g[2 * W + 3];
    EXPECT_EQ(g[38 * W + 36], 0xFFFF0000u);
}

TEST_F(OpenGLDrawTest, BlendModesOfTheTableFollowTheirFormulasOverTheBackground) {
    // 50 % grey, premultiplied to 64 at alpha 128/255, over an opaque background of three levels.
    stage->set_color(0x4080C0);
    const double a = 128 / 255.0, s = 64;
    struct Case {
        BlendMode mode;
        double (*formula)(double s, double d, double a);
    } cases[] = {
        {BlendMode::NORMAL, [](double s, double d, double a) { return s + d * (1 - a); }},
        {BlendMode::ADD, [](double s, double d, double) { return std::min(255.0, s + d); }},
        {BlendMode::DARKEN, [](double s, double d, double) { return std::min(s, d); }},
        {BlendMode::LIGHTEN, [](double s, double d, double) { return std::max(s, d); }},
        {BlendMode::MULTIPLY, [](double s, double d, double a) { return s * d / 255 + d * (1 - a); }},
        {BlendMode::SCREEN, [](double s, double d, double) { return s + d * (1 - s / 255); }},
        {BlendMode::SUBTRACT, [](double s, double d, double) { return std::max(0.0, d - s); }},
    };
    for (auto& c : cases) {
        stage->removeChildren();
        auto grey = rt::make<Bitmap>(solid(8, 8, 0x80808080));
        grey->set_blendMode(c.mode);
        stage->addChild(grey);
        const uint32_t p = gpu()[4 * W + 4];
        for (int shift : {16, 8, 0}) {
            const double d = (0x4080C0 >> shift) & 0xFF;
            EXPECT_NEAR(double((p >> shift) & 0xFF), c.formula(s, d, a), 1.0)
                << "mode " << static_cast<int>(c.mode) << ", background " << d;
        }
    }
}

}  // namespace
}  // namespace kite::display::_internal
