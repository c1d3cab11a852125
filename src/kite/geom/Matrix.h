#pragma once
// The 2D affine transform: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty). As a 3x3 matrix on column
// vectors its rows are (a, c, tx), (b, d, ty), (0, 0, 1).
#include <array>

#include "kite/geom/Point.h"
#include "plat/math/Matrix3.h"
#include "plat/utils/TypedArray.h"
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace kite::geom {

class Vector3D;

class Matrix {
public:
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    Matrix() noexcept = default;
    Matrix(double a, double b = 0, double c = 0, double d = 1, double tx = 0, double ty = 0) noexcept
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}
    // A copy takes the six values only: the array that toArray fills belongs to one matrix.
    Matrix(const Matrix& m) noexcept : a(m.a), b(m.b), c(m.c), d(m.d), tx(m.tx), ty(m.ty) {}
    Matrix& operator=(const Matrix& m) noexcept {
        a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
        return *this;
    }

    Matrix clone() const noexcept { return *this; }
    void copyFrom(const Matrix& m) noexcept { *this = m; }
    void setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) noexcept {
        a = a_, b = b_, c = c_, d = d_, tx = tx_, ty = ty_;
    }
    void identity() noexcept { *this = Matrix(); }
    // Exact comparison of the six values (a NaN never equals); an absent matrix is never equal.
    bool equals(const Matrix* m) const noexcept {
        return m && tx == m->tx && ty == m->ty && a == m->a && b == m->b && c == m->c && d == m->d;
    }
    // This transform followed by m.
    void concat(const Matrix& m) noexcept {
        double a1 = a * m.a + b * m.c, b1 = a * m.b + b * m.d;
        double c1 = c * m.a + d * m.c, d1 = c * m.b + d * m.d;
        double tx1 = tx * m.a + ty * m.c + m.tx, ty1 = tx * m.b + ty * m.d + m.ty;
        a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
    }
    // In place; a singular matrix becomes (0, 0, 0, 0, -tx, -ty). Returns this matrix.
    Matrix& invert() noexcept;
    void rotate(double angle) noexcept;
    void scale(double sx, double sy) noexcept {
        a *= sx, b *= sy, c *= sx, d *= sy, tx *= sx, ty *= sy;
    }
    void translate(double dx, double dy) noexcept { tx += dx, ty += dy; }
    // Turns the opposite way to rotate(): c = sin·s, b = -c.
    void setRotation(double angle, double scale = 1) noexcept;
    void createBox(double sx, double sy, double angle = 0, double ox = 0, double oy = 0) noexcept;
    void createGradientBox(double width, double height, double angle = 0, double ox = 0, double oy = 0) noexcept;
    Point transformPoint(const Point& p) const noexcept {
        return {p.x * a + p.y * c + tx, p.x * b + p.y * d + ty};
    }
    Point deltaTransformPoint(const Point& p) const noexcept { return {p.x * a + p.y * c, p.x * b + p.y * d}; }
    // Index 0..2 of the 3x3 form; a negative index acts as 2, one above 2 throws the bare text
    // "Column n out of bounds (2)" / "Row n out of bounds (2)".
    void copyColumnFrom(int column, const Vector3D& v);
    void copyColumnTo(int column, Vector3D& v) const;
    void copyRowFrom(int row, const Vector3D& v);
    void copyRowTo(int row, Vector3D& v) const;
    // The nine values that toArray stores, row by row or column by column, as 32-bit floats.
    std::array<float, 9> arrayValues_(bool columnOrder = false) const noexcept;
    // This matrix's nine-element array (made on first use), refilled row by row or column by column;
    // every call returns the same array object.
    plat::utils::Float32Array toArray(bool columnOrder = false);
    rt::String toString() const;
    rt::String toMozString() const;
    rt::String to3DString(bool integerTranslation = false) const;

    double transformX_(double px, double py) const noexcept { return px * a + py * c + tx; }
    double transformY_(double px, double py) const noexcept { return px * b + py * d + ty; }
    void transformPoint_(Point& p) const noexcept {
        double px = p.x, py = p.y;
        p.x = px * a + py * c + tx;
        p.y = px * b + py * d + ty;
    }
    // Inverse transforms without building the inverse; a singular matrix gives -tx and -ty.
    double transformInverseX_(double px, double py) const noexcept {
        double det = a * d - b * c;
        if (det == 0) return -tx;
        return ((ty - py) * c + (px - tx) * d) * (1 / det);
    }
    double transformInverseY_(double px, double py) const noexcept {
        double det = a * d - b * c;
        if (det == 0) return -ty;
        return ((tx - px) * b + (py - ty) * a) * (1 / det);
    }
    void transformInversePoint_(Point& p) const noexcept {
        double px = p.x, py = p.y;
        p.x = transformInverseX_(px, py);
        p.y = transformInverseY_(px, py);
    }
    // A translation by (px, py) applied before this transform.
    void translateTransformed_(double px, double py) noexcept {
        tx = px * a + py * c + tx;
        ty = px * b + py * d + ty;
    }
    // a, b, c, d to three decimals and tx, ty to one, with floor(x + 0.5) rounding.
    void cleanValues_() noexcept;

    // The platform layer's form of the six values (a new value: two conversions never alias).
    plat::math::Matrix3 toMatrix3_() const noexcept { return {a, b, c, d, tx, ty}; }

    // A shared identity that the renderers read and nothing writes.
    static const Matrix identity_;

    static void registerClass();

private:
    plat::utils::Float32Array array_;
};

}  // namespace kite::geom

template <>
struct rt::Boxable<kite::geom::Matrix> {
    static constexpr std::string_view name = "kite.geom.Matrix";
};
