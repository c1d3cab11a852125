#pragma once
// The 4x4 arithmetic behind both matrix classes (the platform's float Matrix4 and the framework's
// double Matrix3D): plain functions over 16 doubles in column-major order (element 4c + r is row r of
// column c), so that each operation is written, and rounds, one way. Callers load their elements into
// a double[16] once, call the kernel, and store the result once. Outputs may alias inputs: every
// function reads all it needs before it writes.
#include <cstdint>

namespace plat::math {

struct Matrix4Kernel {
    static constexpr double IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // out = p × q: q acts first, then p.
    static void multiply(const double* p, const double* q, double* out) noexcept {
        double r[16];
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                r[4 * c + k] = p[k] * q[4 * c] + p[4 + k] * q[4 * c + 1] + p[8 + k] * q[4 * c + 2] +
                               p[12 + k] * q[4 * c + 3];
        for (int i = 0; i < 16; ++i) out[i] = r[i];
    }
    static double determinant(const double* m) noexcept;
    // The inverse by the adjugate; false, writing nothing, when |determinant| is not above 1e-11 (NaN
    // included).
    static bool invert(const double* m, double* out) noexcept;
    static void transpose(double* m) noexcept;
    // a + (b - a) · t, element by element.
    static void interpolate(const double* a, const double* b, double t, double* out) noexcept;
    // The 2D affine matrix (a, b, c, d, tx, ty) lifted to 4x4.
    static void affine(double a, double b, double c, double d, double tx, double ty, double* out) noexcept;
    static void ortho(double left, double right, double bottom, double top, double zNear, double zFar,
                      double* out) noexcept;
    // Rotation by degrees about the axis (x, y, z), used as given (not normalised).
    static void axisRotation(double x, double y, double z, double degrees, double* out) noexcept;
    // m · (x, y, z, 1): out[0..3] = x, y, z, w.
    static void transformPoint(const double* m, double x, double y, double z, double* out) noexcept {
        out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
        out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
        out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        out[3] = x * m[3] + y * m[7] + z * m[11] + m[15];
    }
    // A look-at basis: dir (the direction looked along) and up are normalised, up made orthogonal to
    // dir (falling back to (-dir.y, dir.x, 0), or (1, 0, 0), when they are parallel), right = up × dir.
    // Rows 0-2 of out hold right, up and dir with a zero translation; the bottom row holds the
    // position and 1.
    static void lookAt(const double* dir, const double* up, const double* position, double* out) noexcept;
};

}  // namespace plat::math
