/*
 * Computes the heavier 4x4 matrix operations on bare arrays of 16 doubles and holds no state
 * between calls. invert relies on determinant to decide whether an inverse can be formed, while
 * the builders write a whole matrix from a few parameters. Results that depend on several input
 * elements are gathered in locals before out is touched, which is what lets the caller pass one
 * array as both input and output.
 */
#include "plat/math/Matrix4Kernel.h"

#include <cmath>
#include <numbers>

#include "plat/math/Vector4.h"

namespace plat::math {

// Pairs each 2x2 minor of rows 0 and 1 with the minor of rows 2 and 3 over the two remaining
// columns, so six products replace four 3x3 cofactors. For a scale by 2 in x and 3 in y only the
// first product is non-zero: (2 * 3 - 0) * (1 * 1 - 0) = 6.
double Matrix4Kernel::determinant(const double* e) noexcept {
    return (e[0] * e[5] - e[1] * e[4]) * (e[10] * e[15] - e[11] * e[14]) -
           (e[0] * e[9] - e[1] * e[8]) * (e[6] * e[15] - e[7] * e[14]) +
           (e[0] * e[13] - e[1] * e[12]) * (e[6] * e[11] - e[7] * e[10]) +
           (e[4] * e[9] - e[5] * e[8]) * (e[2] * e[15] - e[3] * e[14]) -
           (e[4] * e[13] - e[5] * e[12]) * (e[2] * e[11] - e[3] * e[10]) +
           (e[8] * e[13] - e[9] * e[12]) * (e[2] * e[7] - e[3] * e[6]);
}

bool Matrix4Kernel::invert(const double* e, double* out) noexcept {
    // The limit is absolute, not relative to the size of the elements: a uniform scale by 0.0001
    // has determinant 1e-12 and is refused.
    double det = determinant(e);
    // Written so that a NaN determinant also refuses.
    if (!(std::abs(det) > 0.00000000001)) return false;
    double i = 1 / det;
    // Later cofactors still need the original elements, so writing straight to out would corrupt
    // them when out is e.
    double r[16];
    // Each element is a 3x3 cofactor expanded along its first column, scaled by 1 / det.
    r[0] = i * (e[5] * (e[10] * e[15] - e[14] * e[11]) - e[9] * (e[6] * e[15] - e[14] * e[7]) +
                e[13] * (e[6] * e[11] - e[10] * e[7]));
    // The adjugate is the transposed cofactor matrix: r[1] is row 1, column 0 of the inverse, so
    // its minor omits row 0 and column 1 of e. The sign is negative where row plus column is odd.
    r[1] = -i * (e[1] * (e[10] * e[15] - e[14] * e[11]) - e[9] * (e[2] * e[15] - e[14] * e[3]) +
                 e[13] * (e[2] * e[11] - e[10] * e[3]));
    r[2] = i * (e[1] * (e[6] * e[15] - e[14] * e[7]) - e[5] * (e[2] * e[15] - e[14] * e[3]) +
                e[13] * (e[2] * e[7] - e[6] * e[3]));
    r[3] = -i * (e[1] * (e[6] * e[11] - e[10] * e[7]) - e[5] * (e[2] * e[11] - e[10] * e[3]) +
                 e[9] * (e[2] * e[7] - e[6] * e[3]));
    r[4] = -i * (e[4] * (e[10] * e[15] - e[14] * e[11]) - e[8] * (e[6] * e[15] - e[14] * e[7]) +
                 e[12] * (e[6] * e[11] - e[10] * e[7]));
    r[5] = i * (e[0] * (e[10] * e[15] - e[14] * e[11]) - e[8] * (e[2] * e[15] - e[14] * e[3]) +
                e[12] * (e[2] * e[11] - e[10] * e[3]));
    r[6] = -i * (e[0] * (e[6] * e[15] - e[14] * e[7]) - e[4] * (e[2] * e[15] - e[14] * e[3]) +
                 e[12] * (e[2] * e[7] - e[6] * e[3]));
    r[7] = i * (e[0] * (e[6] * e[11] - e[10] * e[7]) - e[4] * (e[2] * e[11] - e[10] * e[3]) +
                e[8] * (e[2] * e[7] - e[6] * e[3]));
    r[8] = i * (e[4] * (e[9] * e[15] - e[13] * e[11]) - e[8] * (e[5] * e[15] - e[13] * e[7]) +
                e[12] * (e[5] * e[11] - e[9] * e[7]));
    r[9] = -i * (e[0] * (e[9] * e[15] - e[13] * e[11]) - e[8] * (e[1] * e[15] - e[13] * e[3]) +
                 e[12] * (e[1] * e[11] - e[9] * e[3]));
    r[10] = i * (e[0] * (e[5] * e[15] - e[13] * e[7]) - e[4] * (e[1] * e[15] - e[13] * e[3]) +
                 e[12] * (e[1] * e[7] - e[5] * e[3]));
    r[11] = -i * (e[0] * (e[5] * e[11] - e[9] * e[7]) - e[4] * (e[1] * e[11] - e[9] * e[3]) +
                  e[8] * (e[1] * e[7] - e[5] * e[3]));
    r[12] = -i * (e[4] * (e[9] * e[14] - e[13] * e[10]) - e[8] * (e[5] * e[14] - e[13] * e[6]) +
                  e[12] * (e[5] * e[10] - e[9] * e[6]));
    r[13] = i * (e[0] * (e[9] * e[14] - e[13] * e[10]) - e[8] * (e[1] * e[14] - e[13] * e[2]) +
                 e[12] * (e[1] * e[10] - e[9] * e[2]));
    r[14] = -i * (e[0] * (e[5] * e[14] - e[13] * e[6]) - e[4] * (e[1] * e[14] - e[13] * e[2]) +
                  e[12] * (e[1] * e[6] - e[5] * e[2]));
    r[15] = i * (e[0] * (e[5] * e[10] - e[9] * e[6]) - e[4] * (e[1] * e[10] - e[9] * e[2]) +
                 e[8] * (e[1] * e[6] - e[5] * e[2]));
    for (int k = 0; k < 16; ++k) out[k] = r[k];
    return true;
}

void Matrix4Kernel::transpose(double* m) noexcept {
    for (int r = 0; r < 4; ++r) {
        // Starting at r + 1 visits each pair across the diagonal once; starting at 0 would swap
        // each pair twice and leave the matrix unchanged.
        for (int c = r + 1; c < 4; ++c) {
            double t = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = t;
        }
    }
}

void Matrix4Kernel::interpolate(const double* a, const double* b, double t, double* out) noexcept {
    // t is not limited to 0..1, so values outside it extrapolate. Elements blend independently, so
    // a mix of two rotations is generally not a rotation: halfway between 0 and 180 degrees about
    // z, out[0] is 0.
    for (int i = 0; i < 16; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

void Matrix4Kernel::affine(double a, double b, double c, double d, double tx, double ty, double* out) noexcept {
    // The literal runs column by column, so x' = a * x + c * y + tx and y' = b * x + d * y + ty.
    const double m[16] = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void Matrix4Kernel::ortho(double left, double right, double bottom, double top, double zNear, double zFar,
                          double* out) noexcept {
    // The two bounds of each pair must differ, since their difference is a divisor. With left 0
    // and right 800, x = 0 maps to -1 and x = 800 to 2 - 1 = 1. A bottom greater than top flips y.
    double sx = 1 / (right - left), sy = 1 / (top - bottom), sz = 1 / (zFar - zNear);
    // The negative z scale sends z = -zNear to -1 and z = -zFar to 1.
    const double m[16] = {2 * sx, 0, 0, 0, 0, 2 * sy, 0, 0, 0, 0, -2 * sz, 0,
                          -(left + right) * sx, -(bottom + top) * sy, -(zNear + zFar) * sz, 1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void Matrix4Kernel::axisRotation(double x, double y, double z, double degrees, double* e) noexcept {
    double t = degrees * std::numbers::pi / 180;
    double c = std::cos(t), s = std::sin(t), q = 1 - c;
    // Supplies the last row and column, which the assignments below leave alone.
    for (int i = 0; i < 16; ++i) e[i] = IDENTITY[i];
    e[0] = c + q * x * x;
    e[5] = c + q * y * y;
    e[10] = c + q * z * z;
    // Mirrored elements share the q term and differ in the sign of the s term. For 90 degrees
    // about (0, 0, 1), e[1] is 1 and e[4] is -1, turning +x towards +y. An axis of length 2 would
    // give e[10] = 4 there, so the length matters.
    e[1] = q * x * y + s * z;
    e[4] = q * x * y - s * z;
    e[2] = q * x * z - s * y;
    e[8] = q * x * z + s * y;
    e[6] = q * y * z + s * x;
    e[9] = q * y * z - s * x;
}

void Matrix4Kernel::lookAt(const double* d, const double* u, const double* position, double* out) noexcept {
    Vector4 dir(d[0], d[1], d[2]), up(u[0], u[1], u[2]);
    dir.normalize();
    up.normalize();
    // dir must already have unit length here, or subtracting dir * k would not remove exactly the
    // part of up that lies along it.
    double k = up.dotProduct(dir);
    up.setTo(up.x - dir.x * k, up.y - dir.y * k, up.z - dir.z * k);
    // Both fallbacks are perpendicular to dir: (-dir.y, dir.x, 0) has a zero dot product with it,
    // and (1, 0, 0) is used only when dir.x is 0.
    if (up.get_length() > 0) up.normalize();
    else if (dir.x != 0) up.setTo(-dir.y, dir.x, 0);
    else up.setTo(1, 0, 0);
    Vector4 right = up.crossProduct(dir);
    right.normalize();
    const double m[16] = {right.x, up.x, dir.x, position[0], right.y, up.y, dir.y, position[1],
                          right.z, up.z, dir.z, position[2], 0,       0,    0,     1};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

}  // namespace plat::math
