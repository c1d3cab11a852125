/*
 * Checks two kinds of plain data against fixed expectations: the codes behind the Context3D
 * enumerations, and the values a new Context3DState starts with. The conversions are called
 * directly and then by name through reflection, where the argument arrives untyped. The state test
 * needs the GPU fixture, because it reads the live GL parameters and compares them with the record
 * after turning the record's codes into GL values.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DProfile.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/GpuFixture.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace kite::display3D {
namespace {

using testing::GL;

struct RecordsTest : KiteTest {};

TEST_F(RecordsTest, EnumerationsConvertOnlyTheirExactForms) {
    // Both sides are optional, so a refused string is a plain comparison of two empty values.
    // Matching is by exact spelling and case: "one" gives 2 while "ONE" gives nothing, and an
    // empty and a null string are refused alike.
    struct Case {
        std::optional<int32_t> code;
        std::optional<int32_t> expected;
    } cases[] = {
        {Context3DCompareMode::fromString("lessEqual"), 5},
        {Context3DCompareMode::fromString("LessEqual"), std::nullopt},
        {Context3DBlendFactor::fromString("one"), 2},
        {Context3DBlendFactor::fromString("ONE"), std::nullopt},
        {Context3DBlendFactor::fromString(""), std::nullopt},
        {Context3DBlendFactor::fromString(rt::String()), std::nullopt},
        {Context3DWrapMode::fromString("clamp_u_repeat_v"), 1},
        {Context3DWrapMode::fromString("clampURepeatV"), std::nullopt},
        {Context3DTextureFormat::fromString("bgrPacked565"), 0},
        {Context3DTextureFormat::fromString("bgra"), 1},
        {Context3DMipFilter::fromString("mipnone"), 2},
        {Context3DProfile::fromString("standard"), 3},
    };
    for (auto& c : cases) EXPECT_EQ(c.code, c.expected);
    EXPECT_EQ(Context3DTextureFormat::toString(5), "rgbaHalfFloat");
    EXPECT_TRUE(Context3DTextureFormat::toString(6).isNull());
    EXPECT_TRUE(Context3DTextureFormat::toString(std::nullopt).isNull());
    // By name a code is any whole number.
    rt::Dynamic modes(const_cast<rt::ClassInfo*>(
        rt::Registry::findClass("kite.display3D._Context3DCompareMode.Context3DCompareMode_Impl_")));
    // The code goes in as a Dynamic, so the callee has to sort out its type at run time, unlike
    // the typed calls above.
    auto byName = [&](rt::Dynamic code) {
        const rt::Dynamic args[] = {code};
        return rt::Reflect::callMethod(rt::Reflect::field(modes, "toString"), args);
    };
    EXPECT_EQ(byName(4).toString().view(), "less");
    EXPECT_EQ(byName(4.0).toString().view(), "less");
    // A fraction, two whole numbers that name no mode, null, and a string: "4" is not parsed as a
    // number. Each gives a null string and no error.
    for (rt::Dynamic bad : {rt::Dynamic(4.5), rt::Dynamic(8), rt::Dynamic(-1), rt::Dynamic(), rt::Dynamic("4")})
        EXPECT_TRUE(byName(bad).isNull()) << bad.toString().view();
}

struct FreshStateTest : testing::GpuFixture {};

TEST_F(FreshStateTest, NewRecordMatchesAFreshGlContext) {
    // A record of its own, not the context's, which the fixture has already put to use by
    // configuring the back buffer.
    auto fresh = rt::make<_internal::Context3DState>();
    auto& s = *fresh;
    // Flags come back through toInt as 0 or 1, so the bool fields of the record can share the
    // table with the enumerated values.
    auto get = [&](int32_t parameter) { return gl->getParameter(parameter).toInt(); };
    struct Case {
        const char* what;
        int32_t parameter;
        int32_t expected;
    } cases[] = {
        {"source RGB", 0x80C9, Context3D::getGLBlend_(s.blendSourceRGBFactor)},
        {"destination RGB", 0x80C8, Context3D::getGLBlend_(s.blendDestinationRGBFactor)},
        {"source alpha", 0x80CB, Context3D::getGLBlend_(s.blendSourceAlphaFactor)},
        {"destination alpha", 0x80CA, Context3D::getGLBlend_(s.blendDestinationAlphaFactor)},
        {"depth function", 0x0B74, Context3D::getGLCompareMode_(s.depthCompareMode)},
        {"depth writes", 0x0B72, s.depthMask},
        {"stencil function", 0x0B92, Context3D::getGLCompareMode_(s.stencilCompareMode)},
        {"stencil reference", 0x0B97, s.stencilReferenceValue},
        {"stencil fail", 0x0B94, Context3D::getGLStencilAction_(s.stencilFail)},
        {"stencil depth fail", 0x0B95, Context3D::getGLStencilAction_(s.stencilDepthFail)},
        {"stencil pass", 0x0B96, Context3D::getGLStencilAction_(s.stencilPass)},
        {"blend", GL::BLEND, s.enableGLBlend_},
        {"culling", GL::CULL_FACE, s.enableGLCullFace_},
        {"scissor", GL::SCISSOR_TEST, s.scissorEnabled},
        {"front face", 0x0B46, s.frontFaceGLCCW_ ? GL::CCW : GL::CW},
        {"blend equation", 0x8009, s.glBlendEquation_},
    };
    for (auto& c : cases) EXPECT_EQ(get(c.parameter), c.expected) << c.what;
    // GL may return a mask wider than the stencil bits; all ones reads as -1, and -1 & 0xFF is
    // 255. Keeping the low eight bits makes both forms compare equal.
    EXPECT_EQ(get(0x0B93) & 0xFF, s.stencilReadMask);
    EXPECT_EQ(get(0x0B98) & 0xFF, s.stencilWriteMask);
    // Checked as the record's own code; the GL side of it is the "culling" row above.
    EXPECT_FALSE(s.culling != 3);  // NONE: culling off
}

}  // namespace
}  // namespace kite::display3D
