/*
 * Checks the size, hit area and bounds of a Video, that software drawing leaves no trace of it,
 * and the quad it hands to the GPU. The size lives in the video itself, so setting a width changes
 * that size and marks the object dirty instead of scaling it. The GPU buffers are made on request
 * and kept for the render context they were made for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kite/display3D/GpuFixture.h"
#include "kite/KiteTest.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Sprite.h"
#include "kite/events/RenderEvent.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "kite/media/Video.h"

namespace kite::media {
namespace {

using VideoTest = KiteTest;

TEST_F(VideoTest, SizeBoundsAndHits) {
    auto video = rt::make<Video>();
    EXPECT_EQ(video->get_width(), 320);
    EXPECT_EQ(video->get_height(), 240);
    EXPECT_EQ(video->get_videoWidth(), 0);
    EXPECT_EQ(video->drawableType_, 8);

    auto small = rt::make<Video>(160, 90);
    struct Case { double x, y; bool hit; };
    // The left and top edges miss while the right and bottom ones hit: x = 0 and y = 0 fail, but
    // (160, 90) is inside. A hit also puts the video on the stack, and a miss leaves the stack
    // empty.
    for (Case c : {Case{0, 5, false}, Case{160.5, 5, false}, Case{160, 90, true}, Case{1, 1, true}, Case{5, 0, false}}) {
        std::vector<rt::Ref<display::DisplayObject>> stack;
        EXPECT_EQ(small->hitTest_(c.x, c.y, false, &stack, false, small.get()), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(stack.size(), c.hit ? 1u : 0u);
        EXPECT_EQ(small->hitTestMask_(c.x, c.y), c.hit);
    }
    small->set_visible(false);
    EXPECT_FALSE(small->hitTest_(1, 1, false, nullptr, false, small.get()));

    auto parent = rt::make<display::Sprite>();
    parent->addChild(video);
    video->set_x(10);
    video->set_y(20);
    geom::Rectangle bounds = video->getBounds(parent.get());
    EXPECT_EQ(bounds.toString().str(), "(x=10, y=20, width=320, height=240)");

    video->set_scaleX(2);
    EXPECT_EQ(video->get_width(), 640);
    // While scaled by 2 the width reads 320 * 2 = 640. Setting 100 stores that as the unscaled
    // width and puts the scale back to 1.
    video->set_width(100);
    EXPECT_EQ(video->get_scaleX(), 1);
    EXPECT_EQ(video->width_, 100);
    EXPECT_TRUE(video->dirty_);
    video->dirty_ = false;
    // Writing the width it already has must not mark the video dirty again.
    video->set_width(100);
    EXPECT_FALSE(video->dirty_);
}

TEST_F(VideoTest, SoftwareRendererDrawsNoVideo) {
    namespace native = plat::_internal::backend::native;
    auto surface = native::plat_cairo_image_create(8, 8);
    auto renderer = rt::make<display::CairoRenderer>(rt::make<plat::graphics::cairo::Cairo>(surface));
    auto root = rt::make<display::Sprite>();
    auto video = rt::make<Video>(8, 8);
    // A red background would colour the pixel if the renderer drew anything at all for the video.
    video->opaqueBackground = 0xFF0000;
    int events = 0;
    video->addEventListener(events::RenderEvent::RENDER_CAIRO, events::EventListener([&](events::Event&) { ++events; }));
    root->addChild(video);
    root->update_(false, true);
    renderer->render_(*root);
    native::plat_cairo_surface_flush(surface);
    // A failed read falls back to 1, so it cannot pass for an empty pixel. The flush before it
    // completes pending drawing.
    EXPECT_EQ(native::plat_cairo_read_pixel(surface, 4, 4).value_or(1), 0u);
    EXPECT_EQ(events, 0);
    // Drawn into bitmap data, through the same renderer, it leaves no pixel either.
    auto target = rt::make<display::BitmapData>(8, 8, true, 0);
    target->draw(video.get());
    EXPECT_EQ(target->getPixel32(4, 4), 0);
    EXPECT_EQ(events, 0);
}

struct VideoGpuTest : display3D::testing::GpuFixture {};

TEST_F(VideoGpuTest, QuadBuffersPerRenderContext) {
    auto video = rt::make<Video>(160, 90);
    auto vertices = video->getVertexBuffer_(*context);
    ASSERT_TRUE(vertices);
    // Four corners of five values each: x, y, 0, then the texture's u and v. The first is (160,
    // 90) with (1, 1), the last (0, 0) with (0, 0).
    std::vector<double> expected{160, 90, 0, 1, 1, 0, 90, 0, 0, 1, 160, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(video->vertexBufferData_.get_length(), 20);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(video->vertexBufferData_.get(i), expected[size_t(i)]) << i;
    video->set_width(50);
    EXPECT_EQ(video->getVertexBuffer_(*context), vertices);  // a new size keeps the buffer
    auto indices = video->getIndexBuffer_(*context);
    EXPECT_EQ(video->getIndexBuffer_(*context), indices);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < 6; ++i) order.push_back(video->indexBufferData_.get(i));
    // Two triangles share the edge between corners 1 and 2, so four corners are enough for six
    // indices.
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 2, 1, 3}));

    video->vertexBufferContext_ = nullptr;  // as if made for another context
    auto rebuilt = video->getVertexBuffer_(*context);
    EXPECT_NE(rebuilt, vertices);
    // Only the rebuilt buffer's data is checked for the new width, since the resize before it kept
    // the same buffer object.
    EXPECT_EQ(video->vertexBufferData_.get(0), 50);
}

}  // namespace
}  // namespace kite::media
