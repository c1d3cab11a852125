/*
 * Does the heavier arithmetic of the 2D affine transform on the six doubles a, b, c, d, tx and ty,
 * and turns them into float arrays and matrix text. The mutators work in place, so those that mix
 * old values compute into locals before storing. The bottom row (0, 0, 1) is never stored: row and
 * column copies supply or drop it. registerClass publishes the members under string names for
 * callers that look them up at run time.
 */
#include "kite/geom/Matrix.h"

#include <cmath>
#include <string>

#include "kite/geom/Vector3D.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace kite::geom {

using rt::num::toText;

const Matrix Matrix::identity_{};

// The inverse linear part is computed first, then the translation is the old one sent through it
// and negated. For (2, 0, 0, 4, 6, 8) the determinant is 8, giving a = 0.5, d = 0.25, tx = -0.5 *
// 6 = -3 and ty = -0.25 * 8 = -2.
Matrix& Matrix::invert() noexcept {
    double det = a * d - b * c;
    // An exact test against zero, before the division. With a..d zeroed every finite point maps to
    // (-tx, -ty), which agrees with what transformInverseX_ and transformInverseY_ return for a
    // singular matrix.
    if (det == 0) {
        a = b = c = d = 0;
        tx = -tx;
        ty = -ty;
        return *this;
    }
    double i = 1 / det;
    double a1 = d * i, d1 = a * i, b1 = -i * b, c1 = -i * c;
    double tx1 = -a1 * tx - c1 * ty, ty1 = -b1 * tx - d1 * ty;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
    return *this;
}

// Same result as concat with (cos, sin, -sin, cos, 0, 0): the turn comes after the existing
// transform, so the translation is turned about the origin too. The angle is in radians.
void Matrix::rotate(double angle) noexcept {
    double co = std::cos(angle), si = std::sin(angle);
    double a1 = a * co - b * si, b1 = b * co + a * si;
    double c1 = c * co - d * si, d1 = d * co + c * si;
    double tx1 = tx * co - ty * si, ty1 = ty * co + tx * si;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
}

// Overwrites only the linear part; tx and ty keep their values. c must be set before b, and a
// before d, because the second of each pair is derived from the first.
void Matrix::setRotation(double angle, double scale) noexcept {
    a = std::cos(angle) * scale;
    c = std::sin(angle) * scale;
    b = -c;
    d = a;
}

// Equals identity, rotate(angle), scale(sx, sy), translate(ox, oy) in that order. Because scaling
// follows the turn, b carries sy and c carries sx.
void Matrix::createBox(double sx, double sy, double angle, double ox, double oy) noexcept {
    if (angle != 0) {
        double co = std::cos(angle), si = std::sin(angle);
        a = sx * co;
        b = sy * si;
        c = -si * sx;
        d = sy * co;
    } else {
        // The zero angle skips the trigonometry and stores plain zeros in b and c; the general
        // branch could produce -0 for c.
        a = sx, b = 0, c = 0, d = sy;
    }
    tx = ox;
    ty = oy;
}

void Matrix::createGradientBox(double width, double height, double angle, double ox, double oy) noexcept {
    // The gradient square runs from -819.2 to 819.2.
    double sx = width / 1638.4, sy = height / 1638.4;
    // The linear part is built as in createBox, with the size divided by the side of the gradient
    // square as the scale.
    if (angle != 0) {
        double co = std::cos(angle), si = std::sin(angle);
        a = sx * co;
        b = sy * si;
        c = -si * sx;
        d = sy * co;
    } else {
        a = sx, d = sy, b = 0, c = 0;
    }
    // The square is centred on the origin, so its centre must land in the middle of the box. With
    // width 200, ox 10 and no angle, tx is 110 and the edges at -819.2 and 819.2 map to 10 and
    // 210.
    tx = width * 0.5 + ox;
    ty = height * 0.5 + oy;
}

namespace {
[[noreturn]] void outOfBounds(const char* what, int n) {
    rt::throwValue(rt::String(std::string(what) + " " + std::to_string(n) + " out of bounds (2)"));
}
}  // namespace

// A column holds two stored values, so v.z is ignored; the bottom row cannot be changed.
void Matrix::copyColumnFrom(int column, const Vector3D& v) {
    if (column > 2) outOfBounds("Column", column);
    if (column == 0) a = v.x, b = v.y;
    else if (column == 1) c = v.x, d = v.y;
    else tx = v.x, ty = v.y;
}

// z receives the bottom row's entry: 0 for the two linear columns, 1 for the translation.
void Matrix::copyColumnTo(int column, Vector3D& v) const {
    if (column > 2) outOfBounds("Column", column);
    if (column == 0) v.x = a, v.y = b, v.z = 0;
    else if (column == 1) v.x = c, v.y = d, v.z = 0;
    else v.x = tx, v.y = ty, v.z = 1;
}

// Row 2 passes the range check but has no fields behind it, so nothing is stored.
void Matrix::copyRowFrom(int row, const Vector3D& v) {
    if (row > 2) outOfBounds("Row", row);
    if (row == 0) a = v.x, c = v.y, tx = v.z;
    else if (row == 1) b = v.x, d = v.y, ty = v.z;
}

void Matrix::copyRowTo(int row, Vector3D& v) const {
    if (row > 2) outOfBounds("Row", row);
    if (row == 0) v.x = a, v.y = c, v.z = tx;
    else if (row == 1) v.x = b, v.y = d, v.z = ty;
    else v.setTo(0, 0, 1);
}

// For (1, 2, 3, 4, 5, 6) row order gives 1, 3, 5, 2, 4, 6, 0, 0, 1 and column order gives 1, 2, 0,
// 3, 4, 0, 5, 6, 1.
std::array<float, 9> Matrix::arrayValues_(bool columnOrder) const noexcept {
    auto f = [](double v) { return static_cast<float>(v); };
    if (columnOrder) return {f(a), f(b), 0, f(c), f(d), 0, f(tx), f(ty), 1};
    return {f(a), f(c), f(tx), f(b), f(d), f(ty), 0, 0, 1};
}

// Since the array is reused, a caller still holding an earlier result sees it change on the next
// call, including a change of order.
plat::utils::Float32Array Matrix::toArray(bool columnOrder) {
    if (!array_) array_ = plat::utils::Float32Array(9);
    std::array<float, 9> v = arrayValues_(columnOrder);
    for (int32_t i = 0; i < 9; ++i) array_.set(i, static_cast<double>(v[static_cast<size_t>(i)]));
    return array_;
}

rt::String Matrix::toString() const {
    return rt::String("matrix(" + toText(a) + ", " + toText(b) + ", " + toText(c) + ", " + toText(d) + ", " +
                      toText(tx) + ", " + toText(ty) + ")");
}

rt::String Matrix::toMozString() const {
    return rt::String("matrix(" + toText(a) + ", " + toText(b) + ", " + toText(c) + ", " + toText(d) + ", " +
                      toText(tx) + "px, " + toText(ty) + "px)");
}

// Spreads the six values over a 4x4 matrix written column by column, with z passed through
// unchanged: tx and ty become the 13th and 14th entries. An integer translation goes through the
// wrapping conversion directly, without the floor(x + 0.5) rounding of cleanValues_.
rt::String Matrix::to3DString(bool integerTranslation) const {
    std::string x = integerTranslation ? toText(rt::num::wrapToInt32(tx)) : toText(tx);
    std::string y = integerTranslation ? toText(rt::num::wrapToInt32(ty)) : toText(ty);
    return rt::String("matrix3d(" + toText(a) + ", " + toText(b) + ", 0, 0, " + toText(c) + ", " + toText(d) +
                      ", 0, 0, 0, 0, 1, 0, " + x + ", " + y + ", 0, 1)");
}

void Matrix::cleanValues_() noexcept {
    // floor(x + 0.5) then the wrapping 32-bit conversion: never a bare cast, which is undefined for
    // NaN and out-of-range values.
    auto r = [](double v) { return static_cast<double>(rt::num::wrapToInt32(std::floor(v + 0.5))); };
    // Scaling up before rounding sets the number of decimals: 0.70711 becomes 707.11, then 707,
    // then 0.707. The scaled value must fit 32 bits or it wraps, so a..d keep their size only up
    // to about 2147483.
    a = r(a * 1000) / 1000;
    b = r(b * 1000) / 1000;
    c = r(c * 1000) / 1000;
    d = r(d * 1000) / 1000;
    // Halves round upwards: 0.25 becomes 0.3, while -0.25 becomes -0.2.
    tx = r(tx * 10) / 10;
    ty = r(ty * 10) / 10;
}

}  // namespace kite::geom

namespace kite::geom {

// The strings are the names callers look up, so renaming a C++ member must leave them alone.
// Members ending in an underscore are published with two leading underscores instead. The six
// constructor defaults spell out the identity, so a call without arguments matches Matrix().
void Matrix::registerClass() {
    rt::ClassBuilder<Matrix>("kite.geom.Matrix")
        .constructor<double, double, double, double, double, double>(rt::defaults(1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
        .field("a", &Matrix::a)
        .field("b", &Matrix::b)
        .field("c", &Matrix::c)
        .field("d", &Matrix::d)
        .field("tx", &Matrix::tx)
        .field("ty", &Matrix::ty)
        .method("clone", &Matrix::clone)
        .method("copyFrom", &Matrix::copyFrom)
        .method("setTo", &Matrix::setTo)
        .method("identity", &Matrix::identity)
        .method("equals", &Matrix::equals)
        .method("concat", &Matrix::concat)
        .method("rotate", &Matrix::rotate)
        .method("scale", &Matrix::scale)
        .method("translate", &Matrix::translate)
        .method("setRotation", &Matrix::setRotation)
        .method("createBox", &Matrix::createBox)
        .method("createGradientBox", &Matrix::createGradientBox)
        .method("transformPoint", &Matrix::transformPoint)
        .method("deltaTransformPoint", &Matrix::deltaTransformPoint)
        .method("copyColumnFrom", &Matrix::copyColumnFrom)
        .method("copyRowFrom", &Matrix::copyRowFrom)
        .method("copyColumnTo", &Matrix::copyColumnTo)
        .method("copyRowTo", &Matrix::copyRowTo)
        .method("toString", &Matrix::toString)
        .method("toMozString", &Matrix::toMozString)
        .method("to3DString", &Matrix::to3DString)
        .method("__transformX", &Matrix::transformX_)
        .method("__transformY", &Matrix::transformY_)
        .method("__transformInverseX", &Matrix::transformInverseX_)
        .method("__transformInverseY", &Matrix::transformInverseY_)
        .method("__translateTransformed", &Matrix::translateTransformed_)
        .method("__cleanValues", &Matrix::cleanValues_)
        .method("__transformPoint", &Matrix::transformPoint_)
        .method("__transformInversePoint", &Matrix::transformInversePoint_)
        // invert answers the matrix itself: the caller's box, not a copy.
        .method("invert", [](rt::Boxed<Matrix>& self) {
            self.invert();
            return rt::Dynamic(&self);
        })
        .method("toArray", &Matrix::toArray)
        .staticProperty("__identity", &Matrix::identity_);
}

}  // namespace kite::geom
