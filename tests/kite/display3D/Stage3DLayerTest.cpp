/*
 * Runs a Stage3D layer's context on a real GL context next to the stage's own: back buffer setup,
 * presenting, compositing onto the stage and reading back, plus the staging arrays of vertex and
 * index uploads. The layer draws into textures of its own; present() turns its back buffer into
 * its front one, and the stage context then draws the layer as a quad through renderTransform_.
 * Both contexts share one applied-state object, so binds made by one are known to the other.
 * Results are judged by object identity, recorded GL calls and pixels read back.
 */
#include <gtest/gtest.h>

#include "kite/display/BitmapData.h"
#include "kite/display/Stage3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/geom/Matrix3D.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/ImageBuffer.h"
#include "plat/ui/Window.h"

namespace kite::display3D {
namespace {

using testing::GL;

// A layer with its own context, built directly (an ES window gives layers none), sharing the stage
// context's applied state.
struct Stage3DLayerTest : testing::GpuFixture {
    void SetUp() override {
        GpuFixture::SetUp();
        // The base SetUp has to come first, since the layer's context is built from the stage,
        // context and applied state it leaves behind. The last line links the layer back to that
        // context, as renderStage3D_ is handed the layer alone.
        layer = rt::make<display::Stage3D>();
        layerContext = rt::make<Context3D>(stage.get(), context->contextState_, layer.get());
        layer->context3D = layerContext;
    }
    void TearDown() override {
        // The layer goes before its context and both before the base TearDown, so their references
        // are dropped while the fixture's own context still exists.
        layer = nullptr;
        layerContext = nullptr;
        GpuFixture::TearDown();
    }
    // Reads the layer's quad from the staging array of its vertex buffer, not from GL. A vertex is
    // five numbers, x, y, z, u, v, so four corners give 20 values; 128, 64, 0, 1, 1 is the corner
    // at full width and height with texture coordinate (1, 1).
    std::vector<double> corners() {
        std::vector<double> out;
        auto& scratch = layer->vertexBuffer_->tempFloat32Array_;
        for (int32_t i = 0; i < scratch.get_length(); ++i) out.push_back(scratch.get(i));
        return out;
    }
    // The four bytes of an RGBA image's pixel.
    static std::vector<int> rgba(const plat::graphics::Image& image, int x, int y) {
        const auto& d = image.buffer->data.value();
        // Rows are taken as packed without padding, four bytes a pixel: (32, 24) in an image 64
        // wide starts at byte (24 * 64 + 32) * 4 = 6272.
        int at = (y * image.buffer->width + x) * 4;
        return {d.get(at), d.get(at + 1), d.get(at + 2), d.get(at + 3)};
    }
    // RGBA of a texture's pixel, through its framebuffer.
    std::vector<int> texel(const rt::Ref<textures::TextureBase>& t, int x, int y) {
        // Goes through the context's bind method and not straight to GL, so the cached framebuffer
        // binding stays true. The framebuffer remains bound afterwards.
        context->bindGLFramebuffer_(t->getGLFramebuffer_(false, 0, 0));
        return pixel(x, y);
    }

    rt::Ref<display::Stage3D> layer;
    rt::Ref<Context3D> layerContext;
};

TEST_F(Stage3DLayerTest, BackBufferTexturesAreRemadeOnlyForANewSize) {
    layerContext->configureBackBuffer(128, 64, 0, true, false);
    // These references keep the old textures alive, so the later comparisons cannot be fooled by a
    // new object at a reused address, and textureID_ can still be read after disposal.
    auto back = layerContext->backBufferTexture_, front = layerContext->frontBufferTexture_;
    auto indexBuffer = layer->indexBuffer_;
    layerContext->configureBackBuffer(128, 64, 0, true, false);
    EXPECT_EQ(layerContext->backBufferTexture_, back);
    EXPECT_EQ(layerContext->frontBufferTexture_, front);
    EXPECT_EQ(corners(), (std::vector<double>{128, 64, 0, 1, 1, 0, 64, 0, 0, 1, 128, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    // Only the width changes, and that is enough to replace the textures and rewrite the corners.
    // The index buffer survives, because the order of the four corners does not depend on the
    // size.
    layerContext->configureBackBuffer(64, 64, 0, true, false);
    EXPECT_NE(layerContext->backBufferTexture_, back);
    EXPECT_EQ(back->textureID_, 0u);  // disposed
    EXPECT_EQ(corners(), (std::vector<double>{64, 64, 0, 1, 1, 0, 64, 0, 0, 1, 64, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(layer->indexBuffer_, indexBuffer);
    EXPECT_EQ(layerContext->state_->primaryGLFramebuffer_, layerContext->backBufferTexture_->glFramebuffer_);
}

TEST_F(Stage3DLayerTest, PresentingUndrawnShowsTransparentBlack) {
    layerContext->configureBackBuffer(16, 16, 0, true, false);
    auto back = layerContext->backBufferTexture_;
    // Nothing was cleared or drawn since the setup, so whatever present() shows must come from the
    // context itself and not from leftover video memory.
    layerContext->present();
    EXPECT_EQ(layerContext->frontBufferTexture_, back);
    EXPECT_EQ(texel(back, 3, 3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(layerContext->present_);
}

TEST_F(Stage3DLayerTest, RedLayerCompositesOntoTheStageAndReadsBack) {
    layerContext->configureBackBuffer(64, 48, 0, true, false);
    layerContext->clear(1, 0, 0, 1);
    layerContext->present();
    // The layer's pixels to clip space: x 0..64 to -1..1, y 0..48 to 1..-1.
    auto& raw = layer->renderTransform_->rawData;
    // Stored column by column, with the translation in elements 12 to 14. Pixel (32, 24) becomes
    // 32 * 2/64 - 1 = 0 and 24 * -2/48 + 1 = 0, the middle of the window; the minus sign turns the
    // downward y axis up.
    double m[16] = {2.0 / 64, 0, 0, 0, 0, -2.0 / 48, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    for (int32_t k = 0; k < 16; ++k) raw->set(k, m[k]);
    context->clear(0, 0, 1, 1);
    // The preceding clear may have set the flag, so it is reset to show that drawing the layer is
    // what raises it.
    context->present_ = false;
    context->renderStage3D_(layer.get());
    EXPECT_TRUE(context->present_);
    auto shown = window->readPixels();
    ASSERT_TRUE(shown);
    // The stage was cleared to blue, so red here can only have come from the layer.
    EXPECT_EQ(rgba(*shown, 32, 24), (std::vector<int>{255, 0, 0, 255}));
    // The layer's own picture read back.
    layerContext->clear(1, 0, 0, 1);
    auto image = rt::make<plat::graphics::Image>(rt::make<plat::graphics::ImageBuffer>(plat::utils::UInt8Array(64 * 48 * 4), 64, 48));
    layerContext->drawToImage_(image.get());
    EXPECT_EQ(rgba(*image, 10, 10), (std::vector<int>{255, 0, 0, 255}));
    auto bitmap = rt::make<display::BitmapData>(64, 48, true, 0);
    layerContext->drawToBitmapData(bitmap.get());
    // getPixel32 gives a signed number, and opaque colours have the top bit set; the cast makes
    // the comparison unsigned.
    EXPECT_EQ(static_cast<uint32_t>(bitmap->getPixel32(10, 10)), 0xFFFF0000u);
    // A null target is accepted and must not throw.
    layerContext->drawToBitmapData(nullptr);
    // An invisible layer, or the stage's own context as a layer, draws nothing.
    layer->visible = false;
    context->present_ = false;
    context->renderStage3D_(layer.get());
    EXPECT_FALSE(context->present_);
}

TEST_F(Stage3DLayerTest, VectorUploadsKeepTheLongerStore) {
    auto buffer = context->createVertexBuffer(6, 2);
    auto v = rt::make<_Vector::FloatVector>();
    for (int32_t i = 0; i < 12; ++i) v->push(i);
    auto& calls = record();
    // Six vertices of two numbers fill the staging array with all 12 values, 0 to 11.
    buffer->uploadFromVector(v, 0, 6);
    // Start vertex 3 is an offset into the source: values 6 to 11 are read from v[3 * 2] on and
    // written to the front of the staging array. The array does not shrink, so slot 0 is now 6,
    // while slot 6 still holds the 6 of the first upload.
    buffer->uploadFromVector(v, 3, 3);
    EXPECT_EQ(buffer->tempFloat32Array_.get_length(), 12);
    EXPECT_EQ(buffer->tempFloat32Array_.get(0), 6);
    EXPECT_EQ(buffer->tempFloat32Array_.get(6), 6);  // left from the first upload
    // Both uploads send the whole array, 12 floats of 4 bytes, although the second one replaced
    // only half of it.
    std::string store = "bufferData(34962, bytes 48, 35044)";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), store), 2);
    auto index = context->createIndexBuffer(2);
    auto i = rt::make<_Vector::IntVector>();
    // Indices are 16 bits wide, so 65537 = 65536 + 1 is stored as 1. Two indices are asked for but
    // the vector has one, and the one past its end becomes 0.
    i->push(65537);
    index->uploadFromVector(i, 0, 2);
    EXPECT_EQ(index->tempUInt16Array_.get(0), 1);
    EXPECT_EQ(index->tempUInt16Array_.get(1), 0);
    // The vertex takes 8 bytes and would fit in 16 from offset 2, so length is not the reason for
    // the throw; offset 2 is not a multiple of the 4-byte float.
    EXPECT_THROW(buffer->uploadFromByteArray(utils::ByteArray::_new(16), 2, 0, 1), rt::Thrown);
    EXPECT_THROW(buffer->uploadFromByteArray(nullptr, 0, 0, 1), rt::Thrown);
}

}  // namespace
}  // namespace kite::display3D
