// The converter and the assembler on the GPU context: the profile read from the context's GL interface,
// once, and programs assembled straight onto a context.
#include <gtest/gtest.h>

#include <algorithm>

#include "kite/display3D/AGALTestSupport.h"
#include "kite/display3D/GpuFixture.h"
#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/utils/AGALMiniAssembler.h"

namespace kite::display3D::_internal {
namespace {

using testing::GL;
using testing::failureOf;

struct AGALContextTest : testing::GpuFixture {
    static std::string header(const char* source = "mov op, va0") {
        utils::AGALMiniAssembler assembler;
        std::string text(AGALConverter::convertToGLSL(*assembler.assemble("vertex", source), nullptr).view());
        // The first line is 21 characters plus its newline, so the version line starts at 22;
        // subtracting 22 from the next newline's position gives its length.
        return text.substr(22, text.find('\n', 22) - 22);  // the line after "// AGAL vertex shader\n"
    }
};

TEST_F(AGALContextTest, TheProfileIsReadFromTheContextOnce) {
    // The profile is static and outlives a test, so it has to be unset before the first conversion
    // for the context to be asked at all.
    AGALConverter::limitedProfile.reset();
    auto& calls = record();
    EXPECT_EQ(header(), "#version 100");
    EXPECT_EQ(header("mov op, va1"), "#version 100");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), testing::call("getParameter", GL::VERSION)), 1);
    EXPECT_EQ(AGALConverter::limitedProfile, true);

    struct Case {
        const char* version;
        const char* header;
    } cases[] = {{"WebGL 1.0", "#version 100"}, {"OpenGL ES 2.0 (WebGL 1.0)", "#version 100"},
                 {"4.6.0 NVIDIA 535.0", "#version 120"}, {"", "#version 120"}};
    for (const Case& c : cases) {
        // Without this reset the first case's profile would be kept and the later version strings
        // never read.
        AGALConverter::limitedProfile.reset();
        gl->fakeParameters_[GL::VERSION] = rt::Dynamic(rt::String(c.version));
        EXPECT_EQ(header(), c.header) << c.version;
    }
    gl->fakeParameters_.clear();
    // The context alone would give version 100, as at the start of the test, so 120 here shows
    // that a value already set wins over it.
    AGALConverter::limitedProfile = false;
    EXPECT_EQ(header(), "#version 120");
}

TEST_F(AGALContextTest, AssembledProgramsUploadToTheContext) {
    utils::AGALMiniAssembler assembler;
    auto program = assembler.assemble2(*context, 1, "m44 op, va0, vc0\nmov v0, va1",
                                       "tex ft1, v0, fs3 <2d,linear,repeat>\nmov oc, ft1");
    ASSERT_TRUE(program);
    EXPECT_NE(program->glProgram_, 0u);
    // States are indexed by sampler register, so reading fs3 needs at least four entries; the
    // assertion stops the test before the lookups below could run past the end.
    ASSERT_GE(program->samplerStates_.size(), 4u);
    EXPECT_EQ(program->samplerStates_[3]->filter, 4);
    EXPECT_EQ(program->samplerStates_[3]->wrap, 2);

    // A failed assembly hands its empty array on; the upload then runs out of bytes.
    ::testing::internal::CaptureStdout();
    // The vertex half is valid for version 1 and only the fragment half fails, since ife needs
    // version 2. The assembler reports this on stdout, hence the capture, while the exception
    // comes from the upload.
    auto f = failureOf([&] { assembler.assemble2(*context, 1, "mov op, va0", "ife ft0, fc0"); });
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.name, "EOFError");
    EXPECT_NE(out.find("error: opcode requires version 2."), std::string::npos) << out;
    EXPECT_EQ(assembler.agalcode->length, 0);
}

}  // namespace
}  // namespace kite::display3D::_internal
