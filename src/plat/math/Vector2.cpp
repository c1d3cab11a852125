/*
 * Provides the 2D vector arithmetic and registers it for use by name. Operations that yield a
 * vector leave their operands alone unless one is also passed as result; normalize changes the
 * vector in place.
 */
#include "plat/math/Vector2.h"

#include <cmath>

#include "runtime/ClassBuilder.h"

namespace plat::math {

double Vector2::get_length() const { return std::sqrt(x * x + y * y); }

Vector2 Vector2::add(const Vector2& v, Vector2* result) const {
    Vector2 r(x + v.x, y + v.y);
    if (result) *result = r;
    return r;
}

Vector2 Vector2::subtract(const Vector2& v, Vector2* result) const {
    Vector2 r(x - v.x, y - v.y);
    if (result) *result = r;
    return r;
}

void Vector2::normalize(double thickness) {
    // Avoids dividing by a zero length.
    if (x == 0 && y == 0) return;
    // The factor is taken before x changes, so both components scale alike: (3, 4) with thickness
    // 10 gives k = 2 and (6, 8).
    double k = thickness / std::sqrt(x * x + y * y);
    x *= k;
    y *= k;
}

double Vector2::distance(const Vector2& pt1, const Vector2& pt2) {
    double dx = pt1.x - pt2.x, dy = pt1.y - pt2.y;
    return std::sqrt(dx * dx + dy * dy);
}

Vector2 Vector2::interpolate(const Vector2& pt1, const Vector2& pt2, double f, Vector2* result) {
    // Starts at pt2 and moves towards pt1; f outside 0..1 extrapolates. From pt2.x = 0 to pt1.x =
    // 10, f = 0.25 gives 2.5.
    Vector2 r(pt2.x + (pt1.x - pt2.x) * f, pt2.y + (pt1.y - pt2.y) * f);
    if (result) *result = r;
    return r;
}

Vector2 Vector2::polar(double len, double angle, Vector2* result) {
    // The angle is in radians, measured from +x towards +y; a negative len points the opposite
    // way.
    Vector2 r(len * std::cos(angle), len * std::sin(angle));
    if (result) *result = r;
    return r;
}

void Vector2::registerClass() {
    // length and lengthSquared are registered with a getter alone, being computed from x and y;
    // normalize is the way to change the length.
    rt::ClassBuilder<rt::Boxed<Vector2>>("plat.math.Vector2")
        .constructor<double, double>()
        .field("x", &Vector2::x)
        .field("y", &Vector2::y)
        .property("length", &Vector2::get_length)
        .property("lengthSquared", &Vector2::get_lengthSquared)
        .method("add", &Vector2::add)
        .method("subtract", &Vector2::subtract)
        .method("clone", &Vector2::clone)
        .method("equals", &Vector2::equals)
        .method("normalize", &Vector2::normalize)
        .method("offset", &Vector2::offset)
        .method("setTo", &Vector2::setTo)
        .staticMethod("distance", &Vector2::distance)
        .staticMethod("interpolate", &Vector2::interpolate)
        .staticMethod("polar", &Vector2::polar);
}

}  // namespace plat::math
