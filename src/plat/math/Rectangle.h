#pragma once
// The platform layer's axis-aligned rectangle: x, y, width, height (sizes may be zero or negative), with
// edge accessors and the set operations. Operations with a result read every input before writing it, so
// a result may be this rectangle or the other.
#include "plat/math/Vector2.h"
#include "runtime/ByNameTraits.h"

namespace plat::math {

class Rectangle {
public:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}

    double get_left() const { return x; }
    double set_left(double v) { width -= v - x; x = v; return v; }
    double get_top() const { return y; }
    double set_top(double v) { height -= v - y; y = v; return v; }
    double get_right() const { return x + width; }
    double set_right(double v) { width = v - x; return v; }
    double get_bottom() const { return y + height; }
    double set_bottom(double v) { height = v - y; return v; }
    Vector2 get_topLeft() const { return Vector2(x, y); }
    Vector2 set_topLeft(const Vector2& v) { x = v.x; y = v.y; return v; }
    Vector2 get_bottomRight() const { return Vector2(x + width, y + height); }
    Vector2 set_bottomRight(const Vector2& v) { width = v.x - x; height = v.y - y; return v; }
    Vector2 get_size() const { return Vector2(width, height); }
    Vector2 set_size(const Vector2& v) { width = v.x; height = v.y; return v; }

    Rectangle clone() const { return *this; }
    void copyFrom(const Rectangle& source) { *this = source; }
    void setTo(double nx, double ny, double nw, double nh) { x = nx; y = ny; width = nw; height = nh; }
    void setEmpty() { setTo(0, 0, 0, 0); }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // False for no rectangle; a NaN value never compares equal.
    bool equals(const Rectangle* other) const;
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool containsPoint(const Vector2& p) const { return contains(p.x, p.y); }
    bool containsVector(const Vector2& v) const { return contains(v.x, v.y); }
    // Strict for an empty or inverted rect, inclusive otherwise.
    bool containsRect(const Rectangle& rect) const;
    void inflate(double dx, double dy) { x -= dx; width += 2 * dx; y -= dy; height += 2 * dy; }
    void inflateVector(const Vector2& d) { inflate(d.x, d.y); }
    void offset(double dx, double dy) { x += dx; y += dy; }
    void offsetVector(const Vector2& d) { offset(d.x, d.y); }
    // Touching rectangles do not intersect.
    bool intersects(const Rectangle& other) const;
    // The overlap, or (0, 0, 0, 0) when there is none.
    Rectangle intersection(const Rectangle& other, Rectangle* result = nullptr) const;
    // The bounding rectangle; only a size of exactly 0 drops a rectangle out of it.
    Rectangle union_(const Rectangle& other, Rectangle* result = nullptr) const;

    static void registerClass();
};

}  // namespace plat::math

template <>
struct rt::Boxable<plat::math::Rectangle> {
    static constexpr std::string_view name = "plat.math.Rectangle";
};
