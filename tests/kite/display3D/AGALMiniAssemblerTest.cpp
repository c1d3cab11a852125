/*
 * Holds the assembler to exact output: source text goes into assemble, and the bytes that come
 * back are compared as hex strings. After the 7-byte header an instruction takes 24 bytes: 4 for
 * the opcode, 4 for the destination and 8 for each of two sources, the second of which may be a
 * sampler. Failures are read from `error`, from the emptied array and from the captured standard
 * output. The opcode, register and sampler tables are static, and the ranges read from the
 * register table depend on the latest initregmap.
 */
#include <gtest/gtest.h>

#include <string>

#include "kite/KiteTest.h"
#include "kite/display3D/AGALTestSupport.h"
#include "kite/utils/AGALMiniAssembler.h"
#include "kite/utils/_AGALMiniAssembler/OpCode.h"
#include "kite/utils/_AGALMiniAssembler/Register.h"
#include "kite/utils/_AGALMiniAssembler/Sampler.h"
#include "kite/utils/_Dictionary/HashMaps.h"
#include "runtime/Array.h"
#include "runtime/Type.h"

namespace kite::utils {
namespace {

using display3D::testing::hexOf;
using _AGALMiniAssembler::OpCode;
using _AGALMiniAssembler::Register;
using _AGALMiniAssembler::Sampler;

struct AGALMiniAssemblerTest : KiteTest {
    rt::Ref<AGALMiniAssembler> assembler;
    void SetUp() override {
        KiteTest::SetUp();
        assembler = rt::make<AGALMiniAssembler>();
    }
    // The bytes after the 7-byte header.
    std::string tokens(const char* mode, const char* source, int32_t version = 1) {
        auto code = assembler->assemble(mode, source, version);
        EXPECT_EQ(assembler->error.view(), "") << source;
        return hexOf(*code, 7);
    }
    template <class T>
    static T* record(const rt::Ref<_Dictionary::StringMap>& map, const char* key) {
        return dynamic_cast<T*>(map->get(rt::Dynamic(rt::String(key))).asObject());
    }
};

TEST_F(AGALMiniAssemblerTest, FixedProgramsAssembleToTheirBytes) {
    // In the first token 18 is m44, and 00 00 0F 03 is index 0, the full mask and register type 3.
    // Each source has swizzle E4, binary 11 10 01 00, which is .xyzw with two bits per component
    // from the low end. mov has one source, so its last 8 bytes are zero.
    auto vertex = assembler->assemble("vertex", "m44 op, va0, vc0\nmov v0, va1");
    EXPECT_EQ(hexOf(*vertex),
              "A0 01 00 00 00 A1 00 "
              "18 00 00 00 00 00 0F 03 00 00 00 E4 00 00 00 00 00 00 00 E4 01 00 00 00 "
              "00 00 00 00 00 00 0F 04 01 00 00 E4 00 00 00 00 00 00 00 00 00 00 00 00");
    // The header's last byte is 01 for a fragment program. 2d, nearest and nomip set no bits, so
    // the sampler shows just its index 0 and type 05.
    auto fragment = assembler->assemble("fragment", "tex ft1, v0, fs0 <2d,nearest,nomip>\nmov oc, ft1");
    EXPECT_EQ(hexOf(*fragment),
              "A0 01 00 00 00 A1 01 "
              "28 00 00 00 01 00 0F 02 00 00 00 E4 04 00 00 00 00 00 00 00 05 00 00 00 "
              "00 00 00 00 00 00 0F 03 01 00 00 E4 02 00 00 00 00 00 00 00 00 00 00 00");
    // The array is left positioned at its end, so reading it from the start needs the position set
    // back first.
    EXPECT_EQ(vertex->position, vertex->length);
    // agalcode is the array of the latest call, the same object that was returned and not a copy.
    EXPECT_EQ(assembler->agalcode.get(), fragment.get());
}

TEST_F(AGALMiniAssemblerTest, OperandsEncodeTheirFields) {
    // In the relative row .xy repeats y, so the swizzle is 0 + (1 << 2) + (1 << 4) + (1 << 6) = 84
    // = 0x54, and 01 80 is 0x8001 stored low byte first: y plus bit 15. In the full sampler row
    // the last byte 12 holds linear and miplinear, and 13 holds repeat in its high half and
    // centroid + single = 1 + 2 in its low half. The mask .xw is 1 + 8 = 09.
    struct Case {
        const char* mode;
        const char* source;
        int32_t version;
        int32_t from, count;  // the bytes looked at, counted from the first token
        const char* bytes;
    } cases[] = {
        // Relative source: index 1, offset 3, swizzle .xyyy, type 1, index type 0, select y with bit 15.
        {"vertex", "mov vt0, vc[va1.y+3].xy", 1, 8, 8, "01 00 03 54 01 00 01 80"},
        // Every sampler field, the special flags added up, the bias byte -0.5 * 8.
        {"fragment", "tex ft0, v0, fs0 <cube,linear,repeat,miplinear,centroid,single,-0.5>", 1, 16, 8,
         "00 00 FC 00 05 10 13 12"},
        // A later option of the same field replaces the earlier one.
        {"fragment", "tex ft0, v0, fs0 <linear,nearest>", 1, 20, 4, "05 00 00 00"},
        {"fragment", "tex ft0, v0, fs0 <repeat,clamp,centroid,ignoresampler>", 1, 20, 4, "05 00 05 00"},
        {"fragment", "tex ft0, v0, fs3", 1, 16, 8, "03 00 00 00 05 00 00 00"},
        // Bias byte: the low 8 bits of trunc(bias * 8); 16 wraps to 128, not a number gives 0.
        {"fragment", "tex ft0, v0, fs0 <16>", 1, 18, 1, "80"},
        {"fragment", "tex ft0, v0, fs0 <nan>", 1, 18, 1, "00"},
        {"fragment", "tex ft0, v0, fs0 <1e300>", 1, 18, 1, "00"},
        // No destination: an empty destination word, then the two sources.
        {"vertex", "ife vt0, vc0", 2, 0, 24,
         "1C 00 00 00 00 00 00 00 00 00 00 E4 02 00 00 00 00 00 00 E4 01 00 00 00"},
        {"vertex", "els", 2, 0, 24, "20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        // Destination mask bits; a source swizzle repeats its last component.
        {"vertex", "mov vt2.xw, va0.zyx", 1, 4, 8, "02 00 09 02 00 00 00 06"},
        // An upper-case mask is no mask.
        {"vertex", "mov vt0.XY, va0", 1, 4, 4, "00 00 0F 02"},
        // Aliases name their record's register type.
        {"fragment", "mov od, fi1", 2, 4, 12, "00 00 0F 06 01 00 00 E4 04 00 00 00"},
    };
    for (const Case& c : cases) {
        auto code = assembler->assemble(c.mode, c.source, c.version);
        EXPECT_EQ(assembler->error.view(), "") << c.source;
        EXPECT_EQ(hexOf(*code, 7 + c.from, c.count), c.bytes) << c.source;
    }
}

TEST_F(AGALMiniAssemblerTest, LinesThatAreNoInstructionAreSkipped) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(tokens("vertex", "\r\n// only a remark\n  \nMOV vt0, va0\nab\nmov vt0, va0 // copy\r\n"),
              "00 00 00 00 00 00 0F 02 00 00 00 E4 00 00 00 00 00 00 00 00 00 00 00 00");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[kite.utils.AGALMiniAssembler] WARNING: warning: bad line 4: MOV vt0, va0"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("bad line 5"), std::string::npos) << out;

    // An empty source still yields the header and counts as success, unlike an error, which leaves
    // length 0.
    auto empty = assembler->assemble("vertex", "");
    EXPECT_EQ(hexOf(*empty), "A0 01 00 00 00 A1 00");
    EXPECT_EQ(assembler->error.view(), "");
}

TEST_F(AGALMiniAssemblerTest, DebuggingLogsRecordsTokensAndADump) {
    auto debugging = rt::make<AGALMiniAssembler>(true);
    debugging->verbose = true;
    ::testing::internal::CaptureStdout();
    debugging->assemble("vertex", "mov vt0, vc[va1.y+3].xy");
    std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* line : {
             "[kite.utils.AGALMiniAssembler] [OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]\n",
             "[kite.utils.AGALMiniAssembler] emit opcode=[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]\n",
             "[kite.utils.AGALMiniAssembler] IS REL\n",
             "[kite.utils.AGALMiniAssembler] RELATIVE: type=0==va sel=1==.y idx=1 offset=3\n",
             "[kite.utils.AGALMiniAssembler]   emit argcode=[Register name=\"vc\", longName=\"vertex constant\", "
             "emitCode=1, range=127, flags=66][1][84]\n",
             "[kite.utils.AGALMiniAssembler] generated bytecode:\n A0010000 00A10000 00000000 000F0201\n "
             "00035401 00018000 00000000 000000\n",
             "[kite.utils.AGALMiniAssembler] AGALMiniAssembler.assemble time: ",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(AGALMiniAssemblerTest, ErrorsEmptyTheArrayAndNameTheLine) {
    std::string tooMany;
    // This is one instruction over the limit of 4096; counted from 0, the line that fails is 4096.
    for (int i = 0; i < 4097; ++i) tooMany += "mov vt0, va0\n";
    // The limit in a message is the range plus one: fs8 is refused because the indexes run from 0
    // to 7, and fd has range -1 in version 1, so its limit is 0 and even a plain fd fails. The
    // brackets repeat the digits as written: none for fd, and in full for the huge va index, which
    // must not wrap to a small one.
    struct Case {
        const char* mode;
        std::string source;
        int32_t version;
        std::string error;
    } cases[] = {
        {"fragment", "tex ft0, v0, fs8", 1, "error: register operand 2 (8) index exceeds limit of 8.\n  at line 0 tex ft0, v0, fs8"},
        {"fragment", "mov ft0, fc0\nmov fd, ft0", 1, "error: register operand 0 () index exceeds limit of 0.\n  at line 1 mov fd, ft0"},
        {"vertex", "  ife vt0, vc0", 1, "error: opcode requires version 2.\n  at line 0   ife vt0, vc0"},
        {"vertex", "kil vt0", 1, "error: opcode is only allowed in fragment programs.\n  at line 0 kil vt0"},
        {"fragment", "mov oc, vc0", 1, "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov oc, vc0"},
        {"vertex", "mov vc[va0.x].x, vt0", 1, "error: relative can not be destination\n  at line 0 mov vc[va0.x].x, vt0"},
        {"VERTEX", "mov vt0, va0", 1, "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"VERTEX\".\n  at line 0 mov vt0, va0"},
        {"vertex", tooMany, 1, "error: too many opcodes. maximum is 4096.\n  at line 4096 mov vt0, va0"},
        {"vertex", "mov vt0", 1, "error: wrong number of operands. found 1 but expected 2.\n  at line 0 mov vt0"},
        {"vertex", "mov vt0, vp0", 1, "error: could not find register name for operand 1 (vp0).\n  at line 0 mov vt0, vp0"},
        {"vertex", "mov vt0, va99999999999999999999", 1,
         "error: register operand 1 (99999999999999999999) index exceeds limit of 8.\n  at line 0 mov vt0, va99999999999999999999"},
        {"vertex", "mov vt0, vc[vp0.x]", 1, "error: bad index register\n  at line 0 mov vt0, vc[vp0.x]"},
        {"vertex", "mov vt0, vc[va0]", 1, "error: bad index register select\n  at line 0 mov vt0, vc[va0]"},
        {"fragment", "mov ft0, ft[ft0.x]", 1, "error: wrong number of operands. found 3 but expected 2.\n  at line 0 mov ft0, ft[ft0.x]"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        auto code = assembler->assemble(c.mode, c.source, c.version);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(assembler->error.view(), c.error) << c.source.substr(0, 40);
        // Length 0 means even the header is gone, also when, as in the fd case, an earlier line
        // had assembled.
        EXPECT_EQ(code->length, 0) << c.source.substr(0, 40);
        EXPECT_NE(out.find("[kite.utils.AGALMiniAssembler] " + c.error), std::string::npos) << out.substr(0, 200);
    }
    // Version 2 holds a depth output.
    tokens("fragment", "mov fd, ft0", 2);
}

TEST_F(AGALMiniAssemblerTest, TablesHoldTheirRows) {
    auto& ops = AGALMiniAssembler::OPMAP->entries();
    EXPECT_EQ(ops.size(), 41u);
    for (const char* absent : {"ieg", "iel", "ted", "MOV", "Tex"}) EXPECT_EQ(ops.count(rt::String(absent)), 0u) << absent;
    EXPECT_EQ(record<OpCode>(AGALMiniAssembler::OPMAP, "tex")->toString().view(),
              "[OpCode name=\"tex\", numRegister=3, emitCode=40, flags=40]");
    EXPECT_EQ(AGALMiniAssembler::SAMPLEMAP->entries().size(), 27u);

    // Versions 0 and 3 give the same wide ranges, while ignoring the limits gives 1024 in each row
    // that does so, even for fd in version 1.
    struct Range {
        int32_t version;
        bool ignoreLimits;
        const char* name;
        int32_t range;
    } ranges[] = {{0, false, "va", 15}, {3, false, "va", 15}, {0, false, "fc", 199}, {3, false, "fc", 199},
                  {1, false, "fc", 27}, {2, false, "vc", 249}, {1, false, "fd", -1}, {1, true, "fd", 1024},
                  {2, true, "va", 1024}, {1, true, "iid", 1024}};
    for (const Range& r : ranges) {
        assembler->initregmap(r.version, r.ignoreLimits);
        EXPECT_EQ(record<Register>(AGALMiniAssembler::REGMAP, r.name)->range, r.range) << r.name << " " << r.version;
    }
    // The last row left 1024 in the shared table; the version 1 limits must be back before the
    // ranges below are read.
    assembler->initregmap(1, false);
    Register* op = record<Register>(AGALMiniAssembler::REGMAP, "op");
    // An alias is the same record under a second key, so op prints the name vo.
    EXPECT_EQ(op, record<Register>(AGALMiniAssembler::REGMAP, "vo"));
    EXPECT_EQ(op->toString().view(), "[Register name=\"vo\", longName=\"vertex output\", emitCode=3, range=0, flags=65]");
    // The range of -1 is printed as unsigned: 2^32 - 1 = 4294967295.
    EXPECT_EQ(record<Register>(AGALMiniAssembler::REGMAP, "fd")->toString().view(),
              "[Register name=\"fd\", longName=\"fragment depth output\", emitCode=6, range=4294967295, flags=33]");
    for (const char* alias : {"v", "i", "fi"}) EXPECT_EQ(record<Register>(AGALMiniAssembler::REGMAP, alias)->emitCode, 4u);
}

TEST_F(AGALMiniAssemblerTest, RecordsAndConstantsByName) {
    auto sampler = rt::Type::createInstance("kite.utils._AGALMiniAssembler.Sampler",
                                            std::vector<rt::Dynamic>{rt::String("linear"), 28, 1});
    EXPECT_EQ(sampler->toString().view(), "[Sampler name=\"linear\", flag=\"28\", mask=1]");
    // The mask goes in as a floating-point number, since 4294967295 does not fit a signed 32-bit
    // integer; it must come out whole and not as -1.
    auto full = rt::Type::createInstance("kite.utils._AGALMiniAssembler.Sampler",
                                         std::vector<rt::Dynamic>{rt::String("x"), 0, 4294967295.0});
    EXPECT_EQ(full->toString().view(), "[Sampler name=\"x\", flag=\"0\", mask=4294967295]");
    auto blank = rt::Type::createInstance("kite.utils._AGALMiniAssembler.OpCode");
    EXPECT_EQ(blank->toString().view(), "[OpCode name=\"\", numRegister=0, emitCode=0, flags=0]");

    const char* cls = "kite.utils.AGALMiniAssembler";
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(cls)));
    struct Constant {
        const char* name;
        rt::Dynamic value;
    } constants[] = {{"MOV", rt::String("mov")},   {"IID", rt::String("iid")},  {"D2", rt::String("2d")},
                     {"D3", rt::String("3d")},     {"IEG", rt::String("ieg")},  {"REPEAT_U_CLAMP_V", rt::String("repeat_u_clamp_v")},
                     {"MAX_OPCODES", 4096},        {"OP_VERSION2", 256},        {"REG_VERT", 64},
                     {"SAMPLER_FILTER_SHIFT", 28}, {"FRAGMENT", rt::String("fragment")}};
    // Both sides are compared as text, so strings and numbers share one check.
    for (const Constant& k : constants) EXPECT_EQ(rt::Reflect::field(c, k.name).toString(), k.value.toString()) << k.name;

    auto byName = display3D::testing::callStatic(cls, "match", {rt::String("a1 b22 c"), rt::String("\\d*"), rt::String("")});
    // Empty matches step on by one, so the walk ends.
    auto* found = byName.as<rt::Array>().get();
    ASSERT_NE(found, nullptr);
    std::vector<std::string> texts;
    for (const rt::Dynamic& d : found->items) texts.emplace_back(d.toString().view());
    // The pattern matches nothing at a, then 1, nothing at the space and at b, then 22, and
    // nothing at the second space, at c and at the end: eight entries.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "1", "", "", "22", "", "", ""}));
}

}  // namespace
}  // namespace kite::utils
