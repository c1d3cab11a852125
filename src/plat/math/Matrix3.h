#pragma once
// The platform layer's 2D affine transform (a, b, c, d, tx, ty), mapping (x, y) to
// (a·x + c·y + tx, b·x + d·y + ty). Every operation reads all its inputs before storing, so a result may be
// an input and `concat` may take the matrix itself.
#include "plat/math/Rectangle.h"
#include "plat/math/Vector2.h"
#include "plat/math/Vector4.h"
#include "runtime/String.h"
#include "runtime/ByNameTraits.h"

namespace plat::math {

class Matrix3 {
public:
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    // The identity, readable and replaceable by name; nothing else uses it.
    static Matrix3 identity_;

    Matrix3() = default;
    Matrix3(double a, double b, double c, double d, double tx, double ty) : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

    Matrix3 clone() const { return *this; }
    // This matrix followed by m.
    void concat(const Matrix3& m);
    // Columns 0, 1, 2 (and below 0, as 2) through x and y; above 2 throws "Column N out of bounds (2)".
    void copyColumnFrom(int32_t column, const Vector4& vector);
    void copyColumnTo(int32_t column, Vector4& vector) const;
    void copyFrom(const Matrix3& source) { *this = source; }
    // Rows 0 and 1 through x, y, z; row 2 (and below 0) is the fixed (0, 0, 1); above 2 throws.
    void copyRowFrom(int32_t row, const Vector4& vector);
    void copyRowTo(int32_t row, Vector4& vector) const;
    void createBox(double scaleX, double scaleY, double rotation = 0, double tx = 0, double ty = 0);
    // Stretches the square of side 1638.4 centred on the origin over width × height.
    void createGradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);
    Vector2 deltaTransformVector(const Vector2& v, Vector2* result = nullptr) const;
    bool equals(const Matrix3* m) const;
    void identity() { *this = Matrix3(); }
    // A singular matrix becomes (0, 0, 0, 0, −tx, −ty).
    Matrix3& invert();
    void rotate(double theta);
    void scale(double sx, double sy);
    void setRotation(double theta, double scale = 1);
    void setTo(double na, double nb, double nc, double nd, double ntx, double nty);
    rt::String to3DString(bool roundPixels = false) const;
    rt::String toString() const;
    Rectangle transformRect(const Rectangle& rect, Rectangle* result = nullptr) const;
    Vector2 transformVector(const Vector2& v, Vector2* result = nullptr) const;
    void translate(double dx, double dy) { tx += dx; ty += dy; }

    static void registerClass();
};

}  // namespace plat::math

template <>
struct rt::Boxable<plat::math::Matrix3> {
    static constexpr std::string_view name = "plat.math.Matrix3";
};
