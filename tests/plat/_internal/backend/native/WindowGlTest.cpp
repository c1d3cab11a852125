#include "plat/_internal/backend/native/Application.h"
#include "plat/_internal/backend/native/Gl.h"
#include "plat/_internal/backend/native/GlContext.h"
#include "plat/_internal/backend/native/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace plat::_internal::backend::native;

// Not square, so that a width/height mix-up reads outside the window or misses a part of it.
constexpr int kWidth = 32;
constexpr int kHeight = 16;

class WindowGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat_application_init()); }
    void TearDown() override { plat_application_quit(); }
};

WindowHandle makeGlWindow() {
    return plat_window_create({.title = "test", .width = kWidth, .height = kHeight, .gl = true});
}

TEST_F(WindowGlTest, ClearedColourReadsBackExactlyOverEveryPixel) {
    WindowHandle window = makeGlWindow();
    ASSERT_TRUE(window);
    GlContextHandle context = plat_gl_context_create(window);
    ASSERT_TRUE(context);
    ASSERT_TRUE(plat_gl_make_current(window, context));
    // Channels all different, so a swapped channel order shows; k/255 converts back to exactly k. A second colour
    // after a swap catches a read that sees an old buffer instead of the one just cleared.
    const std::array<std::array<std::uint8_t, 4>, 2> colours{{{0x20, 0x80, 0xC0, 0xFF}, {0xFF, 0x00, 0x41, 0xFF}}};
    for (const auto& rgba : colours) {
        ASSERT_TRUE(plat_gl_clear(rgba[0] / 255.f, rgba[1] / 255.f, rgba[2] / 255.f, rgba[3] / 255.f));
        std::vector<std::uint8_t> pixels(kWidth * kHeight * 4, 0x5A);
        ASSERT_TRUE(plat_gl_read_pixels(0, 0, kWidth, kHeight, pixels));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(int{pixels[i]}, int{rgba[i % 4]}) << "pixel " << i / 4 << " channel " << i % 4;
        plat_gl_swap(window);
    }
}

TEST_F(WindowGlTest, MissingCapabilitiesAnswerUnsupported) {
    std::vector<std::uint8_t> pixels(4, 0x5A);
    // No context current yet: GL would silently do nothing, leaving the buffer as it was.
    EXPECT_FALSE(plat_gl_clear(1, 1, 1, 1));
    EXPECT_FALSE(plat_gl_read_pixels(0, 0, 1, 1, pixels));

    EXPECT_FALSE(plat_window_create({.title = "test", .width = 0, .height = kHeight}));
    WindowHandle plain = plat_window_create({.title = "test", .width = kWidth, .height = kHeight});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plat_gl_context_create(plain));
    EXPECT_FALSE(plat_gl_make_current(plain, GlContextHandle()));

    WindowHandle window = makeGlWindow();
    GlContextHandle context = plat_gl_context_create(window);
    ASSERT_TRUE(context);
    ASSERT_TRUE(plat_gl_make_current(window, context));
    EXPECT_FALSE(plat_gl_read_pixels(0, 0, 2, 1, pixels)) << "buffer holds one pixel, two asked";
    EXPECT_FALSE(plat_gl_read_pixels(0, 0, 0, 1, pixels));
    EXPECT_FALSE(plat_gl_read_pixels(0, 0, 1, -1, pixels));
    EXPECT_TRUE(plat_gl_read_pixels(0, 0, 1, 1, pixels));
}

}  // namespace
