#include <gtest/gtest.h>

#include <string>

#include "kite/KiteTest.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/AGALTestSupport.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "runtime/Array.h"

namespace kite::display3D::_internal {
namespace {

using testing::bytesOf;
using testing::failureOf;

constexpr const char* kHeader100 =
    "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n"
    "#endif\n";

struct AGALConverterTest : KiteTest {
    rt::Ref<utils::ByteArrayData> assemble(const char* mode, const char* source, bool ignoreLimits = false) {
        utils::AGALMiniAssembler assembler;
        auto code = assembler.assemble(mode, source, 1, ignoreLimits);
        EXPECT_EQ(assembler.error.view(), "") << source;
        return code;
    }
    std::string convert(const char* mode, const char* source, AGALConverter::SamplerStates* states = nullptr) {
        return AGALConverter::convertToGLSL(*assemble(mode, source), states).str();
    }
    static std::string between(const std::string& text, std::string_view from, std::string_view to) {
        size_t b = text.find(from);
        if (b == std::string::npos) return "(missing " + std::string(from) + ")";
        b += from.size();
        return text.substr(b, text.find(to, b) - b);
    }
};

TEST_F(AGALConverterTest, ProgramsBecomeWholeShaders) {
    AGALConverter::limitedProfile = true;
    EXPECT_EQ(convert("vertex", "m44 op, va0, vc0\nmov v0, va1"),
              std::string("// AGAL vertex shader\n") + kHeader100 +
                  "attribute vec4 va0;\nattribute vec4 va1;\nuniform mat4 vc0;\nvarying vec4 v0;\n"
                  "uniform vec4 vcPositionScale;\nvoid main() {\n\tgl_Position = va0 * vc0; // m44\n"
                  "\tv0 = va1; // mov\n\tgl_Position *= vcPositionScale;\n}\n");
    EXPECT_EQ(convert("fragment", "tex ft1, v0, fs0 <2d,nearest,nomip>\nmov oc, ft1"),
              std::string("// AGAL fragment shader\n") + kHeader100 +
                  "varying vec4 v0;\nuniform sampler2D sampler0;\nvoid main() {\n\tvec4 ft1;\n"
                  "\tft1 = texture2D(sampler0, v0.xy); // tex\n\tgl_FragColor = ft1; // mov\n}\n");
    EXPECT_EQ(convert("vertex", ""), std::string("// AGAL vertex shader\n") + kHeader100 +
                                         "uniform vec4 vcPositionScale;\nvoid main() {\n"
                                         "\tgl_Position *= vcPositionScale;\n}\n");
    EXPECT_EQ(convert("fragment", ""), std::string("// AGAL fragment shader\n") + kHeader100 + "void main() {\n}\n");
}

TEST_F(AGALConverterTest, TokensBecomeStatements) {
    AGALConverter::limitedProfile = true;
    struct Case {
        const char* mode;
        const char* source;
        const char* body;           // the lines after "void main() {\n" and the temporaries
        const char* declarations;   // the lines before "void main"; null: not checked
    } cases[] = {
        {"vertex", "mov vt0.xy, va1", "\tvt0.xy = va1.xy; // mov\n", nullptr},
        {"vertex", "mov vt0, va1.yxzw", "\tvt0 = va1.yxzw; // mov\n", nullptr},
        {"vertex", "rcp vt0, va0", "\tvt0 = vec4(1) / va0; // rcp\n", nullptr},
        {"vertex", "rcp vt0.x, va0", "\tvt0.x = 1.0 / va0.x; // rcp\n", nullptr},
        {"vertex", "rcp vt0, vc[va0.x+2]", "\tvt0 = 1.0 / vc2[ int(va0.x) +0]; // rcp\n",
         "attribute vec4 va0;\nuniform vec4 vc2[128];\n"},
        {"vertex", "dp3 vt0, va0, va1", "\tvt0 = vec4(dot(vec3(va0.xyz), vec3(va1.xyz))).xyzw; // dp3\n", nullptr},
        {"vertex", "dp4 vt0.x, va0, va1", "\tvt0.x = vec4(dot(vec4(va0), vec4(va1))).x; // dp4\n", nullptr},
        {"vertex", "crs vt0.xyz, va0, va1", "\tvt0.xyz = cross(vec3(va0.xyz), vec3(va1.xyz)); // crs\n", nullptr},
        // A value of fixed size written to fewer components: they are picked from it.
        {"vertex", "crs vt0.xy, va0, va1", "\tvt0.xy = cross(vec3(va0.xyz), vec3(va1.xyz)).xy; // crs\n", nullptr},
        {"vertex", "m33 vt0.x, va0, vc0", "\tvt0.x = (va0.xyz * mat3(vc0)).x; // m33\n", nullptr},
        {"vertex", "m44 vt0.yw, va0, vc0", "\tvt0.yw = (va0 * vc0).yw; // m44\n", nullptr},
        {"vertex", "mov vt1, vc4\nm44 vt0.xyz, va0, vc4",
         "\tvt1 = vc4; // mov\n\tvt0.xyz = vec4(dot(va0,vc4), dot(va0,vc5), dot(va0,vc6), dot(va0,vc7)).xyz; // m44\n",
         nullptr},
        {"fragment", "tex ft0.xy, v0, fs0", "\tft0.xy = texture2D(sampler0, v0.xy).xy; // tex\n", nullptr},
        {"vertex", "sge vt0.xy, va0, va1", "\tvt0.xy = vec4(greaterThanEqual(va0, va1)).xy; // ste\n", nullptr},
        {"vertex", "sat vt0, va0", "\tvt0 = clamp(va0, 0.0, 1.0); // saturate\n", nullptr},
        {"vertex", "neg vt0, va0", "\tvt0 = -va0; // neg\n", nullptr},
        {"vertex", "m44 op, va0, vc0", "\tgl_Position = va0 * vc0; // m44\n",
         "attribute vec4 va0;\nuniform mat4 vc0;\n"},
        {"vertex", "mov vt0, vc0\nm44 op, va0, vc0",
         "\tvt0 = vc0; // mov\n\tgl_Position = vec4(dot(va0,vc0), dot(va0,vc1), dot(va0,vc2), dot(va0,vc3)); // m44\n",
         "attribute vec4 va0;\nuniform vec4 vc0;\nuniform vec4 vc1;\nuniform vec4 vc2;\nuniform vec4 vc3;\n"},
        {"vertex", "mov vt0, vc4\nm33 vt1.xyz, va0, vc4",
         "\tvt0 = vc4; // mov\n\tvt1.xyz = vec3(dot(va0.xyz,vc4.xyz), dot(va0.xyz,vc5.xyz),dot(va0.xyz,vc6.xyz)); // m33\n",
         nullptr},
        {"vertex", "m33 vt1.xyz, va0, vc4", "\tvt1.xyz = va0.xyz * mat3(vc4); // m33\n", nullptr},
        // A vec4 times the matrix, its x, y and z written.
        {"vertex", "m34 vt0, va0, vc0", "\tvt0.xyz = (va0 * vc0).xyz; // m34\n", nullptr},
        {"vertex", "mov vt1, vc0\nm34 vt0, va0, vc0",
         "\tvt1 = vc0; // mov\n\tvt0.xyz = vec3(dot(va0,vc0), dot(va0,vc1),dot(va0,vc2)); // m34\n", nullptr},
        {"fragment", "kil ft0.x", "\tif (any(lessThan(ft0.xxxx, vec4(0)))) discard;\n", ""},
        {"fragment", "tex ft0, v0, fs1 <cube,compressedalpha>",
         "\tif (sampler1_alphaEnabled) {\n"
         "\t\tft0 = vec4(textureCube(sampler1, v0.xyz).xyz, textureCube(sampler1_alpha, v0.xyz).x); // tex + alpha\n"
         "\t} else {\n\t\tft0 = textureCube(sampler1, v0.xyz); // tex\n\t}\n",
         "varying vec4 v0;\nuniform samplerCube sampler1;\nuniform samplerCube sampler1_alpha;\n"
         "uniform bool sampler1_alphaEnabled;\n"},
        {"fragment", "tex ft0, v0, fs2 <2d,dxt5>",
         "\tif (sampler2_alphaEnabled) {\n"
         "\t\tft0 = vec4(texture2D(sampler2, v0.xy).xyz, texture2D(sampler2_alpha, v0.xy).x); // tex + alpha\n"
         "\t} else {\n\t\tft0 = texture2D(sampler2, v0.xy); // tex\n\t}\n",
         nullptr},
        {"fragment", "tex ft0, v0, fs0 <cube>", "\tft0 = textureCube(sampler0, v0.xyz); // tex\n", nullptr},
        // A three-dimensional read writes an empty statement and declares no sampler.
        {"fragment", "tex ft0, v0, fs0 <3d>", "\t\n", "varying vec4 v0;\n"},
    };
    for (const Case& c : cases) {
        std::string text = convert(c.mode, c.source);
        std::string afterMain = text.substr(text.find("void main() {\n") + 14);
        size_t firstStatement = 0;
        while (afterMain.compare(firstStatement, 6, "\tvec4 ") == 0) firstStatement = afterMain.find('\n', firstStatement) + 1;
        std::string body = afterMain.substr(firstStatement);
        body.resize(body.size() - 2);  // "}\n"
        if (std::string_view(c.mode) == "vertex") body.resize(body.size() - 33);  // the position scale line
        EXPECT_EQ(body, c.body) << c.source;
        if (c.declarations) {
            std::string head = between(text, "#endif\n", "void main() {");
            if (std::string_view(c.mode) == "vertex") head.resize(head.size() - 30);
            EXPECT_EQ(head, c.declarations) << c.source;
        }
    }
}

TEST_F(AGALConverterTest, BadByteCodeIsRefused) {
    AGALConverter::limitedProfile = true;
    std::string header = "A0 01 00 00 00 A1 00 ";
    std::string zeros20 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    struct Case {
        rt::Ref<utils::ByteArrayData> code;
        const char* name;
        std::string message;
    } cases[] = {
        {bytesOf("00 01 00 00 00 A1 00"), "IllegalOperationError", "Magic value must be 0xA0, may not be AGAL"},
        {bytesOf("A0 02 00 00 00 A1 00"), "IllegalOperationError", "Version must be 1"},
        {bytesOf("A0 01 00 00 00 A2 00"), "IllegalOperationError", "Shader type ID must be 0xA1"},
        {bytesOf(header + "1A 00 00 00 " + zeros20), "IllegalOperationError", "Opcode 26"},
        {bytesOf(header + "22 00 00 00 " + zeros20), "IllegalOperationError", "Opcode 34"},
        {bytesOf(header + "2B 00 00 00 " + zeros20), "IllegalOperationError", "Opcode 43"},
        {bytesOf(header + "2E 00 00 00 " + zeros20), "IllegalOperationError", "Opcode 46"},
        {bytesOf(header + "FF FF FF FF " + zeros20), "IllegalOperationError", "Opcode 4294967295"},
        // mov to a depth output (type 6).
        {bytesOf(header + "00 00 00 00 00 00 0F 06 00 00 00 E4 02 00 00 00 00 00 00 00 00 00 00 00"),
         "IllegalOperationError", "Invalid data!"},
        {assemble("vertex", "m44 op, va0, vc0\nmov vt0, vc0"), "IllegalOperationError",
         "Cannot use register in multiple ways yet (mat4/vec4)"},
        {assemble("vertex", "mov vt0, vc[va0.x]\nmov vt1, vc0"), "IllegalOperationError",
         "Cannot use register in multiple ways yet (mat4/vec4)"},
        {bytesOf(header + "00 00 00"), "EOFError", "End of file was encountered"},
        {bytesOf("A0 01 00"), "EOFError", "End of file was encountered"},
    };
    for (const Case& c : cases) {
        auto f = failureOf([&] { AGALConverter::convertToGLSL(*c.code, nullptr); });
        EXPECT_EQ(f.name, c.name) << c.message;
        EXPECT_EQ(f.message, c.message);
        if (f.name == "EOFError") {
            EXPECT_EQ(f.errorID, 2030);
        }
    }
}

TEST_F(AGALConverterTest, EmbeddedGLSLIsReturnedAsIs) {
    auto code = bytesOf("B0 05 00 68 65 6C 6C 6F FF");
    EXPECT_EQ(AGALConverter::convertToGLSL(*code, nullptr).view(), "hello");
    EXPECT_EQ(code->position, 8);
    EXPECT_FALSE(AGALConverter::limitedProfile.has_value());
}

TEST_F(AGALConverterTest, TexturesReportTheirSamplerStates) {
    AGALConverter::limitedProfile = true;
    AGALConverter::SamplerStates states;
    std::string text = convert("fragment",
                               "tex ft0, v0, fs2 <3d,linear,repeat,miplinear,-1>\n"
                               "tex ft1, v0, fs0 <2d,nearest>\ntex ft1, v0, fs0 <2d,linear,centroid>",
                               &states);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1], nullptr);  // never read: left as it was
    EXPECT_EQ(states[2]->filter, 4);
    EXPECT_EQ(states[2]->wrap, 2);
    EXPECT_EQ(states[2]->lodBias, -1.0);
    EXPECT_EQ(states[0]->filter, 4);  // the later read of sampler 0 wins
    EXPECT_TRUE(states[0]->centroid);
    EXPECT_NE(text.find("\n\t\n"), std::string::npos);

    // Without a list, settings no state can hold still convert.
    EXPECT_NO_THROW(convert("fragment", "tex ft0, v0, fs0 <anisotropic4x,clamp_u_repeat_v>"));
    auto f = failureOf([&] { convert("fragment", "tex ft0, v0, fs0 <anisotropic4x>", &states); });
    EXPECT_EQ(f.name, "IllegalOperationError");
    EXPECT_EQ(f.message, "Unsupported filter 3 of sampler 0");

    // By name the states travel in an array, kept also when the conversion fails later.
    auto array = rt::make<rt::Array>();
    auto code = assemble("fragment", "tex ft0, v0, fs1 <linear>\nm44 ft1, ft0, fc0\nmov ft0, fc0");
    EXPECT_EQ(failureOf([&] {
                  testing::callStatic("kite.display3D._internal.AGALConverter", "convertToGLSL",
                                      {rt::Dynamic(code), rt::Dynamic(array)});
              }).message,
              "Cannot use register in multiple ways yet (mat4/vec4)");
    ASSERT_EQ(array->length(), 2);
    EXPECT_TRUE(array->get(0).isNull());
    EXPECT_EQ(array->get(1).as<display::_internal::SamplerState>()->filter, 4);
}

TEST_F(AGALConverterTest, NumbersPastWhatTheContextHoldsAreRefused) {
    AGALConverter::limitedProfile = true;
    std::string header = "A0 01 00 00 00 A1 01 ";
    AGALConverter::SamplerStates states;
    for (std::string token : {
             // tex from sampler 8
             std::string("28 00 00 00 00 00 0F 02 00 00 00 E4 04 00 00 00 08 00 00 00 05 00 00 00"),
             // tex from sampler 65535
             std::string("28 00 00 00 00 00 0F 02 00 00 00 E4 04 00 00 00 FF FF 00 00 05 00 00 00"),
             // mov from constant 65535
             std::string("00 00 00 00 00 00 0F 02 FF FF 00 E4 01 00 00 00 00 00 00 00 00 00 00 00"),
             // add into temporary 1025
             std::string("01 00 00 00 01 04 0F 02 00 00 00 E4 01 00 00 00 00 00 00 E4 01 00 00 00"),
             // an indirect read whose index register is 2000
             std::string("00 00 00 00 00 00 0F 02 D0 07 00 E4 01 00 00 80 00 00 00 00 00 00 00 00"),
         }) {
        auto f = failureOf([&] { AGALConverter::convertToGLSL(*bytesOf(header + token), &states); });
        EXPECT_EQ(f.message, "Invalid data!") << token;
    }
    EXPECT_TRUE(states.empty());
    // The largest numbers an assembler accepts still convert.
    auto code = assemble("fragment", "tex ft1024, v1024, fs7\nmov oc, fc1024", true);
    EXPECT_NO_THROW(AGALConverter::convertToGLSL(*code, &states));
    EXPECT_EQ(states.size(), 8u);
}

// What GLSL cannot express is refused with a message that names the operand, before anything is
// recorded: a matrix whose rows pass the last register, a register in a slot that cannot hold it, an empty
// write mask or one past the components of the value, an operation of the other program kind, and sampler
// settings that no state can hold.
TEST_F(AGALConverterTest, OperandsGLSLCannotExpressAreRefused) {
    AGALConverter::limitedProfile = true;
    const std::string vertex = "A0 01 00 00 00 A1 00 ", fragment = "A0 01 00 00 00 A1 01 ";
    struct Case {
        rt::Ref<utils::ByteArrayData> code;
        const char* message;  // "" when the program converts
    } cases[] = {
        {assemble("vertex", "m44 op, va0, vc1024", true), "Matrix registers 1024 to 1027 are out of range (0 to 1024)"},
        {assemble("vertex", "m44 op, va0, vc1021", true), ""},
        // The first read of a matrix is one mat4 uniform; after a vector read of it, three rows.
        {assemble("vertex", "m33 vt0.xyz, va0, vc1022", true), "Matrix registers 1022 to 1025 are out of range (0 to 1024)"},
        {assemble("vertex", "mov vt1, vc1022\nm33 vt0.xyz, va0, vc1022", true), ""},
        {assemble("vertex", "mov vt1, vc1022\nm44 vt0, va0, vc1022", true),
         "Matrix registers 1022 to 1025 are out of range (0 to 1024)"},
        // mov sampler 3 (no component written) from sampler 0
        {bytesOf(fragment + "00 00 00 00 03 00 00 05 00 00 00 E4 05 00 00 00 00 00 00 00 00 00 00 00"),
         "Sampler register 3 cannot be a destination"},
        // mov sampler 3 with the full mask
        {bytesOf(fragment + "00 00 00 00 03 00 0F 05 00 00 00 E4 04 00 00 00 00 00 00 00 00 00 00 00"),
         "Sampler register 3 cannot be a destination"},
        // mov temporary 2 with no component written
        {bytesOf(vertex + "00 00 00 00 02 00 00 02 00 00 00 E4 00 00 00 00 00 00 00 00 00 00 00 00"),
         "Empty write mask on destination register 2"},
        {assemble("vertex", "m34 vt0.w, va0, vc0"), "Empty write mask on destination register 0 (m34 writes x, y, z)"},
        // tex with every setting bit of the sampler field set, from sampler 0
        {bytesOf(fragment + "28 00 00 00 00 00 0F 02 00 00 00 E4 04 00 00 00 00 00 00 00 05 FF FF FF"),
         "Unsupported filter 15 of sampler 0"},
        // Each slot holds only what the program may do with it there: a destination is written, a
        // source read as a value, a sampler slot holds a sampler, an index reads the constants.
        {assemble("vertex", "mov va1, vc0"), "Attribute register 1 cannot be a destination"},
        {assemble("vertex", "mov vc2, va0"), "Constant register 2 cannot be a destination"},
        {assemble("fragment", "mov v0, fc0"), "Varying register 0 cannot be written in a fragment program"},
        {assemble("vertex", "mov vt0, op"), "Output register 0 cannot be read"},
        {assemble("fragment", "mov ft0, fs1"), "Sampler register 1 cannot be read"},
        {assemble("vertex", "m44 op, va0, v2"), "Varying register 2 cannot be read as a matrix"},
        // Attributes come from the context's 16 vertex buffer slots.
        {assemble("vertex", "mov vt0, va16", true), "Attribute register 16 is out of range (0 to 15)"},
        {assemble("vertex", "mov vt0, vc[va16.x+1]", true), "Attribute register 16 is out of range (0 to 15)"},
        {assemble("vertex", "m44 op, va0, va13", true), "Matrix registers 13 to 16 are out of range (0 to 15)"},
        {assemble("vertex", "m44 op, va0, va12", true), ""},
        // tex ft0, v0, ft3 (a temporary in the sampler slot)
        {bytesOf(fragment + "28 00 00 00 00 00 0F 02 00 00 00 E4 04 00 00 00 03 00 00 00 02 00 00 00"),
         "Temporary register 3 cannot be a sampler"},
        // mov vt0, vc[op.x+0] and mov vt0, vt[va0.x+4]
        {bytesOf(vertex + "00 00 00 00 00 00 0F 02 00 00 00 E4 01 03 00 80 00 00 00 00 00 00 00 00"),
         "Output register 0 cannot be read as an index"},
        {bytesOf(vertex + "00 00 00 00 00 00 0F 02 00 00 04 E4 02 00 00 80 00 00 00 00 00 00 00 00"),
         "Temporary register 4 cannot be indexed"},
        // kil vt0 and tex vt0, va0, fs0 in a vertex program
        {bytesOf(vertex + "27 00 00 00 00 00 00 00 00 00 00 E4 02 00 00 00 00 00 00 00 00 00 00 00"),
         "kil is for fragment programs only"},
        {bytesOf(vertex + "28 00 00 00 00 00 0F 02 00 00 00 E4 00 00 00 00 00 00 00 00 05 00 00 00"),
         "tex is for fragment programs only"},
        // A value of x, y and z cannot fill w.
        {assemble("vertex", "crs vt0, va0, va1"), "Write mask .xyzw on destination register 0 reaches past the x, y, z that crs gives"},
        {assemble("vertex", "m33 vt0.yw, va0, vc0"), "Write mask .yw on destination register 0 reaches past the x, y, z that m33 gives"},
        // Found by fuzzing, all tex in a fragment program with a temporary in the sampler slot: reading
        // varyings from 43 on indexed by a varying; plain; writing the y of attribute 33 from a cube
        // "sampler" with a separate alpha texture.
        {bytesOf("A0 01 00 00 00 A1 01 28 00 00 00 01 00 0F 02 00 00 2B 00 E4 04 00 FF 00 00 00 00 32 00 00 00"),
         "Varying register 43 cannot be indexed"},
        {bytesOf("A0 01 00 00 00 A1 DA 28 00 00 00 F8 00 0F 02 40 00 00 E4 04 00 00 00 00 00 00 0F 02 00 04 00"),
         "Temporary register 0 cannot be a sampler"},
        {bytesOf(fragment + "28 00 00 00 21 00 02 00 01 00 0F 02 00 00 00 00 01 00 00 E4 02 12 00 12"),
         "Attribute register 33 cannot be a destination"},
    };
    for (const Case& c : cases) {
        AGALConverter::SamplerStates states;
        auto f = failureOf([&] { AGALConverter::convertToGLSL(*c.code, &states); });
        EXPECT_EQ(f.message, *c.message ? c.message : "(no error)");
        if (*c.message) {
            EXPECT_EQ(f.name, "IllegalOperationError") << c.message;
            EXPECT_TRUE(states.empty()) << c.message;
        }
    }
}

TEST_F(AGALConverterTest, ProfileIsFixedByTheFirstConversion) {
    // No GL context here: the version string is empty, which is neither GL ES nor WebGL.
    EXPECT_NE(convert("vertex", "").find("\n#version 120\n"), std::string::npos);
    EXPECT_EQ(AGALConverter::limitedProfile, false);
    AGALConverter::limitedProfile = true;
    EXPECT_NE(convert("vertex", "").find(kHeader100), std::string::npos);
    // The by-name static sees the same latch, and the statics reset puts it back to unset.
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.display3D._internal.AGALConverter")));
    EXPECT_EQ(rt::Reflect::field(c, "limitedProfile").toBool(), true);
    rt::Registry::reset();
    EXPECT_FALSE(AGALConverter::limitedProfile.has_value());
}

}  // namespace
}  // namespace kite::display3D::_internal
