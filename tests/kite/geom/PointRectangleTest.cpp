/*
 * Checks the point and rectangle arithmetic on which layout and hit testing rest. Rectangles are
 * stored as a corner plus a size, so most cases are about the edges that follow from them: which
 * edge is included, which one stays fixed when another moves, and what a zero, negative or NaN
 * size does. Tables of cases cover the operations whose result depends on such special sizes.
 * Expected values are exact, because the inputs were chosen to come out exactly in doubles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kite/geom/Rectangle.h"
#include "kite/geom/GeomTest.h"

namespace {

using kite::geom::Matrix;
using kite::geom::Point;
using kite::geom::Rectangle;

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(PointTest, LengthNormalizeAndInterpolate) {
    Point p(3, 4);
    EXPECT_EQ(p.get_length(), 5);
    // The length goes from 5 to 10, so both coordinates double.
    p.normalize(10);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    Point zero;
    // A point at the origin has no direction to scale, so it stays at zero instead of turning into
    // NaN.
    zero.normalize(7);
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    Point back(3, 4);
    // A negative length turns the point around: the factor is -5 / 5 = -1.
    back.normalize(-5);
    EXPECT_EQ(back.x, -3);
    EXPECT_EQ(back.y, -4);

    Point a(10, 20), b(0, 0);
    // A fraction of 1 gives the first point and 0 the second, the reverse of
    // Matrix3D::interpolate. It is not clamped: 2 runs past a to (20, 40).
    struct Case { double f, x, y; } cases[] = {{0.5, 5, 10}, {1, 10, 20}, {0, 0, 0}, {2, 20, 40}};
    for (auto c : cases) {
        Point r = Point::interpolate(a, b, c.f);
        EXPECT_EQ(r.x, c.x) << c.f;
        EXPECT_EQ(r.y, c.y) << c.f;
    }
    EXPECT_EQ(Point::distance(Point(1, 1), Point(4, 5)), 5);
    EXPECT_EQ(Point::polar(2, 0).x, 2);
    EXPECT_EQ(Point(3).y, 0);
}

TEST(PointTest, EqualsIsExactAndAbsentIsNeverEqual) {
    Point p(1, 2), q(1, 2), n(NaN, 0);
    EXPECT_TRUE(p.equals(&q));
    EXPECT_FALSE(p.equals(nullptr));
    EXPECT_FALSE(n.equals(&n));
    // Comparison is numeric, so the two zeros are equal although their signs differ.
    Point z(0, 0), nz(-0.0, 0);
    EXPECT_TRUE(z.equals(&nz));
}

TEST(PointTest, TextUsesShortestNumbers) {
    EXPECT_EQ(Point(0.1, -2).toString(), "(x=0.1, y=-2)");
    EXPECT_EQ(Point(1, 0.5).toString(), "(x=1, y=0.5)");
}

TEST(RectangleTest, ContainsRectHasAStrictFormForEmptyRects) {
    Rectangle r(0, 0, 10, 10);
    // A rectangle of zero width on the corner (0, 0) is outside, yet one at (1, 1) is inside,
    // since an empty one must lie strictly within the edges. The last case reaches x = 11 and
    // sticks out.
    struct Case { Rectangle other; bool inside; } cases[] = {
        {{0, 0, 10, 10}, true}, {{0, 0, 0, 5}, false}, {{1, 1, 0, 5}, true}, {{5, 5, 6, 1}, false}};
    for (auto& c : cases) EXPECT_EQ(r.containsRect(c.other), c.inside) << c.other.toString().view();
    EXPECT_TRUE(r.contains(0, 0));
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so
    // neighbours sharing an edge never both contain a point.
    EXPECT_FALSE(r.contains(10, 5));
    EXPECT_FALSE(r.containsPoint(Point(10, 5)));
}

TEST(RectangleTest, IntersectionAndUnion) {
    Rectangle r(0, 0, 10, 10), touching(10, 0, 5, 5);
    // Sharing the edge x = 10 is no overlap, and the intersection is then all zeros, not an empty
    // rectangle placed at the edge.
    EXPECT_FALSE(r.intersects(touching));
    expectRect(r.intersection(touching), 0, 0, 0, 0);
    expectRect(r.unionWith(touching), 0, 0, 15, 10);
    // The overlap in y runs from max(0, -5) = 0 to min(10, 5) = 5.
    expectRect(r.intersection(Rectangle(5, -5, 10, 10)), 5, 0, 5, 5);
    EXPECT_TRUE(r.intersects(Rectangle(5, -5, 10, 10)));
    // Only an exact-zero extent is empty for union; a negative one takes part.
    expectRect(Rectangle(0, 0, 0, 10).unionWith(Rectangle(5, 5, 1, 1)), 5, 5, 1, 1);
    expectRect(Rectangle(5, 5, 1, 1).unionWith(Rectangle(0, 0, 3, 0)), 5, 5, 1, 1);
    // The right edge is 0 + (-2) = -2, so x spans from min(0, 1) = 0 to max(-2, 2) = 2. The
    // expected -0.0 compares equal to 0.
    expectRect(Rectangle(0, 0, -2, 4).unionWith(Rectangle(1, 1, 1, 1)), -0.0, 0, 2, 4);
}

TEST(RectangleTest, EqualsHoldsForTheSameObjectEvenWithNaN) {
    Rectangle r(NaN, 0, 1, 1);
    Rectangle copy = r;
    // The same object counts as equal before any numbers are compared. The copy fails because its
    // NaN is unequal to the original's.
    EXPECT_TRUE(r.equals(&r));
    EXPECT_FALSE(r.equals(&copy));
    EXPECT_FALSE(r.equals(nullptr));
    Rectangle a(1, 2, 3, 4), b(1, 2, 3, 4);
    EXPECT_TRUE(a.equals(&b));
}

TEST(RectangleTest, EdgeSettersKeepTheOppositeEdge) {
    Rectangle r(0, 0, 10, 10);
    r.set_left(4);
    expectRect(r, 4, 0, 6, 10);
    r.set_top(-2);
    expectRect(r, 4, -2, 6, 12);
    // The top stays at -2, so the height is 3 - (-2) = 5.
    r.set_bottom(3);
    EXPECT_EQ(r.height, 5);
    r.set_bottomRight(Point(20, 20));
    expectRect(r, 4, -2, 16, 22);
    // The amounts are added on both sides: x drops by 1 while the width grows by 2, and y drops by
    // 2 while the height grows by 4.
    r.inflate(1, 2);
    expectRect(r, 3, -4, 18, 26);
    EXPECT_EQ(Rectangle(1, 2, 3.5, 0).toString(), "(x=1, y=2, width=3.5, height=0)");
    // Any ordering test against NaN is false, so a NaN width does not count as zero or less.
    EXPECT_FALSE(Rectangle(0, 0, NaN, 1).isEmpty());
}

TEST(RectangleTest, ExpandAndContract) {
    // Expanding a rectangle with both sizes zero takes the area as it is, but with one size zero
    // its position still counts. Contracting to a distant area leaves negative sizes: the left
    // edge becomes 20 while the right stays 10, hence -10.
    struct Case { Rectangle start; bool expand; Rectangle area; Rectangle want; } cases[] = {
        {{0, 0, 0, 0}, true, {5, 5, 2, 2}, {5, 5, 2, 2}},
        {{0, 0, 10, 0}, true, {5, 5, 2, 2}, {0, 0, 10, 7}},
        {{2, 2, 2, 2}, true, {0, 0, 1, 1}, {0, 0, 4, 4}},
        {{0, 0, 10, 10}, false, {5, -5, 10, 10}, {5, 0, 5, 5}},
        {{0, 0, 10, 10}, false, {20, 20, 5, 5}, {20, 20, -10, -10}},
        {{0, 0, 0, 0}, false, {1, 1, 1, 1}, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        Rectangle r = c.start;
        const Rectangle& a = c.area;
        if (c.expand) r.expand_(a.x, a.y, a.width, a.height);
        else r.contract_(a.x, a.y, a.width, a.height);
        SCOPED_TRACE(c.start.toString().str() + (c.expand ? " expand " : " contract ") + a.toString().str());
        expectRect(r, c.want.x, c.want.y, c.want.width, c.want.height);
    }
}

TEST(RectangleTest, TransformGivesBoundsAndMayWriteIntoItself) {
    Rectangle r(0, 0, 10, 20), out;
    // x runs from 5 to 2 * 10 + 5 = 25, and the flipped y from 5 - 20 = -15 to 5. The result is
    // normalised to a positive size.
    r.transform_(out, Matrix(2, 0, 0, -1, 5, 5));
    expectRect(out, 5, -15, 20, 20);
    r.transform_(r, Matrix(2, 0, 0, -1, 5, 5));
    expectRect(r, 5, -15, 20, 20);
    Rectangle q(0, 0, 10, 20);
    // The quarter turn maps x to 100 - y, giving 80 to 100, and y to x, giving 0 to 10. The target
    // is also the source, so the corners must be worked out before a field is written.
    q.transform_(q, Matrix(0, 1, -1, 0, 100, 0));
    expectRect(q, 80, 0, 20, 10);
}

}  // namespace
