#pragma once
// The platform layer's 2D point and vector: two doubles. Operations with an optional result write into it
// when one is given and return the result's value; each component depends only on the same component of
// the inputs, so a result may be one of the inputs.

#include "runtime/ByNameTraits.h"

namespace plat::math {

class Vector2 {
public:
    double x = 0;
    double y = 0;

    Vector2() = default;
    Vector2(double x, double y) : x(x), y(y) {}

    double get_length() const;
    double get_lengthSquared() const { return x * x + y * y; }

    Vector2 add(const Vector2& v, Vector2* result = nullptr) const;
    Vector2 subtract(const Vector2& v, Vector2* result = nullptr) const;
    Vector2 clone() const { return *this; }
    // False for no vector; a NaN component never compares equal.
    bool equals(const Vector2* toCompare) const { return toCompare && toCompare->x == x && toCompare->y == y; }
    // Scales to length |thickness| (a negative thickness reverses the direction); the zero vector stays.
    void normalize(double thickness);
    void offset(double dx, double dy) { x += dx; y += dy; }
    void setTo(double nx, double ny) { x = nx; y = ny; }

    static double distance(const Vector2& pt1, const Vector2& pt2);
    // f = 1 gives pt1, f = 0 gives pt2.
    static Vector2 interpolate(const Vector2& pt1, const Vector2& pt2, double f, Vector2* result = nullptr);
    static Vector2 polar(double len, double angle, Vector2* result = nullptr);

    static void registerClass();
};

}  // namespace plat::math

template <>
struct rt::Boxable<plat::math::Vector2> {
    static constexpr std::string_view name = "plat.math.Vector2";
};
