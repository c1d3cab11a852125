#pragma once
// A 3D vector with a fourth, homogeneous component w (used by project, clone and the all-four comparisons).
#include <cmath>

#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace kite::geom {

class Vector3D {
public:
    double w = 0;
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Vector3D() noexcept = default;
    constexpr Vector3D(double x, double y = 0, double z = 0, double w = 0) noexcept : w(w), x(x), y(y), z(z) {}

    double get_length() const noexcept { return std::sqrt(x * x + y * y + z * z); }
    double get_lengthSquared() const noexcept { return x * x + y * y + z * z; }

    Vector3D add(const Vector3D& o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
    Vector3D subtract(const Vector3D& o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
    Vector3D clone() const noexcept { return *this; }
    // The three coordinates only; w keeps its value.
    void copyFrom(const Vector3D& o) noexcept { x = o.x, y = o.y, z = o.z; }
    void setTo(double x_, double y_, double z_) noexcept { x = x_, y = y_, z = z_; }
    void incrementBy(const Vector3D& o) noexcept { x += o.x, y += o.y, z += o.z; }
    void decrementBy(const Vector3D& o) noexcept { x -= o.x, y -= o.y, z -= o.z; }
    void scaleBy(double s) noexcept { x *= s, y *= s, z *= s; }
    void negate() noexcept { x *= -1, y *= -1, z *= -1; }
    void project() noexcept { x /= w, y /= w, z /= w; }
    // Returns the length before; a zero length leaves the vector as it is.
    double normalize() noexcept;
    double dotProduct(const Vector3D& o) const noexcept { return x * o.x + y * o.y + z * o.z; }
    Vector3D crossProduct(const Vector3D& o) const noexcept {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 1};
    }
    // Exact comparison of x, y, z (and w with allFour); an absent vector is never equal.
    bool equals(const Vector3D* o, bool allFour = false) const noexcept;
    // True when every compared difference is strictly below the tolerance.
    bool nearEquals(const Vector3D* o, double tolerance, bool allFour = false) const noexcept;
    rt::String toString() const;

    static Vector3D get_X_AXIS() noexcept { return {1, 0, 0}; }
    static Vector3D get_Y_AXIS() noexcept { return {0, 1, 0}; }
    static Vector3D get_Z_AXIS() noexcept { return {0, 0, 1}; }
    static double distance(const Vector3D& a, const Vector3D& b) noexcept;
    // Radians; the cosine is clamped to [-1, 1] so parallel vectors give a number, never NaN.
    static double angleBetween(const Vector3D& a, const Vector3D& b) noexcept;

    static void registerClass();
};

}  // namespace kite::geom

template <>
struct rt::Boxable<kite::geom::Vector3D> {
    static constexpr std::string_view name = "kite.geom.Vector3D";
};
