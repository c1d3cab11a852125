/*
 * Implements the 4x4 matrix on top of a kernel that works on plain arrays of 16 doubles. Most
 * operations take a snapshot with elements_, compute on the local array and store it with
 * setElements_, so an operand may be the matrix itself. The factories instead wrap a computed
 * array in a new matrix. rawData can be replaced from outside, so it may be null or of another
 * length, and the element accessors are written to cope with that. At the end come the by-name
 * wrappers and the registration table.
 */
#include "kite/geom/Matrix3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kite/_Vector/ObjectVector.h"
#include "plat/math/Matrix4Kernel.h"
#include "runtime/ClassBuilder.h"

namespace kite::geom {

namespace {

using E = std::array<double, 16>;
using K = plat::math::Matrix4Kernel;

// Copies the range into a new vector, so a matrix built from another one's elements shares no
// storage with it.
rt::Ref<FloatVector> newData(const double* first, const double* last) {
    return rt::make<FloatVector>(0, false, rt::make<_Vector::NativeArray<double>>(std::vector<double>(first, last)));
}
rt::Ref<FloatVector> newData(const E& e) { return newData(e.data(), e.data() + e.size()); }
rt::Ref<FloatVector> newIdentityData() { return newData(K::IDENTITY, K::IDENTITY + 16); }
// Direct access to the doubles, without the range handling of get and set. Callers check the
// length or use the size of items first. The reference is writable even though v is const.
std::vector<double>& itemsOf(const FloatVector& v) { return v.array_->items; }

E identityElements() {
    E e;
    std::copy_n(K::IDENTITY, 16, e.begin());
    return e;
}

// Forms p · q, in which q acts on a point first. append and prepend differ only in the side on
// which they put the current matrix.
E multiply(const E& p, const E& q) {
    E out;
    K::multiply(p.data(), q.data(), out.data());
    return out;
}

// The rotation by `degrees` about the axis (normalised here) through the pivot.
E rotationMatrix(double degrees, const Vector3D& axis, const Vector3D* pivot) {
    double t = degrees * std::numbers::pi / 180;
    double c = std::cos(t), s = std::sin(t), q = 1 - c;
    // Without a pivot the axis passes through the origin, and the translation terms below all come
    // out as zero.
    double px = pivot ? pivot->x : 0, py = pivot ? pivot->y : 0, pz = pivot ? pivot->z : 0;
    double x = axis.x, y = axis.y, z = axis.z;
    double xx = x * x, yy = y * y, zz = z * z;
    double l2 = xx + yy + zz;
    // A zero axis has no direction to normalise, and dividing would give NaN. It stays zero, which
    // makes e[0], e[5] and e[10] zero as well.
    if (l2 != 0) {
        double l = std::sqrt(l2);
        x /= l, y /= l, z /= l;
        xx /= l2, yy /= l2, zz /= l2;
    }
    E e = identityElements();
    // For a unit axis yy + zz is 1 - xx, so this is the usual c + xx * (1 - c). A turn of 90
    // degrees about z has c = 0 and s = 1 up to rounding: e[1] is 1 and e[4] is -1, so (1, 0, 0)
    // goes to (0, 1, 0).
    e[0] = (yy + zz) * c + xx;
    e[1] = s * z + q * x * y;
    e[2] = q * x * z - s * y;
    e[4] = q * x * y - s * z;
    e[5] = yy + (zz + xx) * c;
    e[6] = s * x + q * y * z;
    e[8] = s * y + q * x * z;
    e[9] = q * y * z - s * x;
    e[10] = zz + (xx + yy) * c;
    // The translation is the pivot minus its rotated image, which keeps the pivot in place. For 90
    // degrees about z and pivot (1, 0, 0) it is (1, -1, 0): the pivot turns to (0, 1, 0) and is
    // moved back to (1, 0, 0).
    e[12] = q * ((yy + zz) * px - x * (y * py + z * pz)) + (z * py - y * pz) * s;
    e[13] = q * ((xx + zz) * py - y * (x * px + z * pz)) + (x * pz - z * px) * s;
    e[14] = q * ((xx + yy) * pz - z * (x * px + y * py)) + (y * px - x * py) * s;
    return e;
}

E scaling(double x, double y, double z) {
    E s = identityElements();
    s[0] = x, s[5] = y, s[10] = z;
    return s;
}

// The default constructor has already made an identity vector; it is replaced here by one holding
// e.
rt::Ref<Matrix3D> matrixOf(const E& e) {
    auto m = rt::make<Matrix3D>();
    m->rawData = newData(e);
    return m;
}

}  // namespace

// The null and length tests come before itemsOf reads 16 doubles. A vector of 15 or 17 elements
// gives the identity without any error.
Matrix3D::Matrix3D(const FloatVector* v)
    : rawData(v && v->get_length() == 16 ? newData(itemsOf(*v).data(), itemsOf(*v).data() + 16) : newIdentityData()) {}

Matrix3D::Matrix3D(const std::array<double, 16>& elements) : rawData(newData(elements)) {}

// A negative index is ignored. A missing store is replaced by an empty one, not by the identity,
// so a first write at 12 leaves elements 0 to 11 reading as 0.
void Matrix3D::set_(int32_t i, double v) {
    if (i < 0) return;
    if (!rawData) rawData = rt::make<FloatVector>();
    rawData->set(i, v);
}

std::array<double, 16> Matrix3D::elements_() const noexcept {
    E e;
    if (rawData && rawData->get_length() >= 16) {
        std::copy_n(itemsOf(*rawData).data(), 16, e.begin());
        return e;
    }
    // A short or missing store is read through get_, which fills the gaps with 0.
    for (int i = 0; i < 16; ++i) e[i] = get_(i);
    return e;
}

// Overwrites the existing vector, so anyone else holding the same rawData sees the new values.
// Elements beyond the 16th are kept; a short or missing store is filled through set_.
void Matrix3D::setElements_(const std::array<double, 16>& e) {
    if (rawData && rawData->get_length() >= 16) {
        std::copy(e.begin(), e.end(), itemsOf(*rawData).begin());
        return;
    }
    for (int i = 0; i < 16; ++i) set_(i, e[i]);
}

// Rotation is in degrees. The signs match Matrix::setRotation, with b negative and c positive for
// a small positive angle: 90 degrees at scale 2 gives b = -2 and c = 2.
rt::Ref<Matrix3D> Matrix3D::create2D(double x, double y, double scale, double rotation) {
    double t = rotation * std::numbers::pi / 180;
    double c = std::cos(t), s = std::sin(t);
    E e;
    K::affine(c * scale, -s * scale, s * scale, c * scale, x, y, e.data());
    return matrixOf(e);
}

rt::Ref<Matrix3D> Matrix3D::createABCD(double a, double b, double c, double d, double tx, double ty) {
    E e;
    K::affine(a, b, c, d, tx, ty, e.data());
    return matrixOf(e);
}

rt::Ref<Matrix3D> Matrix3D::createOrtho(double left, double right, double bottom, double top, double zNear,
                                        double zFar) {
    E e;
    K::ortho(left, right, bottom, top, zNear, zFar, e.data());
    return matrixOf(e);
}

rt::Ref<Matrix3D> Matrix3D::interpolate(const Matrix3D& first, const Matrix3D& second, double percent) {
    E p = first.elements_(), q = second.elements_();
    // p is both an input and the output, so the kernel has to allow that overlap. It is a local
    // copy, and first stays unchanged.
    K::interpolate(p.data(), q.data(), percent, p.data());
    return matrixOf(p);
}

// Uses the kernel's own axis rotation rather than rotationMatrix above, and takes no pivot. A
// change to one does not reach the other.
rt::Ref<Matrix3D> Matrix3D::getAxisRotation_(double x, double y, double z, double degrees) {
    E e;
    K::axisRotation(x, y, z, degrees, e.data());
    return matrixOf(e);
}

void Matrix3D::append(const Matrix3D& lhs) { setElements_(multiply(lhs.elements_(), elements_())); }

void Matrix3D::prepend(const Matrix3D& rhs) { setElements_(multiply(elements_(), rhs.elements_())); }

// The rotation acts after the current transform, so axis and pivot are given in the space of the
// transformed points. In prependRotation they are in the space of the untransformed ones.
void Matrix3D::appendRotation(double degrees, const Vector3D& axis, const Vector3D* pivot) {
    setElements_(multiply(rotationMatrix(degrees, axis, pivot), elements_()));
}

void Matrix3D::prependRotation(double degrees, const Vector3D& axis, const Vector3D* pivot) {
    setElements_(multiply(elements_(), rotationMatrix(degrees, axis, pivot)));
}

// Being on the left, the scale also multiplies the translation: with e12 = 10, appendScale(2, 1,
// 1) gives 20, while prependScale(2, 1, 1) leaves 10.
void Matrix3D::appendScale(double x, double y, double z) { setElements_(multiply(scaling(x, y, z), elements_())); }

void Matrix3D::prependScale(double x, double y, double z) { setElements_(multiply(elements_(), scaling(x, y, z))); }

// Gives the same result as a full product when the bottom row is (0, 0, 0, 1).
void Matrix3D::appendTranslation(double x, double y, double z) {
    set_(12, get_(12) + x);
    set_(13, get_(13) + y);
    set_(14, get_(14) + z);
}

// The shift has to pass through the current columns, hence the full product. On a matrix that
// scales by 2, prependTranslation(3, 0, 0) adds 6 to e12, where appendTranslation would add 3.
void Matrix3D::prependTranslation(double x, double y, double z) {
    E t = identityElements();
    t[12] = x, t[13] = y, t[14] = z;
    setElements_(multiply(elements_(), t));
}

void Matrix3D::identity() { rawData = newIdentityData(); }

double Matrix3D::get_determinant() const { return K::determinant(elements_().data()); }

bool Matrix3D::invert() {
    E e = elements_();
    // The kernel inverts the local copy, so leaving here on failure has not touched rawData.
    if (!K::invert(e.data(), e.data())) return false;
    setElements_(e);
    return true;
}

// Storing the result also brings a short or missing store up to 16 elements, which copyRawDataTo
// relies on when it transposes.
void Matrix3D::transpose() {
    E e = elements_();
    K::transpose(e.data());
    setElements_(e);
}

Vector3D Matrix3D::get_position() const { return {get_(12), get_(13), get_(14)}; }

// Only x, y and z are used. The result refers to the argument itself, so it is valid only as long
// as v is.
const Vector3D& Matrix3D::set_position(const Vector3D& v) {
    set_(12, v.x);
    set_(13, v.y);
    set_(14, v.z);
    return v;
}

// The input's w plays no part. The fourth output is handed back as w, and no division by it
// happens here.
Vector3D Matrix3D::transformVector(const Vector3D& v) const {
    E e = elements_();
    double o[4];
    K::transformPoint(e.data(), v.x, v.y, v.z, o);
    return {o[0], o[1], o[2], o[3]};
}

// Leaves out column 3, so directions are turned and scaled but not moved. w collects only the
// bottom-row terms e3, e7 and e11.
Vector3D Matrix3D::deltaTransformVector(const Vector3D& v) const {
    E e = elements_();
    return {v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
            v.x * e[2] + v.y * e[6] + v.z * e[10], v.x * e[3] + v.y * e[7] + v.z * e[11]};
}

void Matrix3D::transformVectors(const FloatVector& in, FloatVector& out) const {
    E e = elements_();
    // With 7 elements the loop handles those at 0 and 3 and leaves the last one alone. Each triple
    // is fully computed in o before any of it is stored, which is what permits in and out to be
    // the same vector.
    for (int32_t i = 0; i + 2 < in.get_length(); i += 3) {
        double o[4];
        K::transformPoint(e.data(), in.get(i), in.get(i + 1), in.get(i + 2), o);
        out.set(i, o[0]);
        out.set(i + 1, o[1]);
        out.set(i + 2, o[2]);
    }
}

void Matrix3D::interpolateTo(const Matrix3D& target, double percent) {
    E p = elements_(), q = target.elements_();
    K::interpolate(p.data(), q.data(), percent, p.data());
    setElements_(p);
}

// at is a point, not a direction: the view direction is at minus position. From (0, 0, -5) with
// the default target it is (0, 0, 4). All 16 elements are replaced, so the earlier contents have
// no influence.
void Matrix3D::pointAt(const Vector3D& position, const Vector3D* at, const Vector3D* up) {
    Vector3D target = at ? *at : Vector3D(0, 0, -1);
    Vector3D u = up ? *up : Vector3D(0, -1, 0);
    const double dir[3] = {target.x - position.x, target.y - position.y, target.z - position.z};
    const double upv[3] = {u.x, u.y, u.z}, pos[3] = {position.x, position.y, position.z};
    E e;
    K::lookAt(dir, upv, pos, e.data());
    setElements_(e);
}

// Goes through the constructor, so a store that does not hold exactly 16 elements is cloned as the
// identity. copyFrom keeps the length instead.
rt::Ref<Matrix3D> Matrix3D::clone() const { return rt::make<Matrix3D>(rawData.get()); }

// Copies every element, whatever the length. A source without a store leaves an empty vector here,
// which reads as all zeros rather than as the identity.
void Matrix3D::copyFrom(const Matrix3D& source) {
    rawData = source.rawData ? newData(itemsOf(*source.rawData).data(),
                                       itemsOf(*source.rawData).data() + itemsOf(*source.rawData).size())
                             : rt::make<FloatVector>();
}

void Matrix3D::copyToMatrix3D(Matrix3D& dest) const { dest.copyFrom(*this); }

void Matrix3D::copyRawDataFrom(const FloatVector& v, int32_t index, bool transpose) {
    // Transposing before and after makes the incoming values fill rows, while elements not written
    // keep their places. Four values with transpose set end up in elements 0, 4, 8 and 12.
    if (transpose) this->transpose();
    // At most 16 elements: a longer source would grow rawData past 16, after which clone() would
    // silently give the identity.
    int64_t count = static_cast<int64_t>(v.get_length()) - index;
    if (count > 16) count = 16;
    for (int64_t i = 0; i < count; ++i) {
        int64_t src = index + i;
        // Positions before the start of v are stored as 0. With index -2 and a 16-element v,
        // elements 0 and 1 become 0 and elements 2 to 15 take v[0] to v[13]. The 64-bit arithmetic
        // keeps extreme indices from overflowing.
        set_(static_cast<int32_t>(i), src >= 0 && src <= INT32_MAX ? v.get(static_cast<int32_t>(src)) : 0);
    }
    if (transpose) this->transpose();
}

// Not const, because the matrix itself is transposed for the duration of the copy and turned back
// at the end.
void Matrix3D::copyRawDataTo(FloatVector& v, int32_t index, bool transpose) {
    if (transpose) this->transpose();
    // Read after the transpose, which may have lengthened the store. There is no limit of 16 here:
    // a longer rawData is copied whole.
    int32_t n = rawData ? rawData->get_length() : 0;
    for (int32_t i = 0; i < n; ++i) {
        int64_t dst = static_cast<int64_t>(index) + i;
        if (dst < 0) continue;  // a negative index stores nothing
        if (dst > INT32_MAX) break;
        v.set(static_cast<int32_t>(dst), rawData->get(i));
    }
    if (transpose) this->transpose();
}

void Matrix3D::copyColumnFrom(int32_t column, const Vector3D& v) {
    // Without this test column 4 would write elements 16 to 19 and lengthen the store, after which
    // clone would no longer copy it.
    if (column < 0 || column > 3) return;
    set_(4 * column, v.x);
    set_(4 * column + 1, v.y);
    set_(4 * column + 2, v.z);
    set_(4 * column + 3, v.w);
}

void Matrix3D::copyColumnTo(int32_t column, Vector3D& v) const {
    if (column < 0 || column > 3) return;
    v.x = get_(4 * column), v.y = get_(4 * column + 1), v.z = get_(4 * column + 2), v.w = get_(4 * column + 3);
}

void Matrix3D::copyRowFrom(int32_t row, const Vector3D& v) {
    // A row's elements lie 4 apart, so a row of 4 would run into the next column's elements; the
    // range test prevents that.
    if (row < 0 || row > 3) return;
    set_(row, v.x);
    set_(row + 4, v.y);
    set_(row + 8, v.z);
    set_(row + 12, v.w);
}

void Matrix3D::copyRowTo(int32_t row, Vector3D& v) const {
    if (row < 0 || row > 3) return;
    v.x = get_(row), v.y = get_(row + 4), v.z = get_(row + 8), v.w = get_(row + 12);
}

}  // namespace kite::geom


namespace kite::geom {

namespace {

// Each of the three vectors is boxed separately, because callers by name receive a vector of
// objects rather than a C++ array.
rt::Dynamic decomposeByName(const Matrix3D& m, Orientation3D style) {
    auto out = rt::make<_Vector::ObjectVector>();
    for (const Vector3D& v : m.decompose(style)) out->push(rt::box(v));
    return rt::Dynamic(out);
}

// A null vector or one of fewer than three components is refused (false, nothing changed); an element
// that is not a Vector3D throws the TypeError of a bad argument.
bool recomposeByName(Matrix3D& m, const rt::Dynamic& components, Orientation3D style) {
    // The cast gives null both for a null object and for one of another type, so a single test
    // refuses both.
    auto* v = dynamic_cast<_Vector::ObjectVector*>(components.asObject());
    if (!v || v->get_length() < 3) return false;
    std::vector<Vector3D> parts;
    // All three are unboxed before recompose runs, so a bad element throws while m is still
    // unchanged. Components after the third are ignored.
    for (int32_t i = 0; i < 3; ++i) parts.push_back(rt::unbox<Vector3D>(v->get(i)));
    return m.recompose(parts, style);
}
}  // namespace

// rawData is published as a plain field, so callers by name can assign any float vector to it; the
// length checks in elements_ and setElements_ depend on nothing else. decompose and recompose go
// through the wrappers above, since their C++ forms use containers of plain Vector3D values.
void Matrix3D::registerClass() {
    // A null or absent orientation style is EULER_ANGLES.
    constexpr Orientation3D euler = Orientation3D::EULER_ANGLES;
    rt::ClassBuilder<Matrix3D>("kite.geom.Matrix3D")
        .constructor<>()
        .field("rawData", &Matrix3D::rawData)
        .property("position", &Matrix3D::get_position, &Matrix3D::set_position)
        .property("determinant", &Matrix3D::get_determinant)
        .method("appendRotation", &Matrix3D::appendRotation)
        .method("prependRotation", &Matrix3D::prependRotation)
        .method("appendScale", &Matrix3D::appendScale)
        .method("prependScale", &Matrix3D::prependScale)
        .method("appendTranslation", &Matrix3D::appendTranslation)
        .method("prependTranslation", &Matrix3D::prependTranslation)
        .method("identity", &Matrix3D::identity)
        .method("invert", &Matrix3D::invert)
        .method("transpose", &Matrix3D::transpose)
        .method("transformVector", &Matrix3D::transformVector)
        .method("deltaTransformVector", &Matrix3D::deltaTransformVector)
        .method("pointAt", &Matrix3D::pointAt)
        .method("clone", &Matrix3D::clone)
        .method("copyColumnFrom", &Matrix3D::copyColumnFrom)
        .method("copyRowFrom", &Matrix3D::copyRowFrom)
        .method("append", &Matrix3D::append)
        .method("prepend", &Matrix3D::prepend)
        .method("interpolateTo", &Matrix3D::interpolateTo)
        .method("copyFrom", &Matrix3D::copyFrom)
        .method("copyToMatrix3D", &Matrix3D::copyToMatrix3D)
        .method("copyColumnTo", &Matrix3D::copyColumnTo)
        .method("copyRowTo", &Matrix3D::copyRowTo)
        .method("copyRawDataFrom", &Matrix3D::copyRawDataFrom)
        .method("copyRawDataTo", &Matrix3D::copyRawDataTo)
        .method("transformVectors", &Matrix3D::transformVectors)
        .method("decompose", &decomposeByName, rt::defaults(euler))
        .method("recompose", &recomposeByName, rt::defaults(euler))
        .staticMethod("create2D", &Matrix3D::create2D)
        .staticMethod("createABCD", &Matrix3D::createABCD)
        .staticMethod("createOrtho", &Matrix3D::createOrtho)
        .staticMethod("__getAxisRotation", &Matrix3D::getAxisRotation_)
        .staticMethod("interpolate", &Matrix3D::interpolate);
}

}  // namespace kite::geom
