#pragma once
// A 2D point or vector of doubles: positions, offsets, rectangle corners and transform results.
#include <cmath>

#include "plat/math/Vector2.h"
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace kite::geom {

class Point {
public:
    double x = 0;
    double y = 0;

    constexpr Point() noexcept = default;
    constexpr Point(double x, double y = 0) noexcept : x(x), y(y) {}

    double get_length() const noexcept { return std::sqrt(x * x + y * y); }

    Point add(const Point& p) const noexcept { return {x + p.x, y + p.y}; }
    Point subtract(const Point& p) const noexcept { return {x - p.x, y - p.y}; }
    Point clone() const noexcept { return *this; }
    void copyFrom(const Point& p) noexcept { x = p.x, y = p.y; }
    void setTo(double a, double b) noexcept { x = a, y = b; }
    void offset(double a, double b) noexcept { x += a, y += b; }
    // Scales the vector to the given length; (0, 0) stays put, a negative length reverses it.
    void normalize(double length) noexcept;
    // Exact comparison; an absent point is never equal.
    bool equals(const Point* p) const noexcept { return p && p->x == x && p->y == y; }
    rt::String toString() const;
    // The platform layer's form (a new value: two conversions never alias).
    plat::math::Vector2 toPlatVector2_() const noexcept { return {x, y}; }

    static double distance(const Point& p, const Point& q) noexcept {
        double dx = q.x - p.x, dy = q.y - p.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // (p - q)·f + q per coordinate: f = 0 gives q exactly, f = 1 gives p.
    static Point interpolate(const Point& p, const Point& q, double f) noexcept {
        return {(p.x - q.x) * f + q.x, (p.y - q.y) * f + q.y};
    }
    static Point polar(double length, double angle) noexcept {
        return {length * std::cos(angle), length * std::sin(angle)};
    }

    static void registerClass();
};

}  // namespace kite::geom

template <>
struct rt::Boxable<kite::geom::Point> {
    static constexpr std::string_view name = "kite.geom.Point";
};
