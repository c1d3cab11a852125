/*
 * Checks the rectangle stored as origin plus size: point and rectangle containment, intersection,
 * union, edge setters and emptiness. Right and bottom edges are exclusive, which decides the
 * touching cases. Intersection and union return their result and can also write it to a rectangle
 * passed by pointer, even when that is one of the inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plat/math/Rectangle.h"

namespace plat::math {
namespace {

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(RectangleTest, ContainsPoints) {
    Rectangle r(0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {10, 5, false}, {5, 10, false}, {9.999, 9.999, true}, {-0.1, 5, false}};
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    // A negative width spans no points: x = -5 lies between the two edges but is still outside.
    EXPECT_FALSE(Rectangle(0, 0, -10, 10).contains(-5, 5));
    EXPECT_TRUE(r.containsPoint(Vector2(1, 1)));
}

TEST(RectangleTest, ContainsRectIsStrictForEmpty) {
    Rectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsRect(Rectangle(0, 0, 10, 10)));
    // An empty rectangle counts as contained strictly inside, at (2, 2), but not on the corner (0,
    // 0), although a full-size rectangle may touch the edges.
    EXPECT_TRUE(r.containsRect(Rectangle(2, 2, 0, 0)));
    EXPECT_FALSE(r.containsRect(Rectangle(0, 0, 0, 0)));
    EXPECT_FALSE(r.containsRect(Rectangle(5, 5, 10, 1)));
}

TEST(RectangleTest, IntersectionAndTouching) {
    Rectangle r(0, 0, 10, 10);
    // The two share only the line x = 10, which is not an overlap, and the intersection is then
    // all zeros instead of an empty strip at x = 10.
    EXPECT_FALSE(r.intersects(Rectangle(10, 0, 5, 5)));
    expectRect(r.intersection(Rectangle(10, 0, 5, 5)), 0, 0, 0, 0);
    EXPECT_TRUE(r.intersects(Rectangle(5, 5, 10, 10)));
    // Written into itself: every input is read first.
    r.intersection(Rectangle(5, 5, 10, 10), &r);
    expectRect(r, 5, 5, 5, 5);
    Rectangle other(5, 5, 10, 10), a(0, 0, 10, 10);
    a.intersection(other, &other);
    expectRect(other, 5, 5, 5, 5);
}

TEST(RectangleTest, UnionDropsOnlyExactZeroSizes) {
    // A zero width or height drops that operand and returns the other. A negative size still
    // counts: the last row has its right edge at 20 − 5 = 15, so the union is 15 wide.
    struct Case {
        Rectangle a, b, out;
    } cases[] = {
        {{0, 0, 10, 10}, {5, -5, 10, 10}, {0, -5, 15, 15}},
        {{0, 0, 0, 10}, {5, 5, 1, 1}, {5, 5, 1, 1}},
        {{0, 0, 10, 10}, {20, 20, 0, 5}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {20, 0, -5, 5}, {0, 0, 15, 10}},
    };
    for (const Case& c : cases) {
        Rectangle u = c.a.union_(c.b);
        expectRect(u, c.out.x, c.out.y, c.out.width, c.out.height);
        Rectangle self = c.a;
        self.union_(c.b, &self);
        EXPECT_TRUE(self.equals(&u));
    }
}

TEST(RectangleTest, EdgeSetters) {
    Rectangle r(0, 0, 10, 10);
    // Moving the left or top edge keeps the opposite one in place: left 4 with right 10 leaves
    // width 6. Setting right changes just the width.
    EXPECT_EQ(r.set_left(4), 4);
    expectRect(r, 4, 0, 6, 10);
    r.setTo(0, 0, 10, 10);
    r.set_top(4);
    expectRect(r, 0, 4, 10, 6);
    r.setTo(0, 0, 10, 10);
    r.set_right(4);
    EXPECT_EQ(r.width, 4);
    r.set_bottomRight(Vector2(7, 8));
    expectRect(r, 0, 0, 7, 8);
    r.setTo(0, 0, 10, 10);
    // The amounts apply on both sides, so the width grows by 2 × 1 and the height by 2 × 2, while
    // the origin moves back by 1 and 2.
    r.inflate(1, 2);
    expectRect(r, -1, -2, 12, 14);
}

TEST(RectangleTest, EqualsAndEmpty) {
    Rectangle r(1, 2, 3, 4), n(NAN, 0, 1, 1);
    EXPECT_FALSE(r.equals(nullptr));
    EXPECT_FALSE(n.equals(&n));
    EXPECT_TRUE(Rectangle(0, 0, 0, 5).isEmpty());
    EXPECT_TRUE(Rectangle(0, 0, 5, -1).isEmpty());
    // Comparisons with NaN are false, so a size of NaN does not pass the test for zero or less.
    EXPECT_FALSE(Rectangle(0, 0, NAN, NAN).isEmpty());
}

}  // namespace
}  // namespace plat::math
