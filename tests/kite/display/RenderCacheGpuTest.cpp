#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kite/display/OpenGLFixture.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "runtime/Thrown.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/text/TextField.h"

namespace kite::display::_internal {
namespace {

using RenderCacheGpuTest = testing::OpenGLFixture;

// A cache the GPU drew lives in its texture only: the cairo renderer drawing the same tree afterwards
// redraws it instead of painting the raster's bytes, plain and with filter passes (one pass leaves the
// picture on the second raster, which the next unchanged GPU frame makes the cache's own), before and
// after the object changes.
TEST_F(RenderCacheGpuTest, CacheDrawnOnTheGpuIsRedrawnForCairo) {
    const struct {
        const char* name;
        rt::Ref<filters::BitmapFilter> filter;
    } cases[] = {{"plain", nullptr},
                 {"colour matrix", rt::make<filters::ColorMatrixFilter>()},
                 {"blur", rt::make<filters::BlurFilter>(2, 2, 1)}};
    for (const auto& [name, filter] : cases) {
        SCOPED_TRACE(name);
        auto shape = rt::make<Shape>();
        shape->set_x(10);
        shape->set_y(10);
        shape->set_cacheAsBitmap(true);
        if (filter) shape->set_filters({filter});
        stage->addChild(shape);
        for (uint32_t colour : {0xFF0000u, 0x0000FFu}) {
            shape->get_graphics().clear();
            shape->get_graphics().beginFill(static_cast<int32_t>(colour));
            shape->get_graphics().drawRect(0, 0, 24, 24);
            // The middle of the box, within 2 a channel (the GPU filter passes round in floats).
            const std::vector<uint32_t> expected{0xFF000000u | colour};
            auto check = [&](const std::vector<uint32_t>& pixels, const char* what) {
                const uint32_t middle = pixels[22 * W + 22];
                EXPECT_EQ(differing({middle}, expected, 2), 0) << what << ": " << std::hex << middle;
            };
            check(gpu(), "gpu");
            check(gpu(), "gpu, unchanged");
            check(cairo(), "cairo");
            check(gpu(), "gpu again");
        }
        stage->removeChild(shape);
    }
}

// A filter that runs every GPU pass, as the filter it wraps would without skipping the passes too fine
// to show.
template <class F>
struct EveryPass : F {
    template <class... A>
    explicit EveryPass(A... args) : F(args...), again([=] { return rt::make<EveryPass>(args...); }) {}
    std::function<rt::Ref<EveryPass>()> again;
    rt::Ref<filters::BitmapFilter> clone() const override { return again(); }
    bool shaderPassShows_(int32_t) const override { return true; }
};

// The blur passes of a high quality halve their radius every second pass until they cannot move a
// pixel: those run no more, so that the work stays within what the blur shows, and skipping them changes
// no pixel. An ordinary blur skips nothing.
TEST_F(RenderCacheGpuTest, FilterPassesTooFineToShowAreSkippedWithoutChangingAPixel) {
    using filters::BlurFilter;
    using filters::DropShadowFilter;
    using filters::GlowFilter;
    const struct {
        const char* name;
        rt::Ref<filters::BitmapFilter> filter, everyPass;
        int fewestSkipped;
    } cases[] = {
        {"ordinary blur", rt::make<BlurFilter>(4, 4, 1), rt::make<EveryPass<BlurFilter>>(4, 4, 1), 0},
        {"blur 100, quality 3", rt::make<BlurFilter>(100, 10, 3), rt::make<EveryPass<BlurFilter>>(100, 10, 3), 40},
        {"blur 255, quality 2", rt::make<BlurFilter>(255, 30, 2), rt::make<EveryPass<BlurFilter>>(255, 30, 2), 90},
        {"glow", rt::make<GlowFilter>(0x3366FF, 0.8, 40, 60, 3, 4), rt::make<EveryPass<GlowFilter>>(0x3366FF, 0.8, 40, 60, 3, 4), 40},
        {"inner knockout glow", rt::make<GlowFilter>(0xFF8000, 1, 30, 30, 2, 6, true, true),
         rt::make<EveryPass<GlowFilter>>(0xFF8000, 1, 30, 30, 2, 6, true, true), 30},
        {"drop shadow", rt::make<DropShadowFilter>(6, 30, 0x102030, 0.7, 50, 20, 2, 6),
         rt::make<EveryPass<DropShadowFilter>>(6, 30, 0x102030, 0.7, 50, 20, 2, 6), 40},
    };
    // A raster redrawn in place is cleared on the GPU through the stage's context, as the player's is.
    BitmapData::stageContext3D_ = [this] { return context; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = rt::make<Shape>();
        shape->get_graphics().beginFill(0xC02040, 0.9);
        shape->get_graphics().drawRect(0, 0, 20, 14);
        shape->get_graphics().beginFill(0x20C040);
        shape->get_graphics().drawCircle(26, 10, 6);
        shape->set_x(12);
        shape->set_y(10);
        stage->addChild(shape);
        int draws[2] = {};
        std::vector<uint32_t> pixels[2];
        for (int every = 0; every < 2; ++every) {
            shape->set_filters({every ? c.everyPass : c.filter});
            auto& calls = record();
            pixels[every] = gpu();
            draws[every] = int(only(calls, "drawElements(").size() + only(calls, "drawArrays(").size());
        }
        EXPECT_EQ(differing(pixels[0], pixels[1], 0), 0);
        if (c.fewestSkipped == 0) {
            EXPECT_EQ(draws[0], draws[1]) << "nothing skipped";
        } else {
            EXPECT_GE(draws[1] - draws[0], c.fewestSkipped) << draws[0] << " draws, " << draws[1] << " with every pass";
        }
        EXPECT_NE(pixels[0][20 * W + 22], 0xFFFFFFFFu) << "the object is drawn";
        stage->removeChild(shape);
    }
}

// A blur of 1e9 at quality 3 holds the largest blur, 255, and its 384 passes (192 an axis), and its frame
// runs only the passes that can show on the raster, leaving what the filter holds as it was.
TEST_F(RenderCacheGpuTest, AHugeBlurRunsOnlyThePassesThatCanShow) {
    auto blur = rt::make<filters::BlurFilter>(1e9, 1e9, 3);
    const int32_t passes = 384;
    EXPECT_EQ(blur->get_blurX(), 255);
    EXPECT_EQ(blur->get_blurY(), 255);
    EXPECT_EQ(blur->numShaderPasses_, passes);
    auto shape = rt::make<Shape>();
    shape->get_graphics().beginFill(0x0000FF);
    shape->get_graphics().drawRect(0, 0, 40, 30);
    shape->set_x(12);
    shape->set_y(9);
    shape->set_filters({blur});
    stage->addChild(shape);
    auto& calls = record();
    const std::vector<uint32_t> pixels = gpu();
    const size_t draws = only(calls, "drawElements(").size() + only(calls, "drawArrays(").size();
    EXPECT_LE(draws, 80u) << "of " << passes << " passes";
    EXPECT_NE(pixels[24 * W + 32], 0xFFFFFFFFu) << "the blurred box shows";
    const auto& stored = static_cast<const filters::BlurFilter&>(*shape->filters_[0]);  // the one drawn
    EXPECT_EQ(stored.get_blurX(), 255);
    EXPECT_EQ(stored.get_blurY(), 255);
    EXPECT_EQ(stored.numShaderPasses_, passes);
}

// Rasters whose sides are each within the cap of a GPU with 16384-pixel textures, but which no bitmap
// can hold (16384 × 16384 pixels): the object is not drawn, on either renderer, the rest of the frame
// is, and each such object is logged once.
TEST_F(RenderCacheGpuTest, RastersNoBitmapCanHoldLeaveTheirObjectUndrawn) {
    Graphics::maxTextureWidth = Graphics::maxTextureHeight = 16384;
    auto curves = [] {
        auto shape = rt::make<Shape>();
        shape->get_graphics().beginFill(0x00FF00);
        shape->get_graphics().drawCircle(0, 0, 1e7);  // curves: drawn through a raster on both renderers
        return shape;
    };
    const struct {
        const char* name;
        std::function<rt::Ref<DisplayObject>()> make;
        const char* logged;
    } cases[] = {
        {"vector raster", curves, "kite.display.Shape \"huge\" is not drawn: its vector raster would be 16384 x 16384"},
        {"cached raster",
         [&] {
             auto sprite = rt::make<Sprite>();
             sprite->addChild(curves());
             sprite->set_cacheAsBitmap(true);
             return sprite;
         },
         "kite.display.Sprite \"huge\" is not drawn: its cached raster would be 16384 x 16384"},
        {"filter rasters",
         [&] {
             auto shape = curves();
             shape->set_filters({rt::make<filters::BlurFilter>(2, 2, 1)});
             return shape;
         },
         "kite.display.Shape \"huge\" is not drawn: its cached raster would be 16384 x 16384"},
        {"text raster",
         [] {
             auto field = rt::make<text::TextField>();
             field->set_background(true);
             field->set_width(1e7);
             field->set_height(1e7);
             field->set_text("huge");
             return field;
         },
         "kite.text.TextField \"huge\" is not drawn: its text raster would be 16384 x 16384"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Ref<DisplayObject> huge = c.make();
        huge->set_name("huge");
        stage->addChild(huge);
        auto box = rt::make<Shape>();
        box->get_graphics().beginFill(0x0000FF);
        box->get_graphics().drawRect(0, 0, 10, 10);
        box->set_x(30);
        box->set_y(20);
        stage->addChild(box);
        ::testing::internal::CaptureStdout();
        std::vector<std::vector<uint32_t>> frames;
        try {
            frames = {gpu(), cairo(), gpu()};
        } catch (const rt::Thrown& t) {
            ADD_FAILURE() << "a frame threw: " << t.what();
        }
        const std::string log = ::testing::internal::GetCapturedStdout();
        for (const auto& pixels : frames) {
            EXPECT_EQ(pixels[25 * W + 35], 0xFF0000FFu) << "the box";
            EXPECT_EQ(pixels[5 * W + 5], 0xFFFFFFFFu) << "nothing of the huge object";
        }
        EXPECT_EQ(log.find("is not drawn"), log.rfind("is not drawn")) << "once: " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        stage->removeChild(huge);
        stage->removeChild(box);
    }
}

}  // namespace
}  // namespace kite::display::_internal
