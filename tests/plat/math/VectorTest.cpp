/*
 * Checks the 2D and 4D vectors: scaling to a length, interpolation, cross product, projection,
 * comparisons and angles. For the 4D vector, w stays out of lengths and distances, and equality
 * looks at it only on request. Functions with a result pointer may be given one of their own
 * inputs, so they have to read the inputs before storing. Zero vectors and rounding get their own
 * cases, since a plain division or arc cosine would yield NaN there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plat/math/Vector2.h"
#include "plat/math/Vector4.h"

namespace plat::math {
namespace {

TEST(Vector2Test, NormalizeScalesToThickness) {
    // The vector (3, 4) has length 5, so each part is multiplied by thickness / 5; a negative
    // thickness reverses the direction.
    struct Case {
        double thickness, x, y;
    } cases[] = {{1, 0.6, 0.8}, {10, 6, 8}, {-1, -0.6, -0.8}};
    for (const Case& c : cases) {
        Vector2 v(3, 4);
        v.normalize(c.thickness);
        EXPECT_DOUBLE_EQ(v.x, c.x) << c.thickness;
        EXPECT_DOUBLE_EQ(v.y, c.y) << c.thickness;
    }
    Vector2 zero;
    // Length 0 would mean dividing by zero; the vector stays at zero instead, whatever thickness
    // is asked.
    zero.normalize(5);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.get_length(), 0);
}

TEST(Vector2Test, StaticsAndResults) {
    Vector2 out(9, 9);
    // The fraction weights the first point: 10 × 0.25 + 0 × 0.75 = 2.5. The value is both written
    // to out and returned.
    Vector2 r = Vector2::interpolate(Vector2(10, 10), Vector2(0, 0), 0.25, &out);
    EXPECT_EQ(out.x, 2.5);
    EXPECT_EQ(r.y, 2.5);
    Vector2 p = Vector2::polar(2, std::numbers::pi / 2);
    // The cosine of the double nearest π/2 is tiny but not zero, hence the tolerance.
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_EQ(Vector2::distance(Vector2(0, 0), Vector2(3, 4)), 5);
    // The result may be the input itself.
    Vector2 a(1, 1);
    a.add(Vector2(2, 3), &a);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.y, 4);
    a.setTo(1, 1);
    a.offset(-1, 2);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 3);
}

TEST(Vector2Test, Equals) {
    Vector2 a(1, 2), b(1, 2), n(NAN, 2);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(nullptr));
    // Even compared with itself, a vector holding NaN is unequal, so equals must not take a
    // shortcut on the same address.
    EXPECT_FALSE(n.equals(&n));
}

TEST(Vector4Test, TextAndDefaults) {
    EXPECT_EQ(Vector4(1, 2.5, -3).toString().view(), "Vector4(1, 2.5, -3)");
    Vector4 d;
    EXPECT_EQ(d.toString().view(), "Vector4(0, 0, 0)");
    EXPECT_EQ(d.w, 0);
    // Each axis read is a new vector.
    Vector4 x = Vector4::get_X_AXIS();
    x.x = 5;
    EXPECT_EQ(x.x, 5);
    EXPECT_EQ(Vector4::get_X_AXIS().x, 1);
}

TEST(Vector4Test, CrossProductReadsBeforeStoring) {
    Vector4 c = Vector4::get_X_AXIS().crossProduct(Vector4::get_Y_AXIS());
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 1);
    // The cross product sets w to 1, although a default vector has w 0.
    EXPECT_EQ(c.w, 1);
    Vector4 self(1, 2, 3);
    self.crossProduct(self, &self);
    EXPECT_EQ(self.x, 0);
    EXPECT_EQ(self.y, 0);
    EXPECT_EQ(self.z, 0);
    EXPECT_EQ(self.w, 1);
    // In place with the argument as result: all six inputs read first.
    Vector4 a(1, 0, 0), b(0, 1, 0);
    a.crossProduct(b, &b);
    EXPECT_EQ(b.z, 1);
    EXPECT_EQ(b.x, 0);
}

TEST(Vector4Test, NormalizeAndProject) {
    Vector4 v(3, 4, 0, 7);
    // The return value is the length before scaling, from x, y and z alone; including w = 7 would
    // not give 5. The w part is left as it was.
    EXPECT_EQ(v.normalize(), 5);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    EXPECT_EQ(v.w, 7);
    Vector4 z;
    EXPECT_EQ(z.normalize(), 0);
    EXPECT_EQ(z.x, 0);
    Vector4 p(2, 4, 6, 2);
    // x, y and z are divided by w, but w itself stays 2, so a second call would divide again.
    p.project();
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    EXPECT_EQ(p.w, 2);
}

TEST(Vector4Test, Comparisons) {
    Vector4 a(1, 2, 3, 0), b(1, 2, 3, 9);
    EXPECT_TRUE(a.equals(&b));
    EXPECT_FALSE(a.equals(&b, true));
    EXPECT_FALSE(a.equals(nullptr));
    Vector4 one(1, 1, 1);
    // The limit is exclusive: a difference of exactly 0.5 is not near for 0.5, but is for a
    // slightly larger tolerance.
    EXPECT_FALSE(one.nearEquals(Vector4(1.5, 1, 1), 0.5));
    EXPECT_TRUE(one.nearEquals(Vector4(1.5, 1, 1), 0.5000001));
    // 1 + 4 + 4 = 9, whose root is 3; the w values 5 and -5 play no part.
    EXPECT_EQ(Vector4::distance(Vector4(0, 0, 0, 5), Vector4(1, 2, 2, -5)), 3);
    EXPECT_EQ(Vector4::distanceSquared(Vector4(0, 0, 0), Vector4(1, 2, 2)), 9);
}

TEST(Vector4Test, AngleBetweenNeverNaNFromRounding) {
    const double pi = std::numbers::pi;
    // For (1, 1, 1) against itself, rounding can push the cosine just beyond 1, where the arc
    // cosine is NaN, so exact 0 and π are demanded. A zero vector has no direction and is given π
    // / 2, as for a cosine of 0.
    struct Case {
        Vector4 a, b;
        double angle;
    } cases[] = {
        {Vector4(1, 1, 1), Vector4(1, 1, 1), 0},
        {Vector4(1, 1, 1), Vector4(-1, -1, -1), pi},
        {Vector4::get_X_AXIS(), Vector4::get_Y_AXIS(), pi / 2},
        {Vector4(1, 0, 0), Vector4(2, 0, 0), 0},
        {Vector4(0, 0, 0), Vector4(1, 0, 0), pi / 2},
    };
    for (const Case& c : cases) {
        Vector4 a = c.a;
        EXPECT_DOUBLE_EQ(Vector4::angleBetween(a, c.b), c.angle) << a.toString().view();
        EXPECT_TRUE(a.equals(&c.a, true));  // arguments unchanged
    }
}

}  // namespace
}  // namespace plat::math
