/*
 * Checks how a bitmap reaches the GPU: when its pixels are uploaded, which texture it keeps for
 * which context, and the vertex and index data of its quad. The fixture lets bitmaps find its
 * context through a static hook, and the tests judge results by reading texels back or by counting
 * recorded GL calls. A running theme is the image version, which decides whether the texture still
 * matches the pixels or has to be uploaded again.
 */
#include "kite/display/BitmapData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "plat/graphics/RenderContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/textures/TextureBase.h"
#include "runtime/Reflect.h"

namespace kite::display {
namespace {

using display3D::testing::GL;
using geom::Rectangle;

// Bitmaps look for the stage's context through a static function, so this fixture points it at its
// own context for the length of one test.
struct BitmapDataGpuTest : display3D::testing::GpuFixture {
    void SetUp() override {
        GpuFixture::SetUp();
        BitmapData::stageContext3D_ = [this] { return context; };
    }
    void TearDown() override {
        // The function set above captures this fixture. It has to be replaced before the fixture
        // goes away, or a later bitmap would call into a dead object.
        BitmapData::stageContext3D_ = BitmapData::defaultStageContext3D_;
        GpuFixture::TearDown();
    }
    // Counts only those recorded texImage2D calls whose text also has the word bytes, so one
    // recorded without it does not count as an upload.
    int uploads(const std::vector<std::string>& calls) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const std::string& c) {
                                                  return c.rfind("texImage2D", 0) == 0 && c.find("bytes") != std::string::npos;
                                              }));
    }
    // RGBA bytes of the texture at (x, y), read through a framebuffer of it (rows bottom-up as GL keeps them,
    // the bitmap's row 0 first).
    std::vector<int> texel(const rt::Ref<display3D::textures::TextureBase>& texture, int x, int y) {
        GLObjectHolder fb{gl->createFramebuffer()};
        gl->bindFramebuffer(GL::FRAMEBUFFER, fb.name);
        gl->framebufferTexture2D(GL::FRAMEBUFFER, GL::COLOR_ATTACHMENT0, GL::TEXTURE_2D, texture->textureID_, 0);
        auto p = pixel(x, y);
        // Binding 0 and deleting the framebuffer leaves none behind after the read. What was bound
        // before is not restored.
        gl->bindFramebuffer(GL::FRAMEBUFFER, 0);
        gl->deleteFramebuffer(fb.name);
        return p;
    }
    struct GLObjectHolder {
        plat::graphics::_internal::GLObject name;
    };
};

// Follows one bitmap through what decides an upload: a changed image is sent, an unchanged one is
// not, and something drawn on the GPU stays until the image changes.
TEST_F(BitmapDataGpuTest, TextureFollowsTheImageVersion) {
    auto b = rt::make<BitmapData>(2, 2, true, 0);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    for (int i = 0; i < 4; ++i) b->setPixel32(i % 2, i / 2, static_cast<int32_t>(colours[i]));
    // The list is held by reference and goes on filling with each GL call, so it is cleared before
    // a new count starts.
    auto& calls = record();
    auto t = b->getTexture(context.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(uploads(calls), 1);
    EXPECT_EQ(texel(t, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(t, 1, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(texel(t, 0, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(texel(t, 1, 1), (std::vector<int>{128, 128, 128, 128}));  // premultiplied

    // GPU fill: only the texture changes, and it stays until the image changes.
    t->getGLFramebuffer_(false, 0, 0);
    ASSERT_NE(t->glFramebuffer_, 0u);
    Rectangle all(0, 0, 2, 2);
    b->fillRect(&all, static_cast<int32_t>(0x80FF0000));
    EXPECT_EQ(texel(t, 0, 0), (std::vector<int>{128, 0, 0, 128}));
    // The fill reached only the texture, where 0x80FF0000 is stored premultiplied as 128, 0, 0,
    // 128. The image keeps its opaque red, so from here on the two differ and an upload would undo
    // the fill.
    EXPECT_EQ(static_cast<uint32_t>(b->getPixel32(0, 0)), 0xFFFF0000u);
    calls.clear();
    EXPECT_EQ(b->getTexture(context.get()), t);
    EXPECT_EQ(uploads(calls), 0);
    EXPECT_EQ(texel(t, 0, 0), (std::vector<int>{128, 0, 0, 128}));
    b->setPixel32(0, 0, static_cast<int32_t>(0xFF00FF00));
    b->getTexture(context.get());
    EXPECT_EQ(uploads(calls), 1);

    // After __fromImage of an image of a lower version, the new pixels reach the GPU.
    auto fresh = rt::make<BitmapData>(2, 2, true, static_cast<int32_t>(0xFF0000FF));
    // A check for a version higher than the uploaded one would miss this image and keep the old
    // texture.
    fresh->image->version = 0;
    b->fromImage_(fresh->image);
    b->getTexture(context.get());
    EXPECT_EQ(texel(t, 0, 0), (std::vector<int>{0, 0, 255, 255}));

    // An unreadable bitmap uploads once and keeps only its texture.
    b->disposeImage();
    b->setPixel32(0, 0, 0);
    // b took over this image above, so raising its version here makes b's texture out of date. The
    // setPixel32 before it cannot do that, since b is no longer readable.
    fresh->image->version += 1;
    calls.clear();
    EXPECT_EQ(b->getTexture(context.get()), t);
    EXPECT_EQ(uploads(calls), 1);
    // The one upload let go of the image. The next call has no pixels left to send and answers
    // with the same texture.
    EXPECT_FALSE(b->image);
    EXPECT_EQ(b->getTexture(context.get()), t);
    EXPECT_EQ(uploads(calls), 1);
}

TEST_F(BitmapDataGpuTest, UploadsReadBackTheSameColoursWithOrWithoutTheBgraFormat) {
    // Stands for the extension object a driver would return: TextureBase reads the format's
    // constant from it.
    auto bgra = rt::make<rt::Anon>();
    bgra->set("BGRA_EXT", 0x80E1);
    for (bool offered : {true, false}) {
        // The answer is remembered in a static, so without this reset the second pass would still
        // use the format found in the first.
        display3D::textures::TextureBase::supportsBGRA_.reset();
        // The two other extension names are switched off, so that the third alone decides,
        // whatever the real driver offers.
        gl->fakeExtensions_["EXT_bgra"] = nullptr;
        gl->fakeExtensions_["APPLE_texture_format_BGRA8888"] = nullptr;
        gl->fakeExtensions_["EXT_texture_format_BGRA8888"] = offered ? bgra : nullptr;
        auto b = rt::make<BitmapData>(2, 1, true, static_cast<int32_t>(0xFFFF0000));
        b->setPixel32(1, 0, static_cast<int32_t>(0x800000FF));
        auto t = b->getTexture(context.get());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->format_, offered ? 0x80E1 : GL::RGBA);
        // Red and blue would come back swapped if the byte order sent did not fit the format
        // chosen.
        EXPECT_EQ(texel(t, 0, 0), (std::vector<int>{255, 0, 0, 255})) << offered;
        EXPECT_EQ(texel(t, 1, 0), (std::vector<int>{0, 0, 128, 128})) << offered;
        EXPECT_EQ(b->getPixel32(0, 0), static_cast<int32_t>(0xFFFF0000));  // the bitmap's own bytes stay
    }
}

TEST_F(BitmapDataGpuTest, AnUnreadableBitmapDrawsThroughTheGpuRenderer) {
    // Without pixels of its own a bitmap draws into its texture; with a clip only inside the clip.
    for (bool clipped : {false, true}) {
        auto b = rt::make<BitmapData>(8, 8, true, 0);
        // The texture is made while the bitmap is still readable; once readable is cleared, the
        // drawing has to land in it.
        auto t = b->getTexture(context.get());
        ASSERT_TRUE(t);
        b->readable = false;
        auto shape = rt::make<Shape>();
        shape->get_graphics().beginFill(0xFF0000, 1);
        shape->get_graphics().drawRect(0, 0, 6, 6);
        Rectangle clip(0, 0, 3, 8);
        b->draw(shape.get(), nullptr, nullptr, std::nullopt, clipped ? &clip : nullptr, false);
        // (1, 1) lies in both the 6 by 6 square and the 3 wide clip, (4, 1) in the square but
        // outside the clip, and (7, 7) outside the square.
        EXPECT_EQ(texel(t, 1, 1), (std::vector<int>{255, 0, 0, 255})) << clipped;
        EXPECT_EQ(texel(t, 4, 1), clipped ? (std::vector<int>{0, 0, 0, 0}) : (std::vector<int>{255, 0, 0, 255}))
            << clipped;
        EXPECT_EQ(texel(t, 7, 7), (std::vector<int>{0, 0, 0, 0})) << clipped;
    }
}

// The kept texture belongs to one render context; asking with another makes a new one, and
// textureContext_ then names the new context. Holding first keeps its object alive, so the second
// cannot come to lie at the same address and pass for it.
TEST_F(BitmapDataGpuTest, AnotherContextGetsItsOwnTexture) {
    auto b = rt::make<BitmapData>(2, 2);
    auto first = b->getTexture(context.get());
    auto other = rt::make<display3D::Context3D>(stage.get());
    other->context_ = rt::make<plat::graphics::RenderContext>();
    auto second = b->getTexture(other.get());
    EXPECT_NE(first, second);
    EXPECT_EQ(b->textureContext_, other->context_);
}

TEST_F(BitmapDataGpuTest, QuadAndScale9Geometry) {
    // The first five numbers of a vertex are x, y, z, u and v. The stride from one vertex to the
    // next is 14, as four vertices fill 56 numbers.
    auto floats = [](const BitmapData& b, int vertex) {
        std::vector<double> out;
        for (int i = 0; i < 5; ++i) out.push_back(b.vertexBufferData_.get(vertex * BitmapData::VERTEX_BUFFER_STRIDE + i));
        return out;
    };
    auto indices = [](const BitmapData& b) {
        std::vector<int> out;
        for (int i = 0; i < b.indexBufferData_.get_length(); ++i) out.push_back(b.indexBufferData_.get(i));
        return out;
    };
    auto quad = rt::make<BitmapData>(100, 60);
    quad->getVertexBuffer(context.get());
    quad->getIndexBuffer(context.get());
    EXPECT_EQ(quad->vertexBufferData_.get_length(), 56);
    EXPECT_EQ(floats(*quad, 0), (std::vector<double>{100, 60, 0, 1, 1}));
    EXPECT_EQ(floats(*quad, 1), (std::vector<double>{0, 60, 0, 0, 1}));
    EXPECT_EQ(floats(*quad, 2), (std::vector<double>{100, 0, 0, 1, 0}));
    EXPECT_EQ(floats(*quad, 3), (std::vector<double>{0, 0, 0, 0, 0}));
    // The vertices run bottom right, bottom left, top right, top left, so the two triangles share
    // the diagonal between vertices 1 and 2.
    EXPECT_EQ(indices(*quad), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // The GPU state answers by name, the same objects and data.
    const rt::Dynamic byName(quad);
    EXPECT_EQ(rt::Reflect::field(byName, "__vertexBuffer").asObject(), quad->vertexBuffer_.get());
    EXPECT_EQ(rt::Reflect::field(byName, "__indexBuffer").asObject(), quad->indexBuffer_.get());
    EXPECT_EQ(rt::Reflect::field(byName, "__vertexBufferContext").asObject(), context->context_.get());
    EXPECT_EQ(rt::Reflect::field(byName, "__indexBufferContext").asObject(), context->context_.get());
    // Only buffers were asked for, so no texture exists yet and its context is still null.
    EXPECT_TRUE(rt::Reflect::field(byName, "__textureContext").isNull());
    EXPECT_EQ(rt::Reflect::field(rt::Reflect::field(byName, "__vertexBufferData"), "length").toInt(), 56);
    EXPECT_EQ(rt::Reflect::field(rt::Reflect::field(byName, "__indexBufferData"), "length").toInt(), 6);
    EXPECT_EQ(rt::Reflect::field(byName, "__framebuffer").toInt(), 0);
    EXPECT_TRUE(rt::Reflect::field(byName, "__framebufferContext").isNull());
    EXPECT_EQ(rt::Reflect::field(byName, "__stencilBuffer").toInt(), 0);

    // A full grid has 4 × 4 = 16 vertices and 9 quads of 6 indices, 54. A centre of no width
    // leaves 2 × 4 = 8 vertices and 3 quads, 18. With a scale of 0 the vertices fall back to the
    // plain four, but the indices stay at 54, since getIndexBuffer is given the grid and not the
    // target.
    struct Case {
        Rectangle grid;
        double scaleX;
        int vertices, indexCount;
    } cases[] = {{{10, 10, 80, 40}, 2, 16, 54}, {{10, 10, 0, 40}, 2, 8, 18}, {{10, 10, 80, 40}, 0, 4, 54}};
    for (const Case& c : cases) {
        auto b = rt::make<BitmapData>(100, 60);
        auto target = rt::make<Shape>();
        auto& g = target->get_graphics();
        g.beginFill(0);
        g.drawRect(0, 0, 100, 60);
        // At double width the 10 wide borders take only 5 units of the bitmap's own space, because
        // 5 × 2 gives 10 again on screen; so the inner columns move from 10 and 90 to 5 and 95.
        // Their u values still come from the grid: 10 / 100 = 0.1.
        target->set_scaleX(c.scaleX);
        b->getVertexBuffer(context.get(), &c.grid, target.get());
        b->getIndexBuffer(context.get(), &c.grid);
        EXPECT_EQ(b->vertexBufferData_.get_length(), c.vertices * BitmapData::VERTEX_BUFFER_STRIDE) << c.scaleX;
        EXPECT_EQ(b->indexBufferData_.get_length(), c.indexCount);
        if (c.vertices == 16) {
            // Columns x = 0, 5, 95, 100 with u = 0, 0.1, 0.9, 1 along the top row (vertices 3, 2, 5, 7).
            const int top[] = {3, 2, 5, 7};
            const double xs[] = {0, 5, 95, 100}, us[] = {0, 0.1, 0.9, 1};
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(floats(*b, top[k])[0], xs[k]);
                EXPECT_FLOAT_EQ(floats(*b, top[k])[3], us[k]);
            }
        }
    }

    auto uv = rt::make<BitmapData>(100, 100);
    uv->getVertexBuffer(context.get());
    auto& calls = record();
    // A 50 by 50 part of the 100 by 100 bitmap halves both the quad and its texture range, so
    // vertex 0 holds 50, 50 and 0.5, 0.5.
    uv->setUVRect_(context.get(), 0, 0, 50, 50);
    EXPECT_EQ(floats(*uv, 0), (std::vector<double>{50, 50, 0, 0.5, 0.5}));
    const size_t afterFirst = calls.size();
    EXPECT_GT(afterFirst, 0u);
    uv->setUVRect_(context.get(), 0, 0, 50, 50);
    // The same rectangle again makes no GL call at all, so the buffer is not sent twice.
    EXPECT_EQ(calls.size(), afterFirst);
}

}  // namespace
}  // namespace kite::display
