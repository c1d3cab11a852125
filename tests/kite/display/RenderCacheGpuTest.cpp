#include <gtest/gtest.h>

#include "kite/display/OpenGLFixture.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"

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

}  // namespace
}  // namespace kite::display::_internal
