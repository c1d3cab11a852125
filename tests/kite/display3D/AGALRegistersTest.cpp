/*
 * Checks how packed AGAL register words turn into GLSL text, sampler states and variable
 * declarations. Small packers build a word from its fields, the register types parse it, and the
 * results are compared with the expected GLSL. Words that must be refused go through failureOf,
 * which turns the thrown error into a name and a message to compare. The last test feeds parsed
 * registers to a RegisterMap, where the order of the add calls matters because a later use of a
 * register is checked against an earlier one.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/AGALTestSupport.h"
#include "kite/display3D/_internal/RegisterMap.h"

namespace kite::display3D::_internal {
namespace {

using _AGALConverter::DestRegister;
using _AGALConverter::ProgramType;
using _AGALConverter::RegisterUsage;
using _AGALConverter::SamplerRegister;
using _AGALConverter::SourceRegister;
using testing::failureOf;

constexpr auto V = ProgramType::VERTEX;
constexpr auto F = ProgramType::FRAGMENT;

// The number starts at bit 0, the write mask at bit 16 and the type at bit 24. Nothing is masked
// here, so an oversized field would run into its neighbour. destField(0, 5, 2) gives 0x02050000;
// mask 5 sets the bits of x and z, hence vt0.xz.
uint32_t destField(uint32_t n, uint32_t mask, uint32_t type) { return n | mask << 16 | type << 24; }
// The arguments are 64 bits wide because several are shifted by 32 or more, which is undefined for
// a 32-bit value. The swizzle s holds two bits per component, lowest first: 228 is 11 10 01 00, so
// x, y, z, w, and 27 is 00 01 10 11, so w, z, y, x. With d set the read is indirect: itype, n and
// q pick the index register and its component, and o is the base.
uint64_t sourceField(uint64_t n, uint64_t s, uint64_t type, uint64_t o = 0, uint64_t itype = 0, uint64_t q = 0,
                     uint64_t d = 0) {
    return n | o << 16 | s << 24 | type << 32 | itype << 40 | q << 48 | d << 63;
}
// The type is fixed at 5, the sampler type. From bit 48 on, s, w, m and f lie four bits apart, so
// each must stay within 15 or it changes the next one.
uint64_t samplerField(uint64_t n, uint64_t b, uint64_t f, uint64_t m, uint64_t w, uint64_t s = 0, uint64_t t = 0) {
    return n | b << 16 | uint64_t{5} << 32 | t << 40 | s << 48 | w << 52 | m << 56 | f << 60;
}

using AGALRegistersTest = KiteTest;

// A full mask or the full identity swizzle prints no suffix. The last argument of
// SourceRegister::parse picks the wanted components: of swizzle 27, mask 1 leaves w and mask 0
// leaves no suffix. An offset is added to a constant's number, 3 + 2 giving vc5, but goes inside
// the brackets of an indirect read, and gl_Position ignores it.
TEST_F(AGALRegistersTest, RegistersAreWrittenAsGLSL) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {DestRegister::parse(destField(0, 15, 2), V).toGLSL().str(), "vt0"},
        {DestRegister::parse(destField(0, 5, 2), V).toGLSL().str(), "vt0.xz"},
        {DestRegister::parse(destField(0, 5, 2), V).toGLSL(false).str(), "vt0"},
        {DestRegister::parse(destField(0, 10, 2), V).getWriteMask().str(), ".yw"},
        {DestRegister::parse(destField(0, 0, 2), V).getWriteMask().str(), "."},
        {DestRegister::parse(destField(0, 3, 3), V).toGLSL().str(), "gl_Position.xy"},
        {DestRegister::parse(destField(0, 15, 3), F).toGLSL().str(), "gl_FragColor"},
        {SourceRegister::parse(sourceField(1, 228, 1), F, 15).toGLSL().str(), "fc1"},
        {SourceRegister::parse(sourceField(1, 228, 1), F, 7).toGLSL().str(), "fc1.xyz"},
        {SourceRegister::parse(sourceField(1, 0, 1), F, 15).toGLSL().str(), "fc1.xxxx"},
        {SourceRegister::parse(sourceField(1, 27, 1), F, 15).toGLSL().str(), "fc1.wzyx"},
        {SourceRegister::parse(sourceField(1, 27, 1), F, 1).toGLSL().str(), "fc1.w"},
        {SourceRegister::parse(sourceField(1, 27, 1), F, 0).toGLSL().str(), "fc1"},
        {SourceRegister::parse(sourceField(1, 27, 1), F, 15).toGLSL(false).str(), "fc1"},
        {SourceRegister::parse(sourceField(3, 0x55, 5), F, 3).toGLSL().str(), "sampler3"},
        {SourceRegister::parse(sourceField(3, 228, 1), V, 15).toGLSL(true, 2).str(), "vc5"},
        {SourceRegister::parse(sourceField(3, 228, 1), F, 15).toGLSL(true, 2).str(), "fc5"},
        {SourceRegister::parse(sourceField(3, 0, 3), V, 1).toGLSL(true, 2).str(), "gl_Position"},
        {SourceRegister::parse(sourceField(2, 228, 1, 4, 0, 1, 1), V, 15).toGLSL().str(), "vc4[ int(va2.y) +0]"},
        {SourceRegister::parse(sourceField(0, 228, 0, 0, 0, 0, 1), V, 15).toGLSL(true, 3).str(), "va0[ int(va0.x) +3]"},
        {SamplerRegister::parse(samplerField(3, 0, 0, 0, 0), F).toGLSL().str(), "sampler3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);

    // Each word has a type with no GLSL name. The third is refused for its index type, 6, although
    // its own type 1 is valid. In the fourth, OR-ing 6 onto the packed 5 gives type 7, not 6.
    for (auto write : std::initializer_list<std::function<void()>>{
             [] { DestRegister::parse(destField(0, 15, 6), F).toGLSL(); },
             [] { SourceRegister::parse(sourceField(0, 228, 7), F, 15).toGLSL(); },
             [] { SourceRegister::parse(sourceField(0, 228, 1, 0, 6, 0, 1), V, 15).toGLSL(); },
             [] { SamplerRegister::parse(samplerField(0, 0, 0, 0, 0) | uint64_t{6} << 32, F).toGLSL(); }}) {
        auto f = failureOf(write);
        EXPECT_EQ(f.name, "IllegalOperationError");
        EXPECT_EQ(f.message, "Invalid data!");
    }
}

TEST_F(AGALRegistersTest, SamplerFieldsGiveSamplerStates) {
    // The bias is a signed byte in eighths: 248 is -8, so -1.0, and the 8 further down gives 1.0.
    auto state = SamplerRegister::parse(samplerField(1, 248, 1, 2, 1, 5, 2), F).toSamplerState();
    EXPECT_EQ(state->lodBias, -1.0);
    EXPECT_EQ(state->filter, 4);     // linear
    EXPECT_EQ(state->mipfilter, 0);  // mip linear
    EXPECT_EQ(state->wrap, 2);       // repeat
    EXPECT_TRUE(state->centroid);
    EXPECT_TRUE(state->ignoreSampler);
    EXPECT_TRUE(state->textureAlpha);
    EXPECT_FALSE(state->mipmapGenerated);
    // Zero selectors are choices too: filter 0 gives 5, mip filter 0 gives 2 and wrap 0 gives 0.
    // The s of 2 sets neither flag, while the 5 above, bits 1 and 4, sets both centroid and
    // ignoreSampler.
    state = SamplerRegister::parse(samplerField(0, 8, 0, 0, 0, 2), F).toSamplerState();
    EXPECT_EQ(state->lodBias, 1.0);
    EXPECT_EQ(state->filter, 5);
    EXPECT_EQ(state->mipfilter, 2);
    EXPECT_EQ(state->wrap, 0);
    EXPECT_FALSE(state->centroid || state->ignoreSampler || state->textureAlpha);

    // Anisotropic filters, mip 3 and the mixed wraps are refused, naming the setting, its code and the
    // sampler; the filter is looked at first.
    const std::pair<uint64_t, const char*> refused[] = {
        {samplerField(0, 0, 2, 0, 0), "Unsupported filter 2 of sampler 0"},
        {samplerField(1, 0, 0, 3, 0), "Unsupported mip filter 3 of sampler 1"},
        {samplerField(7, 0, 0, 0, 2), "Unsupported wrap 2 of sampler 7"},
        {samplerField(0, 0, 0, 0, 3), "Unsupported wrap 3 of sampler 0"},
        {samplerField(0, 0, 15, 15, 15), "Unsupported filter 15 of sampler 0"},
    };
    for (const auto& [field, message] : refused) {
        // A plain variable for the lambda, since a structured binding cannot be captured before
        // C++20.
        const uint64_t bits = field;
        auto f = failureOf([&] { SamplerRegister::parse(bits, F).toSamplerState(); });
        EXPECT_EQ(f.name, "IllegalOperationError");
        EXPECT_EQ(f.message, message);
    }
}

TEST_F(AGALRegistersTest, RegisterMapDeclaresByTypeThenNumber) {
    RegisterMap map;
    auto source = [](uint64_t n, uint64_t type) { return SourceRegister::parse(sourceField(n, 228, type), V, 15); };
    // The registers go in unsorted; the declarations below must come out by type and then by
    // number.
    for (auto [n, type] : {std::pair{3, 1}, {1, 0}, {0, 1}, {0, 4}, {0, 0}}) map.addSR(source(n, type), RegisterUsage::VECTOR_4);
    map.addDR(DestRegister::parse(destField(1, 15, 2), V), RegisterUsage::VECTOR_4);
    map.addDR(DestRegister::parse(destField(0, 15, 3), V), RegisterUsage::VECTOR_4);
    map.addSR(source(0, 1), RegisterUsage::VECTOR_4);  // again, the same usage: nothing new
    // Five sources and two destinations. Only five of them show in the text below: vt1 is a local,
    // printed by toGLSL(true), and gl_Position is built into GLSL, so it needs no declaration.
    EXPECT_EQ(map.mEntries.size(), 7u);
    EXPECT_EQ(map.toGLSL(false).str(),
              "attribute vec4 va0;\nattribute vec4 va1;\nuniform vec4 vc0;\nuniform vec4 vc3;\nvarying vec4 v0;\n");
    EXPECT_EQ(map.toGLSL(true).str(), "\tvec4 vt1;\n");

    auto f = failureOf([&] { map.addSR(source(0, 1), RegisterUsage::MATRIX_4_4); });
    EXPECT_EQ(f.name, "IllegalOperationError");
    EXPECT_EQ(f.message, "Cannot use register in multiple ways yet (mat4/vec4)");
    // The refused use must leave the first entry as it was.
    EXPECT_EQ(map.getUsage(1, "vc0", 0), RegisterUsage::VECTOR_4);

    RegisterMap other;
    auto indirect = SourceRegister::parse(sourceField(2, 228, 1, 4, 0, 1, 1), V, 15);
    EXPECT_EQ(other.getRegisterUsage(indirect), RegisterUsage::VECTOR_4_ARRAY);
    // One indirect read makes two entries: its index register va2 and the array vc4. The array
    // stays vec4[128] although MATRIX_4_4 is passed, and the offset 2 does not move it. The direct
    // constant added next does move, from 4 to vc6.
    other.addSR(indirect, RegisterUsage::MATRIX_4_4, 2);
    other.addSR(SourceRegister::parse(sourceField(4, 228, 1), V, 15), RegisterUsage::VECTOR_4, 2);
    other.addSaR(SamplerRegister::parse(samplerField(2, 0, 0, 0, 0), F), RegisterUsage::SAMPLER_2D_ALPHA);
    EXPECT_EQ(other.toGLSL(false).str(),
              "attribute vec4 va2;\nuniform vec4 vc4[128];\nuniform vec4 vc6;\n"
              "uniform sampler2D sampler2;\nuniform sampler2D sampler2_alpha;\nuniform bool sampler2_alphaEnabled;\n");
    EXPECT_EQ(other.getUsage(1, "vc9", 9), RegisterUsage::UNUSED);
    EXPECT_EQ(RegisterMap().toGLSL(false).str(), "");

    RegisterMap odd;
    // Entered through add, without a parsed register, with a type above the 0 to 5 used elsewhere
    // in this test.
    odd.add(6, "x", 0, RegisterUsage::VECTOR_4);
    EXPECT_EQ(failureOf([&] { odd.toGLSL(false); }).message, "");
    EXPECT_EQ(odd.toGLSL(true).str(), "");
}

}  // namespace
}  // namespace kite::display3D::_internal
