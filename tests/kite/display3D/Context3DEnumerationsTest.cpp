/*
 * Checks the conversions between the integer codes of the Context3D enumerations and their string
 * forms. Two tests call chosen classes directly, for fixed codes and for input that must give
 * null. The third walks one table of all the enumerations and reaches each class by its registered
 * name, so it also covers the reflection entries for fromString, toString and the constants. All
 * of this rests on one rule: a string's position in its list is its code.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/display3D/Context3DBlendFactor.h"
#include "kite/display3D/Context3DBufferUsage.h"
#include "kite/display3D/Context3DCompareMode.h"
#include "kite/display3D/Context3DMipFilter.h"
#include "kite/display3D/Context3DProfile.h"
#include "kite/display3D/Context3DProgramFormat.h"
#include "kite/display3D/Context3DProgramType.h"
#include "kite/display3D/Context3DTextureFormat.h"
#include "kite/display3D/Context3DWrapMode.h"
#include "kite/display3D/Context3DRenderMode.h"
#include "kite/display3D/Context3DStencilAction.h"
#include "kite/display3D/Context3DTextureFilter.h"
#include "kite/display3D/Context3DTriangleFace.h"
#include "kite/display3D/Context3DVertexBufferFormat.h"
#include "kite/display3D/AGALTestSupport.h"

namespace kite::display3D {
namespace {

using testing::callStatic;

// Both spans run in step: entry i of names is the string form of code i, and entry i of constants
// is the static field holding i. They only view the arrays of the enumeration classes, without a
// copy.
struct Enumeration {
    const char* className;
    std::span<const std::string_view> names;
    std::span<const std::string_view> constants;
};

// The two groups use the word names differently. In the _Impl_ classes it lists the string forms,
// but in the types given to CODES it lists the constants and strings has the string forms. CODES
// therefore passes strings first. It also builds the class name from its argument:
// CODES(Context3DProfile) gives kite.display3D._Context3DProfile.Context3DProfile_Impl_.
const Enumeration kEnumerations[] = {
    {"kite.display3D._Context3DTriangleFace.Context3DTriangleFace_Impl_", Context3DTriangleFace_Impl_::names,
     Context3DTriangleFace_Impl_::constants},
    {"kite.display3D._Context3DVertexBufferFormat.Context3DVertexBufferFormat_Impl_",
     Context3DVertexBufferFormat_Impl_::names, Context3DVertexBufferFormat_Impl_::constants},
    {"kite.display3D._Context3DTextureFilter.Context3DTextureFilter_Impl_", Context3DTextureFilter_Impl_::names,
     Context3DTextureFilter_Impl_::constants},
    {"kite.display3D._Context3DStencilAction.Context3DStencilAction_Impl_", Context3DStencilAction_Impl_::names,
     Context3DStencilAction_Impl_::constants},
    {"kite.display3D._Context3DRenderMode.Context3DRenderMode_Impl_", Context3DRenderMode_Impl_::names,
     Context3DRenderMode_Impl_::constants},
#define CODES(E) {"kite.display3D._" #E "." #E "_Impl_", E::strings, E::names}
    CODES(Context3DBlendFactor), CODES(Context3DBufferUsage), CODES(Context3DCompareMode),
    CODES(Context3DMipFilter), CODES(Context3DProfile), CODES(Context3DProgramFormat),
    CODES(Context3DProgramType), CODES(Context3DTextureFormat), CODES(Context3DWrapMode),
#undef CODES
};

using Context3DEnumerationsTest = KiteTest;

// The order is by character, not by amount: anisotropic16x comes before anisotropic2x because '1'
// sorts before '2'. Adding a string in the middle would therefore shift each code after it.
TEST_F(Context3DEnumerationsTest, CodesFollowTheAlphabeticalOrderOfTheirStringForms) {
    EXPECT_EQ(Context3DTextureFilter_Impl_::toString(0).view(), "anisotropic16x");
    EXPECT_EQ(Context3DTextureFilter_Impl_::toString(1).view(), "anisotropic2x");
    EXPECT_EQ(Context3DTextureFilter_Impl_::fromString("nearest"), Context3DTextureFilter::NEAREST);
    EXPECT_EQ(Context3DTriangleFace_Impl_::fromString("frontAndBack"), 2);
    EXPECT_EQ(Context3DTriangleFace_Impl_::toString(3).view(), "none");
    EXPECT_EQ(Context3DStencilAction_Impl_::fromString("set"), 6);
    EXPECT_EQ(Context3DVertexBufferFormat_Impl_::fromString("bytes4"), Context3DVertexBufferFormat::BYTES_4);
    EXPECT_EQ(Context3DRenderMode_Impl_::fromString("software"), Context3DRenderMode::SOFTWARE);
}

// Matching is exact, so another case or a trailing blank finds nothing. For codes, both sides of
// the range are tried: 4 is one past none, the last triangle face, and -1 must not be used as an
// index.
TEST_F(Context3DEnumerationsTest, AnythingElseIsNull) {
    for (const char* text : {"Back", "back ", ""})
        EXPECT_EQ(Context3DTriangleFace_Impl_::fromString(text), std::nullopt) << text;
    EXPECT_EQ(Context3DTriangleFace_Impl_::fromString(rt::String()), std::nullopt);
    EXPECT_TRUE(Context3DTriangleFace_Impl_::toString(4).isNull());
    EXPECT_TRUE(Context3DStencilAction_Impl_::toString(8).isNull());
    EXPECT_TRUE(Context3DStencilAction_Impl_::toString(-1).isNull());
    EXPECT_TRUE(Context3DRenderMode_Impl_::toString(std::nullopt).isNull());
}

TEST_F(Context3DEnumerationsTest, EveryStringFormRoundTripsByName) {
    for (const Enumeration& e : kEnumerations) {
        for (size_t i = 0; i < e.names.size(); ++i) {
            rt::Dynamic code = callStatic(e.className, "fromString", {rt::String(e.names[i])});
            // Stops the test here, since the checks below use this code and would only repeat the
            // failure.
            ASSERT_EQ(code.toInt(), static_cast<int32_t>(i)) << e.names[i];
            EXPECT_EQ(callStatic(e.className, "toString", {code}).toString().view(), e.names[i]);
            // The cast drops const so that the class can be held in a Dynamic; the field is only
            // read.
            rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(e.className)));
            EXPECT_EQ(rt::Reflect::field(c, e.constants[i]).toInt(), static_cast<int32_t>(i)) << e.constants[i];
        }
        // Null must pass through both directions as null and not turn into code 0 or a text.
        EXPECT_TRUE(callStatic(e.className, "toString", {rt::Dynamic()}).isNull()) << e.className;
        EXPECT_TRUE(callStatic(e.className, "fromString", {rt::Dynamic()}).isNull()) << e.className;
    }
}

}  // namespace
}  // namespace kite::display3D
