// The GPU renderer's draw paths read back from Mesa: filter passes between render targets, the smoothing of
// bitmaps, simple buttons and their render event, the text raster kept between frames, and shader fills.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "kite/Vector.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/OpenGLFixture.h"
#include "kite/display/ShaderTestSupport.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/_internal/Context3DGraphics.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/events/RenderEvent.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/DisplacementMapFilter.h"
#include "kite/filters/_internal/FilterMath.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFormat.h"
#include "kite/text/TextTest.h"

namespace kite::display::_internal {
namespace {

struct OpenGLPathTest : testing::OpenGLFixture {
    static rt::Ref<Shape> rect(double x, double y, double w, double h, int32_t colour) {
        auto s = rt::make<Shape>();
        s->get_graphics().beginFill(colour);
        s->get_graphics().drawRect(x, y, w, h);
        return s;
    }
    // The texel (x, y) of a bitmap's texture as 0xAARRGGBB (row 0 first), read through the context so that
    // its record of the bound target stays true.
    uint32_t texel(BitmapData& data, int x, int y) {
        context->setRenderToTexture(data.getTexture(context.get()), false);
        context->flushGL_();
        auto p = pixel(x, y);
        context->setRenderToBackBuffer();
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    // Counts the render events an object fires.
    static int* countRenders(DisplayObject& object) {
        auto count = std::make_shared<int>(0);
        object.addEventListener(events::RenderEvent::RENDER_OPENGL,
                                events::EventListener([count](events::Event&) { ++*count; }));
        return count.get();  // the listener keeps it alive
    }
};

// ---- Render targets

TEST_F(OpenGLPathTest, FilterPassesAlternateBetweenTwoBitmapsAndTheCacheShowsTheLast) {
    // Each pass turns red into green, green into blue and blue into red, so the colour tells the passes
    // run; the bitmap shown tells where the last one wrote.
    const auto rotate = filters::_internal::numberList({0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0});
    const struct {
        int passes;
        uint32_t colour;
        bool onCacheBitmap;
    } cases[] = {{1, 0xFF00FF00, false}, {2, 0xFF0000FF, true}, {3, 0xFFFF0000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passes);
        auto shape = rect(0, 0, 12, 12, 0xFF0000);
        shape->set_x(10);
        shape->set_y(10);
        shape->set_filters({rt::make<filters::ColorMatrixFilter>(rotate)});
        shape->filters_[0]->numShaderPasses_ = c.passes;
        stage->addChild(shape);
        EXPECT_EQ(gpu()[15 * W + 15], c.colour);
        ASSERT_TRUE(shape->cacheBitmap_ && shape->cacheBitmapData_ && shape->cacheBitmapData2_);
        EXPECT_EQ(shape->cacheBitmap_->bitmapData_,
                  c.onCacheBitmap ? shape->cacheBitmapData_ : shape->cacheBitmapData2_);
        EXPECT_EQ(gpu()[15 * W + 15], c.colour) << "unchanged frame";
        stage->removeChild(shape);
    }
}

TEST_F(OpenGLPathTest, AFilterPassWithoutClearDrawsOverTheTarget) {
    auto target = solid(4, 4, 0);
    auto green = solid(4, 4, 0xFF00FF00);
    auto leftRed = solid(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) leftRed->setPixel32(x, y, static_cast<int32_t>(0xFFFF0000));
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        auto passes = rt::make<OpenGLRenderer>(context, target);
        passes->setRenderTarget(target.get());
        passes->setBlendMode_(BlendMode::NORMAL);
        passes->renderFilterPass(green.get(), passes->getDefaultDisplayShader_(), false);
        passes->renderFilterPass(leftRed.get(), passes->getDefaultDisplayShader_(), false, clear);
        EXPECT_EQ(texel(*target, 1, 1), 0xFFFF0000u);
        EXPECT_EQ(texel(*target, 3, 1), clear ? 0u : 0xFF00FF00u);
    }
}

// A displacement map moves pixels in units of the raster it runs on: the matrix entry is the scale over
// the map's width, the GPU pass adds it in the raster's texture coordinates and the CPU pass multiplies it
// by the raster's width. The cached raster of a 16-pixel bitmap is 17 pixels (one past its bounds), so a
// pure red map with scale 10 moves a pixel by 0.5 × 10 × 17 / 16 = 5.3125 on the GPU and by 127/255 × 10
// × 17 / 16 = 5.29 (−128/255 for green: 5.33) on the CPU: the two renderers place the picture alike.
TEST_F(OpenGLPathTest, DisplacementThroughTheCacheMovesAsTheSoftwareFilter) {
    auto data = solid(16, 16, 0);
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) data->setPixel32(x, y, static_cast<int32_t>(0xFF0000FF));
    auto bitmap = rt::make<Bitmap>(data);
    bitmap->set_x(20);
    bitmap->set_y(16);
    bitmap->set_filters({rt::make<filters::DisplacementMapFilter>(solid(16, 16, 0xFFFF0000), std::nullopt, 1, 2, 10, 10)});
    stage->addChild(bitmap);
    // The middle of the block (before: 28, 24), weighted by how much of the white background it covers.
    auto middle = [](const std::vector<uint32_t>& pixels) {
        double sx = 0, sy = 0, sum = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double weight = 255 - ((pixels[y * W + x] >> 16) & 0xFF);
                sx += weight * (x + 0.5);
                sy += weight * (y + 0.5);
                sum += weight;
            }
        return std::pair{sx / sum, sy / sum};
    };
    const std::vector<uint32_t> onGpu = gpu(), onCairo = cairo();
    const auto [gx, gy] = middle(onGpu);
    const auto [cx, cy] = middle(onCairo);
    EXPECT_NEAR(gx, 28 - 5.3125, 0.01);
    EXPECT_NEAR(gy, 24 + 5.3125, 0.01);
    EXPECT_NEAR(cx, 28 - 127 / 255.0 * 10 * 17 / 16, 0.01);
    EXPECT_NEAR(cy, 24 + 128 / 255.0 * 10 * 17 / 16, 0.01);
    // Pixel by pixel the coverage (red and green, 0 under the block) agrees within the two forms'
    // rounding; blue is left out, as the CPU form mixes edge pixels in straight colour with transparent
    // black (darker) where the GPU mixes premultiplied texels.
    auto coverage = [](std::vector<uint32_t> pixels) {
        for (uint32_t& p : pixels) p &= 0x00FFFF00u;
        return pixels;
    };
    EXPECT_EQ(differing(coverage(onGpu), coverage(onCairo), 8), 0);
    stage->removeChild(bitmap);
}

// ---- Bitmaps

TEST_F(OpenGLPathTest, SmoothingFollowsTheRendererAndTheBitmap) {
    // A red and a blue texel eight times enlarged: sampled nearest, only those two colours show.
    auto data = solid(2, 1, 0xFFFF0000);
    data->setPixel32(1, 0, static_cast<int32_t>(0xFF0000FF));
    const struct {
        const char* name;
        bool direct;  // the bitmap data drawn by itself, not through a Bitmap
        bool allowSmoothing, smoothing;
        double worldScale;
        bool smoothed;
    } cases[] = {
        {"smoothing not allowed", false, false, true, 2, false},
        {"bitmap without smoothing", false, true, false, 1, false},
        {"bitmap with smoothing", false, true, true, 1, true},
        {"upscaled renderer", false, true, false, 2, true},
        {"bitmap data, renderer at scale 1", true, true, true, 1, false},
        {"bitmap data, upscaled renderer", true, true, false, 2, true},
        {"bitmap data, smoothing not allowed", true, false, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto bitmap = rt::make<Bitmap>(data, PixelSnapping::AUTO, c.smoothing);
        bitmap->set_scaleX(8);
        bitmap->set_scaleY(8);
        stage->addChild(bitmap);
        renderer->setWorldTransform_(geom::Matrix(c.worldScale, 0, 0, c.worldScale, 0, 0));
        renderer->allowSmoothing_ = c.allowSmoothing;
        std::vector<uint32_t> frame;
        if (c.direct) {
            stage->removeChildren();
            data->worldTransform_ = geom::Matrix(8, 0, 0, 8, 0, 0);
            stage->update_(false, true);
            context->setRenderToBackBuffer();
            renderer->clear_();
            renderer->render_(*data);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) frame.push_back(readPixel(x, y));
        } else {
            frame = gpu();
        }
        int mixed = 0, red = 0;
        for (uint32_t p : frame) {
            mixed += p != 0xFFFF0000u && p != 0xFF0000FFu && p != 0xFFFFFFFFu && p != 0u;
            red += p == 0xFFFF0000u;
        }
        EXPECT_GT(red, 0);
        EXPECT_EQ(mixed > 0, c.smoothed) << mixed << " mixed pixels";
    }
}

// A custom shader's attribute given per-vertex values that no buffer backs: the renderer's draw turns the
// array off and takes the first value, as a draw through the context alone does, instead of reading the
// buffer that GL last pointed the array at.
TEST_F(OpenGLPathTest, ACustomShaderAttributeWithoutABufferDrawsItsFirstValue) {
    auto shader = rt::make<Shader>();
    shader->set_glVertexSource(rt::String("attribute vec4 kite_Position;\nattribute vec4 f;\nuniform mat4 kite_Matrix;\n"
                                          "varying vec4 v;\nvoid main() { v = f; gl_Position = kite_Matrix * kite_Position; }\n"));
    shader->set_glFragmentSource(rt::String("varying vec4 v;\nvoid main() { gl_FragColor = v; }\n"));
    shader->context_ = rt::WeakRef<display3D::Context3D>(context);
    shader->init_();
    ShaderParameter_Float* f = shader->floatParameter("f");
    ASSERT_TRUE(f && f->index > 0);
    f->value = display::testing::valuesOf<double>({1, 0, 0, 1, 0, 0, 1, 1});
    auto bitmap = rt::make<Bitmap>(solid(8, 8, 0xFFFFFFFF));
    bitmap->set_x(8);
    bitmap->set_y(8);
    bitmap->set_shader(shader);
    stage->addChild(bitmap);
    // Another user of the context left the attribute's array pointing at green vertices.
    auto green = context->createVertexBuffer(4, 4);
    plat::utils::Float32Array values(16);
    for (int i = 0; i < 16; ++i) values.set(i, i % 4 == 1 || i % 4 == 3 ? 1.0 : 0.0);
    green->uploadFromTypedArray(values.view.get());
    context->setVertexBufferAt(f->index, green, 0, display3D::Context3DVertexBufferFormat::FLOAT_4);
    auto& calls = record();
    EXPECT_EQ(gpu()[12 * W + 12], 0xFFFF0000u);
    // The array is off when the bitmap's draw reaches GL.
    const std::string on = display3D::testing::call("enableVertexAttribArray", f->index);
    const std::string off = display3D::testing::call("disableVertexAttribArray", f->index);
    std::string last;
    for (const std::string& c : calls) {
        if (c == on || c == off) last = c;
        if (c.rfind("drawElements", 0) == 0) break;
    }
    EXPECT_EQ(last, off);
}

// ---- A lost context

// After a loss the stage draws through a new context on the same window, whose GL knows nothing of the lost
// one's objects: a solid rectangle takes the new context's blank texture, not the lost one's, whose name GL
// may since have given to another texture.
TEST_F(OpenGLPathTest, ARectDrawnAfterALostContextUsesTheNewContextsBlankTexture) {
    stage->addChild(rect(8, 8, 8, 8, 0x0000FF));
    ASSERT_EQ(gpu()[12 * W + 12], 0xFF0000FFu);
    auto lost = Context3DGraphics::blankBitmapData(context.get());
    ASSERT_TRUE(lost->texture_);
    // The loss: GL's state starts afresh, and the blank texture's name now holds someone else's red texel.
    const uint8_t red[4] = {255, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, lost->texture_->textureID_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    stage->onPlatRenderContextLost_();
    renderer = nullptr;
    context = nullptr;
    freshGL();
    stage->onPlatRenderContextRestored_(window->context);
    ASSERT_TRUE(stage->context3D && stage->renderer_);
    stage->update_(false, true);
    stage->renderer_->clear_();
    stage->renderer_->render_(*stage);
    EXPECT_EQ(readPixel(12, 12), 0xFF0000FFu);
    EXPECT_NE(Context3DGraphics::blankBitmapData(stage->context3D.get()), lost);
}

// ---- Buttons and text fields

TEST_F(OpenGLPathTest, AButtonDrawsItsStateAndFiresItsEventOnlyWhenItCanBeSeen) {
    const struct {
        const char* name;
        bool state, visible;
        double alpha;
        bool drawn;
    } cases[] = {
        {"shown", true, true, 1, true},
        {"without state", false, true, 1, false},
        {"not renderable", true, false, 1, false},
        {"alpha 0", true, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto button = rt::make<SimpleButton>(rect(0, 0, 10, 10, 0xFF0000));
        if (!c.state) button->set_currentState_(nullptr);
        button->set_visible(c.visible);
        button->set_alpha(c.alpha);
        const int* renders = countRenders(*button);
        stage->addChild(button);
        const auto g = gpu();
        EXPECT_EQ(g[5 * W + 5], c.drawn ? 0xFFFF0000u : 0xFFFFFFFFu);
        EXPECT_EQ(*renders, c.drawn ? 1 : 0);
    }
}

TEST_F(OpenGLPathTest, AnUnchangedTextFieldKeepsItsRasterAndAChangeRedrawsIt) {
    auto field = rt::make<text::TextField>();
    field->set_defaultTextFormat(rt::make<text::TextFormat>(rt::String(text::kSans), 12, 0));
    field->set_width(40);
    field->set_height(20);
    field->set_x(4);
    field->set_y(4);
    field->set_background(true);
    field->set_backgroundColor(0x00FF00);
    field->set_text(rt::String("Hi"));
    stage->addChild(field);
    EXPECT_EQ(gpu()[20 * W + 40], 0xFF00FF00u);
    ASSERT_TRUE(field->graphics_ && field->graphics_->bitmap_ && field->graphics_->bitmap_->image);
    auto raster = field->graphics_->bitmap_;
    const int32_t version = raster->image->version, uploaded = raster->textureVersion_;
    gpu();
    gpu();
    EXPECT_EQ(field->graphics_->bitmap_, raster);
    EXPECT_EQ(raster->image->version, version) << "rasterised again";
    EXPECT_EQ(raster->textureVersion_, uploaded) << "uploaded again";

    // Every change shows on the next frame.
    const struct {
        const char* name;
        std::function<void()> change;
        uint32_t background;
    } changes[] = {
        {"background colour", [&] { field->set_backgroundColor(0x0000FF); }, 0xFF0000FF},
        {"text", [&] { field->set_text(rt::String("Other")); }, 0xFF0000FF},
        {"size", [&] { field->set_width(30); }, 0xFFFFFFFF},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const int32_t before = field->graphics_->bitmap_->image->version;
        const auto* beforeRaster = field->graphics_->bitmap_.get();
        c.change();
        EXPECT_EQ(gpu()[20 * W + 40], c.background);
        EXPECT_TRUE(field->graphics_->bitmap_.get() != beforeRaster || field->graphics_->bitmap_->image->version != before);
    }
}

// ---- Shader fills

TEST_F(OpenGLPathTest, ShaderFillsDrawTheBitmapRecordedWithTheFill) {
    auto pattern = rt::make<BitmapData>(4, 4, true, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pattern->setPixel32(x, y, static_cast<int32_t>(0xFF000000u | uint32_t(x * 80) << 16 | uint32_t(y * 80) << 8 | 0x40));
    const struct {
        const char* name;
        bool triangles;
        double alpha;
        double drawnAlpha;  // triangles of a shader fill draw opaque whatever the object's alpha
    } cases[] = {{"quads", false, 1, 1}, {"quads at half alpha", false, 0.5, 0.5}, {"triangles", true, 0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage->removeChildren();
        auto shader = rt::make<GraphicsShader>();
        shader->init_();
        ASSERT_TRUE(shader->bitmap_);
        shader->bitmap_->input = pattern;
        auto shape = rt::make<Shape>();
        Graphics& g = shape->get_graphics();
        g.beginShaderFill(shader);
        shader->bitmap_->input = solid(4, 4, 0xFF00FF00);  // later changes leave the recorded fill alone
        if (c.triangles) {
            auto vertices = rt::make<_Vector::FloatVector>(), uvs = rt::make<_Vector::FloatVector>();
            for (double v : {0, 0, 4, 0, 0, 4, 4, 0, 4, 4, 0, 4}) vertices->push(v);
            for (double v : {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1}) uvs->push(v);
            g.drawTriangles(vertices, nullptr, uvs);
        } else {
            auto rects = rt::make<_Vector::FloatVector>();
            for (double v : {0, 0, 4, 4}) rects->push(v);
            g.drawQuads(rects);
        }
        g.endFill();
        shape->set_x(8);
        shape->set_y(8);
        shape->set_alpha(c.alpha);
        stage->addChild(shape);
        ASSERT_TRUE(Context3DGraphics::isCompatible(g));
        const auto frame = gpu();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t texel = static_cast<uint32_t>(pattern->getPixel32(x, y));
                uint32_t expected = 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    const double v = ((texel >> shift) & 0xFF) * c.drawnAlpha + 255 * (1 - c.drawnAlpha);
                    expected |= uint32_t(std::lround(v)) << shift;
                }
                EXPECT_EQ(differing({frame[(8 + y) * W + 8 + x]}, {expected}, 1), 0)
                    << x << ", " << y << ": " << std::hex << frame[(8 + y) * W + 8 + x] << " for " << expected;
            }
    }
}

}  // namespace
}  // namespace kite::display::_internal
