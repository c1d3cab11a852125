/*
 * Supplies the longer vector operations (length, sum, difference, cross product, comparison, text,
 * angle) and publishes them by name with the header's inline ones. Operations with an optional
 * result build their answer in a local value and store it last. get_length feeds normalize, and
 * normalize feeds angleBetween, so a zero or NaN length carries through that chain.
 */
#include "plat/math/Vector4.h"

#include <algorithm>
#include <cmath>

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::math {

double Vector4::get_length() const { return std::sqrt(x * x + y * y + z * z); }

Vector4 Vector4::add(const Vector4& a, Vector4* result) const {
    // Starting from *result is what preserves its w, because setTo writes just x, y and z. (1, 2,
    // 3) plus (4, 5, 6) into a result with w = 7 gives (5, 7, 9) with w still 7, in both the
    // result and the return value.
    Vector4 r = result ? *result : Vector4();
    r.setTo(x + a.x, y + a.y, z + a.z);
    if (result) *result = r;
    return r;
}

Vector4 Vector4::subtract(const Vector4& a, Vector4* result) const {
    Vector4 r = result ? *result : Vector4();
    r.setTo(x - a.x, y - a.y, z - a.z);
    if (result) *result = r;
    return r;
}

Vector4 Vector4::crossProduct(const Vector4& a, Vector4* result) const {
    // (1, 0, 0) × (0, 1, 0) gives (0, 0, 1); swapping the operands flips the sign. Here the result
    // is replaced whole, its old w included.
    Vector4 r(y * a.z - z * a.y, z * a.x - x * a.z, x * a.y - y * a.x, 1);
    if (result) *result = r;
    return r;
}

double Vector4::normalize() {
    double l = get_length();
    if (l != 0) {
        x /= l;
        y /= l;
        z /= l;
    }
    return l;
}

bool Vector4::equals(const Vector4* o, bool allFour) const {
    // The comparison is exact, so a vector with a NaN component is unequal even to itself.
    return o && x == o->x && y == o->y && z == o->z && (!allFour || w == o->w);
}

bool Vector4::nearEquals(const Vector4& o, double tolerance, bool allFour) const {
    // A tolerance of 0 matches nothing, not even identical vectors, and a NaN difference fails
    // too.
    return std::abs(x - o.x) < tolerance && std::abs(y - o.y) < tolerance && std::abs(z - o.z) < tolerance &&
           (!allFour || std::abs(w - o.w) < tolerance);
}

rt::String Vector4::toString() const {
    return rt::String("Vector4(" + rt::num::toText(x) + ", " + rt::num::toText(y) + ", " + rt::num::toText(z) + ")");
}

double Vector4::angleBetween(const Vector4& a, const Vector4& b) {
    // normalize works in place, so it needs copies. A zero vector stays zero, which makes the dot
    // product 0 and the angle π/2.
    Vector4 na = a, nb = b;
    na.normalize();
    nb.normalize();
    double dot = na.dotProduct(nb);
    // NaN (a NaN argument) passes through the clamp unchanged.
    if (dot > 1) dot = 1;
    if (dot < -1) dot = -1;
    return std::acos(dot);
}

double Vector4::distanceSquared(const Vector4& p1, const Vector4& p2) {
    // From (1, 2, 3) to (4, 6, 3) this is 9 + 16 + 0 = 25, so distance gives 5.
    double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    return dx * dx + dy * dy + dz * dz;
}

double Vector4::distance(const Vector4& p1, const Vector4& p2) { return std::sqrt(distanceSquared(p1, p2)); }

void Vector4::registerClass() {
    rt::ClassBuilder<rt::Boxed<Vector4>> b("plat.math.Vector4");
    b.constructor<double, double, double, double>()
        .field("w", &Vector4::w)
        .field("x", &Vector4::x)
        .field("y", &Vector4::y)
        .field("z", &Vector4::z)
        .property("length", &Vector4::get_length)
        .property("lengthSquared", &Vector4::get_lengthSquared)
        .method("add", &Vector4::add)
        .method("subtract", &Vector4::subtract)
        .method("crossProduct", &Vector4::crossProduct)
        .method("dotProduct", &Vector4::dotProduct)
        .method("clone", &Vector4::clone)
        .method("copyFrom", &Vector4::copyFrom)
        .method("setTo", &Vector4::setTo)
        .method("incrementBy", &Vector4::incrementBy)
        .method("decrementBy", &Vector4::decrementBy)
        .method("scaleBy", &Vector4::scaleBy)
        .method("negate", &Vector4::negate)
        .method("normalize", &Vector4::normalize)
        .method("project", &Vector4::project)
        .method("equals", &Vector4::equals)
        .method("nearEquals", &Vector4::nearEquals)
        .method("toString", &Vector4::toString)
        .staticMethod("get_X_AXIS", &Vector4::get_X_AXIS)
        .staticMethod("get_Y_AXIS", &Vector4::get_Y_AXIS)
        .staticMethod("get_Z_AXIS", &Vector4::get_Z_AXIS)
        .staticMethod("angleBetween", &Vector4::angleBetween)
        .staticMethod("distance", &Vector4::distance)
        .staticMethod("distanceSquared", &Vector4::distanceSquared);
    b.staticProperty("X_AXIS", &Vector4::get_X_AXIS)
        .staticProperty("Y_AXIS", &Vector4::get_Y_AXIS)
        .staticProperty("Z_AXIS", &Vector4::get_Z_AXIS);
}

}  // namespace plat::math
