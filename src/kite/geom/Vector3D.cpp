/*
 * Holds the longer vector operations and the registration of the class. The work is done on x, y
 * and z; w takes part only when a comparison asks for all four components, and it passes unchanged
 * through normalize. Comparisons accept an absent vector and answer false, while distance and
 * angleBetween take references and need real ones.
 */
#include "kite/geom/Vector3D.h"

#include "plat/math/Vector4.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::geom {

// The platform's vector does the arithmetic, so that both layers normalise one way.
double Vector3D::normalize() noexcept {
    // w is handed over but not copied back, so this vector keeps its own.
    plat::math::Vector4 v(x, y, z, w);
    double l = v.normalize();
    x = v.x, y = v.y, z = v.z;
    return l;
}

bool Vector3D::equals(const Vector3D* o, bool allFour) const noexcept {
    return o && x == o->x && y == o->y && z == o->z && (!allFour || w == o->w);
}

bool Vector3D::nearEquals(const Vector3D* o, double tolerance, bool allFour) const noexcept {
    // The comparison is strict: a tolerance of 0 rejects even identical vectors, and a NaN in a
    // compared component gives false.
    return o && tolerance > std::abs(x - o->x) && tolerance > std::abs(y - o->y) && tolerance > std::abs(z - o->z) &&
           (!allFour || tolerance > std::abs(w - o->w));
}

rt::String Vector3D::toString() const {
    using rt::num::toText;
    // w is left out, so vectors that differ only there print alike.
    return rt::String("Vector3D(" + toText(x) + ", " + toText(y) + ", " + toText(z) + ")");
}

double Vector3D::distance(const Vector3D& a, const Vector3D& b) noexcept {
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Vector3D::angleBetween(const Vector3D& a, const Vector3D& b) noexcept {
    double la = a.get_length(), lb = b.get_length();
    double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    // Dividing by both lengths turns the dot product into the cosine: (2, 0, 0) and (3, 3, 0) give
    // 6 / 2 / 4.243 = 0.7071, or π/4. A zero length skips its division; the dot product is then 0
    // and the angle π/2.
    if (la != 0) dot /= la;
    if (lb != 0) dot /= lb;
    // Rounding can push the ratio of parallel vectors just past ±1; clamping keeps acos defined.
    // A NaN ratio fails both tests and stays NaN.
    if (dot > 1) dot = 1;
    else if (dot < -1) dot = -1;
    return std::acos(dot);
}

}  // namespace kite::geom

namespace kite::geom {

void Vector3D::registerClass() {
    // The constructor takes x, y, z, w, although w is the first field. Each axis is offered both
    // as a static method and as a static property; the getter builds a new vector on each call, so
    // changing one result does not alter the next.
    rt::ClassBuilder<Vector3D>("kite.geom.Vector3D")
        .constructor<double, double, double, double>()
        .field("w", &Vector3D::w)
        .field("x", &Vector3D::x)
        .field("y", &Vector3D::y)
        .field("z", &Vector3D::z)
        .property("length", &Vector3D::get_length, rt::accessors)
        .property("lengthSquared", &Vector3D::get_lengthSquared, rt::accessors)
        .method("add", &Vector3D::add)
        .method("subtract", &Vector3D::subtract)
        .method("clone", &Vector3D::clone)
        .method("copyFrom", &Vector3D::copyFrom)
        .method("setTo", &Vector3D::setTo)
        .method("incrementBy", &Vector3D::incrementBy)
        .method("decrementBy", &Vector3D::decrementBy)
        .method("scaleBy", &Vector3D::scaleBy)
        .method("negate", &Vector3D::negate)
        .method("project", &Vector3D::project)
        .method("normalize", &Vector3D::normalize)
        .method("dotProduct", &Vector3D::dotProduct)
        .method("crossProduct", &Vector3D::crossProduct)
        .method("equals", &Vector3D::equals)
        .method("nearEquals", &Vector3D::nearEquals)
        .method("toString", &Vector3D::toString)
        .staticMethod("get_X_AXIS", &Vector3D::get_X_AXIS)
        .staticMethod("get_Y_AXIS", &Vector3D::get_Y_AXIS)
        .staticMethod("get_Z_AXIS", &Vector3D::get_Z_AXIS)
        .staticMethod("distance", &Vector3D::distance)
        .staticMethod("angleBetween", &Vector3D::angleBetween)
        .staticProperty("X_AXIS", &Vector3D::get_X_AXIS)
        .staticProperty("Y_AXIS", &Vector3D::get_Y_AXIS)
        .staticProperty("Z_AXIS", &Vector3D::get_Z_AXIS);
}

}  // namespace kite::geom
