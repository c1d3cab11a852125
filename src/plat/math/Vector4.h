#pragma once
// The platform layer's 3D vector with a fourth component w: almost every operation works on x, y and z
// and carries w along. Operations with an optional result read every input they need before storing,
// so a result may be this vector or the argument.
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace plat::math {

class Vector4 {
public:
    double w = 0;
    double x = 0;
    double y = 0;
    double z = 0;

    Vector4() = default;
    Vector4(double x, double y, double z = 0, double w = 0) : w(w), x(x), y(y), z(z) {}

    double get_length() const;
    double get_lengthSquared() const { return x * x + y * y + z * z; }
    // A new vector on every read.
    static Vector4 get_X_AXIS() { return Vector4(1, 0, 0); }
    static Vector4 get_Y_AXIS() { return Vector4(0, 1, 0); }
    static Vector4 get_Z_AXIS() { return Vector4(0, 0, 1); }

    // result.w is left as it was (0 for a new vector).
    Vector4 add(const Vector4& a, Vector4* result = nullptr) const;
    Vector4 subtract(const Vector4& a, Vector4* result = nullptr) const;
    // this × a, with w = 1.
    Vector4 crossProduct(const Vector4& a, Vector4* result = nullptr) const;
    double dotProduct(const Vector4& a) const { return x * a.x + y * a.y + z * a.z; }
    Vector4 clone() const { return *this; }
    void copyFrom(const Vector4& source) { x = source.x; y = source.y; z = source.z; }
    void setTo(double nx, double ny, double nz) { x = nx; y = ny; z = nz; }
    void incrementBy(const Vector4& a) { x += a.x; y += a.y; z += a.z; }
    void decrementBy(const Vector4& a) { x -= a.x; y -= a.y; z -= a.z; }
    void scaleBy(double s) { x *= s; y *= s; z *= s; }
    void negate() { x *= -1; y *= -1; z *= -1; }
    // The length before the call; x, y, z are divided by it unless it is 0 (a NaN length divides).
    double normalize();
    void project() { x /= w; y /= w; z /= w; }
    bool equals(const Vector4* toCompare, bool allFour = false) const;
    // Strict: every compared component differs by less than tolerance.
    bool nearEquals(const Vector4& toCompare, double tolerance, bool allFour = false) const;
    rt::String toString() const;

    // The dot product of the normalised copies is clamped to [−1, 1], so rounding never gives NaN.
    static double angleBetween(const Vector4& a, const Vector4& b);
    static double distance(const Vector4& pt1, const Vector4& pt2);
    static double distanceSquared(const Vector4& pt1, const Vector4& pt2);

    static void registerClass();
};

}  // namespace plat::math

template <>
struct rt::Boxable<plat::math::Vector4> {
    static constexpr std::string_view name = "plat.math.Vector4";
};
