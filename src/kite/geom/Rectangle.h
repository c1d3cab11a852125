#pragma once
// An axis-aligned rectangle: top-left corner and size, in doubles. Width and height may be 0 or negative.
#include "kite/geom/Matrix.h"
#include "kite/geom/Point.h"
#include "plat/math/Rectangle.h"
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace kite::geom {

class Rectangle {
public:
    double height = 0;
    double width = 0;
    double x = 0;
    double y = 0;

    constexpr Rectangle() noexcept = default;
    constexpr Rectangle(double x, double y = 0, double width = 0, double height = 0) noexcept
        : height(height), width(width), x(x), y(y) {}

    double get_left() const noexcept { return x; }
    // Moves the left edge; the right edge stays.
    double set_left(double v) { width -= v - x, x = v; return v; }
    double get_top() const noexcept { return y; }
    double set_top(double v) { height -= v - y, y = v; return v; }
    double get_right() const noexcept { return x + width; }
    double set_right(double v) { width = v - x; return v; }
    double get_bottom() const noexcept { return y + height; }
    double set_bottom(double v) { height = v - y; return v; }
    Point get_topLeft() const noexcept { return {x, y}; }
    Point set_topLeft(const Point& v) { x = v.x, y = v.y; return v; }
    Point get_bottomRight() const noexcept { return {x + width, y + height}; }
    Point set_bottomRight(const Point& v) { width = v.x - x, height = v.y - y; return v; }
    Point get_size() const noexcept { return {width, height}; }
    Point set_size(const Point& v) { width = v.x, height = v.y; return v; }

    Rectangle clone() const noexcept { return *this; }
    void copyFrom(const Rectangle& r) noexcept { *this = r; }
    void setTo(double a, double b, double c, double d) noexcept { x = a, y = b, width = c, height = d; }
    void setEmpty() noexcept { x = y = width = height = 0; }
    bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
    bool contains(double a, double b) const noexcept { return a >= x && b >= y && a < x + width && b < y + height; }
    bool containsPoint(const Point& p) const noexcept { return contains(p.x, p.y); }
    // An empty r must lie strictly inside; a non-empty one may touch the edges.
    bool containsRect(const Rectangle& r) const noexcept;
    // True for this very object (even holding NaN); otherwise exact comparison; absent is never equal.
    bool equals(const Rectangle* r) const noexcept {
        return r == this || (r && x == r->x && y == r->y && width == r->width && height == r->height);
    }
    // Rectangles that only touch along an edge do not intersect.
    bool intersects(const Rectangle& r) const noexcept;
    Rectangle intersection(const Rectangle& r) const noexcept;
    // Only an extent of exactly 0 counts as empty here.
    Rectangle unionWith(const Rectangle& r) const noexcept;
    void offset(double a, double b) noexcept { x += a, y += b; }
    void offsetPoint(const Point& p) noexcept { x += p.x, y += p.y; }
    void inflate(double a, double b) noexcept { x -= a, width += a + a, y -= b, height += b + b; }
    void inflatePoint(const Point& p) noexcept { x -= p.x, width += p.x * 2, y -= p.y, height += p.y * 2; }
    rt::String toString() const;
    // The platform layer's form (a new value: two conversions never alias).
    plat::math::Rectangle toPlatRectangle_() const noexcept { return {x, y, width, height}; }

    // Grows to include the area (a, b, c, d); a rectangle with both extents 0 becomes the area.
    void expand_(double a, double b, double c, double d) noexcept;
    // Clips to the area; disjoint areas leave a negative extent.
    void contract_(double a, double b, double c, double d) noexcept;
    // Writes into target the axis-aligned bounds of this rectangle under m; target may be this rectangle.
    void transform_(Rectangle& target, const Matrix& m) const noexcept {
        double x0 = x, y0 = y, x1 = x + width, y1 = y + height;
        double ax0 = m.a * x0, ax1 = m.a * x1, bx0 = m.b * x0, bx1 = m.b * x1;
        double cy0 = m.c * y0, cy1 = m.c * y1, dy0 = m.d * y0, dy1 = m.d * y1;
        double X0 = ax0 + cy0, X1 = ax1 + cy0, X2 = ax0 + cy1, X3 = ax1 + cy1;
        double Y0 = bx0 + dy0, Y1 = bx1 + dy0, Y2 = bx0 + dy1, Y3 = bx1 + dy1;
        double minX = min4(X0, X1, X2, X3), maxX = max4(X0, X1, X2, X3);
        double minY = min4(Y0, Y1, Y2, Y3), maxY = max4(Y0, Y1, Y2, Y3);
        target.x = minX + m.tx;
        target.y = minY + m.ty;
        target.width = maxX - minX;
        target.height = maxY - minY;
    }

    static void registerClass();

private:
    static double min4(double p, double q, double r, double s) noexcept {
        double m = p < q ? p : q, n = r < s ? r : s;
        return m < n ? m : n;
    }
    static double max4(double p, double q, double r, double s) noexcept {
        double m = p > q ? p : q, n = r > s ? r : s;
        return m > n ? m : n;
    }
};

}  // namespace kite::geom

template <>
struct rt::Boxable<kite::geom::Rectangle> {
    static constexpr std::string_view name = "kite.geom.Rectangle";
};
