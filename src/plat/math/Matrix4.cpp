#include "plat/math/Matrix4.h"

#include <cmath>
#include <numbers>

#include "runtime/ClassBuilder.h"
#include "plat/utils/Log.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/Number.h"

namespace plat::math {

namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr const char* kImplClass = "plat.math._Matrix4.Matrix4_Impl_";

void report(const std::string& message) {
    utils::Log::error(rt::Dynamic(rt::String(message)), rt::PosInfos{{}, 0, rt::String(kImplClass), {}});
}

bool checkRange(const char* what, int32_t i) {
    if (i >= 0 && i <= 3) return true;
    report(std::string(what) + " " + rt::num::toText(i) + " out of bounds [0, ..., 3]");
    return false;
}

utils::Float32Array newIdentity() {
    utils::Float32Array s(16);
    for (int i = 0; i < 16; ++i) s.set(i, kIdentity[i]);
    return s;
}

}  // namespace

// A view of another element kind is not a matrix, even at 16 elements: reading it as floats would run
// past its bytes.
Matrix4::Matrix4(utils::Float32Array data)
    : data_(data && data->type == utils::Float32Array::TYPE && data.get_length() == 16 ? std::move(data)
                                                                                        : newIdentity()) {}

void Matrix4::read(double (&m)[16]) const {
    for (int i = 0; i < 16; ++i) m[i] = data_.get(i);
}

void Matrix4::load(const double (&m)[16]) {
    for (int i = 0; i < 16; ++i) data_.set(i, m[i]);
}

bool Matrix4::checkIndex(int32_t index) const {
    if (index >= 0 && index <= 15) return true;
    report("Index " + rt::num::toText(index) + " out of bounds [0, ..., 15]");
    return false;
}

double Matrix4::get(int32_t index) const { return checkIndex(index) ? data_.get(index) : 0; }

double Matrix4::set(int32_t index, double value) {
    if (checkIndex(index)) data_.set(index, value);
    return value;
}

Matrix4 Matrix4::clone() const {
    utils::Float32Array s(16);
    for (int i = 0; i < 16; ++i) s.set(i, data_.get(i));
    return Matrix4(s);
}

void Matrix4::copyFrom(const Matrix4* other) {
    if (!other) utils::ArrayBufferView::throwInvalidSet_();
    double m[16];
    other->read(m);
    load(m);
}

void Matrix4::identity() { load(kIdentity); }

void Matrix4::append(const Matrix4& lhs) {
    double L[16], M[16], P[16];
    lhs.read(L);
    read(M);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            P[4 * c + r] = L[r] * M[4 * c] + L[4 + r] * M[4 * c + 1] + L[8 + r] * M[4 * c + 2] + L[12 + r] * M[4 * c + 3];
    load(P);
}

void Matrix4::prepend(const Matrix4& rhs) {
    double R[16], M[16], P[16];
    rhs.read(R);
    read(M);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            P[4 * c + r] = M[r] * R[4 * c] + M[4 + r] * R[4 * c + 1] + M[8 + r] * R[4 * c + 2] + M[12 + r] * R[4 * c + 3];
    load(P);
}

Matrix4 Matrix4::getAxisRotation_(double x, double y, double z, double degrees) {
    Matrix4 m;
    double rad = -degrees * std::numbers::pi / 180;
    double c = std::cos(rad), s = std::sin(rad), t = 1 - c;
    const utils::Float32Array& e = m.data_;
    e.set(0, c + x * x * t);
    e.set(5, c + y * y * t);
    e.set(10, c + z * z * t);
    e.set(4, x * y * t + z * s);
    e.set(1, x * y * t - z * s);
    e.set(8, x * z * t - y * s);
    e.set(2, x * z * t + y * s);
    e.set(9, y * z * t + x * s);
    e.set(6, y * z * t - x * s);
    return m;
}

namespace {
Matrix4 rotationAbout(double degrees, const Vector4& axis, const Vector4* pivot) {
    Matrix4 r = Matrix4::getAxisRotation_(axis.x, axis.y, axis.z, degrees);
    if (pivot) {
        const utils::Float32Array& e = r.data();
        e.set(12, e.get(12) + pivot->x);
        e.set(13, e.get(13) + pivot->y);
        e.set(14, e.get(14) + pivot->z);
    }
    return r;
}

Matrix4 scaling(double x, double y, double z) {
    Matrix4 s;
    s.data().set(0, x);
    s.data().set(5, y);
    s.data().set(10, z);
    return s;
}
}  // namespace

void Matrix4::appendRotation(double degrees, const Vector4& axis, const Vector4* pivot) {
    append(rotationAbout(degrees, axis, pivot));
}
void Matrix4::prependRotation(double degrees, const Vector4& axis, const Vector4* pivot) {
    prepend(rotationAbout(degrees, axis, pivot));
}
void Matrix4::appendScale(double x, double y, double z) { append(scaling(x, y, z)); }
void Matrix4::prependScale(double x, double y, double z) { prepend(scaling(x, y, z)); }

void Matrix4::appendTranslation(double x, double y, double z) {
    data_.set(12, data_.get(12) + x);
    data_.set(13, data_.get(13) + y);
    data_.set(14, data_.get(14) + z);
}

void Matrix4::prependTranslation(double x, double y, double z) {
    Matrix4 t;
    t.set_position(Vector4(x, y, z));
    prepend(t);
}

void Matrix4::copyColumnFrom(int32_t column, const Vector4& v) {
    if (!checkRange("Column", column)) return;
    const double vals[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) data_.set(4 * column + i, vals[i]);
}

void Matrix4::copyColumnTo(int32_t column, Vector4& v) const {
    if (!checkRange("Column", column)) return;
    v.x = data_.get(4 * column);
    v.y = data_.get(4 * column + 1);
    v.z = data_.get(4 * column + 2);
    v.w = data_.get(4 * column + 3);
}

void Matrix4::copyRowFrom(int32_t row, const Vector4& v) {
    if (!checkRange("Row", row)) return;
    const double vals[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) data_.set(row + 4 * i, vals[i]);
}

void Matrix4::copyRowTo(int32_t row, Vector4& v) const {
    if (!checkRange("Row", row)) return;
    v.x = data_.get(row);
    v.y = data_.get(row + 4);
    v.z = data_.get(row + 8);
    v.w = data_.get(row + 12);
}

void Matrix4::create2D(double a, double b, double c, double d, double tx, double ty) {
    const double m[16] = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    load(m);
}

void Matrix4::createOrtho(double left, double right, double bottom, double top, double zNear, double zFar) {
    double sx = 1 / (right - left), sy = 1 / (top - bottom), sz = 1 / (zFar - zNear);
    const double m[16] = {2 * sx, 0, 0, 0, 0, 2 * sy, 0, 0, 0, 0, -2 * sz, 0,
                          -(left + right) * sx, -(bottom + top) * sy, -(zNear + zFar) * sz, 1};
    load(m);
}

Matrix4 Matrix4::fromMatrix3(const Matrix3& m) {
    Matrix4 r;
    r.create2D(m.a, m.b, m.c, m.d, m.tx, m.ty);
    return r;
}

double Matrix4::get_determinant() const {
    double m[16];
    read(m);
    return (m[0] * m[5] - m[4] * m[1]) * (m[10] * m[15] - m[14] * m[11]) -
           (m[0] * m[9] - m[8] * m[1]) * (m[6] * m[15] - m[14] * m[7]) +
           (m[0] * m[13] - m[12] * m[1]) * (m[6] * m[11] - m[10] * m[7]) +
           (m[4] * m[9] - m[8] * m[5]) * (m[2] * m[15] - m[14] * m[3]) -
           (m[4] * m[13] - m[12] * m[5]) * (m[2] * m[11] - m[10] * m[3]) +
           (m[8] * m[13] - m[12] * m[9]) * (m[2] * m[7] - m[6] * m[3]);
}

Vector4 Matrix4::get_position() const { return Vector4(data_.get(12), data_.get(13), data_.get(14)); }

Vector4 Matrix4::set_position(const Vector4& v) {
    data_.set(12, v.x);
    data_.set(13, v.y);
    data_.set(14, v.z);
    return v;
}

bool Matrix4::invert() {
    double det = get_determinant();
    if (!(std::abs(det) > 1e-11)) return false;
    double m[16], inv[16];
    read(m);
    // The adjugate (transposed cofactors), column-major.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    double k = 1 / det;
    for (double& v : inv) v *= k;
    load(inv);
    return true;
}

void Matrix4::transpose() {
    swap_(1, 4);
    swap_(2, 8);
    swap_(3, 12);
    swap_(6, 9);
    swap_(7, 13);
    swap_(11, 14);
}

Vector4 Matrix4::transformVector(const Vector4& v, Vector4* result) const {
    double m[16];
    read(m);
    double x = v.x, y = v.y, z = v.z;
    Vector4 r(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
              x * m[2] + y * m[6] + z * m[10] + m[14], x * m[3] + y * m[7] + z * m[11] + m[15]);
    if (result) *result = r;
    return r;
}

Vector4 Matrix4::deltaTransformVector(const Vector4& v, Vector4* result) const {
    double m[16];
    read(m);
    double x = v.x, y = v.y, z = v.z;
    Vector4 r = result ? *result : Vector4();
    r.setTo(x * m[0] + y * m[4] + z * m[8] + m[3], x * m[1] + y * m[5] + z * m[9] + m[7],
            x * m[2] + y * m[6] + z * m[10] + m[11]);
    if (result) *result = r;
    return r;
}

void Matrix4::transformVectors(const utils::Float32Array& ain, const utils::Float32Array& aout) const {
    if (!ain || !aout) return;
    double m[16];
    read(m);
    int32_t n = ain.get_length(), room = aout.get_length();
    for (int32_t i = 0; i + 3 <= n && i + 3 <= room; i += 3) {
        double x = ain.get(i), y = ain.get(i + 1), z = ain.get(i + 2);
        aout.set(i, x * m[0] + y * m[4] + z * m[8] + m[12]);
        aout.set(i + 1, x * m[1] + y * m[5] + z * m[9] + m[13]);
        aout.set(i + 2, x * m[2] + y * m[6] + z * m[10] + m[14]);
    }
}

Matrix4 Matrix4::interpolate(const Matrix4& a, const Matrix4& b, double percent, Matrix4* result) {
    Matrix4 r = result ? *result : Matrix4();
    double A[16], B[16], P[16];
    a.read(A);
    b.read(B);
    for (int i = 0; i < 16; ++i) P[i] = A[i] + (B[i] - A[i]) * percent;
    r.load(P);
    return r;
}

void Matrix4::interpolateTo(const Matrix4& toMat, double percent) { interpolate(*this, toMat, percent, this); }

void Matrix4::pointAt(const Vector4& pos, const Vector4* at, const Vector4* up) {
    Vector4 target = at ? *at : Vector4(0, 0, 1);
    Vector4 vup = up ? *up : Vector4(0, 1, 0);
    Vector4 dir(pos.x - target.x, pos.y - target.y, pos.z - target.z);
    dir.normalize();
    vup.normalize();
    double k = vup.dotProduct(dir);
    Vector4 upN(vup.x - dir.x * k, vup.y - dir.y * k, vup.z - dir.z * k);
    if (upN.get_length() > 0) upN.normalize();
    else if (dir.x != 0) upN = Vector4(-dir.y, dir.x, 0);
    else upN = Vector4(1, 0, 0);
    Vector4 right = upN.crossProduct(dir);
    right.normalize();
    const double m[16] = {right.x, upN.x, dir.x, pos.x, right.y, upN.y, dir.y, pos.y,
                          right.z, upN.z, dir.z, pos.z, 0,       0,     0,     1};
    load(m);
}

void Matrix4::swap_(int32_t i, int32_t j) {
    if (!checkIndex(i) || !checkIndex(j)) return;
    double t = data_.get(i);
    data_.set(i, data_.get(j));
    data_.set(j, t);
}

namespace {
// Reflection reaches Matrix4 as static functions of its implementation class, the array first.
struct Matrix4Impl {};
// The array travels as its view; a view of another element kind counts as no array.
using Arr = rt::Ref<utils::ArrayBufferView>;
using Vec = rt::Ref<rt::Boxed<Vector4>>;
utils::Float32Array f32(const Arr& a) {
    return a && a->type == utils::Float32Array::TYPE ? utils::Float32Array(a) : utils::Float32Array();
}
Matrix4 mat(const Arr& a) { return Matrix4(f32(a)); }
const Vector4* opt(const Vec& v) { return v.get(); }
const Vector4& req(const Vec& v) {
    if (!v) rt::throwValue(rt::String("Invalid argument"));
    return *v;
}
rt::Dynamic box(const Vector4& v) { return rt::box(v); }
}  // namespace

void Matrix4::registerClass() {
    rt::ClassBuilder<Matrix4Impl>(kImplClass)
        .staticMethod("_new", +[](Arr a) { return Matrix4(f32(a)).data().view; })
        .staticMethod("get", +[](Arr m, int32_t i) { return mat(m).get(i); })
        .staticMethod("set", +[](Arr m, int32_t i, double v) { return mat(m).set(i, v); })
        .staticMethod("clone", +[](Arr m) { return mat(m).clone().data().view; })
        .staticMethod("copyFrom", +[](Arr m, Arr o) {
            Matrix4 other(f32(o));
            mat(m).copyFrom(o ? &other : nullptr);
        })
        .staticMethod("identity", +[](Arr m) { mat(m).identity(); })
        .staticMethod("append", +[](Arr m, Arr l) { mat(m).append(Matrix4(f32(l))); })
        .staticMethod("prepend", +[](Arr m, Arr r) { mat(m).prepend(Matrix4(f32(r))); })
        .staticMethod("appendRotation", +[](Arr m, double d, Vec ax, Vec p) { mat(m).appendRotation(d, req(ax), opt(p)); })
        .staticMethod("prependRotation", +[](Arr m, double d, Vec ax, Vec p) { mat(m).prependRotation(d, req(ax), opt(p)); })
        .staticMethod("appendScale", +[](Arr m, double x, double y, double z) { mat(m).appendScale(x, y, z); })
        .staticMethod("prependScale", +[](Arr m, double x, double y, double z) { mat(m).prependScale(x, y, z); })
        .staticMethod("appendTranslation", +[](Arr m, double x, double y, double z) { mat(m).appendTranslation(x, y, z); })
        .staticMethod("prependTranslation", +[](Arr m, double x, double y, double z) { mat(m).prependTranslation(x, y, z); })
        .staticMethod("copyColumnFrom", +[](Arr m, int32_t c, Vec v) { mat(m).copyColumnFrom(c, req(v)); })
        .staticMethod("copyColumnTo", +[](Arr m, int32_t c, Vec v) { req(v), mat(m).copyColumnTo(c, *v); })
        .staticMethod("copyRowFrom", +[](Arr m, int32_t r, Vec v) { mat(m).copyRowFrom(r, req(v)); })
        .staticMethod("copyRowTo", +[](Arr m, int32_t r, Vec v) { req(v), mat(m).copyRowTo(r, *v); })
        .staticMethod("create2D", +[](Arr m, double a, double b, double c, double d, double tx, double ty) {
            mat(m).create2D(a, b, c, d, tx, ty);
        })
        .staticMethod("createOrtho", +[](Arr m, double l, double r, double b, double t, double n, double f) {
            mat(m).createOrtho(l, r, b, t, n, f);
        })
        .staticMethod("fromMatrix3", +[](rt::Ref<rt::Boxed<Matrix3>> m) {
            return Matrix4::fromMatrix3(m ? static_cast<const Matrix3&>(*m) : Matrix3()).data().view;
        })
        .staticMethod("get_determinant", +[](Arr m) { return mat(m).get_determinant(); })
        .staticMethod("get_position", +[](Arr m) { return box(mat(m).get_position()); })
        .staticMethod("set_position", +[](Arr m, Vec v) { return box(mat(m).set_position(req(v))); })
        .staticMethod("invert", +[](Arr m) { return mat(m).invert(); })
        .staticMethod("transpose", +[](Arr m) { mat(m).transpose(); })
        .staticMethod("transformVector", +[](Arr m, Vec v, Vec r) {
            Vector4 out = mat(m).transformVector(req(v), r.get());
            return r ? rt::Dynamic(r) : box(out);
        })
        .staticMethod("deltaTransformVector", +[](Arr m, Vec v, Vec r) {
            Vector4 out = mat(m).deltaTransformVector(req(v), r.get());
            return r ? rt::Dynamic(r) : box(out);
        })
        .staticMethod("transformVectors", +[](Arr m, Arr in, Arr out) { mat(m).transformVectors(f32(in), f32(out)); })
        .staticMethod("interpolate", +[](Arr a, Arr b, double p, Arr r) {
            Matrix4 res(f32(r));
            return Matrix4::interpolate(Matrix4(f32(a)), Matrix4(f32(b)), p, r ? &res : nullptr).data().view;
        })
        .staticMethod("interpolateTo", +[](Arr m, Arr to, double p) { mat(m).interpolateTo(Matrix4(f32(to)), p); })
        .staticMethod("pointAt", +[](Arr m, Vec pos, Vec at, Vec up) { mat(m).pointAt(req(pos), opt(at), opt(up)); })
        .staticMethod("__getAxisRotation", +[](double x, double y, double z, double d) {
            return Matrix4::getAxisRotation_(x, y, z, d).data().view;
        })
        .staticMethod("__swap", +[](Arr m, int32_t i, int32_t j) { mat(m).swap_(i, j); });
}

}  // namespace plat::math
