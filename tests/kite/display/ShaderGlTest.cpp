// Shaders on the real GL ES context (Mesa): programs built and shared through the context's cache, their
// failures, uploads read back as pixels, the default shaders' colour arithmetic, the mask shader through
// the stencil buffer, and buffered draws.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectShader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/ShaderData.h"
#include "kite/display/ShaderTestSupport.h"
#include "kite/display/_internal/Context3DMaskShader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "plat/utils/Log.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using display::testing::valuesOf;
using display3D::testing::GL;
using _internal::ShaderBuffer;
using Pixel = std::vector<int>;

// Builds the default shaders and small hand-written ones on a live GL context, draws a quad with
// them and compares one pixel read back with the expected bytes. A test attaches a shader, which
// gives it the context and builds its program, sets values on its parameters, then passes an
// upload callback to the draw helper. That helper makes the program current before it runs the
// callback, and sets up the quad's vertices after it. Other tests look at the recorded GL calls,
// at the context's program cache or at GL's own state. The log settings are shared by the whole
// process, so they are put back after each test.
struct ShaderGlTest : display3D::testing::GpuFixture {
    void TearDown() override {
        plat::utils::Log::throwErrors = true;
        plat::utils::Log::level = 3;
        GpuFixture::TearDown();
    }

    // Attaches the context and builds the program, as the renderer does on first use.
    template <class S>
    rt::Ref<S> attach(rt::Ref<S> shader) {
        // The context must be set before init_, which looks up or builds the program through it;
        // without a context init_ gets no further than finding the parameters.
        shader->context_ = rt::WeakRef<display3D::Context3D>(context);
        shader->init_();
        return shader;
    }
    rt::Ref<Shader> plain(std::string_view vertex, std::string_view fragment) {
        auto s = rt::make<Shader>();
        s->set_glVertexSource(rt::String(vertex));
        s->set_glFragmentSource(rt::String(fragment));
        return attach(s);
    }
    // Makes the shader current as the renderer does, runs `update` and draws the whole target.
    Pixel draw(Shader& shader, const std::function<void()>& update) {
        // The target is bound and cleared first, so that the pixel read at the end comes from this
        // draw and not from an earlier one.
        target();
        context->clear(0, 0, 0, 0);
        context->setProgram(shader.program);
        // The program must be current in GL before the callback runs, because glUniform calls act
        // on whichever program is current.
        context->flushGLProgram_();
        shader.enable_();
        context->state_->shader = rt::Ref<Shader>(&shader);
        update();
        // The quad covers the whole clip space, so the pixel at (8, 8) always lies inside it.
        quad(-1, -1, 1, 1);
        context->drawTriangles(indices);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return pixel(8, 8);
    }
    // Draws go to a texture with alpha, depth and stencil (the window's buffer has no alpha).
    void target() {
        // Made on first use and kept in the fixture, so repeated draws within one test share one
        // texture.
        if (!targetTexture) targetTexture = context->createRectangleTexture(64, 48, 1, true);
        context->setRenderToTexture(targetTexture, true);
    }
    rt::Ref<display3D::textures::RectangleTexture> targetTexture;

    static rt::Ref<ShaderParameter_Float::Values> identity() {
        // The identity reads the same by rows and by columns, so it cannot show a transposed
        // upload; the mat4 upload case does that.
        auto m = rt::make<ShaderParameter_Float::Values>();
        m->items = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return m;
    }
    static rt::Ref<BitmapData> texel(uint32_t argb) {
        // With a single texel, sampling at (0.5, 0.5) gives exactly this colour, whatever the
        // filter.
        auto b = rt::make<BitmapData>(1, 1, true, 0);
        b->setPixel32(0, 0, static_cast<int32_t>(argb));
        return b;
    }
    // The renderer's values for one quad of a default shader.
    static void quadValues(Shader& s, const rt::Ref<BitmapData>& bitmap, double alpha, bool transform,
                           std::initializer_list<double> multipliers, std::initializer_list<double> offsets) {
        // The position is flagged as an array, so it comes from the quad's vertex buffer. The
        // other attributes get as many values as their type holds and are therefore sent as
        // constants for the whole quad. The bitmap goes to whichever sampler the shader has:
        // GraphicsShader leaves texture_ empty and uses bitmap_.
        s.matrix_->value = identity();
        s.position_->useArray_ = true;
        s.textureCoord_->value = valuesOf<double>({0.5, 0.5});
        s.alpha_->value = valuesOf<double>({alpha});
        s.hasColorTransform_->value = valuesOf<bool>({transform});
        s.colorMultiplier_->value = valuesOf<double>(multipliers);
        s.colorOffset_->value = valuesOf<double>(offsets);
        s.textureSize_->value = valuesOf<double>({1, 1});
        (s.texture_ ? s.texture_ : s.bitmap_)->input = bitmap;
    }
    static void expectNear(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& what) {
        // A wrong size leaves this helper at once, before the loop could index past the end. The
        // calling test goes on.
        ASSERT_EQ(actual.size(), 4u);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
};

// The declaration must stay alone on the first line: the upload test cuts the text after the first
// line break and adds its own main.
constexpr const char* kColourVertex = "attribute vec4 kite_Position;\nvoid main() { gl_Position = kite_Position; }\n";

// ---- Programs

TEST_F(ShaderGlTest, DefaultShadersBuildOnceAndShareTheirProgram) {
    // The reference stays tied to the recorder, so calls made later show up in it; clearing it
    // separates the first build from the second.
    auto& calls = record();
    auto first = attach(rt::make<DisplayObjectShader>());
    auto compiles = std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.starts_with("compileShader("); });
    // One compile for the vertex source and one for the fragment source.
    EXPECT_EQ(compiles, 2);
    calls.clear();
    auto second = attach(rt::make<DisplayObjectShader>());
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](auto& c) { return c.starts_with("compileShader("); }));
    // The sources are equal, so the second shader finds the first one's program in the cache and
    // gets the same object, not just an equal one.
    EXPECT_EQ(first->program, second->program);
    EXPECT_EQ(first->glProgram, second->glProgram);
    EXPECT_NE(first->glProgram, 0u);
    EXPECT_EQ(second->position_->index, 0);
    // Sharing a program does not spare the second shader its own lookup: its parameters are
    // separate objects and need their locations filled in too.
    EXPECT_EQ(second->matrix_->index, gl->getUniformLocation(second->glProgram, rt::String("kite_Matrix")));

    for (rt::Ref<Shader> s : {rt::Ref<Shader>(rt::make<GraphicsShader>()), rt::Ref<Shader>(rt::make<_internal::Context3DMaskShader>())}) {
        attach(s);
        ASSERT_TRUE(s->program);
        EXPECT_NE(gl->getProgramParameter(s->glProgram, GL::LINK_STATUS), 0);
        EXPECT_EQ(s->position_->index, 0);
    }
    // One entry each for the display object, graphics and mask shaders. The second display object
    // shader added none.
    EXPECT_EQ(context->programs_.size(), 3u);
}

TEST_F(ShaderGlTest, PositionGetsLocationZeroAndSamplersTheirPlace) {
    // kite_Position is declared last on purpose. If locations followed the order of declaration,
    // it would not get 0.
    auto s = plain("attribute vec2 a;\nattribute float b;\nattribute vec4 kite_Position;\n"
                   "varying vec4 v;\nvoid main() { v = vec4(a, b, 1.0); gl_Position = kite_Position; }\n",
                   "varying vec4 v;\nuniform sampler2D first;\nuniform sampler2D second;\n"
                   "void main() { gl_FragColor = v + texture2D(first, v.xy) + texture2D(second, v.xy); }\n");
    EXPECT_EQ(s->position_->index, 0);
    EXPECT_NE(s->floatParameter("a")->index, 0);
    auto& calls = record();
    s->enable_();
    // The sampler at place i in the discovered list is given texture unit i. Comparing the whole
    // list also shows that enable_ makes no other recorded call.
    EXPECT_EQ(calls, (std::vector<std::string>{"uniform1i(" + std::to_string(s->inputBitmapData_[0]->index) + ", 0)",
                                               "uniform1i(" + std::to_string(s->inputBitmapData_[1]->index) + ", 1)"}));
}

TEST_F(ShaderGlTest, CompileAndLinkFailuresReportTheLogAndSource) {
    // The name "nothing" is not declared, so the fragment source fails to compile while the vertex
    // source is good.
    const std::string broken = "void main() { gl_FragColor = nothing; }\n";
    auto s = rt::make<Shader>();
    s->set_glVertexSource(rt::String(kColourVertex));
    s->set_glFragmentSource(rt::String(broken));
    s->context_ = rt::WeakRef<display3D::Context3D>(context);
    std::string thrown;
    try {
        s->init_();
    } catch (const rt::Thrown& e) {
        thrown = e.what();
    }
    const std::string prefix = "[kite.display.Shader] ERROR: Error compiling fragment shader\n";
    // The reported source is the text handed to GL, with the precision header in front. A new
    // shader has the full hint, whose code is 1.
    const std::string source = std::string(Shader::precisionHeader(1)) + broken;
    ASSERT_TRUE(thrown.starts_with(prefix)) << thrown;
    ASSERT_TRUE(thrown.ends_with("\n" + source)) << thrown;
    // The 1 counts the line break before the source, so a longer message means that the log is not
    // empty.
    EXPECT_GT(thrown.size(), prefix.size() + source.size() + 1);  // Mesa's log is in between
    // The error is thrown after the program object is made but before it gets a GL name or enters
    // the cache.
    EXPECT_TRUE(s->program);
    EXPECT_EQ(s->program->glProgram_, 0u);
    EXPECT_TRUE(context->programs_.empty());
    // There is no try block here: a second throw would fail the test.
    s->init_();  // not retried until a source changes
    EXPECT_TRUE(context->programs_.empty());

    // Without throwing, the message is printed and the program cached and used all the same.
    plat::utils::Log::throwErrors = false;
    auto quiet = rt::make<Shader>();
    quiet->set_glVertexSource(rt::String(kColourVertex));
    quiet->set_glFragmentSource(rt::String(broken));
    quiet->context_ = rt::WeakRef<display3D::Context3D>(context);
    ::testing::internal::CaptureStdout();
    quiet->init_();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Two messages come out in this mode. The compile error is first, and since building goes on,
    // the link error follows.
    EXPECT_TRUE(printed.starts_with(prefix)) << printed;
    EXPECT_NE(printed.find("Unable to initialize the shader program"), std::string::npos);
    EXPECT_EQ(context->programs_.size(), 1u);
    // The GL program object exists although linking failed, so its name is not zero.
    EXPECT_NE(quiet->glProgram, 0u);

    // Varyings that do not match fail at link.
    plat::utils::Log::throwErrors = true;
    auto mismatch = rt::make<Shader>();
    mismatch->set_glVertexSource(rt::String(kColourVertex));
    // Each source compiles by itself, but the fragment shader reads a varying that the vertex
    // shader never declares, which only linking can detect.
    mismatch->set_glFragmentSource(rt::String("varying vec4 missing;\nvoid main() { gl_FragColor = missing; }\n"));
    mismatch->context_ = rt::WeakRef<display3D::Context3D>(context);
    // The variable still holds the compile message from the first part and would hide a link that
    // did not throw.
    thrown.clear();
    try {
        mismatch->init_();
    } catch (const rt::Thrown& e) {
        thrown = e.what();
    }
    EXPECT_TRUE(thrown.starts_with("[kite.display.Shader] ERROR: Unable to initialize the shader program\n")) << thrown;
    EXPECT_GT(thrown.size(), std::string("[kite.display.Shader] ERROR: Unable to initialize the shader program\n").size());

    // A clean compile reports nothing, even at the debug level.
    plat::utils::Log::level = 4;
    ::testing::internal::CaptureStdout();
    attach(rt::make<GraphicsShader>());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// ---- Uploads

TEST_F(ShaderGlTest, EveryUploadKindReachesTheProgram) {
    // Each case makes the value under test the pixel's colour. A channel is the value times 255,
    // rounded: 0.25 gives 63.75, read as 64, and 0.5 gives 127.5, which may come back as 127 or
    // 128, hence the tolerance of 1.
    struct {
        const char* what;
        const char* declaration;  // a fragment uniform, or a vertex attribute
        const char* colour;       // the fragment colour; an attribute reaches it as v
        std::function<void(Shader&)> set;
        Pixel expected;
    } cases[] = {
        {"float", "uniform float f;", "vec4(f, 0.0, 0.0, 1.0)",
         [](Shader& s) { s.floatParameter("f")->value = valuesOf<double>({0.5}); }, {128, 0, 0, 255}},
        {"vec2", "uniform vec2 f;", "vec4(f, 0.0, 1.0)",
         [](Shader& s) { s.floatParameter("f")->value = valuesOf<double>({0.25, 1}); }, {64, 255, 0, 255}},
        {"vec4", "uniform vec4 f;", "f",
         [](Shader& s) { s.floatParameter("f")->value = valuesOf<double>({1, 0.5, 0, 1}); }, {255, 128, 0, 255}},
        {"bool", "uniform bool f;", "f ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0)",
         [](Shader& s) { s.boolParameter("f")->value = valuesOf<bool>({true}); }, {0, 255, 0, 255}},
        {"int", "uniform int f;", "vec4(float(f) / 4.0, 0.0, 0.0, 1.0)",
         [](Shader& s) { s.intParameter("f")->value = valuesOf<int32_t>({2}); }, {128, 0, 0, 255}},
        {"mat4", "uniform mat4 f;", "f * vec4(1.0, 0.0, 0.0, 0.0)",
         [](Shader& s) {
             // Multiplying by (1, 0, 0, 0) picks out column 0, the first four items: 0, 1, 0.5, 1.
             // A transposed upload would pick items 0, 4, 8 and 12 instead and give a pixel of
             // zeros.
             auto m = rt::make<ShaderParameter_Float::Values>();
             m->items = {0, 1, 0.5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // column 0
             s.floatParameter("f")->value = m;
         },
         {0, 255, 128, 255}},
        {"constant attribute", "attribute vec4 f;", "v",
         [](Shader& s) { s.floatParameter("f")->value = valuesOf<double>({0, 0, 1, 1}); }, {0, 0, 255, 255}},
        // Six values are per-vertex data, but no buffer backs the array: the first element is drawn.
        {"unbacked array", "attribute vec4 f;", "v",
         [](Shader& s) { s.floatParameter("f")->value = valuesOf<double>({1, 0.5, 0, 1, 0, 0}); }, {255, 128, 0, 255}},
    };
    for (auto& c : cases) {
        // This decides where the declaration goes. A uniform is read directly in the fragment
        // source, while an attribute exists only in the vertex source and has to travel through v.
        const bool attribute = std::string_view(c.declaration).starts_with("attribute");
        const std::string vertex = std::string(kColourVertex).substr(0, std::string_view(kColourVertex).find('\n') + 1) +
                                   "varying vec4 v;\n" + (attribute ? c.declaration : "") +
                                   "\nvoid main() { v = " + (attribute ? "f" : "vec4(0.0)") +
                                   "; gl_Position = kite_Position; }\n";
        const std::string fragment = std::string("varying vec4 v;\n") + (attribute ? "" : c.declaration) +
                                     "\nvoid main() { gl_FragColor = " + c.colour + "; }\n";
        auto s = plain(vertex, fragment);
        ASSERT_TRUE(s->program) << c.what;
        c.set(*s);
        // The position has no values of its own. The flag makes the upload leave its array on, so
        // that the quad's vertices are used.
        s->position_->useArray_ = true;
        expectNear(draw(*s, [&] { s->update_(); }), c.expected, 1, c.what);
    }
}

TEST_F(ShaderGlTest, DefaultShadersApplyAlphaAndColourTransform) {
    struct {
        const char* what;
        // Straight alpha: in 0x80FF0000 red is full although alpha is about one half.
        uint32_t argb;
        double alpha;
        bool transform;
        std::initializer_list<double> multipliers, offsets;
        // The output is premultiplied. In the red multiplier case, red 1.0 times 0.5 times alpha
        // 128/255 is about 0.25, read as 64. In the red offset case, 0 plus 255/255 is 1, and
        // times alpha it gives 128. With the transform off, offsets of 255 change nothing, and
        // alpha 0x80 halves to 64.
        Pixel expected;
    } cases[] = {
        {"transparent texel under offsets", 0x00000000, 1, true, {1, 1, 1, 1}, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {"red multiplier", 0x80FF0000, 1, true, {0.5, 1, 1, 1}, {0, 0, 0, 0}, {64, 0, 0, 128}},
        {"red offset", 0x800000FF, 1, true, {1, 1, 1, 1}, {255, 0, 0, 0}, {128, 0, 128, 128}},
        {"alpha multiplier unused", 0x80FF0000, 1, true, {1, 1, 1, 0}, {0, 0, 0, 0}, {128, 0, 0, 128}},
        {"alpha without transform", 0x80FF0000, 0.5, false, {0, 0, 0, 0}, {255, 255, 255, 255}, {64, 0, 0, 64}},
    };
    for (rt::Ref<Shader> s : {rt::Ref<Shader>(rt::make<DisplayObjectShader>()), rt::Ref<Shader>(rt::make<GraphicsShader>())}) {
        attach(s);
        for (auto& c : cases) {
            // All the values are set again for each case, so nothing carries over from the case
            // before.
            quadValues(*s, texel(c.argb), c.alpha, c.transform, c.multipliers, c.offsets);
            expectNear(draw(*s, [&] { s->update_(); }), c.expected, 1, c.what);
        }
        s->disable_();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ShaderGlTest, MaskShaderDiscardsOnlyTransparentTexels) {
    using display3D::Context3DCompareMode;
    using display3D::Context3DStencilAction;
    auto mask = attach(rt::make<_internal::Context3DMaskShader>());
    auto colour = colourProgram("1.0, 0.0, 0.0, 1.0");
    context->setDepthTest(false, Context3DCompareMode::ALWAYS);  // both passes draw at one depth
    // Alpha 1 of 255 is the smallest that is not zero. It must be kept, so the shader may discard
    // only at exactly zero.
    for (auto [argb, kept] : {std::pair{0x00000000u, false}, {0x01000000u, true}, {0xFFFFFFFFu, true}}) {
        target();
        context->clear(0, 0, 0, 0, 1, 0);
        // With colour writes off, the first pass can leave its trace only in the stencil, so any
        // colour found later comes from the second pass.
        context->setColorMask(false, false, false, false);
        context->setStencilReferenceValue(1);
        // Fragments that survive write the reference value 1. Discarded ones write nothing and
        // leave the 0 from the clear.
        context->setStencilActions(2, Context3DCompareMode::ALWAYS, Context3DStencilAction::SET);
        mask->matrix_->value = identity();
        mask->position_->useArray_ = true;
        mask->textureCoord_->value = valuesOf<double>({0.5, 0.5});
        mask->texture_->input = texel(argb);
        draw(*mask, [&] { mask->update_(); });

        // The mask shader was made the current one by the draw helper and must be dropped before a
        // program without a Shader object takes over.
        context->state_->shader = nullptr;
        context->setProgram(colour);
        context->flushGLProgram_();
        context->setColorMask(true, true, true, true);
        // The reference is still 1, so the red quad passes only where the mask pass wrote to the
        // stencil.
        context->setStencilActions(2, Context3DCompareMode::EQUAL);
        quad(-1, -1, 1, 1);
        context->drawTriangles(indices);
        EXPECT_EQ(pixel(8, 8), kept ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 0, 0})) << std::hex << argb;
        context->setStencilActions();
    }
    // The opaque bitmap of bitmap masks is never discarded.
    EXPECT_EQ(_internal::Context3DMaskShader::opaqueBitmapData()->getPixel32(0, 0), static_cast<int32_t>(0xFF000000));
}

// ---- Buffered draws

TEST_F(ShaderGlTest, BufferedDrawUploadsOneBlockAndLeavesBindingsTrue) {
    auto g = attach(rt::make<GraphicsShader>());
    // Alpha is 1 here and goes into the buffer as 1. The half alpha in the result can therefore
    // only come from the override.
    quadValues(*g, texel(0xFF00FF00), 1, false, {1, 1, 1, 1}, {0, 0, 0, 0});
    auto buffer = rt::make<ShaderBuffer>();
    buffer->update(g.get());
    // Overrides have to be added after update, which resets their count to zero.
    buffer->addFloatOverride(rt::String("kite_Alpha"), valuesOf<double>({0.5}));
    const Pixel p = draw(*g, [&] { g->updateFromBuffer_(buffer.get(), 0, 4); });
    expectNear(p, {0, 128, 0, 128}, 1, "green at half alpha");
    ASSERT_NE(buffer->paramDataBuffer, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    // The context keeps its own record of the bound array buffer. It is compared with what GL
    // itself answers, since the buffered upload binds a buffer of its own.
    EXPECT_EQ(static_cast<GLuint>(bound), context->contextState_->currentGLArrayBuffer_);

    // A slot that the parameters switched off is still enabled and pointed by setVertexBufferAt.
    g->updateFromBuffer_(buffer.get(), 0, 4);
    // One alpha value is a constant, so the update just before has switched off the array at this
    // location.
    const int32_t slot = g->alpha_->index;
    quad(-1, -1, 1, 1);
    context->setVertexBufferAt(slot, vertices, 0, 1);
    GLint enabled = 0, source = 0;
    // GL is asked directly, because the context's own records could agree with each other and
    // still be wrong.
    glGetVertexAttribiv(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(static_cast<GLuint>(slot), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(static_cast<GLuint>(source), vertices->id_);

    // Enabling, updating and disabling leaves GL without error; disposing deletes the buffer.
    g->disable_();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Kept aside because dispose sets the field to zero, and the name is still needed to ask GL
    // whether the buffer is gone.
    const auto name = buffer->paramDataBuffer;
    buffer->dispose();
    EXPECT_EQ(buffer->paramDataBuffer, 0u);
    EXPECT_FALSE(gl->isBuffer(name));
}

}  // namespace
}  // namespace kite::display
