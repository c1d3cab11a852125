/*
 * Checks the 2D affine matrix with its four linear terms a, b, c, d and the translation tx, ty.
 * Operations such as concat, invert and rotate change the matrix in place, while the transform
 * calls return new points or rectangles. Results are compared exactly where the inputs make exact
 * doubles, and with a tolerance where a cosine is involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plat/math/Matrix3.h"
#include "runtime/Thrown.h"
#include "plat/utils/Registered.h"

namespace plat::math {
namespace {

void expectMatrix(const Matrix3& m, double a, double b, double c, double d, double tx, double ty) {
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

using testing_::thrownText;

TEST(Matrix3Test, Texts) {
    Matrix3 m;
    EXPECT_EQ(m.toString().view(), "matrix(1, 0, 0, 1, 0, 0)");
    EXPECT_EQ(m.to3DString().view(), "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)");
    m.tx = 2.7;
    m.ty = -2.7;
    // Passing true cuts the translation towards zero, so -2.7 becomes -2 and not -3.
    EXPECT_EQ(m.to3DString(true).view(), "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, -2, 0, 1)");
    EXPECT_EQ(m.to3DString(false).view(), "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.7, -2.7, 0, 1)");
}

TEST(Matrix3Test, Invert) {
    Matrix3 m(2, 0, 0, 4, 10, 20);
    m.invert();
    // Scales 2 and 4 invert to 0.5 and 0.25, and the translation becomes -10 × 0.5 = -5 and -20 ×
    // 0.25 = -5.
    expectMatrix(m, 0.5, 0, 0, 0.25, -5, -5);
    // The determinant is 1 × 4 − 2 × 2 = 0. Instead of dividing by it, invert zeroes the linear
    // part and negates the translation.
    Matrix3 singular(1, 2, 2, 4, 3, 5);
    singular.invert();
    expectMatrix(singular, 0, 0, 0, 0, -3, -5);
}

TEST(Matrix3Test, ConcatAndRotate) {
    Matrix3 t(1, 0, 0, 1, 10, 0);
    // The argument is applied after t, so its scale also doubles the translation: 10 × 2 = 20.
    t.concat(Matrix3(2, 0, 0, 2, 0, 0));
    expectMatrix(t, 2, 0, 0, 2, 20, 0);
    // With itself: the argument is read whole before any store.
    Matrix3 s(1, 2, 3, 4, 5, 6), copy = s;
    s.concat(s);
    copy.concat(Matrix3(1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(s.equals(&copy));

    Matrix3 r;
    r.rotate(std::numbers::pi / 2);
    EXPECT_NEAR(r.a, 0, 1e-15);
    EXPECT_EQ(r.b, 1);
    EXPECT_EQ(r.c, -1);
    Matrix3 sr;
    // setRotation has the opposite sign convention to rotate: for the same angle, b and c come out
    // swapped in sign.
    sr.setRotation(std::numbers::pi / 2);
    EXPECT_EQ(sr.b, -1);
    EXPECT_EQ(sr.c, 1);
}

TEST(Matrix3Test, Boxes) {
    Matrix3 g;
    // The scale is the size divided by 1638.4, giving 1 and 0.5. The translation is half the size,
    // placing the box's centre at 819.2, 409.6.
    g.createGradientBox(1638.4, 819.2);
    expectMatrix(g, 1, 0, 0, 0.5, 819.2, 409.6);
    Matrix3 b;
    b.createBox(2, 3, 0, 4, 5);
    expectMatrix(b, 2, 0, 0, 3, 4, 5);
}

TEST(Matrix3Test, TransformRect) {
    struct Case {
        Matrix3 m;
        Rectangle out;
    } cases[] = {
        {Matrix3(), {1, 2, 3, 4}},
        {Matrix3(1, 0, 0, 1, 10, 20), {11, 22, 3, 4}},
        {Matrix3(-1, 0, 0, 1, 0, 0), {-4, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // For the mirrored case, x runs from 1 to 4 and becomes -1 to -4. The result is normalised
        // to a left edge of -4 with width 3, not a negative width.
        Rectangle r = c.m.transformRect(Rectangle(1, 2, 3, 4));
        EXPECT_TRUE(r.equals(&c.out)) << c.m.toString().view();
    }
    Vector2 v = Matrix3(2, 0, 0, 2, 1, 1).transformVector(Vector2(1, 1));
    EXPECT_EQ(v.x, 3);
    // The delta form leaves out the translation: 1 × 2 = 2, where transformVector gave 2 + 1 = 3.
    Vector2 dv = Matrix3(2, 0, 0, 2, 1, 1).deltaTransformVector(Vector2(1, 1));
    EXPECT_EQ(dv.x, 2);
}

TEST(Matrix3Test, RowsAndColumns) {
    Matrix3 m;
    Vector4 v(0, 0, 0, 7);
    EXPECT_EQ(thrownText([&] { m.copyColumnTo(3, v); }), "Column 3 out of bounds (2)");
    EXPECT_EQ(thrownText([&] { m.copyRowFrom(3, v); }), "Row 3 out of bounds (2)");
    // The upper bound is checked but -1 does not throw: it is handled like the third column and
    // sets tx and ty.
    m.copyColumnFrom(-1, Vector4(5, 6, 0));
    EXPECT_EQ(m.tx, 5);
    EXPECT_EQ(m.ty, 6);
    Matrix3 before = m;
    // The third row is the fixed 0, 0, 1 and has no fields behind it, so writing it changes
    // nothing. Reading it gives those constants and leaves the vector's w alone.
    m.copyRowFrom(2, Vector4(9, 9, 9));
    EXPECT_TRUE(m.equals(&before));
    m.copyRowTo(2, v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.z, 1);
    EXPECT_EQ(v.w, 7);
}

TEST(Matrix3Test, EqualsNeverWithNaN) {
    Matrix3 m(NAN, 0, 0, 1, 0, 0);
    EXPECT_FALSE(m.equals(&m));
    EXPECT_FALSE(Matrix3().equals(nullptr));
}

}  // namespace
}  // namespace plat::math
