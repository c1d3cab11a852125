/*
 * Exercises 2D, rectangle and cube textures: choice of pixel format, sampler state, uploads from
 * arrays, bitmaps and compressed containers, framebuffers, and release of GL objects. Two kinds of
 * evidence are used: the log of GL calls from record(), for what is or is not sent, and pixels
 * read through a framebuffer, for what arrived. Extensions can be faked or hidden through
 * gl->fakeExtensions_, which has to happen before the texture or upload that asks for them. The
 * choice between BGRA and RGBA is cached for the whole process, so it is reset before each test.
 */
#include "kite/display3D/textures/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kite/display3D/GpuFixture.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DTextureFilter.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/events/Event.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "kite/errors/Error.h"
#include "plat/graphics/Image.h"

namespace kite::display3D::textures {
namespace {

using display::_internal::SamplerState;
using testing::call;
using testing::GL;

struct TextureTest : testing::GpuFixture {
    void SetUp() override {
        GpuFixture::SetUp();
        TextureBase::supportsBGRA_.reset();  // each test picks the formats with its own GL
    }
    // An ATF container (version 2) of 2^e × 2^e with one level per block list, format 5 with alpha; a cube
    // map repeats the levels on each of its six faces.
    static utils::ByteArray::Ref atf(int exponent, bool alpha, const std::vector<std::vector<std::vector<uint8_t>>>& levels,
                                     bool cube = false) {
        // The body starts with the format byte, whose top bit marks a cube map, then the exponents
        // of width and height and the number of levels. Exponent 2 means 4 × 4 pixels.
        std::vector<uint8_t> body = {static_cast<uint8_t>((alpha ? 5 : 3) | (cube ? 0x80 : 0)),
                                     static_cast<uint8_t>(exponent), static_cast<uint8_t>(exponent),
                                     static_cast<uint8_t>(levels.size())};
        // The face loop is outermost, so all levels of one face come before the next face.
        for (int face = 0; face < (cube ? 6 : 1); ++face)
        for (auto& blocks : levels)
            for (auto& block : blocks) {
                // Each block is preceded by its length, high byte first. An empty block is just
                // four zero bytes, which keeps the following blocks in their places.
                uint32_t n = static_cast<uint32_t>(block.size());
                body.insert(body.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                         static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
                body.insert(body.end(), block.begin(), block.end());
            }
        // The length after these eight bytes counts the body alone. One level with blocks of 0, 8
        // and 0 bytes has a body of 4 + 4 + 12 + 4 = 24 bytes and makes a container of 12 + 24 =
        // 36.
        std::vector<uint8_t> head = {'A', 'T', 'F', 0, 0, 0, 0xFF, 2};
        uint32_t n = static_cast<uint32_t>(body.size());
        head.insert(head.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        head.insert(head.end(), body.begin(), body.end());
        auto a = utils::ByteArray::_new(0);
        for (uint8_t c : head) a->writeByte(c);
        return a;
    }
    // Draws the texture over the window with a sampling program and reads the middle.
    std::vector<int> sample(const rt::Ref<TextureBase>& texture, double backgroundRed = 0) {
        auto p = context->createProgram(1);
        // The shader derives the texture coordinate from the clip-space position, so -1..1 becomes
        // 0..1 and no second vertex attribute is needed.
        p->uploadSources("attribute vec4 kite_Position;\nvarying vec2 uv;\nvoid main() { uv = kite_Position.xy * 0.5 "
                         "+ 0.5; gl_Position = kite_Position; }\n",
                         "varying vec2 uv;\nuniform sampler2D s;\nvoid main() { gl_FragColor = texture2D(s, uv); }\n");
        context->setProgram(p);
        context->setTextureAt(0, texture);
        // The background has alpha 0, and its red shows through wherever blending lets it.
        context->clear(backgroundRed, 0, 0, 0);
        quad(-1, -1, 1, 1);
        context->drawTriangles(indices);
        return pixel(32, 24);
    }
    // Draws a quad over a 4 × 4 target with the AGAL fragment program, sampler 0 holding the texture and
    // every vertex carrying the texture coordinate `coord` in va1; the target's RGBA at (1, 1).
    std::vector<int> drawAgal(const char* fragment, const rt::Ref<TextureBase>& texture, std::array<double, 3> coord) {
        utils::AGALMiniAssembler assembler;
        // The vertex program passes va1 on unchanged. As the four corners carry the same
        // coordinate, interpolation leaves it constant and any pixel of the target gives the same
        // answer.
        auto program = assembler.assemble2(*context, 1, "mov op, va0\nmov v0, va1", fragment);
        EXPECT_EQ(assembler.error.view(), "") << fragment;
        auto target = context->createRectangleTexture(4, 4, Context3DTextureFormat::BGRA, false);
        context->setRenderToTexture(target);
        context->clear(0, 0, 0, 0);
        context->setProgram(program);
        context->setTextureAt(0, texture);
        vertices = context->createVertexBuffer(4, 5);
        auto v = rt::make<_Vector::FloatVector>();
        // Makes the corners (-1, -1), (1, -1), (-1, 1), (1, 1) in that order, five numbers each:
        // two of position, then three of coordinate. The offsets 0 and 2 given to
        // setVertexBufferAt follow from this layout.
        for (double corner : {-1.0, 1.0})
            for (double side : {-1.0, 1.0})
                for (double d : {side, corner, coord[0], coord[1], coord[2]}) v->push(d);
        vertices->uploadFromVector(v, 0, 4);
        context->setVertexBufferAt(0, vertices, 0, Context3DVertexBufferFormat::FLOAT_2);
        context->setVertexBufferAt(1, vertices, 2, Context3DVertexBufferFormat::FLOAT_3);
        indices = context->createIndexBuffer(6);
        auto i = rt::make<_Vector::IntVector>();
        // Two triangles that share the edge between corners 1 and 2 and together cover the target.
        for (int32_t n : {0, 1, 2, 2, 1, 3}) i->push(n);
        indices->uploadFromVector(i, 0, 6);
        context->drawTriangles(indices);
        // Must be read while the target is still the render target, before the switch to the back
        // buffer.
        std::vector<int> out = pixel(1, 1);
        context->setRenderToBackBuffer();
        // Attribute 1 is switched off again because programs such as the one in sample() do not
        // use it, and the target is disposed only once it is no longer drawn into.
        context->setVertexBufferAt(1, nullptr);
        target->dispose();
        return out;
    }
    static std::vector<int> rgba(uint32_t argb) {
        // Moves alpha from the top byte to the end: 0xFFFFFF00 gives {255, 255, 0, 255}.
        return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    }
};

TEST_F(TextureTest, PixelFormatsFollowTheBgraExtensions) {
    auto bgra = rt::make<rt::Anon>();
    bgra->set("BGRA_EXT", 0x80E1);
    struct Case {
        bool offered;
        int32_t format;
    } cases[] = {{true, 0x80E1}, {false, 0x1908}};
    for (auto& c : cases) {
        // The previous round left its answer in the static cache; without this reset the second
        // case would get the first one's format.
        TextureBase::supportsBGRA_.reset();
        // A null entry hides an extension the real driver may have, so that only the third name
        // decides the outcome.
        gl->fakeExtensions_["EXT_bgra"] = nullptr;
        gl->fakeExtensions_["APPLE_texture_format_BGRA8888"] = nullptr;
        gl->fakeExtensions_["EXT_texture_format_BGRA8888"] = c.offered ? bgra : nullptr;
        auto t = context->createTexture(4, 4, 1, false);
        EXPECT_EQ(t->format_, c.format);
        EXPECT_EQ(t->internalFormat_, c.format);  // an ES context takes the same internal format
        auto& calls = record();
        // The second texture must take the cached answer: same format, and no extension query in
        // the log.
        auto later = context->createRectangleTexture(2, 2, 1, false);
        EXPECT_EQ(later->format_, c.format);
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](auto& s) { return s.starts_with("getExtension"); }));
    }
}

TEST_F(TextureTest, SamplerStatesReachGlOnlyWhenTheyChange) {
    auto t = context->createTexture(4, 4, 1, false);
    auto state = rt::make<SamplerState>(Context3DWrapMode::CLAMP_U_REPEAT_V, Context3DTextureFilter::ANISOTROPIC8X,
                                        Context3DMipFilter::MIPNEAREST);
    auto& calls = record();
    // Returns true when something was sent to GL. The mip filter also needs a chain of levels,
    // hence the generateMipmap call.
    EXPECT_TRUE(t->setSamplerState_(state.get()));
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("texParameteri", GL::TEXTURE_2D, 0x2801, 0x2701)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("texParameteri", GL::TEXTURE_2D, 0x2803, 0x2901)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("generateMipmap", GL::TEXTURE_2D)), calls.end());
    calls.clear();
    // centroid has no counterpart among the texture parameters, so a change to it alone returns
    // false and sends nothing.
    state->centroid = true;
    EXPECT_FALSE(t->setSamplerState_(state.get()));
    EXPECT_TRUE(calls.empty());
    // A missing wrap mode together with mip filter 7 is refused with an error.
    state->wrap = std::nullopt;
    state->mipfilter = 7;
    EXPECT_THROW(t->setSamplerState_(state.get()), rt::Thrown);
}

TEST_F(TextureTest, MipLevelSizesHalveDownToOnePixel) {
    auto t = context->createTexture(512, 32, 1, false);
    // Big enough for level 0, so none of the smaller levels runs short of data.
    auto data = plat::utils::UInt8Array(512 * 32 * 4);
    struct Case {
        uint32_t level;
        std::string size;
    } cases[] = {{5, "16, 1"}, {9, "1, 1"}, {10, ""}, {40, ""}};
    for (auto& c : cases) {
        // The log starts empty in each round; otherwise level 10 would find the calls of the
        // levels before it.
        auto& calls = record();
        t->uploadFromTypedArray(data.view.get(), c.level);
        auto found = std::find_if(calls.begin(), calls.end(), [](auto& s) { return s.starts_with("texImage2D"); });
        if (c.size.empty()) EXPECT_EQ(found, calls.end()) << c.level;
        else EXPECT_NE(found->find(", " + c.size + ", 0,"), std::string::npos) << *found;
    }
}

TEST_F(TextureTest, SizesOutsideTheGlLimitAreRefused) {
    // One side out of range is enough, even when the other is a plain 4, and a negative size
    // counts as out of range too. The error comes from the create call itself, so no texture is
    // handed back.
    EXPECT_THROW(context->createTexture(20000, 4, 1, false), rt::Thrown);
    EXPECT_THROW(context->createRectangleTexture(-1, 4, 1, false), rt::Thrown);
    EXPECT_THROW(context->createCubeTexture(70000, 1, false), rt::Thrown);
}

TEST_F(TextureTest, ShortViewsArePaddedNotOverread) {
    auto t = context->createRectangleTexture(16, 16, 1, true);
    // The level needs 16 * 16 * 4 = 1024 bytes and gets 8, which is two pixels. White reads the
    // same in either byte order; pixel 2 is the first one past the data and has to be zero.
    plat::utils::UInt8Array few(8);
    for (int32_t i = 0; i < 8; ++i) few.set(i, 255);
    t->uploadFromTypedArray(few.view.get());
    EXPECT_EQ(gl->getError(), 0);
    context->bindGLFramebuffer_(t->getGLFramebuffer_(false, 0, 0));
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(2, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TextureTest, BgraUploadReadsBackEqual) {
    auto t = context->createRectangleTexture(2, 1, 1, true);
    plat::utils::UInt8Array bytes(8);
    int order = t->format_ == 0x80E1 ? 2 : 0;  // where red sits in the process-wide byte order
    uint8_t pixels[8] = {10, 20, 30, 255, 200, 100, 50, 128};
    for (int32_t i = 0; i < 8; ++i) bytes.set(i, pixels[i]);
    t->uploadFromTypedArray(bytes.view.get());
    context->bindGLFramebuffer_(t->getGLFramebuffer_(false, 0, 0));
    auto p = pixel(0, 0);
    // With BGRA the bytes 10, 20, 30 mean blue, green, red, so red is pixels[2] = 30 and blue
    // pixels[0] = 10; with RGBA it is the other way round.
    EXPECT_EQ(p[0], pixels[order]);
    EXPECT_EQ(p[2], pixels[2 - order]);
    EXPECT_EQ(pixel(1, 0)[3], 128);
}

TEST_F(TextureTest, BitmapUploadsAreCroppedOrPaddedToTheLevelAndPremultiplied) {
    using display::BitmapData;
    auto texture = context->createTexture(8, 8, 1, true, 0);
    auto bound = [&](const rt::Ref<TextureBase>& t) { context->bindGLFramebuffer_(t->getGLFramebuffer_(false, 0, 0)); };
    // A larger source: its top-left 8 × 8 pixels, rows from the top.
    auto big = rt::make<BitmapData>(12, 12, true, static_cast<int32_t>(0xFFFF0000));
    // The odd pixel lies off the diagonal and near the crop's edge, so swapped axes, flipped rows
    // or a wrong row length of the 12-pixel source would move it away from (7, 6).
    big->setPixel32(7, 6, static_cast<int32_t>(0xFF0000FF));
    texture->uploadFromBitmapData(big.get());
    bound(texture);
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(7, 6), (std::vector<int>{0, 0, 255, 255}));
    // A smaller one sits in the top-left corner of a transparent level.
    auto small = rt::make<BitmapData>(4, 4, true, static_cast<int32_t>(0xFF00FF00));
    // Goes over the red level uploaded before. The zeros to the right of and below the 4 × 4
    // pixels show that the whole level is replaced and not just the part the bitmap covers.
    texture->uploadFromBitmapData(small.get());
    bound(texture);
    EXPECT_EQ(pixel(3, 3), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(4, 3), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(3, 7), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(gl->getError(), 0);
    // An image that is not premultiplied goes up premultiplied; the bitmap keeps its own pixels.
    auto half = rt::make<BitmapData>(2, 2, true, static_cast<int32_t>(0x80FF0000));
    half->image->set_premultiplied(false);
    auto rectangle = context->createRectangleTexture(2, 2, 1, true);
    rectangle->uploadFromBitmapData(half.get());
    bound(rectangle);
    auto p = pixel(1, 1);
    // Red 255 at alpha 128 becomes 255 * 128 / 255 = 128, give or take one for rounding; without
    // premultiplication it would still be 255.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[3], 128);
    EXPECT_FALSE(half->image->get_premultiplied());
    EXPECT_EQ(static_cast<uint32_t>(half->getPixel32(0, 0)) >> 24, 0x80u);
    // A cube face takes the source as it is; null and disposed sources upload nothing.
    auto cube = context->createCubeTexture(4, 1, false, 0);
    cube->uploadFromBitmapData(small.get(), 2);
    // One bit per face: side 2 gives 1 << 2 = 4.
    EXPECT_EQ(cube->uploadedSides_, 4);
    auto& calls = record();
    // The bitmap was a valid source until here, so the later uploads from it are skipped because
    // of its disposal. The face mask stays at 4, since a skipped upload must not mark side 3 as
    // filled.
    small->dispose();
    texture->uploadFromBitmapData(nullptr);
    rectangle->uploadFromBitmapData(nullptr);
    rectangle->uploadFromBitmapData(small.get());
    cube->uploadFromBitmapData(small.get(), 3);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](auto& c) { return c.rfind("texImage2D", 0) == 0; }));
    EXPECT_EQ(cube->uploadedSides_, 4);
}

TEST_F(TextureTest, RectangleTextureWithAMipFilterSamplesItsColour) {
    auto t = context->createRectangleTexture(4, 4, 1, false);
    plat::utils::UInt8Array bytes(64);
    for (int32_t i = 0; i < 64; i += 4) bytes.set(i + 1, 255), bytes.set(i + 3, 255);  // green either way
    t->uploadFromTypedArray(bytes.view.get());
    // A rectangle texture has one level only, and GL treats a texture that lacks the levels its
    // filter asks for as incomplete and samples it black. Green shows that the mip filter does not
    // lead to that.
    context->setSamplerStateAt(0, Context3DWrapMode::CLAMP, Context3DTextureFilter::LINEAR, Context3DMipFilter::MIPLINEAR);
    EXPECT_EQ(sample(t), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(TextureTest, CompressedUploadsWithoutTheirFormatLeaveATransparentLevel) {
    auto pvrtc = rt::make<rt::Anon>();
    pvrtc->set("COMPRESSED_RGB_PVRTC_4BPPV1_IMG", 0x8C00);
    pvrtc->set("COMPRESSED_RGBA_PVRTC_4BPPV1_IMG", 0x8C02);
    gl->fakeExtensions_["IMG_texture_compression_pvrtc"] = nullptr;
    auto t = context->createTexture(4, 4, 3, false);
    int32_t format = t->format_;
    auto& calls = record();
    // Only the middle one of the three block slots holds data, and the PVRTC extension is hidden,
    // so there is nothing GL could take. No compressed call may go out, and the texture keeps the
    // format it had.
    t->uploadCompressedTextureFromByteArray(atf(2, false, {{{}, std::vector<uint8_t>(8, 1), {}}}), 0);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](auto& s) { return s.starts_with("compressed"); }));
    EXPECT_EQ(t->format_, format);
    // Blended over red: transparent texels leave it, opaque black ones would not.
    context->setBlendFactors(Context3DBlendFactor::SOURCE_ALPHA, Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA);
    EXPECT_EQ(sample(t, 1), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(TextureTest, Etc1WithAlphaSplitsIntoACompanion) {
    auto etc1 = rt::make<rt::Anon>();
    etc1->set("ETC1_RGB8_OES", 0x8D64);
    gl->fakeExtensions_["OES_compressed_ETC1_RGB8_texture"] = etc1;
    auto t = context->createTexture(4, 4, 4, false);
    auto& calls = record();
    // A 4 × 4 block takes 8 bytes, so 16 bytes are the colour block followed by the alpha block.
    // The second level is 2 × 2 but still occupies whole blocks.
    std::vector<uint8_t> twoBlocks(16, 0);
    t->uploadCompressedTextureFromByteArray(atf(2, true, {{{}, {}, twoBlocks}, {{}, {}, twoBlocks}}), 0);
    ASSERT_TRUE(t->alphaTexture_);
    auto companion = std::to_string(t->alphaTexture_->textureID_);
    int uploads = 0;
    for (auto& s : calls)
        if (s.starts_with("compressedTexImage2D")) {
            ++uploads;
            EXPECT_NE(s.find("bytes 8"), std::string::npos) << s;
        }
    // Two levels times two textures, the colour one and its companion, with 8 bytes per call. The
    // extension is faked, so the calls are checked and not the picture.
    EXPECT_EQ(uploads, 4);
    EXPECT_EQ(t->alphaTexture_->format_, 0x8D64);
}

TEST_F(TextureTest, CompressedBlocksSampleToTheirColoursOnMesa) {
    struct Case {
        const char* extension;
        int index;
        // DXT1 stores an end colour low byte first, so 0xF800 is written 00 F8. In ETC1 the byte
        // 0xFF holds the 4-bit red of both halves of the block: 15 * 17 = 255, where +2 is
        // clamped, while green and blue go from 0 to 2.
        std::vector<uint8_t> block;
        std::vector<int> colour;
    } cases[] = {
        // DXT1: both end colours pure red (RGB565 0xF800), every texel index 0.
        {"EXT_texture_compression_s3tc", 0, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, {255, 0, 0, 255}},
        // ETC1 individual mode: base colour 0xF0 in red (4 bits, 15 -> 255), table 0, every modifier +2.
        {"OES_compressed_ETC1_RGB8_texture", 2, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {255, 2, 2, 255}},
    };
    for (auto& c : cases) {
        if (!gl->getExtension(c.extension)) GTEST_SKIP() << c.extension << " missing";
        TextureBase::supportsBGRA_.reset();
        auto t = context->createTexture(4, 4, 3, false);
        // The container has one slot per compression family, and only the slot of this case is
        // filled.
        std::vector<std::vector<uint8_t>> blocks(3);
        blocks[static_cast<size_t>(c.index)] = c.block;
        t->uploadCompressedTextureFromByteArray(atf(2, false, {blocks}), 0);
        auto got = sample(t);
        // Decoders may round slightly differently, hence the tolerance of 3.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.colour[k], 3) << c.extension << " " << k;
        // Uncompressed uploads keep the process-wide formats after a compressed one.
        plat::utils::UInt8Array bytes(64);
        t->uploadFromTypedArray(bytes.view.get());
        EXPECT_EQ(gl->getError(), 0) << c.extension;
    }
}

TEST_F(TextureTest, AsyncCompressedUploadDispatchesOneReadyEvent) {
    auto t = context->createTexture(4, 4, 3, false);
    int ready = 0;
    t->addEventListener("textureReady", events::EventListener([&](events::Event&) { ++ready; }));
    t->uploadCompressedTextureFromByteArray(atf(2, false, {{{}, {}, {}}}), 0, true);
    // The event must not fire inside the upload call, so that a caller can still add its listener
    // afterwards. It arrives while run() turns the loop, exactly once, and even though the
    // container's blocks are empty.
    EXPECT_EQ(ready, 0);
    run(3);
    EXPECT_EQ(ready, 1);
}

TEST_F(TextureTest, CubeFacesAndFramebufferSurfaces) {
    auto cube = context->createCubeTexture(64, 1, true);
    // The framebuffer is not made with the texture but on the first getGLFramebuffer_ call.
    EXPECT_EQ(cube->glFramebuffer_, 0u);
    plat::utils::UInt8Array face(64 * 64 * 4);
    // Sides run from 0 to 5, so 6 throws. Side 3 sets bit 1 << 3 = 8.
    EXPECT_THROW(cube->uploadFromTypedArray(face.view.get(), 6), rt::Thrown);
    cube->uploadFromTypedArray(face.view.get(), 3);
    EXPECT_EQ(cube->uploadedSides_, 8);
    auto& calls = record();
    // A 64-pixel face shrinks to 1 at level 6, so level 7 does not exist and the upload ends
    // before any GL call.
    cube->uploadFromTypedArray(face.view.get(), 0, 7);
    EXPECT_TRUE(calls.empty());
    for (int32_t side = 0; side < 6; ++side) cube->uploadFromTypedArray(face.view.get(), side);
    auto first = cube->getGLFramebuffer_(false, 0, 2);
    calls.clear();
    // Asking for the same side again returns the framebuffer as it is, without a GL call.
    EXPECT_EQ(cube->getGLFramebuffer_(false, 0, 2), first);
    EXPECT_TRUE(calls.empty());
    // The faces share one framebuffer object: asking for side 4 attaches that face in place of
    // side 2 and returns the same name. A caller that kept the name from the earlier call would
    // now draw into side 4.
    EXPECT_EQ(cube->getGLFramebuffer_(true, 0, 4), first);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "framebufferTexture2D(36160, 36064, 34073, " + std::to_string(cube->textureID_) + ", 0)"),
              calls.end());
}

TEST_F(TextureTest, DisposeForgetsTheDeletedNameInTheCaches) {
    auto t = context->createRectangleTexture(4, 4, 1, true);
    context->bindGLFramebuffer_(t->getGLFramebuffer_(true, 0, 0));
    auto framebuffer = t->glFramebuffer_;
    t->dispose();
    EXPECT_EQ(t->textureID_, 0u);
    // GL may give a deleted name out again. If the cache still held it, binding a new framebuffer
    // with the same number would look redundant and be skipped; the bindFramebuffer in the log
    // below shows it is really sent.
    EXPECT_NE(context->contextState_->currentGLFramebuffer_, framebuffer);
    auto& calls = record();
    auto again = context->createRectangleTexture(4, 4, 1, true);
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "bindFramebuffer(36160, " + std::to_string(again->glFramebuffer_) + ")"),
              calls.end());
}

// A cube texture on a sampler: each direction of the texture coordinate reads its own face.
TEST_F(TextureTest, ACubeTextureOnASamplerShowsTheFaceEachDirectionPointsAt) {
    // Six different opaque colours, so a mix-up of any two faces shows.
    const uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    auto cube = context->createCubeTexture(4, Context3DTextureFormat::BGRA, false);
    for (uint32_t side = 0; side < 6; ++side) {
        auto face = rt::make<display::BitmapData>(4, 4, false, static_cast<int32_t>(faces[side]));
        cube->uploadFromBitmapData(face.get(), side);
    }
    // Listed in the order of the sides: +x, -x, +y, -y, +z, -z. A unit axis points at the middle
    // of its face, away from the edges.
    const std::array<double, 3> directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int side = 0; side < 6; ++side)
        EXPECT_EQ(drawAgal("tex ft0, v0, fs0 <cube,nearest,clamp>\nmov oc, ft0", cube, directions[side]),
                  rgba(faces[side]))
            << "side " << side;
}

// Compressed data with alpha in a colour-only format keeps its alpha in a companion texture, which a
// sampler that asks for it reads on unit sampler + 4: colour from the texture, alpha from the companion's
// red. A sampler that does not ask, or a texture without a companion, samples the texture alone.
TEST_F(TextureTest, ASamplerAskingForAlphaTakesItFromTheCompanionTexture) {
    if (!gl->getExtension("OES_compressed_ETC1_RGB8_texture")) GTEST_SKIP() << "no ETC1 here";
    // ETC1 individual mode, table 0, every modifier +2: red 0xF0 gives (255, 2, 2); red 0x80 gives 138.
    std::vector<uint8_t> colourAndAlpha = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0x88, 0, 0, 0, 0, 0, 0, 0};
    auto flat = context->createTexture(4, 4, Context3DTextureFormat::COMPRESSED_ALPHA, false);
    flat->uploadCompressedTextureFromByteArray(atf(2, true, {{{}, {}, colourAndAlpha}}), 0);
    auto cube = context->createCubeTexture(4, Context3DTextureFormat::COMPRESSED_ALPHA, false);
    cube->uploadCompressedTextureFromByteArray(atf(2, true, {{{}, {}, colourAndAlpha}}, true), 0);
    ASSERT_TRUE(flat->alphaTexture_ && cube->alphaTexture_);
    // The companion has to be a cube as well, because it is looked up with the same direction as
    // the colour.
    EXPECT_EQ(cube->alphaTexture_->textureTarget_, GL::TEXTURE_CUBE_MAP);
    auto plain = context->createTexture(4, 4, Context3DTextureFormat::BGRA, false);
    auto half = rt::make<display::BitmapData>(4, 4, true, static_cast<int32_t>(0x80FF0000));
    // Has no companion, and its alpha of 128 differs from the companions' 138. The bitmap goes up
    // premultiplied, so red is 128 too.
    plain->uploadFromBitmapData(half.get());

    struct Case {
        const char* fragment;
        rt::Ref<TextureBase> texture;
        std::array<double, 3> coord;
        std::vector<int> rgba;
    };
    // The texture without a companion comes last, after draws that used one: an alpha of 138 there
    // would mean that a companion was still being read.
    const Case cases[] = {
        {"tex ft0, v0, fs0 <2d,nearest,dxt5>\nmov oc, ft0", flat, {0.5, 0.5, 0}, {255, 2, 2, 138}},
        {"tex ft0, v0, fs0 <cube,nearest,dxt5>\nmov oc, ft0", cube, {0, 0, 1}, {255, 2, 2, 138}},
        {"tex ft0, v0, fs0 <2d,nearest>\nmov oc, ft0", flat, {0.5, 0.5, 0}, {255, 2, 2, 255}},
        {"tex ft0, v0, fs0 <cube,nearest>\nmov oc, ft0", cube, {0, 0, 1}, {255, 2, 2, 255}},
        {"tex ft0, v0, fs0 <2d,nearest,dxt5>\nmov oc, ft0", plain, {0.5, 0.5, 0}, {128, 0, 0, 128}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawAgal(c.fragment, c.texture, c.coord), c.rgba) << c.fragment;
}

TEST_F(TextureTest, DroppedWithoutDisposeItsGLObjectsGoAtTheNextClearAndLeaveTheCaches) {
    auto t = context->createRectangleTexture(4, 4, 1, true);
    context->bindGLFramebuffer_(t->getGLFramebuffer_(true, 0, 0));
    // The name is copied because the texture object is gone by the time it is compared.
    const TextureBase::GLObject framebuffer = t->glFramebuffer_;
    auto vertices = context->createVertexBuffer(4, 2);
    auto indices = context->createIndexBuffer(6);
    // The expected calls are written down while the objects still exist, since their names cannot
    // be asked for later.
    std::vector<std::string> deletions = {call("deleteTexture", t->textureID_), call("deleteFramebuffer", framebuffer),
                                          call("deleteRenderbuffer", t->glDepthRenderbuffer_),
                                          call("deleteBuffer", vertices->id_), call("deleteBuffer", indices->id_)};
    // Depth and stencil may share one renderbuffer, which is then deleted once; there are five
    // deletions in that case and six otherwise.
    if (t->glStencilRenderbuffer_ != t->glDepthRenderbuffer_)
        deletions.push_back(call("deleteRenderbuffer", t->glStencilRenderbuffer_));
    auto disposed = context->createRectangleTexture(4, 4, 1, false);
    // Disposed before recording starts, so its own deletion is not in the log and a second one
    // would stand out.
    disposed->dispose();
    auto& calls = record();
    t = nullptr;
    vertices = nullptr;
    indices = nullptr;
    disposed = nullptr;
    EXPECT_TRUE(calls.empty()) << "where the last reference goes, nothing is sent to GL";
    // The names of dropped objects wait until the context's next clear, where they are deleted and
    // taken out of the caches.
    context->clear(0, 0, 0, 0);
    auto deletes = [&calls] {
        return std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("delete", 0) == 0; });
    };
    for (const std::string& deleted : deletions) EXPECT_EQ(std::count(calls.begin(), calls.end(), deleted), 1) << deleted;
    EXPECT_EQ(deletes(), static_cast<std::ptrdiff_t>(deletions.size())) << "the disposed texture is not deleted again";
    EXPECT_NE(context->contextState_->currentGLFramebuffer_, framebuffer);
    calls.clear();
    // The waiting names were used up by the first clear, so nothing is deleted twice.
    context->clear(0, 0, 0, 0);
    EXPECT_EQ(deletes(), 0);
}

}  // namespace
}  // namespace kite::display3D::textures
