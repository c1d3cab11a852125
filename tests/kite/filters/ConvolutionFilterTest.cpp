/*
 * Checks a 3 × 3 convolution whose effect exists in the shader alone: the tests read the uniforms
 * that initShader_ sets and confirm that the CPU path leaves the pixels as they were. A matrix of
 * any other tested length is refused with an exception before it replaces the current one. Null is
 * treated in two ways, kept as null by the constructor but turned into the identity kernel by the
 * setter.
 */
#include <gtest/gtest.h>

#include "kite/KiteTest.h"
#include "kite/filters/FilterTestSupport.h"
#include "kite/filters/ConvolutionFilter.h"
#include "kite/filters/_internal/FilterMath.h"
#include "runtime/Thrown.h"

namespace kite::filters {
namespace {

using namespace testing;
using _internal::numberList;

struct ConvolutionFilterTest : KiteTest {};

TEST_F(ConvolutionFilterTest, MatrixMustBeThreeByThree) {
    ConvolutionFilter f;
    EXPECT_FALSE(f.get_matrix());  // a null constructor matrix stays null
    // The setter puts in a kernel with a single 1 in the middle, index 4, which reproduces the
    // input.
    f.set_matrix(nullptr);
    ASSERT_TRUE(f.get_matrix());
    EXPECT_EQ(values(*[&] {
        auto s = f.initShader_(nullptr, 0, nullptr);
        return s;
    }(), "uConvoMatrix"), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    auto kept = f.get_matrix();
    // An empty list is refused like 8 or 10 entries; it does not count as null.
    for (int n : {8, 10, 0}) {
        auto bad = rt::make<rt::Array>(std::vector<rt::Dynamic>(n, rt::Dynamic(1.0)));
        try {
            f.set_matrix(bad);
            ADD_FAILURE() << n;
        } catch (const rt::Thrown& e) {
            EXPECT_STREQ(e.what(), "Only a 3x3 matrix is supported");
        }
        // The length is checked before the assignment, so the earlier matrix survives the
        // exception.
        EXPECT_EQ(f.get_matrix(), kept);
    }
    // Neither construction nor any of these setter calls raises the flag.
    EXPECT_FALSE(f.renderDirty_);
}

TEST_F(ConvolutionFilterTest, ShaderValuesCloneAndCpuPath) {
    auto kernel = numberList({1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Kernel, divisor and bias go to the shader as given: the division by 9 is left to the shader
    // and not worked into the weights.
    ConvolutionFilter f(3, 3, kernel, 9, 0.25, false, false, 0x123456, 0.5);
    auto s = f.initShader_(nullptr, 0, nullptr);
    EXPECT_EQ(s.get(), &ConvolutionFilter::convolutionShader());
    EXPECT_EQ(values(*s, "uConvoMatrix"), std::vector<double>(9, 1.0));
    EXPECT_EQ(values(*s, "uDivisor"), std::vector<double>{9});
    EXPECT_EQ(values(*s, "uBias"), std::vector<double>{0.25});
    // The boolean travels to the shader as a number, 0 for false.
    EXPECT_EQ(values(*s, "uPreserveAlpha"), std::vector<double>{0});

    auto c = f.clone();
    auto* copy = dynamic_cast<ConvolutionFilter*>(c.get());
    ASSERT_TRUE(copy);
    // The clone refers to the kernel list it was given.
    EXPECT_EQ(copy->get_matrix(), kernel);
    EXPECT_EQ(copy->divisor, 9);
    EXPECT_EQ(copy->bias, 0.25);
    EXPECT_FALSE(copy->preserveAlpha);
    EXPECT_FALSE(copy->clamp);
    EXPECT_EQ(copy->color, 0x123456);
    EXPECT_EQ(copy->alpha, 0.5);
    EXPECT_EQ(copy->matrixX, 3);
    EXPECT_EQ(copy->numShaderPasses_, 1);
    // Cloning keeps a null matrix null: the copy goes through no step that would put the identity
    // in its place, so the uniform has no value.
    EXPECT_FALSE(ConvolutionFilter().clone()->initShader_(nullptr, 0, nullptr)->floatParameter("uConvoMatrix")->value);

    // The software path draws the object unfiltered.
    auto b = bitmap(2, 2, {0xFF102030, 0x80405060, 0, 0xFFFFFFFF});
    // The filter is applied in place, so the pixels are copied out first.
    auto before = pixels(*b);
    b->applyFilter(b.get(), geom::Rectangle(0, 0, 2, 2), geom::Point(), &f);
    EXPECT_EQ(pixels(*b), before);
}

}  // namespace
}  // namespace kite::filters
