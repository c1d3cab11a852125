// Converted programs on the real GL (Mesa): every translated opcode compiles and links, one-statement
// fragment programs draw their expected bytes, and the context's fixed programs draw a texture exactly.
// The GL calls here are the raw library's, an oracle independent of the context's own GL layer.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kite/Classes.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "plat/app/ShellFixture.h"

namespace kite::display3D::_internal {
namespace {

// SetUp makes a real context current and binds a 2 x 2 RGBA target, the tests link and draw
// through the helpers below, and TearDown frees the GL objects. Draws and reads must stay within 2
// x 2 pixels.
struct AGALGlTest : plat::testing::ShellFixture {
    rt::Ref<plat::ui::Window> window;

    void SetUp() override {
        ShellFixture::SetUp();
        kite::registerClasses();
        window = open();
        ASSERT_TRUE(window->backend_->useHardware);
        window->backend_->render();  // makes its GL context current
        // The profile is static and outlives a test, so it is set anew for each one; a test that
        // changes it leaves nothing behind for the next in this fixture.
        AGALConverter::limitedProfile = true;
        // The window's buffer may have no alpha: draw into a small RGBA target of our own.
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
        glGenFramebuffers(1, &target_);
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    void TearDown() override {
        // The GL objects go before the window is let go, since deleting them needs the context
        // made current in SetUp.
        for (GLuint p : programs_) glDeleteProgram(p);
        if (buffer_) glDeleteBuffers(1, &buffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &target_);
        glDeleteRenderbuffers(1, &colour_);
        window = nullptr;
        ShellFixture::TearDown();
    }

    // Assembles AGAL text, then converts the bytes to GLSL. The check on the assembler's error
    // does not stop the function: on a bad source the test is marked failed and the conversion
    // still runs on the array that came back.
    static std::string glsl(const char* mode, const char* source, AGALConverter::SamplerStates* states = nullptr) {
        utils::AGALMiniAssembler assembler;
        auto code = assembler.assemble(mode, source);
        EXPECT_EQ(assembler.error.view(), "") << source;
        return AGALConverter::convertToGLSL(*code, states).str();
    }
    // Returns the shader whether or not it compiled; a caller learns of a failure from the link
    // status or from `log`, which stays untouched on success.
    static GLuint compile(GLenum kind, const std::string& text, std::string& log) {
        GLuint shader = glCreateShader(kind);
        const char* s = text.c_str();
        glShaderSource(shader, 1, &s, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
            log += buffer;
            // The GLSL text follows the driver's message, so a failure shows what was compiled.
            log += "\n" + text;
        }
        return shader;
    }
    // The linked program of the two AGAL sources, attribute n bound to location n; 0 with `log` filled when
    // either text does not compile or the pair does not link.
    GLuint link(const char* vertex, const char* fragment, std::string& log) {
        // Neither result is checked here: a program with an uncompiled shader does not link, so
        // the status query below catches that too, and `log` already holds the compile message.
        GLuint v = compile(GL_VERTEX_SHADER, glsl("vertex", vertex), log);
        GLuint f = compile(GL_FRAGMENT_SHADER, glsl("fragment", fragment), log);
        GLuint program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        // Locations take effect at the next link, so they are bound before it. drawQuad feeds
        // locations 0 and 1 by number; binding a name the program does not use does no harm.
        for (GLuint n = 0; n < 2; ++n) glBindAttribLocation(program, n, ("va" + std::to_string(n)).c_str());
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
            log += buffer;
            glDeleteProgram(program);
            return 0;
        }
        programs_.push_back(program);
        return program;
    }

    // Draws two triangles over the whole w x h viewport: va0 the clip-space corner, va1 its (u, v) with v = 0
    // at the bottom row, every position scaled by 1.
    void drawQuad(GLuint program, int w, int h) {
        // Each vertex is eight floats, four for va0 and four for va1: the last one is position (1,
        // 1, 0, 1) with (u, v) = (1, 1).
        const float quad[] = {-1, -1, 0, 1, 0, 0, 0, 0, 1, -1, 0, 1, 1, 0, 0, 0, -1, 1, 0, 1, 0, 1, 0, 0,
                              -1, 1,  0, 1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, 0, 0, 1,  1, 0, 1, 1, 1, 0, 0};
        if (!buffer_) glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        for (GLuint n = 0; n < 2; ++n) {
            glEnableVertexAttribArray(n);
            // With a buffer bound, the pointer is a byte offset into it: va0 starts at 0 and va1
            // at 16, and a vertex takes 8 * 4 = 32 bytes.
            glVertexAttribPointer(n, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(static_cast<uintptr_t>(n * 16)));
        }
        glUseProgram(program);
        // Uniforms are zero after a link, and a zero scale would shrink the quad to nothing. The
        // call acts on the program in use, so it follows glUseProgram.
        glUniform4f(glGetUniformLocation(program, "vcPositionScale"), 1, 1, 1, 1);
        glViewport(0, 0, w, h);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    // Rows come bottom first. A row is 4 * w bytes, a multiple of the default pack alignment of 4,
    // so there is no padding between rows: 2 x 2 gives 16 bytes.
    static std::vector<uint8_t> read(int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    std::vector<GLuint> programs_;
    GLuint buffer_ = 0;
    GLuint target_ = 0, colour_ = 0;
};

// v0 carries (u, v, 0, 0) to the fragment program.
constexpr const char* kPassVertex = "mov op, va0\nmov v0, va1";

TEST_F(AGALGlTest, EveryTranslatedOpcodeCompilesAndLinks) {
    struct Case {
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"mov vt0, va0", nullptr},           {"add vt0, va0, va1", nullptr},     {"sub vt0, va0, va1", nullptr},
        {"mul vt0, va0, va1", nullptr},      {"div vt0, va0, va1", nullptr},     {"rcp vt0, va0", nullptr},
        {"rcp vt0.x, va0", nullptr},         {"min vt0, va0, va1", nullptr},     {"max vt0, va0, va1", nullptr},
        {"frc vt0, va0", nullptr},           {"sqt vt0, va0", nullptr},          {"rsq vt0, va0", nullptr},
        {"pow vt0, va0, va1", nullptr},      {"log vt0, va0", nullptr},          {"exp vt0, va0", nullptr},
        {"nrm vt0, va0", nullptr},           {"sin vt0, va0", nullptr},          {"cos vt0, va0", nullptr},
        {"crs vt0.xyz, va0, va1", nullptr},  {"dp3 vt0, va0, va1", nullptr},     {"dp4 vt0, va0, va1", nullptr},
        {"abs vt0, va0", nullptr},           {"neg vt0, va0", nullptr},          {"sat vt0, va0", nullptr},
        {"m33 vt0.xyz, va0, vc0", nullptr},  {"m44 vt0, va0, vc0", nullptr},     {"m34 vt0.xyz, va0, vc0", nullptr},
        {"m34 vt0, va0, vc0", nullptr},      {"sge vt0, va0, va1", nullptr},     {"slt vt0, va0, va1", nullptr},
        {"seq vt0, va0, va1", nullptr},      {"sne vt0, va0, va1", nullptr},
        // Row forms: the matrix was read as vectors before.
        {"mov vt1, vc4\nm33 vt0.xyz, va0, vc4", nullptr},
        {"mov vt1, vc4\nm44 vt0, va0, vc4", nullptr},
        {"mov vt1, vc4\nm34 vt0.xyz, va0, vc4", nullptr},
        {"mov vt0, vc[va1.x+4]", nullptr},
        // Values of fixed size written to fewer components.
        {"crs vt0.xy, va0, va1", nullptr},
        {"m33 vt0.x, va0, vc0", nullptr},
        {"m44 vt0.yw, va0, vc0", nullptr},
        {"mov vt1, vc4\nm33 vt0.xz, va0, vc4", nullptr},
        {"mov vt1, vc4\nm44 vt0.xyz, va0, vc4", nullptr},
        {"mov vt1, vc4\nm34 vt0.y, va0, vc4", nullptr},
        {nullptr, "tex ft0.xy, v0, fs0 <2d,linear>"},
        {nullptr, "tex ft0.z, v0, fs1 <cube,dxt5>"},
        {nullptr, "kil v0"},
        {nullptr, "kil ft0.x"},
        {nullptr, "tex ft0, v0, fs0 <2d,linear>"},
        {nullptr, "tex ft0, v0, fs0 <cube,linear>"},
        {nullptr, "tex ft0, v0, fs1 <2d,dxt5>"},
        {nullptr, "tex ft0, v0, fs1 <cube,dxt5>"},
        {nullptr, "mul ft0, v0, fc0\nm44 ft1, ft0, fc1"},
    };
    for (const Case& c : cases) {
        // A vertex case gets its temporary copied to op, so the statement's result is used.
        // Nothing is drawn, so components that a write to .xy leaves unset do not matter.
        std::string vertex = c.vertex ? std::string(c.vertex) + "\nmov op, vt0\nmov v0, va1" : kPassVertex;
        std::string fragment = c.fragment ? std::string(c.fragment) + "\nmov oc, v0" : "mov oc, v0";
        // In a fragment program the same statement reads varyings and constants.
        std::string log;
        EXPECT_NE(link(vertex.c_str(), fragment.c_str(), log), 0u) << vertex << "\n" << fragment << "\n" << log;
    }
    // Unlike the fragment cases above, these pass their result to oc, so the temporary is read as
    // well as written.
    for (const char* op : {"mov ft0, v0", "add ft0, v0, fc0", "rcp ft0, v0", "crs ft0.xyz, v0, fc0",
                           "dp3 ft0, v0, fc0", "m33 ft0.xyz, v0, fc0", "m44 ft0, v0, fc0", "m34 ft0.xyz, v0, fc0",
                           "sge ft0, v0, fc0", "nrm ft0, v0", "pow ft0, v0, fc0"}) {
        std::string fragment = std::string(op) + "\nmov oc, ft0";
        std::string log;
        EXPECT_NE(link(kPassVertex, fragment.c_str(), log), 0u) << fragment << "\n" << log;
    }
}

TEST_F(AGALGlTest, FragmentStatementsDrawTheirValues) {
    // Colours become bytes as round(c * 255). For frc, 1.25 leaves 0.25, which is 63.75 and so 64,
    // and -0.25 - floor(-0.25) = 0.75 is 191.25 and so 191. For sge, 0.5 against 0.6 gives 0. In
    // the m34 row ft0.w comes from fc1.w = 1, hence the alpha of 255.
    struct Case {
        const char* fragment;
        std::array<float, 4> fc0, fc1;
        std::array<uint8_t, 4> pixel;
    } cases[] = {
        {"sat oc, fc0", {1.5f, -0.5f, 0.25f, 1}, {}, {255, 0, 64, 255}},
        {"sge oc, fc0, fc1", {0.5f, 0.5f, 0.2f, 1}, {0.5f, 0.6f, 0.1f, 1}, {255, 0, 255, 255}},
        {"slt oc, fc0, fc1", {0.5f, 0.5f, 0.2f, 0}, {0.5f, 0.6f, 0.1f, 1}, {0, 255, 0, 255}},
        {"min oc, fc0, fc1", {0.5f, 0.25f, 1, 1}, {0.75f, 0.125f, 0, 1}, {128, 32, 0, 255}},
        {"frc oc, fc0", {1.25f, 2.5f, -0.25f, 3}, {}, {64, 128, 191, 0}},
        // kil of a negative component drops the fragment: the clear colour stays.
        {"kil fc0.y\nmov oc, fc1", {0, -1, 0, 0}, {1, 1, 1, 1}, {10, 20, 30, 40}},
        {"kil fc0.y\nmov oc, fc1", {0, 1, 0, 0}, {1, 1, 1, 1}, {255, 255, 255, 255}},
        // m34 in its matrix form: x, y, z of the vector times the matrix; w left as cleared.
        {"m34 ft0, fc0, fc4\nmov ft0.w, fc1\nmov oc, ft0", {0.5f, 0.25f, 1, 1}, {0, 0, 0, 1}, {128, 64, 255, 255}},
    };
    for (const Case& c : cases) {
        std::string log;
        GLuint program = link(kPassVertex, c.fragment, log);
        ASSERT_NE(program, 0u) << c.fragment << "\n" << log;
        glUseProgram(program);
        glUniform4fv(glGetUniformLocation(program, "fc0"), 1, c.fc0.data());
        // A case that does not use fc1 or fc4 gets location -1 for it, and the GL ignores a value
        // set there.
        glUniform4fv(glGetUniformLocation(program, "fc1"), 1, c.fc1.data());
        const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "fc4"), 1, GL_FALSE, identity);
        // Each n / 255 comes back as byte n, so a dropped fragment reads 10, 20, 30, 40, a colour
        // that no drawn case gives.
        glClearColor(10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawQuad(program, 1, 1);
        auto rgba = read(1, 1);
        EXPECT_EQ((std::array<uint8_t, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}), c.pixel) << c.fragment;
    }
}

TEST_F(AGALGlTest, AnOpenGLESContextSetsTheProfileOnce) {
    // With the profile emptied, the next conversion has to find it from the current context.
    AGALConverter::limitedProfile.reset();
    std::string text = glsl("vertex", "mov op, va0");
    EXPECT_EQ(AGALConverter::limitedProfile, true);
    EXPECT_EQ(text.substr(0, 35), "// AGAL vertex shader\n#version 100\n");
    AGALConverter::limitedProfile = false;  // set by an application: kept, and the GL refuses that text
    std::string log;
    compile(GL_VERTEX_SHADER, glsl("vertex", "mov op, va0"), log);
    // compile adds the text to `log` on failure alone, so finding the version line proves both
    // that false was kept and that the GL refused it.
    EXPECT_NE(log.find("#version 120"), std::string::npos);
}

TEST_F(AGALGlTest, FixedProgramsDrawATextureToItsTexels) {
    std::string log;
    GLuint program = link("m44 op, va0, vc0\nmov v0, va1", "tex ft1, v0, fs0 <2d,nearest,nomip>\nmov oc, ft1", log);
    ASSERT_NE(program, 0u) << log;
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and would not give its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUseProgram(program);
    const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "vc0"), 1, GL_FALSE, identity);
    glUniform1i(glGetUniformLocation(program, "sampler0"), 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(program, 2, 2);
    auto rgba = read(2, 2);
    glDeleteTextures(1, &texture);
    // Pixel centres fall on texel centres: the lower left one has (u, v) = (0.25, 0.25), the
    // middle of texel 0. The upload and the read both start at the row of v = 0, so the bytes keep
    // their order.
    EXPECT_EQ(rgba, std::vector<uint8_t>(std::begin(texels), std::end(texels)));
}

}  // namespace
}  // namespace kite::display3D::_internal
