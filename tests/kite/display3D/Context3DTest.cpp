/*
 * Checks Context3D in two ways: by the GL calls it sends, as a recorder lists them, and by the
 * pixels it leaves in the window or a render target. Many setters only store state, and a flush or
 * a draw later sends what differs from the state GL already has. Tests therefore do their set-up
 * first, then call record(), then take the step to be measured. quad() provides the fixture's
 * vertices and indices, which drawTriangles uses with the program set before it. Extensions and
 * parameters can be faked on gl.
 */
#include "kite/display3D/Context3D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DProgramType.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/geom/Matrix3D.h"
#include "plat/graphics/Image.h"
#include "plat/ui/Window.h"

namespace kite::display3D {
namespace {

using testing::call;
using testing::GL;
using GLObject = Context3D::GLObject;

// The tests below share the fixture's context, window and gl.
struct Context3DTest : testing::GpuFixture {
    // The recorded calls whose names begin with `prefix`.
    static std::vector<std::string> only(const std::vector<std::string>& calls, std::string_view prefix) {
        // The match is by prefix, so "clear" also finds clearDepthf and clearStencil, and
        // "uniform" finds each uniform call whatever its type.
        std::vector<std::string> out;
        for (auto& c : calls)
            if (std::string_view(c).substr(0, prefix.size()) == prefix) out.push_back(c);
        return out;
    }
};

// ---- Creation and capabilities (fakes stand for what Mesa lacks)

TEST_F(Context3DTest, LaterContextsAskOnlyForTheMemoryExtensionWhileItIsMissing) {
    // A null entry makes the extension look absent. It must be in place before the second context
    // is built, because construction is what asks for it.
    gl->fakeExtensions_["NVX_gpu_memory_info"] = nullptr;
    auto& calls = record();
    auto second = rt::make<Context3D>(stage.get());
    EXPECT_EQ(only(calls, "getExtension"), std::vector<std::string>{"getExtension(NVX_gpu_memory_info)"});
    EXPECT_EQ(only(calls, "getParameter"), std::vector<std::string>{});
    EXPECT_EQ(second->driverInfo, context->driverInfo);
    EXPECT_EQ(second->get_totalGPUMemory(), 0);
}

TEST_F(Context3DTest, MemoryInUseIsKilobytesTimes1024ClampedTo31Bits) {
    // The object carries the two parameter numbers under their extension names; the values behind
    // them are faked per case below.
    auto nvx = rt::make<rt::Anon>();
    nvx->set("GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX", 0x9047);
    nvx->set("GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX", 0x9049);
    gl->fakeExtensions_["NVX_gpu_memory_info"] = nvx;
    auto second = rt::make<Context3D>(stage.get());
    // The result is (total - available) * 1024. 2048 - 1024 gives 1048576; 4194304 - 1048576 would
    // give 3221225472 and is held at 2147483647; 1024 - 2048 is negative and gives 0. The fakes
    // change after construction, so the values have to be read at each call.
    struct Case {
        int32_t total, available, bytes;
    } cases[] = {{2048, 1024, 1048576}, {4194304, 1048576, 2147483647}, {1024, 2048, 0}, {0, 0, 0}};
    for (auto& c : cases) {
        gl->fakeParameters_[0x9047] = c.total;
        gl->fakeParameters_[0x9049] = c.available;
        EXPECT_EQ(second->get_totalGPUMemory(), c.bytes) << c.total << " " << c.available;
    }
}

TEST_F(Context3DTest, BestResolutionScalesTheStageBackBufferWithoutGl) {
    window->scale_ = 1.5;
    auto& calls = record();
    // With the last argument set, the size is multiplied by the window's scale and cut to whole
    // pixels: 801 * 1.5 = 1201.5 gives 1201 and 601 * 1.5 = 901.5 gives 901. The viewport for it
    // waits for the next flush.
    context->configureBackBuffer(801, 601, 0, true, true);
    EXPECT_EQ(context->backBufferWidth, 1201);
    EXPECT_EQ(context->backBufferHeight, 901);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Context3DTest, DisposeMarksTheDriverAndDropsTheInterface) {
    // The calls at the end run with gl already null, so they have to return before using it.
    context->dispose();
    EXPECT_FALSE(context->gl);
    EXPECT_TRUE(context->driverInfo.view().ends_with(" (Disposed)"));
    // A disposed context does nothing.
    context->clear();
    context->present();
}

// What objects dropped without `dispose` handed over, and what the context drops itself (its quad indices),
// is deleted when the context is disposed, while its GL is there: nothing could delete it later.
TEST_F(Context3DTest, DisposeDeletesTheGLObjectsHandedOverBeforeLettingGLGo) {
    auto program = colourProgram("1.0, 1.0, 1.0, 1.0");
    quad(-1, -1, 1, 1);
    auto texture = context->createRectangleTexture(4, 4, 1, false);
    // Four by four texels of four bytes each make 64.
    texture->uploadFromTypedArray(plat::utils::UInt8Array(64).view.get());
    // The names are copied now, because the objects that hold them are let go below.
    const GLObject buffers[] = {context->quadIndexBuffer_->id_, vertices->id_, indices->id_};
    const GLObject textureName = texture->textureID_, programName = program->glProgram_;
    const GLObject shaders[] = {program->glVertexShader_, program->glFragmentShader_};
    program = nullptr, texture = nullptr, vertices = nullptr, indices = nullptr;
    // The names must still be alive here. Otherwise the checks after dispose would pass without
    // dispose having deleted anything.
    for (GLObject b : buffers) ASSERT_TRUE(gl->isBuffer(b));
    ASSERT_TRUE(gl->isTexture(textureName));
    ASSERT_TRUE(gl->isProgram(programName));
    context->dispose();
    EXPECT_FALSE(context->gl);
    for (GLObject b : buffers) EXPECT_FALSE(gl->isBuffer(b)) << b;
    EXPECT_FALSE(gl->isTexture(textureName));
    EXPECT_FALSE(gl->isProgram(programName));
    // GL keeps a deleted shader alive while it is attached to a program, so this also needs the
    // program to be really gone.
    for (GLObject s : shaders) EXPECT_FALSE(glIsShader(s)) << s;
}

TEST_F(Context3DTest, QuadIndexBufferDrawsQuadsOfFourConsecutiveVertices) {
    // 404 vertices: only quad 100 (vertices 400..403) covers the window; the rest sit on one point.
    auto buffer = context->createVertexBuffer(404, 2);
    auto v = rt::make<_Vector::FloatVector>();
    // Two pushes per vertex, x and y. Triangles whose corners share one point cover no pixels, so
    // a wrong index range would leave the window without green.
    for (int32_t i = 0; i < 400; ++i) v->push(0.0), v->push(0.0);
    for (double d : {-1.0, -1.0, 1.0, -1.0, -1.0, 1.0, 1.0, 1.0}) v->push(d);
    buffer->uploadFromVector(v, 0, 404);
    auto program = colourProgram("0.0, 1.0, 0.0, 1.0");
    context->setProgram(program);
    context->setVertexBufferAt(0, buffer, 0, 2);
    context->clear();
    // Each quad takes six indices, so quad 100 starts at index 600, and its two triangles must
    // refer to vertices 400 to 403.
    context->drawTriangles(context->quadIndexBuffer_, 600, 2);
    EXPECT_EQ(pixel(2, 45), (std::vector<int>{0, 255, 0, 255}));  // upper left: the second triangle
    EXPECT_EQ(pixel(61, 2), (std::vector<int>{0, 255, 0, 255}));  // lower right: the first
}

// ---- Flush (recorder)

TEST_F(Context3DTest, RepeatFlushSendsNothingAndANewViewportOnce) {
    auto texture = context->createRectangleTexture(4, 4, 1, false);
    context->setProgram(colourProgram("1.0, 0.0, 0.0, 1.0"));
    context->setTextureAt(0, texture);
    context->setBlendFactors(Context3DBlendFactor::ONE, Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA);
    context->setScissorRectangle(nullptr);
    // This first flush sends the pending state, so that the recorded one has nothing left to send.
    context->flushGL_();
    auto& calls = record();
    context->flushGL_();
    EXPECT_EQ(calls, std::vector<std::string>{});
    // Another back buffer size sends its viewport once.
    context->configureBackBuffer(32, 24, 0, true, false);
    // Drops whatever configureBackBuffer itself sent, leaving the calls of the two flushes.
    calls.clear();
    context->flushGL_();
    context->flushGL_();
    // GL counts rows from the bottom. In the 48-row window a 24-row back buffer sits at the top,
    // so it starts at row 48 - 24 = 24.
    EXPECT_EQ(only(calls, "viewport"), (std::vector<std::string>{"viewport(0, 24, 32, 24)"}));
}

TEST_F(Context3DTest, BlendFactorsEnableBlendingOnceAndPickTheShortCall) {
    auto& calls = record();
    context->setBlendFactors(Context3DBlendFactor::SOURCE_ALPHA, Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA);
    context->flushGLBlend_();
    context->flushGLBlend_();
    // Colour and alpha use the same pair of factors, so the two-argument call is enough, and the
    // second flush adds nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{call("enable", GL::BLEND), call("blendFunc", 0x302, 0x303)}));
    calls.clear();
    // Code 2 is GL's 1 (one) and code 5 is 0x303. The alpha pair now differs from the colour pair,
    // which needs the separate call; blending is already on and is not enabled again.
    context->setBlendFactorsSeparate(2, 5, 2, 2);
    context->flushGLBlend_();
    EXPECT_EQ(calls, (std::vector<std::string>{call("blendFuncSeparate", 1, 0x303, 1, 1)}));
}

TEST_F(Context3DTest, DepthWritesNeedADepthBuffer) {
    // The fourth argument leaves out the depth buffer. Writes asked for by setDepthTest are then
    // sent as depthMask(false), while the comparison, 0x204 for greater, is still sent.
    context->configureBackBuffer(64, 48, 0, false);
    context->setDepthTest(true, Context3DCompareMode::GREATER);
    auto& calls = record();
    context->flushGLDepth_();
    EXPECT_EQ(calls, (std::vector<std::string>{call("depthMask", false), call("depthFunc", 0x204)}));
    // The setter takes a missing comparison without complaint; the error comes at the flush, which
    // has no GL value for it.
    context->setDepthTest(true, std::nullopt);
    EXPECT_THROW(context->flushGLDepth_(), rt::Thrown);
}

TEST_F(Context3DTest, StencilActionsMapToGlInArgumentOrder) {
    context->setStencilActions(Context3DTriangleFace::BACK, Context3DCompareMode::NOT_EQUAL,
                               Context3DStencilAction::INCREMENT_WRAP);
    auto& calls = record();
    context->flushGLStencil_();
    // GL takes the actions as stencil fail, depth fail, pass. The single action given here is the
    // one for a pass and so goes last as 0x8507, while the other two keep their default, 0x1E00.
    EXPECT_EQ(calls, (std::vector<std::string>{call("stencilOpSeparate", 0x405, 0x1E00, 0x1E00, 0x8507),
                                               call("stencilFunc", 0x205, 0, 255)}));
    calls.clear();
    context->setStencilActions();  // back to the defaults: the face and actions change, the function too
    context->flushGLStencil_();
    EXPECT_EQ(only(calls, "stencilFunc"), (std::vector<std::string>{call("stencilFunc", 0x207, 0, 255)}));
}

TEST_F(Context3DTest, ScissorRectanglesFlipToGlRowsOnTheStageOnly) {
    window->resize(640, 480);
    // On the stage the GL row is height - y - rectangle height: 480 - 40 - 100 = 340. At scale 1.5
    // it is 720 - 60 - 150 = 510. Scaling comes before cutting to whole pixels: 5.9 * 1.5 = 8.85
    // gives 8, while cutting first would give 7. In a target y is passed on unflipped.
    struct Case {
        double scale;
        bool best, target;
        std::string expected;
    } cases[] = {{1, false, false, "scissor(5, 340, 200, 100)"},
                 {1.5, true, false, "scissor(8, 510, 300, 150)"},
                 {1, false, true, "scissor(5, 40, 200, 100)"}};
    auto target = context->createRectangleTexture(256, 256, 1, true);
    for (auto& c : cases) {
        window->scale_ = c.scale;
        context->configureBackBuffer(640, 480, 0, true, c.best);
        if (c.target) context->setRenderToTexture(target);
        else context->setRenderToBackBuffer();
        geom::Rectangle r(5.9, 40, 200, 100);
        // The rectangle is in unscaled stage units; the flush turns it into GL pixels for the
        // output in use, which is therefore chosen first.
        context->setScissorRectangle(&r);
        auto& calls = record();
        context->flushGLScissor_();
        context->flushGLScissor_();  // unchanged: no second call
        EXPECT_EQ(only(calls, "scissor"), std::vector<std::string>{c.expected}) << c.expected;
    }
}

// ---- Clear, draw, constants, attributes (recorder)

TEST_F(Context3DTest, ClearSendsOnlyTheBuffersItsMaskNames) {
    auto& calls = record();
    // Mask 6 is depth (2) plus stencil (4), sent as 0x100 | 0x400 = 0x500. The colour given is not
    // used, so neither a clearColor nor a colorMask goes out and cleared_ stays false.
    context->clear(0.5, 0, 0, 1, 0.25, 7, 6);
    auto sent = only(calls, "clear");
    EXPECT_EQ(sent, (std::vector<std::string>{"clearDepthf(0.25)", "clearStencil(7)", call("clear", 0x500)}));
    EXPECT_TRUE(only(calls, "colorMask").empty());
    EXPECT_FALSE(context->cleared_);
}

TEST_F(Context3DTest, DrawCountsStayInsideTheIndexBuffer) {
    context->setProgram(colourProgram("1.0, 0.0, 0.0, 1.0"));
    // Room for nine indices, three triangles. From index 3 six are left: -1 draws them all and
    // five triangles are cut to them. Other negative counts, a negative start and a start at the
    // end draw nothing. The last number in a call is a byte offset, two bytes per index, so index
    // 3 is at 6.
    auto buffer = context->createIndexBuffer(9);
    struct Case {
        int32_t first, triangles;
        std::string expected;
    } cases[] = {{3, 1, "drawElements(4, 3, 5123, 6)"},
                 {3, -1, "drawElements(4, 6, 5123, 6)"},
                 {3, 5, "drawElements(4, 6, 5123, 6)"},
                 {0, -2, ""},
                 {-3, 1, ""},
                 {9, 1, ""}};
    for (auto& c : cases) {
        auto& calls = record();
        context->drawTriangles(buffer, c.first, c.triangles);
        auto draws = only(calls, "drawElements");
        // An empty expectation means no draw call at all, not a call with a count of zero.
        EXPECT_EQ(draws, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.first << " " << c.triangles;
    }
}

TEST_F(Context3DTest, VectorConstantsStayInsideTheRegisters) {
    // Ten floats fill two registers of four and half of a third.
    auto data = rt::make<_Vector::FloatVector>();
    for (int32_t i = 1; i <= 10; ++i) data->push(i);
    auto& f = context->fragmentConstants_;
    // Without a count only whole registers are taken: 10 / 4 gives 2, so floats 20 to 27 are
    // written and 28 is left alone.
    context->setProgramConstantsFromVector(Context3DProgramType::FRAGMENT, 5, data);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(f.get(20 + k), k + 1);
    EXPECT_EQ(f.get(28), 0);
    // Filling with 99 shows which places the next call writes. With a count of 3 the third
    // register gets the last two floats and then zeros, and float 19, just before the range, keeps
    // its 99.
    for (int32_t k = 0; k < 32; ++k) f.set(k, 99.0);
    context->setProgramConstantsFromVector(Context3DProgramType::FRAGMENT, 5, data, 3);
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(f.get(20 + k), k + 1);
    EXPECT_EQ(f.get(30), 0);
    EXPECT_EQ(f.get(31), 0);
    EXPECT_EQ(f.get(19), 99);
    // Register 127 is the last one and starts at float 508. Of the three registers asked for, it
    // alone is written.
    context->setProgramConstantsFromVector(Context3DProgramType::VERTEX, 127, data, 3);
    EXPECT_EQ(context->vertexConstants_.get(508), 1);
    context->setProgramConstantsFromVector(Context3DProgramType::VERTEX, -1, data, 2);
    EXPECT_EQ(context->vertexConstants_.get(0), 5);  // register -1 dropped, register 0 takes floats 4..7
}

TEST_F(Context3DTest, MatrixConstantsTransposeByRegister) {
    auto m = rt::make<geom::Matrix3D>();
    // Each element holds its own index, so the values read back show where they came from.
    for (int32_t k = 0; k < 16; ++k) m->rawData->set(k, k);
    context->setProgramConstantsFromMatrix(Context3DProgramType::VERTEX, 2, m.get(), true);
    auto& v = context->vertexConstants_;
    // Register 2 starts at float 8. Transposed, it gets every fourth element, 0, 4, 8, 12; without
    // transposing, register 3 gets the run 4 to 7.
    EXPECT_EQ((std::vector<double>{v.get(8), v.get(9), v.get(10), v.get(11)}), (std::vector<double>{0, 4, 8, 12}));
    context->setProgramConstantsFromMatrix(Context3DProgramType::VERTEX, 2, m.get(), false);
    EXPECT_EQ((std::vector<double>{v.get(12), v.get(13), v.get(14), v.get(15)}), (std::vector<double>{4, 5, 6, 7}));
}

TEST_F(Context3DTest, VertexAttributesSendOnlyWhatChanged) {
    // Five floats per vertex give a stride of 20 bytes. Offsets count floats, so 3 becomes byte 12
    // and 1 becomes byte 4.
    auto buffer = context->createVertexBuffer(3, 5);
    auto& calls = record();
    context->setVertexBufferAt(2, buffer, 3, 2);
    context->setVertexBufferAt(2, buffer, 3, 2);
    context->setVertexBufferAt(2, buffer, 1, 2);
    std::string id = std::to_string(buffer->id_);
    // The three calls give one bind, one enable and two pointers: the exact repeat sends nothing,
    // and the new offset resends the pointer alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"bindBuffer(34962, " + id + ")", call("enableVertexAttribArray", 2),
                                               call("vertexAttribPointer", 2, 2, GL::FLOAT, false, 20, 12),
                                               call("vertexAttribPointer", 2, 2, GL::FLOAT, false, 20, 4)}));
    EXPECT_THROW(context->setVertexBufferAt(2, buffer, 0, 9), rt::Thrown);
}

// ---- Real GL

TEST_F(Context3DTest, HalfRedBlendsOverABlueClear) {
    context->clear(0, 0, 1, 1);
    context->setProgram(colourProgram("1.0, 0.0, 0.0, 0.5"));
    context->setBlendFactors(Context3DBlendFactor::SOURCE_ALPHA, Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA);
    quad(-1, -1, 1, 1);
    context->drawTriangles(indices);
    auto p = pixel(32, 24);
    // Half of 255 is 127.5, which drivers may round either way, so a difference of 1 is allowed.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 128, 1);
}

TEST_F(Context3DTest, ScissoredQuadColoursExactlyItsRectangle) {
    context->clear(0, 0, 0, 1);
    context->setProgram(colourProgram("1.0, 1.0, 1.0, 1.0"));
    geom::Rectangle r(10, 5, 20, 8);  // y down from the top: GL rows 35..42
    context->setScissorRectangle(&r);
    quad(-1, -1, 1, 1);
    context->drawTriangles(indices);
    auto image = window->readPixels();
    ASSERT_TRUE(image);
    // Every pixel is checked, so a rectangle one pixel too large or too small fails on any side.
    // Only the top byte is looked at; it has to be 0 outside, where the clear left opaque black.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 5 && y < 13;
            ASSERT_EQ(image->getPixel(x, y) & 0xFF000000u ? 1 : 0, inside ? 1 : 0) << x << "," << y;
        }
}

TEST_F(Context3DTest, StencilMaskLimitsALaterQuadInATarget) {
    auto target = context->createRectangleTexture(64, 64, 1, true);
    // The second argument asks for the depth and stencil buffers, without which the mask has
    // nowhere to go.
    context->setRenderToTexture(target, true);
    // The stencil starts at 0, so that the reference 1 used below marks only what the mask draws.
    context->clear(0, 0, 0, 1, 1, 0);
    context->setProgram(colourProgram("1.0, 1.0, 1.0, 1.0"));
    // Depth passes everywhere and is not written, which leaves the stencil as the one thing
    // deciding the second draw.
    context->setDepthTest(false, Context3DCompareMode::ALWAYS);
    // The mask: the left half writes 1 into the stencil buffer, no colour.
    context->setColorMask(false, false, false, false);
    context->setStencilActions(Context3DTriangleFace::FRONT_AND_BACK, Context3DCompareMode::ALWAYS,
                               Context3DStencilAction::SET);
    context->setStencilReferenceValue(1);
    // The range -1 to 0 covers columns 0 to 31 of the 64. Hence the checks at 31 and 32, on both
    // sides of the edge.
    quad(-1, -1, 0, 1);
    context->drawTriangles(indices);
    // The whole target, where the stencil holds 1.
    context->setColorMask(true, true, true, true);
    // The reference value is still 1, and the default actions leave the stencil unchanged.
    context->setStencilActions(Context3DTriangleFace::FRONT_AND_BACK, Context3DCompareMode::EQUAL);
    quad(-1, -1, 1, 1);
    context->drawTriangles(indices);
    EXPECT_EQ(pixel(10, 30), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(31, 30), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(32, 30), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(60, 10), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(Context3DTest, BufferReusingADisposedNameDrawsItsOwnData) {
    context->setProgram(colourProgram("0.0, 0.0, 1.0, 1.0"));
    context->clear(0, 0, 0, 1);
    quad(-1, -1, 0, 1);  // left half, bound and cached
    // Keeps the first buffer object alive while quad() puts a new one into vertices, so the two
    // are distinct objects even if they share a GL name.
    auto left = vertices;
    left->dispose();
    quad(0, -1, 1, 1);  // GL hands out the freed name again
    context->drawTriangles(indices);
    // If the context took the reused name for the old buffer's state, the attribute would not be
    // set up again and the right half would not be drawn.
    EXPECT_EQ(pixel(48, 24), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(16, 24), (std::vector<int>{0, 0, 0, 255}));
}

// The context keeps what GL holds (texture per unit, uniforms per program) and skips repeats; an object made
// under a freed GL name must still get its state, or it would draw with nothing bound or a zero uniform.
TEST_F(Context3DTest, ObjectsReusingFreedNamesGetTheirStateSent) {
    const std::string vertex = "attribute vec4 kite_Position;\nvoid main() { gl_Position = kite_Position; }\n";
    auto tinted = [&] {
        auto p = context->createProgram(1);
        // The colour is the first column of tint times the texel, so both a missing matrix and a
        // missing texture show in the pixel.
        p->uploadSources(vertex, "uniform mat4 tint;\nuniform sampler2D image;\n"
                                 "void main() { gl_FragColor = tint[0] * texture2D(image, vec2(0.5)); }\n");
        return p;
    };
    auto texel = [&](uint32_t rgba) {
        auto t = context->createRectangleTexture(1, 1, 1, false);
        plat::utils::UInt8Array bytes(4);
        // The top byte goes first: 0xFF00FFFF becomes 255, 0, 255, 255.
        for (int32_t k = 0; k < 4; ++k) bytes.set(k, (rgba >> (24 - 8 * k)) & 0xFF);
        t->uploadFromTypedArray(bytes.view.get());
        return t;
    };
    // Only the first four elements are given and the rest are zero. They form column 0, so tint[0]
    // is all ones and leaves the texel's colour as it is.
    geom::Matrix3D white(std::array<double, 16>{1, 1, 1, 1});
    auto draw = [&](const rt::Ref<Program3D>& program, const rt::Ref<textures::RectangleTexture>& texture) {
        context->setProgram(program);
        context->setTextureAt(0, texture);
        // For this program the register argument is the uniform's location in GL, looked up anew
        // for each program.
        context->setProgramConstantsFromMatrix(Context3DProgramType::FRAGMENT,
                                               gl->getUniformLocation(program->glProgram_, rt::String("tint")), &white);
        context->clear(0, 0, 0, 1);
        context->drawTriangles(indices);
        return pixel(32, 24);
    };
    quad(-1, -1, 1, 1);
    auto program = tinted();
    auto magenta = texel(0xFF00FFFF);
    EXPECT_EQ(draw(program, magenta), (std::vector<int>{255, 0, 255, 255}));
    auto& calls = record();
    // The same program, texture and matrix again: none of it may be sent a second time.
    draw(program, magenta);
    EXPECT_EQ(only(calls, "uniform"), std::vector<std::string>{});
    EXPECT_EQ(only(calls, "bindTexture"), std::vector<std::string>{});
    // Both freed; GL may hand their names out again.
    program->dispose();
    magenta->dispose();
    // New objects of the other colour. Green shows that the texture was bound and that the matrix
    // was sent, though its values equal those given to the freed program.
    EXPECT_EQ(draw(tinted(), texel(0x00FF00FF)), (std::vector<int>{0, 255, 0, 255}));
}

// Culling names the faces to drop. The stage's back buffer takes clockwise triangles as its front faces, a
// render target counter-clockwise ones (GL's default); the quad here is counter-clockwise as GL sees it.
TEST_F(Context3DTest, CullingDropsTheNamedFacesWithTheTargetsFrontFace) {
    using F = Context3DTriangleFace;
    // The same size as the window, so one pixel position serves both outputs.
    auto target = context->createRectangleTexture(64, 48, 1, false);
    struct Case {
        int32_t culling;
        bool toTarget;
        bool drawn;
    };
    // The quad counts as a back face on the stage and as a front face on a target. BACK therefore
    // drops it on the stage and keeps it on the target, and FRONT does the reverse.
    const Case cases[] = {
        {F::NONE, false, true},  {F::BACK, false, false},  {F::FRONT, false, true}, {F::FRONT_AND_BACK, false, false},
        {F::NONE, true, true},   {F::BACK, true, true},    {F::FRONT, true, false}, {F::FRONT_AND_BACK, true, false},
    };
    for (const Case& c : cases) {
        if (c.toTarget) context->setRenderToTexture(target);
        else context->setRenderToBackBuffer();
        context->clear(0, 0, 0, 1);
        context->setProgram(colourProgram("0.0, 1.0, 0.0, 1.0"));
        context->setCulling(c.culling);
        quad(-1, -1, 1, 1);
        context->drawTriangles(indices);
        EXPECT_EQ(pixel(20, 20), (std::vector<int>{0, c.drawn ? 255 : 0, 0, 255}))
            << "culling " << c.culling << (c.toTarget ? " on a target" : " on the stage");
    }
    context->setRenderToBackBuffer();

    // Switching culling on names the face; switching it off only disables it.
    context->setCulling(F::NONE);
    // This draw brings GL to culling off, so the recording starts from a known state.
    context->drawTriangles(indices);
    auto& calls = record();
    context->setCulling(F::BACK);
    context->drawTriangles(indices);
    EXPECT_EQ(only(calls, "cullFace"), (std::vector<std::string>{call("cullFace", GL::BACK)}));
    // The prefix would also match enableVertexAttribArray, so this shows too that the attributes
    // are not enabled again.
    EXPECT_EQ(only(calls, "enable"), (std::vector<std::string>{call("enable", GL::CULL_FACE)}));
    calls.clear();
    context->setCulling(F::NONE);
    context->drawTriangles(indices);
    // The face GL last heard of has no effect while culling is off, so nothing about it is sent.
    EXPECT_TRUE(only(calls, "cullFace").empty());
    EXPECT_EQ(only(calls, "disable"), (std::vector<std::string>{call("disable", GL::CULL_FACE)}));
}

}  // namespace
}  // namespace kite::display3D
