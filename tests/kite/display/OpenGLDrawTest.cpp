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
#include "kite/geom/ColorTransform.h"
#include "plat/graphics/cairo/Cairo.h"

namespace kite::display::_internal {
namespace {

using OpenGLDrawTest = testing::OpenGLFixture;

TEST_F(OpenGLDrawTest, BitmapsAtWholePixelsMatchCairoExactly) {
    auto data = solid(4, 4, 0xFFFF0000);
    data->setPixel32(1, 1, static_cast<int32_t>(0xFF00FF00));
    data->setPixel32(2, 1, static_cast<int32_t>(0x800000FF));
    auto bitmap = rt::make<Bitmap>(data);
    bitmap->set_x(10);
    bitmap->set_y(5);
    stage->addChild(bitmap);
    auto half = rt::make<Bitmap>(solid(6, 3, 0xFF00FFFF));
    half->set_x(30);
    half->set_y(20);
    half->set_alpha(0.5);
    stage->addChild(half);
    const auto g = gpu(), c = cairo();
    EXPECT_EQ(g[5 * W + 10], 0xFFFF0000u);
    EXPECT_EQ(g[6 * W + 11], 0xFF00FF00u);
    EXPECT_EQ(g[0], 0xFFFFFFFFu);
    EXPECT_EQ(differing(g, c, 1), 0);
}

TEST_F(OpenGLDrawTest, ShapesRasterisedByCairoAndSolidRectsOnTheGpuMatchCairo) {
    auto rects = rt::make<Shape>();
    rects->get_graphics().beginFill(0x3366CC);
    rects->get_graphics().drawRect(2, 2, 20, 10);
    rects->get_graphics().beginFill(0xFF0000, 0.5);
    rects->get_graphics().drawRect(12, 6, 20, 10);
    stage->addChild(rects);
    auto curve = rt::make<Shape>();
    curve->get_graphics().beginFill(0x00AA00);
    curve->get_graphics().moveTo(30, 30);
    curve->get_graphics().curveTo(60, 30, 60, 46);
    curve->get_graphics().lineTo(30, 46);
    curve->get_graphics().endFill();
    stage->addChild(curve);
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
