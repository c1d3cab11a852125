/*
 * Fixes the arithmetic of colour transforms and 3D vectors at the places where it is easy to get
 * wrong: truncation, NaN, zero divisors, strict tolerances and the handling of w. Inputs are
 * mostly small exact numbers, so results are compared exactly, with a tolerance only where an arc
 * cosine rounds. The colour matrix tests also depend on call order, because every conversion
 * writes into one shared array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kite/geom/ColorTransform.h"
#include "kite/geom/Vector3D.h"
#include "kite/geom/GeomTest.h"

namespace {

using kite::geom::ColorTransform;
using kite::geom::Vector3D;

TEST(ColorTransformTest, ColorPacksOffsetsUnmasked) {
    ColorTransform t(1, 1, 1, 0.5, 0, 0, 0, 7);
    // The packed value is 255 * 65536 + 128 * 256 = 16744448. Setting a colour zeroes the three
    // colour multipliers, so the source colour no longer counts, and leaves the alpha pair as it
    // was.
    EXPECT_EQ(t.set_color(0xFF8000), 16744448);
    EXPECT_EQ(t.redOffset, 255);
    EXPECT_EQ(t.greenOffset, 128);
    EXPECT_EQ(t.blueOffset, 0);
    EXPECT_EQ(t.redMultiplier, 0);
    EXPECT_EQ(t.greenMultiplier, 0);
    EXPECT_EQ(t.blueMultiplier, 0);
    EXPECT_EQ(t.alphaMultiplier, 0.5);
    EXPECT_EQ(t.alphaOffset, 7);
    EXPECT_EQ(t.get_color(), 16744448);

    // Each offset is cut to an integer and placed without limiting it to a byte: red 256 spills
    // into bit 24, blue -1 sets all the bits, 1.9 counts as 1 and NaN as 0.
    struct Case { double r, g, b; int32_t color; } cases[] = {
        {256, 0, 0, 0x1000000}, {0, 0, -1, -1}, {1.9, 0, 0, 0x10000}, {NaN, 0, 3, 3}};
    for (auto c : cases) {
        ColorTransform u(1, 1, 1, 1, c.r, c.g, c.b);
        EXPECT_EQ(u.get_color(), c.color) << c.r << " " << c.b;
    }
}

TEST(ColorTransformTest, ConcatScalesOffsetsButCombineAddsThem) {
    // concat applies u first and t to its result: (0.5x + 4) * 2 + 10 = x + 18. combine_
    // multiplies the multipliers as well but simply adds the offsets, 10 + 4 = 14.
    ColorTransform t(2, 2, 2, 2, 10, 10, 10, 10), u(0.5, 0.5, 0.5, 0.5, 4, 4, 4, 4);
    ColorTransform concat = t, combine = t;
    concat.concat(u);
    EXPECT_EQ(concat.redMultiplier, 1);
    EXPECT_EQ(concat.alphaMultiplier, 1);
    EXPECT_EQ(concat.redOffset, 18);
    EXPECT_EQ(concat.alphaOffset, 18);
    combine.combine_(u);
    EXPECT_EQ(combine.redMultiplier, 1);
    EXPECT_EQ(combine.blueOffset, 14);
}

TEST(ColorTransformTest, InvertDoesNotDivideOffsets) {
    ColorTransform t(2, 0, 1, 4, 10, 0, -5, 1);
    t.invert_();
    EXPECT_EQ(t.redMultiplier, 0.5);
    // A multiplier of 0 has no reciprocal and becomes 1.
    EXPECT_EQ(t.greenMultiplier, 1);
    EXPECT_EQ(t.blueMultiplier, 1);
    EXPECT_EQ(t.alphaMultiplier, 0.25);
    EXPECT_EQ(t.redOffset, -10);
    EXPECT_EQ(t.greenOffset, 0);
    // Negating 0 gives -0, which compares equal to 0, so only the sign bit shows it.
    EXPECT_TRUE(std::signbit(t.greenOffset));
    EXPECT_EQ(t.blueOffset, 5);
    EXPECT_EQ(t.alphaOffset, -1);
}

TEST(ColorTransformTest, DefaultAndEqualityWithTheAlphaFlag) {
    ColorTransform id;
    EXPECT_TRUE(id.isDefault_(false));
    EXPECT_TRUE(id.isDefault_(true));
    // The flag leaves out the alpha multiplier alone; an alpha offset still makes the transform
    // non-default.
    ColorTransform half(1, 1, 1, 0.5), offset(1, 1, 1, 1, 0, 0, 0, 1);
    EXPECT_TRUE(half.isDefault_(true));
    EXPECT_FALSE(half.isDefault_(false));
    EXPECT_FALSE(offset.isDefault_(true));
    EXPECT_TRUE(id.equals_(&half, true));
    EXPECT_FALSE(id.equals_(&half, false));
    EXPECT_FALSE(id.equals_(nullptr));
    ColorTransform nan(NaN);
    // NaN is unequal to itself, so comparing an object with itself can fail.
    EXPECT_FALSE(nan.equals_(&nan));
    EXPECT_EQ(id.toString(), "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, "
                             "redOffset=0, greenOffset=0, blueOffset=0, alphaOffset=0)");
}

TEST(ColorTransformTest, ColorMatrixWritesOnlyItsEightElements) {
    ColorTransform t;
    t.redOffset = 255;
    t.alphaOffset = 1;
    std::array<float, 20> want{};
    // Four rows of five: the multipliers lie on the diagonal, six apart, and the offsets end their
    // rows at 4, 9, 14 and 19, divided by 255.
    want[0] = want[6] = want[12] = want[18] = 1;
    want[4] = 1;
    want[19] = static_cast<float>(1.0 / 255);
    plat::utils::Float32Array m = t.toPlatColorMatrix_();
    ASSERT_EQ(m.get_length(), 20);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(m.get(i), want[static_cast<size_t>(i)]) << i;
    // One shared array, overwritten by the next conversion of any colour transform.
    plat::utils::Float32Array again = ColorTransform(0.5).toPlatColorMatrix_();
    EXPECT_EQ(again.view, m.view);
    // The earlier result now shows the later transform, so a caller that needs its values must
    // copy them before the next conversion.
    EXPECT_EQ(m.get(0), 0.5);
    EXPECT_EQ(m.get(4), 0);

    // An empty list grows to four elements, while a longer one keeps its tail, here the fifth 9.
    std::vector<double> mul, off = {9, 9, 9, 9, 9};
    ColorTransform(2, 3, 4, 5, 6, 7, 8, 9).setArrays_(mul, off);
    EXPECT_EQ(mul, (std::vector<double>{2, 3, 4, 5}));
    EXPECT_EQ(off, (std::vector<double>{6, 7, 8, 9, 9}));
}

TEST(Vector3DTest, ComparisonsAndTolerance) {
    Vector3D a(1, 2, 3, 4), b(1, 2, 3, 5), c(1.5, 2, 3);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(&b, true));
    EXPECT_FALSE(a.equals(nullptr));
    EXPECT_FALSE(a.nearEquals(&c, 0.5));  // the difference equals the tolerance
    EXPECT_TRUE(a.nearEquals(&c, 0.5000001));
    // The comparison is strictly less than, so with tolerance 0 even a vector and itself are not
    // near.
    EXPECT_FALSE(a.nearEquals(&a, 0));
    EXPECT_FALSE(a.nearEquals(&b, 0.5, true));
    Vector3D n(NaN, 0, 0);
    EXPECT_FALSE(n.equals(&n));
}

TEST(Vector3DTest, AngleBetweenIsClampedButKeepsNaN) {
    Vector3D zero, x = Vector3D::get_X_AXIS();
    // A zero vector has no direction; the result is a right angle instead of the NaN that 0/0
    // would give.
    EXPECT_EQ(Vector3D::angleBetween(zero, x), std::numbers::pi / 2);
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN, hence
    // the clamp. A NaN component must still come through it.
    double parallel = Vector3D::angleBetween(Vector3D(1, 1, 1), Vector3D(2, 2, 2));
    EXPECT_FALSE(std::isnan(parallel));
    EXPECT_NEAR(parallel, 0, 1e-7);
    double opposite = Vector3D::angleBetween(Vector3D(1, 1, 1), Vector3D(-3, -3, -3));
    EXPECT_NEAR(opposite, std::numbers::pi, 1e-7);
    EXPECT_TRUE(std::isnan(Vector3D::angleBetween(Vector3D(NaN, 0, 0), x)));
}

TEST(Vector3DTest, AlgebraAndW) {
    Vector3D v(3, 4, 0, 7);
    // normalize returns the length from before scaling, sqrt(9 + 16) = 5, and does not touch w.
    EXPECT_EQ(v.normalize(), 5);
    EXPECT_EQ(v.toString(), "Vector3D(0.6, 0.8, 0)");
    EXPECT_EQ(v.w, 7);
    Vector3D z;
    // Length 0 skips the division, so the components stay 0 rather than turning into NaN.
    EXPECT_EQ(z.normalize(), 0);
    EXPECT_EQ(z.x, 0);
    // The sum does not add w: it is 0 here, not 5, whereas a cross product gets w 1.
    EXPECT_EQ(Vector3D(1, 2, 3, 4).add(Vector3D(1, 1, 1, 1)).w, 0);
    Vector3D cross = Vector3D::get_X_AXIS().crossProduct(Vector3D::get_Y_AXIS());
    EXPECT_EQ(cross.toString(), "Vector3D(0, 0, 1)");
    EXPECT_EQ(cross.w, 1);
    Vector3D p(2, 4, 6, 2);
    p.project();
    EXPECT_EQ(p.toString(), "Vector3D(1, 2, 3)");
    EXPECT_EQ(Vector3D(1, 2, 3, 4).toString(), "Vector3D(1, 2, 3)");
    Vector3D w0(1, 0, 0, 0);
    w0.project();
    // Dividing by w = 0 follows floating-point rules: 1/0 is infinite and 0/0 is NaN.
    EXPECT_TRUE(std::isinf(w0.x));
    EXPECT_TRUE(std::isnan(w0.y));
    Vector3D copy(0, 0, 0, 9);
    copy.copyFrom(Vector3D(1, 2, 3, 4));
    // copyFrom takes x, y and z only.
    EXPECT_EQ(copy.w, 9);
    EXPECT_EQ(Vector3D::distance(Vector3D(1, 1, 1), Vector3D(1, 4, 5)), 5);
}

}  // namespace
