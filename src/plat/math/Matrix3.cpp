/*
 * Does the arithmetic on the six numbers of a 2D transform, writes them out as CSS text and
 * publishes the type to the runtime by name. concat, rotate and scale act after the transform
 * already held, so they change its translation too, while createBox and createGradientBox discard
 * it. concat, rotate, invert and the box builders hand their results to setTo, whose arguments are
 * all computed before its body stores the first field, so old and new values never mix. The row
 * and column methods test their index before they touch anything.
 */
#include "plat/math/Matrix3.h"

#include <algorithm>
#include <cmath>

#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"
#include "runtime/Registry.h"

namespace plat::math {

Matrix3 Matrix3::identity_;

namespace {
// Throws the text as a runtime String: for row 3 the thrown value is "Row 3 out of bounds (2)".
[[noreturn]] void outOfBounds(const char* what, int32_t index) {
    rt::throwValue(rt::String(std::string(what) + " " + rt::num::toText(index) + " out of bounds (2)"));
}
}  // namespace

void Matrix3::concat(const Matrix3& m) {
    Matrix3 o = m;  // m may be this matrix
    // The present translation passes through m before m's own is added: a translation of (3, 0)
    // followed by a scale of 2 gives tx = 3 · 2 + 0 · 0 + 0 = 6.
    setTo(a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx,
          tx * o.b + ty * o.d + o.ty);
}

// The vector's z is not read, because the bottom row of an affine 2D matrix is fixed at (0, 0, 1).
void Matrix3::copyColumnFrom(int32_t column, const Vector4& v) {
    if (column > 2) outOfBounds("Column", column);
    if (column == 0) {
        a = v.x;
        b = v.y;
    } else if (column == 1) {
        c = v.x;
        d = v.y;
    } else {
        tx = v.x;
        ty = v.y;
    }
}

// z receives the fixed bottom element of the column: 0 for the two axis columns, 1 for the
// translation.
void Matrix3::copyColumnTo(int32_t column, Vector4& v) const {
    if (column > 2) outOfBounds("Column", column);
    if (column == 0) v.setTo(a, b, 0);
    else if (column == 1) v.setTo(c, d, 0);
    else v.setTo(tx, ty, 1);
}

// A row holds the coefficients of one output coordinate, so v.z carries the translation. Row 2 has
// no fields behind it, and the call then stores nothing.
void Matrix3::copyRowFrom(int32_t row, const Vector4& v) {
    if (row > 2) outOfBounds("Row", row);
    if (row == 0) {
        a = v.x;
        c = v.y;
        tx = v.z;
    } else if (row == 1) {
        b = v.x;
        d = v.y;
        ty = v.z;
    }
}

void Matrix3::copyRowTo(int32_t row, Vector4& v) const {
    if (row > 2) outOfBounds("Row", row);
    if (row == 0) v.setTo(a, c, tx);
    else if (row == 1) v.setTo(b, d, ty);
    else v.setTo(0, 0, 1);
}

// The point is rotated first, then scaled along the fixed axes, then moved: x' = scaleX · (cos · x
// − sin · y) + ntx. Scaling before rotating would exchange the two scale factors in b and c.
void Matrix3::createBox(double scaleX, double scaleY, double rotation, double ntx, double nty) {
    if (rotation != 0) {
        double cs = std::cos(rotation), sn = std::sin(rotation);
        setTo(cs * scaleX, sn * scaleY, -sn * scaleX, cs * scaleY, ntx, nty);
    } else {
        setTo(scaleX, 0, 0, scaleY, ntx, nty);
    }
}

void Matrix3::createGradientBox(double width, double height, double rotation, double ntx, double nty) {
    // With width 200, ntx 10 and no rotation, sx is 200 / 1638.4 and tx is 110, so x = −819.2
    // lands on −100 + 110 = 10 and x = 819.2 on 210.
    double sx = width / 1638.4, sy = height / 1638.4;
    if (rotation != 0) {
        double cs = std::cos(rotation), sn = std::sin(rotation);
        setTo(sx * cs, sy * sn, -sn * sx, sy * cs, width / 2 + ntx, height / 2 + nty);
    } else {
        setTo(sx, 0, 0, sy, width / 2 + ntx, height / 2 + nty);
    }
}

// Leaves tx and ty out, which suits a difference between two points. The result is complete before
// it is stored, so `result` may point at v.
Vector2 Matrix3::deltaTransformVector(const Vector2& v, Vector2* result) const {
    Vector2 r(a * v.x + c * v.y, b * v.x + d * v.y);
    if (result) *result = r;
    return r;
}

// A null matrix is unequal. The comparison is exact, and a NaN field makes a matrix unequal even
// to itself.
bool Matrix3::equals(const Matrix3* m) const {
    return m && tx == m->tx && ty == m->ty && a == m->a && b == m->b && c == m->c && d == m->d;
}

Matrix3& Matrix3::invert() {
    double det = a * d - b * c;
    // Dividing by an exact zero would fill the fields with infinities or NaN.
    if (det == 0) {
        setTo(0, 0, 0, 0, -tx, -ty);
        return *this;
    }
    double k = 1 / det;
    double na = d * k, nd = a * k, nb = -b * k, nc = -c * k;
    // The new translation is the old one sent through the inverted linear part and negated. For
    // (2, 0, 0, 4, 6, 8) det is 8, na is 0.5 and nd is 0.25, which gives the translation (−3, −2).
    setTo(na, nb, nc, nd, -(na * tx + nc * ty), -(nb * tx + nd * ty));
    return *this;
}

// Turns the translation along with the axes: tx = 10, ty = 0 rotated by π/2 becomes about (0, 10).
void Matrix3::rotate(double theta) {
    double cs = std::cos(theta), sn = std::sin(theta);
    setTo(a * cs - b * sn, a * sn + b * cs, c * cs - d * sn, c * sn + d * cs, tx * cs - ty * sn, tx * sn + ty * cs);
}

// Each field depends on its own old value alone, so it can be updated in place without
// temporaries.
void Matrix3::scale(double sx, double sy) {
    a *= sx;
    c *= sx;
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
}

// tx and ty keep their values; the four linear fields are replaced, not combined with the old
// ones.
void Matrix3::setRotation(double theta, double s) {
    double cs = std::cos(theta) * s, sn = std::sin(theta) * s;
    a = d = cs;
    c = sn;
    b = -sn;
}

void Matrix3::setTo(double na, double nb, double nc, double nd, double ntx, double nty) {
    a = na;
    b = nb;
    c = nc;
    d = nd;
    tx = ntx;
    ty = nty;
}

// Lists the 4 × 4 form column by column, as CSS matrix3d() expects, so the translation comes in
// places 13 and 14. roundPixels affects these two numbers and leaves a, b, c and d in full.
rt::String Matrix3::to3DString(bool roundPixels) const {
    using rt::num::toText;
    std::string t = roundPixels ? toText(rt::num::wrapToInt32(tx)) : toText(tx);
    std::string u = roundPixels ? toText(rt::num::wrapToInt32(ty)) : toText(ty);
    return rt::String("matrix3d(" + toText(a) + ", " + toText(b) + ", 0, 0, " + toText(c) + ", " + toText(d) +
                      ", 0, 0, 0, 0, 1, 0, " + t + ", " + u + ", 0, 1)");
}

rt::String Matrix3::toString() const {
    using rt::num::toText;
    return rt::String("matrix(" + toText(a) + ", " + toText(b) + ", " + toText(c) + ", " + toText(d) + ", " +
                      toText(tx) + ", " + toText(ty) + ")");
}

// Gives the upright box around the four transformed corners. A quarter turn (0, 1, −1, 0, 0, 0)
// takes the rectangle (0, 0, 10, 20) to x from −20 to 0 and y from 0 to 10, so the result is (−20,
// 0, 20, 10).
Rectangle Matrix3::transformRect(const Rectangle& rect, Rectangle* result) const {
    const double px[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
    const double py[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        double X = a * px[i] + c * py[i], Y = b * px[i] + d * py[i];
        // The first corner seeds all four extremes; otherwise the initial zeros would count as a
        // point and stretch the box to the origin.
        if (i == 0 || X < minX) minX = X;
        if (i == 0 || X > maxX) maxX = X;
        if (i == 0 || Y < minY) minY = Y;
        if (i == 0 || Y > maxY) maxY = Y;
    }
    // The translation moves both extremes equally, so it is added to the position and cancels out
    // of the size.
    Rectangle r(minX + tx, minY + ty, maxX - minX, maxY - minY);
    if (result) *result = r;
    return r;
}

Vector2 Matrix3::transformVector(const Vector2& v, Vector2* result) const {
    Vector2 r(a * v.x + c * v.y + tx, b * v.x + d * v.y + ty);
    if (result) *result = r;
    return r;
}

void Matrix3::registerClass() {
    // Puts the shared value back to the identity, in case it was replaced by name before this
    // registration.
    identity_ = Matrix3();
    // C++ default arguments do not travel with a member pointer, so those of the constructor and
    // setRotation are handed over separately.
    rt::ClassBuilder<rt::Boxed<Matrix3>>("plat.math.Matrix3")
        .constructor<double, double, double, double, double, double>(rt::defaults(1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
        .field("a", &Matrix3::a)
        .field("b", &Matrix3::b)
        .field("c", &Matrix3::c)
        .field("d", &Matrix3::d)
        .field("tx", &Matrix3::tx)
        .field("ty", &Matrix3::ty)
        .staticField("__identity", &Matrix3::identity_)
        .method("clone", &Matrix3::clone)
        .method("concat", &Matrix3::concat)
        .method("copyColumnFrom", &Matrix3::copyColumnFrom)
        // The vectors are written in place: their boxes are the caller's.
        .method("copyColumnTo", &Matrix3::copyColumnTo)
        .method("copyFrom", &Matrix3::copyFrom)
        .method("copyRowFrom", &Matrix3::copyRowFrom)
        .method("copyRowTo", &Matrix3::copyRowTo)
        .method("createBox", &Matrix3::createBox)
        .method("createGradientBox", &Matrix3::createGradientBox)
        .method("deltaTransformVector", &Matrix3::deltaTransformVector)
        .method("equals", &Matrix3::equals)
        .method("identity", &Matrix3::identity)
        .method("invert", &Matrix3::invert)
        .method("rotate", &Matrix3::rotate)
        .method("scale", &Matrix3::scale)
        .method("setRotation", &Matrix3::setRotation, rt::defaults(1.0))
        .method("setTo", &Matrix3::setTo)
        .method("to3DString", &Matrix3::to3DString)
        .method("toString", &Matrix3::toString)
        .method("transformRect", &Matrix3::transformRect)
        .method("transformVector", &Matrix3::transformVector)
        .method("translate", &Matrix3::translate);
}

}  // namespace plat::math
