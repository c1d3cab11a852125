/*
 * Draws one rectangle on a small image surface and reads single pixels back to check colour, edges
 * and bounds, then checks that refused sizes and an empty handle give failure results.
 */
#include "plat/_internal/backend/native/CairoSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using namespace plat::_internal::backend::native;

TEST(CairoSurfaceTest, FilledRectangleReadsBackPremultipliedAndBounded) {
    CairoSurfaceHandle surface = plat_cairo_image_create(8, 6);
    ASSERT_TRUE(surface);
    // Alpha 128/255 over transparent: red 1 premultiplies to 0x80 and green 0.5 to 0x40, both exact.
    ASSERT_TRUE(plat_cairo_fill_rect(surface, {.x = 2, .y = 1, .width = 3, .height = 2},
                                     {.red = 1, .green = 0.5, .blue = 0, .alpha = 128 / 255.0}));
    // Packed as alpha, red, green, blue from the highest byte down: 80, 80, 40, 00.
    constexpr std::uint32_t kFill = 0x80804000;
    struct Case {
        int x, y;
        std::optional<std::uint32_t> pixel;
        const char* what;
    };
    // The rectangle covers x 2 to 4 and y 1 to 2, since its right and lower edges are exclusive.
    // An untouched pixel reads 0, while a position outside the 8 × 6 surface has no value at all.
    const Case cases[] = {
        {2, 1, kFill, "first pixel of the rectangle"},
        {4, 2, kFill, "last pixel of the rectangle"},
        {1, 1, 0, "left of the rectangle"},
        {5, 2, 0, "right of the rectangle"},
        {2, 0, 0, "above the rectangle"},
        {4, 3, 0, "below the rectangle"},
        {7, 5, 0, "last pixel of the surface"},
        {-1, 0, std::nullopt, "left of the surface"},
        {8, 0, std::nullopt, "right of the surface"},
        {0, -1, std::nullopt, "above the surface"},
        {0, 6, std::nullopt, "below the surface"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat_cairo_read_pixel(surface, c.x, c.y), c.pixel) << c.what;
}

TEST(CairoSurfaceTest, RefusedSizesAndEmptyHandlesAnswerUnsupported) {
    // cairo hands back an error surface rather than null for these; it must not pass for a usable one.
    EXPECT_FALSE(plat_cairo_image_create(-1, 4));
    EXPECT_FALSE(plat_cairo_image_create(4, 40000));
    // A default handle holds no surface, so drawing returns false and reading returns nullopt, not
    // a pixel of 0.
    CairoSurfaceHandle empty;
    EXPECT_FALSE(plat_cairo_fill_rect(empty, {.width = 1, .height = 1}, {}));
    EXPECT_EQ(plat_cairo_read_pixel(empty, 0, 0), std::nullopt);
}

}  // namespace
