#include <gtest/gtest.h>

#include "kite/display/OpenGLFixture.h"
#include "kite/filters/BlurFilter.h"

namespace kite::display::_internal {
namespace {

using RenderCacheGpuTest = testing::OpenGLFixture;

// A cache the GPU drew lives in its texture only: the cairo renderer drawing the same tree afterwards
// redraws it instead of painting the raster's old bytes, plain and with filter passes, before and after
// the object changes.
TEST_F(RenderCacheGpuTest, CacheDrawnOnTheGpuIsRedrawnForCairo) {
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "plain");
        auto shape = rt::make<Shape>();
        shape->set_x(10);
        shape->set_y(10);
        shape->set_cacheAsBitmap(true);
        if (filtered) shape->set_filters({rt::make<filters::BlurFilter>(2, 2, 1)});
        stage->addChild(shape);
        for (uint32_t colour : {0xFF0000u, 0x0000FFu, 0x00FF00u}) {
            shape->get_graphics().clear();
            shape->get_graphics().beginFill(static_cast<int32_t>(colour));
            shape->get_graphics().drawRect(0, 0, 24, 24);
            const uint32_t expected = 0xFF000000u | colour;
            EXPECT_EQ(gpu()[22 * W + 22], expected);
            EXPECT_EQ(cairo()[22 * W + 22], expected);
            EXPECT_EQ(gpu()[22 * W + 22], expected);
        }
        stage->removeChild(shape);
    }
}

}  // namespace
}  // namespace kite::display::_internal
