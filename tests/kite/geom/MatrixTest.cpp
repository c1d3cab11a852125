/*
 * Checks the 2D matrix, which maps x to a*x + c*y + tx and y to b*x + d*y + ty. Most tests change
 * a matrix in place and compare its six numbers exactly; quarter turns and round trips get a
 * tolerance. Others cover bounds on row and column indexes, the array and text forms, and
 * rounding. Several expectations pin behaviour that is easy to change by accident, such as the
 * sign of zero, the result for a singular matrix and the reuse of one array per matrix.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>
#include <numbers>

#include "kite/geom/Matrix.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Vector3D.h"
#include "runtime/Thrown.h"

namespace {

using kite::geom::Matrix;
using kite::geom::Point;
using kite::geom::Vector3D;

// Compares with ==, so 0 and -0 count as equal and NaN never matches. Where the sign of a zero
// matters, the test must check it separately.
void expectMatrix(const Matrix& m, double a, double b, double c, double d, double tx, double ty) {
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

TEST(MatrixTest, InvertIncludingTheSingularCase) {
    // The determinant is 2 * 4 = 8, so a is 4 / 8 = 0.5 and d is 2 / 8 = 0.25; the translation
    // becomes -(0.5 * 10) = -5 and -(0.25 * 20) = -5.
    Matrix m(2, 0, 0, 4, 10, 20);
    EXPECT_EQ(&m.invert(), &m);
    expectMatrix(m, 0.5, -0.0, -0.0, 0.25, -5, -5);
    EXPECT_TRUE(std::signbit(m.b));
    EXPECT_TRUE(std::signbit(m.c));
    EXPECT_EQ(m.toString(), "matrix(0.5, -0, -0, 0.25, -5, -5)");
    // Here a*d - b*c is 4 - 4 = 0. Instead of dividing by it, invert zeroes the four linear parts
    // and negates the translation.
    Matrix singular(1, 2, 2, 4, 3, -7);
    singular.invert();
    expectMatrix(singular, 0, 0, 0, 0, -3, 7);
}

TEST(MatrixTest, InverseTransformsWithoutAnInverse) {
    Matrix m(2, 0, 0, 4, 10, 20);
    // Undoes the translation and then the scale: (12 - 10) / 2 = 1, and for y (24 - 20) / 4 = 1.
    EXPECT_EQ(m.transformInverseX_(12, 24), 1);
    EXPECT_EQ(m.transformInverseY_(12, 24), 1);
    Point p(12, 24);
    m.transformInversePoint_(p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    Matrix singular(1, 2, 2, 4, 3, -7);
    Point q(5, 5);
    // The outcome matches what the inverted singular matrix would give: the input point drops out
    // and the negated translation remains.
    singular.transformInversePoint_(q);
    EXPECT_EQ(q.x, -3);
    EXPECT_EQ(q.y, 7);
    // Forward then inverse round-trips.
    Matrix r(0.5, 0.25, -1, 2, 3, 4);
    Point s(7, -3);
    r.transformPoint_(s);
    r.transformInversePoint_(s);
    EXPECT_NEAR(s.x, 7, 1e-12);
    EXPECT_NEAR(s.y, -3, 1e-12);
}

TEST(MatrixTest, ConcatOrderAndTranslateTransformed) {
    Matrix m(1, 0, 0, 1, 5, 0);
    // The argument is applied after the existing matrix, so the shift of 5 is doubled to 10. In
    // the reverse order below it stays 5.
    m.concat(Matrix(2, 0, 0, 2, 0, 0));
    expectMatrix(m, 2, 0, 0, 2, 10, 0);
    Matrix n(2, 0, 0, 2, 0, 0);
    n.concat(Matrix(1, 0, 0, 1, 5, 0));
    expectMatrix(n, 2, 0, 0, 2, 5, 0);
    Matrix t(2, 0, 0, 3, 1, 1);
    // The offset goes through the matrix first: tx becomes 2 * 1 + 1 = 3 and ty becomes 3 * 1 + 1
    // = 4.
    t.translateTransformed_(1, 1);
    expectMatrix(t, 2, 0, 0, 3, 3, 4);
}

TEST(MatrixTest, BoxesAndRotations) {
    Matrix m;
    // A width of 1638.4 gives scale 1, so 819.2 gives 0.5. The translation points at the middle of
    // the box: 10 + 819.2 and 20 + 409.6.
    m.createGradientBox(1638.4, 819.2, 0, 10, 20);
    expectMatrix(m, 1, 0, 0, 0.5, 829.2, 429.6);
    m.createBox(2, 3);
    expectMatrix(m, 2, 0, 0, 3, 0, 0);
    // At a quarter turn b carries the second scale (3) and c the negated first one (-2), not the
    // other way round.
    m.createBox(2, 3, std::numbers::pi / 2);
    EXPECT_NEAR(m.a, 0, 1e-15);
    EXPECT_EQ(m.b, 3);
    EXPECT_EQ(m.c, -2);
    EXPECT_NEAR(m.d, 0, 1e-15);

    Matrix set, rot;
    // For the same angle, setRotation and rotate put opposite signs on b and c, so one cannot
    // stand in for the other.
    set.setRotation(std::numbers::pi / 2);
    rot.rotate(std::numbers::pi / 2);
    EXPECT_EQ(set.b, -1);
    EXPECT_EQ(set.c, 1);
    EXPECT_EQ(rot.b, 1);
    EXPECT_EQ(rot.c, -1);
    Matrix still(1, 2, 3, 4, 5, 6);
    still.rotate(0);
    expectMatrix(still, 1, 2, 3, 4, 5, 6);
}

TEST(MatrixTest, ColumnAndRowCopies) {
    Matrix m(1, 2, 3, 4, 5, 6);
    Vector3D v(0, 0, 0, 9);
    // Column 2 is (tx, ty, 1). The vector's w is not written and keeps its 9.
    m.copyColumnTo(2, v);
    EXPECT_EQ(v.toString(), "Vector3D(5, 6, 1)");
    EXPECT_EQ(v.w, 9);
    m.copyRowTo(0, v);
    EXPECT_EQ(v.toString(), "Vector3D(1, 3, 5)");
    m.copyRowTo(2, v);
    EXPECT_EQ(v.toString(), "Vector3D(0, 0, 1)");

    try {
        // An index above 2 throws a plain string rather than an error object.
        m.copyColumnTo(3, v);
        FAIL() << "no throw";
    } catch (const rt::Thrown& t) {
        EXPECT_TRUE(t.value().isString());
        EXPECT_STREQ(t.what(), "Column 3 out of bounds (2)");
    }
    EXPECT_THROW(m.copyRowFrom(7, v), rt::Thrown);
    // A negative column does not throw: it is treated like column 2, so tx and ty take 8 and 9 and
    // the third number is dropped.
    m.copyColumnFrom(-1, Vector3D(8, 9, 10));
    expectMatrix(m, 1, 2, 3, 4, 8, 9);
    // Row 2 is the constant 0, 0, 1 of a 2D matrix, so there is nothing to store.
    m.copyRowFrom(2, Vector3D(7, 7, 7));
    expectMatrix(m, 1, 2, 3, 4, 8, 9);
    m.copyRowFrom(1, Vector3D(7, 7, 7));
    expectMatrix(m, 1, 7, 3, 7, 8, 7);
}

TEST(MatrixTest, ArrayValuesInBothOrders) {
    Matrix m(1, 2, 3, 4, 5, 6);
    std::array<float, 9> rows = {1, 3, 5, 2, 4, 6, 0, 0, 1}, cols = {1, 2, 0, 3, 4, 0, 5, 6, 1};
    EXPECT_EQ(m.arrayValues_(false), rows);
    EXPECT_EQ(m.arrayValues_(true), cols);
    EXPECT_EQ(Matrix(0.1).arrayValues_()[0], 0.1f);

    // toArray fills one array per matrix; a copy has its own.
    plat::utils::Float32Array a = m.toArray();
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(a.get(i), rows[static_cast<size_t>(i)]) << i;
    // The second call refills the same array in the other order, so a reader still holding the
    // first result sees its values change.
    plat::utils::Float32Array b = m.toArray(true);
    EXPECT_EQ(a.view, b.view);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(a.get(i), cols[static_cast<size_t>(i)]) << i;
    Matrix copy = m;
    copy.a = 7;
    EXPECT_NE(copy.toArray().view, a.view);
    EXPECT_EQ(a.get(0), 1);
}

TEST(MatrixTest, PlatformConversionsAreIndependentValues) {
    plat::math::Matrix3 m3 = Matrix(1, 2, 3, 4, 5, 6).toMatrix3_();
    // Converting a second matrix before reading the first result would expose a shared scratch
    // object: m3 must still hold 1 to 6.
    plat::math::Matrix3 other = Matrix().toMatrix3_();
    EXPECT_EQ(std::vector<double>({m3.a, m3.b, m3.c, m3.d, m3.tx, m3.ty}), std::vector<double>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(other.a, 1);
    plat::math::Vector2 v = Point(0.5, -2).toPlatVector2_();
    EXPECT_EQ(v.x, 0.5);
    EXPECT_EQ(v.y, -2);
    plat::math::Rectangle r = kite::geom::Rectangle(1, 2, 3, 4).toPlatRectangle_();
    EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({1, 2, 3, 4}));
}

TEST(MatrixTest, TextForms) {
    EXPECT_EQ(Matrix().toString(), "matrix(1, 0, 0, 1, 0, 0)");
    EXPECT_EQ(Matrix(1, 0, 0, 1, 1.5, 2).toMozString(), "matrix(1, 0, 0, 1, 1.5px, 2px)");
    Matrix m(1, 0, 0, 1, 10.7, -3.7);
    // The flag cuts the translation toward zero, so -3.7 becomes -3 and not -4.
    EXPECT_EQ(m.to3DString(true), "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, -3, 0, 1)");
    EXPECT_EQ(m.to3DString(), "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.7, -3.7, 0, 1)");
}

TEST(MatrixTest, CleanValuesRoundsHalfUpAndNeverCastsBlindly) {
    // The linear parts keep three decimals and the translation one. Halves go up: -10.05 * 10 =
    // -100.5 rounds to -100, which gives -10.
    Matrix m(0.12345, 0, 0, 1, 10.04, -10.05);
    m.cleanValues_();
    expectMatrix(m, 0.123, 0, 0, 1, 10, -10);
    // 0.0005 scales to 0.5 and rounds up to 0.001, while -0.0005 scales to -0.5 and rounds up to
    // 0. For 1e300, too large for an integer, a finite result is all that is required.
    Matrix odd(std::numeric_limits<double>::quiet_NaN(), 0.0005, -0.0005, 1e300, 0, 0);
    odd.cleanValues_();
    EXPECT_EQ(odd.a, 0);  // NaN converts to 0
    EXPECT_EQ(odd.b, 0.001);
    EXPECT_EQ(odd.c, 0);
    EXPECT_TRUE(std::isfinite(odd.d));
}

TEST(MatrixTest, EqualsIsExact) {
    Matrix m(1, 2, 3, 4, 5, 6), same(1, 2, 3, 4, 5, 6), nan(std::nan(""));
    EXPECT_TRUE(m.equals(&same));
    EXPECT_FALSE(m.equals(nullptr));
    // There is no shortcut for the same object, so a matrix holding NaN does not equal itself.
    EXPECT_FALSE(nan.equals(&nan));
    expectMatrix(Matrix(2), 2, 0, 0, 1, 0, 0);
    Matrix identity;
    EXPECT_TRUE(Matrix::identity_.equals(&identity));
}

}  // namespace
