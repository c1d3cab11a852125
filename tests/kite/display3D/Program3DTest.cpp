/*
 * Puts Program3D through a real GL context on its two routes: byte code that carries GLSL text,
 * sent with upload, and plain sources, sent with uploadSources. The checks look at attribute
 * slots, register maps, sampler units and the exact GL calls a flush records. In the dirty-mark
 * test the program is first set on the context and flushed once, so that what is recorded later
 * comes from the new marks alone. The last tests follow the GL objects to their deletion and try
 * UniformMap on hand-made uniforms, without a program.
 */
#include "kite/display3D/Program3D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "kite/display3D/GpuFixture.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/Context3DProgramType.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/UniformMap.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/errors/Error.h"

namespace kite::display3D {
namespace {

using testing::call;
using testing::GL;

struct Program3DTest : testing::GpuFixture {
    // An AGAL program from byte code in the converter's GLSL form.
    rt::Ref<Program3D> agal(const std::string& vertex, const std::string& fragment) {
        auto p = context->createProgram();
        p->upload(glslCode(vertex), glslCode(fragment));
        return p;
    }
    // For tests that look at the vertex side alone. It states its float precision because GLSL ES
    // gives fragment shaders no default one.
    static constexpr const char* kFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
};

TEST_F(Program3DTest, AgalAttributesBindByTheirNumber) {
    // The numbers have gaps on purpose: a linker free to choose could pack the three into 0, 1 and
    // 2. All three are used in the sum, since an unused attribute may be dropped and then has no
    // location.
    auto p = agal("attribute vec4 va0; attribute vec4 va2; attribute vec4 va11;\nuniform vec4 vcPositionScale;\n"
                  "void main() { gl_Position = (va0 + va2 + va11) * vcPositionScale; }\n",
                  kFragment);
    for (auto [name, slot] : {std::pair{"va0", 0}, {"va2", 2}, {"va11", 11}})
        EXPECT_EQ(gl->getAttribLocation(p->glProgram_, name), slot) << name;
    EXPECT_EQ(p->getAttributeIndex("va11"), 11);
    // A register prefix without a number counts as register 0; a name with an unknown prefix gives
    // -1.
    EXPECT_EQ(p->getConstantIndex("fc"), 0);
    EXPECT_EQ(p->getConstantIndex("xc3"), -1);
    ASSERT_TRUE(p->agalPositionScale_);
}

TEST_F(Program3DTest, UniformsFollowTheirRegisters) {
    // The vertex registers in use are 2 to 5 for the matrix, 6 and 7 for the pair and 9 for the
    // last vector, which leaves 8 as a hole.
    auto p = agal("attribute vec4 va0;\nuniform mat4 vc2; uniform vec4 vc6[2]; uniform vec4 vc9;\n"
                  "void main() { gl_Position = vc2 * va0 + vc6[0] + vc6[1] + vc9; }\n",
                  "precision mediump float;\nuniform vec4 fc2[3]; uniform sampler2D sampler3; uniform sampler2D "
                  "sampler3_alpha;\nuniform bool sampler3_alphaEnabled;\nvarying vec4 v0;\nvoid main() { "
                  "gl_FragColor = fc2[0] + fc2[1] + fc2[2] + texture2D(sampler3, vec2(0.0)) + "
                  "(sampler3_alphaEnabled ? texture2D(sampler3_alpha, vec2(0.0)) : vec4(0.0)); }\n");
    auto& vertex = *p->agalVertexUniformMap_;
    // The table reaches up to the last register in use, 9, hence ten entries. Each register of a
    // wide uniform points to that uniform, so 5 finds the matrix that starts at 2, and the hole at
    // 8 holds null.
    EXPECT_EQ(vertex.registerLookup_.size(), 10u);
    EXPECT_EQ(vertex.registerLookup_[5]->name, "vc2");
    EXPECT_EQ(vertex.registerLookup_[7]->name, "vc6");
    EXPECT_EQ(vertex.registerLookup_[8], nullptr);
    auto& fragment = *p->agalFragmentUniformMap_;
    // The samplers and the bool are kept out of the constant map; just the vec4 array is left in
    // it.
    ASSERT_EQ(fragment.uniforms_.size(), 1u);
    EXPECT_EQ(fragment.uniforms_[0]->name, "fc2");
    EXPECT_EQ(fragment.uniforms_[0]->regIndex, 2);
    EXPECT_EQ(fragment.uniforms_[0]->regCount, 3);
    ASSERT_EQ(p->agalAlphaSamplerUniforms_.size(), 1u);
    // An alpha sampler sits four units above its plain one, 3 + 4 = 7. The usage mask below has
    // the plain sampler's bit alone, 1 << 3 = 8.
    EXPECT_EQ(p->agalAlphaSamplerUniforms_[0]->regIndex, 7);
    EXPECT_EQ(p->agalSamplerUsageMask_, 8);
    // The list is indexed by sampler number, so its size must be known to pass 3 before entry 3 is
    // read.
    ASSERT_GT(p->agalAlphaSamplerEnabled_.size(), 3u);
    EXPECT_TRUE(p->agalAlphaSamplerEnabled_[3]);

    // After a flush only the marked uniforms go, each with one call from its first register.
    context->setProgram(p);
    context->flushGLProgram_();
    p->flush_();
    auto& calls = record();
    // Registers 5 to 8: the last row of vc2, both of vc6 and the hole. vc9 stays unmarked.
    p->markDirty_(true, 5, 4);
    p->flush_();
    int32_t mat = vertex.registerLookup_[2]->location, pair = vertex.registerLookup_[6]->location;
    // A partly marked uniform is sent whole. The offsets count floats, four to a register: vc2
    // starts at 2 * 4 = 8 and vc6 at 6 * 4 = 24.
    EXPECT_EQ(calls, (std::vector<std::string>{call("uniformMatrix4fv", mat, 1, false, "float 8"),
                                               call("uniform4fv", pair, 2, "float 24")}));
    calls.clear();
    p->flush_();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Program3DTest, RegisterArraysStopAtTheLastRegister) {
    // Sixteen registers from 120 would end at 135, past the last one, 127. The uniform keeps its
    // declared count of 16, but the upload is cut to 128 - 120 = 8 vectors, from float 120 * 4 =
    // 480.
    auto p = agal("attribute vec4 va0;\nuniform vec4 vc120[16];\nvoid main() { gl_Position = va0 + vc120[0] + "
                  "vc120[15]; }\n",
                  kFragment);
    context->setProgram(p);
    auto& calls = record();
    context->flushGLProgram_();
    p->flush_();
    auto u = p->agalVertexUniformMap_->uniforms_[0];
    EXPECT_EQ(u->regCount, 16);
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("uniform4fv", u->location, 8, "float 480")), calls.end());
}

TEST_F(Program3DTest, AlphaSamplersReadTheirOwnUnits) {
    auto p = agal("attribute vec4 va0;\nvoid main() { gl_Position = va0; }\n",
                  "precision mediump float;\nuniform sampler2D sampler3; uniform sampler2D sampler3_alpha;\n"
                  "void main() { gl_FragColor = texture2D(sampler3, vec2(0.0)) + texture2D(sampler3_alpha, "
                  "vec2(0.0)); }\n");
    // Recording starts ahead of enable_, which is where the sampler units are set. Left alone,
    // both samplers would read unit 0, the value GL gives them at link time.
    auto& calls = record();
    p->enable_();
    int32_t plain = gl->getUniformLocation(p->glProgram_, "sampler3");
    int32_t alpha = gl->getUniformLocation(p->glProgram_, "sampler3_alpha");
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("uniform1i", plain, 3)), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), call("uniform1i", alpha, 7)), calls.end());
}

TEST_F(Program3DTest, GlslSourcesCompileOnceAndKeepThePreludeFirst) {
    auto p = context->createProgram(1);
    const char* vertex = "attribute vec4 kite_Position;\nattribute vec2 kite_TextureCoord;\nuniform mat4 "
                         "kite_Matrix;\nuniform lowp vec4 kite_Colour;\nvarying vec2 uv;\nvoid main() { uv = "
                         "kite_TextureCoord; gl_Position = kite_Matrix * kite_Position + kite_Colour; }\n";
    const char* fragment = "varying vec2 uv;\nuniform sampler2D kite_Texture;\nvoid main() { gl_FragColor = "
                           "texture2D(kite_Texture, uv); }\n";
    auto& calls = record();
    p->uploadSources(vertex, fragment);
    // The same sources again: the count below spans both uploads, so a second compile would make
    // it 2.
    p->uploadSources(vertex, fragment);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), call("createShader", GL::VERTEX_SHADER)), 1);
    EXPECT_EQ(p->getAttributeIndex("kite_Position"), 0);
    EXPECT_GE(p->getConstantIndex("kite_Matrix"), 0);
    // A sampler is not a constant, so it has no constant index even though the shader uses it.
    EXPECT_EQ(p->getConstantIndex("kite_Texture"), -1);
    // A precision word scans as the type: the name recorded is the type word after it.
    EXPECT_NE(std::find(p->glslUniformNames_.begin(), p->glslUniformNames_.end(), rt::String("vec4")),
              p->glslUniformNames_.end());
    EXPECT_TRUE(p->glVertexSource_.view().starts_with(Program3D::prelude_));

    // GLSL wants #version ahead of everything but comments and white space, so behind the prelude
    // it fails to compile. The joined source is stored before the throw and can still be read.
    auto versioned = context->createProgram(1);
    EXPECT_THROW(versioned->uploadSources("#version 100\nvoid main() { gl_Position = vec4(0.0); }\n",
                                          "void main() { gl_FragColor = vec4(1.0); }\n"),
                 rt::Thrown);
    EXPECT_TRUE(versioned->glVertexSource_.view().starts_with(std::string(Program3D::prelude_) + "#version 100"));
}

TEST_F(Program3DTest, DeclarationScanTable) {
    // The scan works on plain text. Two spaces after the keyword hide a declaration (b), a keyword
    // inside a longer word still matches (xuniform), and an array size is not part of the name. A
    // match uses up its words, so a doubled keyword yields one pair and never reaches e.
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> found;
    } cases[] = {
        {"uniform vec4 a; uniform  vec4 b; uniform mat4 gl_X;", {{"vec4", "a"}, {"mat4", "gl_X"}}},
        {"uniform lowp vec4 c;", {{"lowp", "vec4"}}},
        {"xuniform vec2 d_1[3];", {{"vec2", "d_1"}}},
        {"uniform vec4", {}},
        {"uniform uniform vec4 e;", {{"uniform", "vec4"}}},
    };
    for (auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (auto& d : Program3D::scanDeclarations_(c.text, "uniform")) got.emplace_back(d.type, d.name);
        EXPECT_EQ(got, c.found) << c.text;
    }
}

TEST_F(Program3DTest, BadShadersReportTheLogAndSource) {
    auto p = context->createProgram(1);
    try {
        // The vertex shader is valid, so the error has to come from the fragment stage.
        p->uploadSources("void main() { gl_Position = vec4(0.0); }\n", "void main() { nonsense; }\n");
        FAIL() << "no error";
    } catch (const rt::Thrown& t) {
        std::string text = t.what();
        EXPECT_NE(text.find("Error compiling fragment shader\n"), std::string::npos);
        EXPECT_NE(text.find("nonsense"), std::string::npos);
    }
}

TEST_F(Program3DTest, DisposeDeletesTheProgram) {
    auto p = colourProgram("1.0, 1.0, 1.0, 1.0");
    auto program = p->glProgram_;
    ASSERT_TRUE(gl->isProgram(program));
    p->dispose();
    EXPECT_FALSE(gl->isProgram(program));
}

TEST_F(Program3DTest, DroppedWithoutDisposeItsGLObjectsGoAtTheNextClear) {
    auto p = colourProgram("1.0, 1.0, 1.0, 1.0");
    // The names are copied out first, since p is gone by the time they are checked.
    const auto program = p->glProgram_;
    const GLuint shaders[] = {p->glVertexShader_, p->glFragmentShader_};
    auto& calls = record();
    p = nullptr;
    EXPECT_TRUE(calls.empty()) << "where the last reference goes, nothing is sent to GL";
    EXPECT_TRUE(gl->isProgram(program));
    // The deletion waits for this clear. GL keeps a deleted shader alive while it is attached to a
    // program, so the shader checks also need the program gone.
    context->clear();
    EXPECT_FALSE(gl->isProgram(program));
    for (GLuint s : shaders) EXPECT_FALSE(glIsShader(s)) << s;
}

TEST_F(Program3DTest, UniformMapMarksEachUniformOnce) {
    auto make = [&](const char* name, int32_t index, int32_t count) {
        auto u = rt::make<Uniform>(context.get());
        u->name = name;
        u->regIndex = index;
        u->regCount = count;
        return u;
    };
    // Given out of order; the map sorts by first register, so vc0 (0 to 3), vc4 and vc5 become
    // entries 0, 1 and 2.
    UniformMap map({make("vc5", 5, 1), make("vc0", 0, 4), make("vc4", 4, 1)});
    EXPECT_EQ(map.uniforms_[0]->name, "vc0");
    map.flush();
    // Registers 3 to 12: the range begins on the last register of vc0 and runs past the end of the
    // map, which is allowed.
    map.markDirty(3, 10);
    EXPECT_TRUE(map.uniforms_[0]->isDirty && map.uniforms_[1]->isDirty && map.uniforms_[2]->isDirty);
    map.flush();
    map.markDirty(INT32_MIN, 2);  // registers below 0 hold nothing
    // Register 2 lies inside vc0, so a mark in the middle is enough to find it, and vc4 is left
    // alone.
    map.markDirty(2, 1);
    EXPECT_TRUE(map.uniforms_[0]->isDirty);
    EXPECT_FALSE(map.uniforms_[1]->isDirty);
}

}  // namespace
}  // namespace kite::display3D
