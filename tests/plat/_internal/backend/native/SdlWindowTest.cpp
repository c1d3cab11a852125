#include "plat/_internal/backend/native/Gl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace plat::_internal::backend::native;

// Without a current context GL would silently do nothing, leaving the buffer as it was: the calls say so.
TEST(GlTest, CallsWithoutAContextAnswerUnsupported) {
    std::vector<std::uint8_t> pixels(4, 0x5A);
    EXPECT_FALSE(plat_gl_clear(1, 1, 1, 1));
    EXPECT_FALSE(plat_gl_read_pixels(0, 0, 1, 1, pixels));
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(4, 0x5A));
    EXPECT_FALSE(plat_gl_bind_buffer(0x8892, 1));
    EXPECT_FALSE(plat_gl_tex_image_2d(0x0DE1, 0, 0x1908, 1, 1, 0x1908, 0x1401, pixels));
    EXPECT_EQ(plat_gl_create_buffer(), 0u);
    EXPECT_FALSE(plat_gl_get_integer(0x0D33));
    EXPECT_TRUE(plat_gl_get_extensions().empty());
}

}  // namespace
