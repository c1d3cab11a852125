/*
 * Runs a 4 × 4 transform over shared float storage. Whole-matrix operations widen the sixteen
 * floats to doubles, let Matrix4Kernel compute and narrow the result back, while element, row,
 * column and position accesses work on the bytes directly. Because data_ is a handle, a temporary
 * or copied Matrix4 writes through to the same array, and the functions registered by name depend
 * on this when they wrap a caller's view. A raw storage pointer holds only until its block grows,
 * so growth has to come before pointers are kept. Bad indexes are logged and ignored rather than
 * thrown.
 */
#include "plat/math/Matrix4.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "plat/math/Matrix4Kernel.h"
#include "runtime/ClassBuilder.h"
#include "plat/utils/Log.h"
#include "plat/utils/ArrayBufferView.h"
#include "runtime/Number.h"

namespace plat::math {

namespace {

using K = Matrix4Kernel;
// Used both as the registered class name and as the class named in logged errors, so the two stay
// the same.
constexpr const char* kImplClass = "plat.math._Matrix4.Matrix4_Impl_";

// Logs and returns, so each caller must itself skip the access that was refused.
void report(const std::string& message) {
    utils::Log::error(rt::Dynamic(rt::String(message)), rt::PosInfos{{}, 0, rt::String(kImplClass), {}});
}

bool checkRange(const char* what, int32_t i) {
    if (i >= 0 && i <= 3) return true;
    report(std::string(what) + " " + rt::num::toText(i) + " out of bounds [0, ..., 3]");
    return false;
}

// The first byte of element 0 of a float array, its storage checked once for `elements` floats: a
// block that somehow holds fewer grows (zero-filled) rather than be read past.
inline std::uint8_t* floatsOf(const utils::Float32Array& a, std::int32_t elements) {
    // The handle must not be null: the view is dereferenced without a test, which callers such as
    // transformVectors make beforehand.
    utils::ArrayBufferView& v = *a.view;
    assert(v.buffer);
    utils::BytesData& block = *v.buffer->b;
    // The end is counted from the start of the block, not of the view: a view at byte 64 with 16
    // elements needs 64 + 16 · 4 = 128 bytes.
    std::size_t end = static_cast<std::size_t>(v.byteOffset) + static_cast<std::size_t>(elements) * 4;
    if (block.bytes.size() < end) [[unlikely]] block.ensure(end);
    // Taken after any growth, since growing may move the bytes. For the same reason the pointer
    // must not be kept across a later call that can grow the block.
    return block.data() + v.byteOffset;
}

// memcpy reads the float without asking for alignment or breaking the aliasing rules for a byte
// pointer.
double floatAt(const std::uint8_t* p, std::int32_t i) {
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}

// Rounding happens here: 0.1 is stored as the nearest float and reads back as about 0.100000001.
void storeFloat(std::uint8_t* p, std::int32_t i, double v) {
    auto f = static_cast<float>(v);
    std::memcpy(p + 4 * i, &f, 4);
}

// Allocates a fresh array on each call, because a shared identity would be changed by the first
// matrix that wrote to it.
utils::Float32Array newIdentity() {
    utils::Float32Array s(16);
    std::uint8_t* p = floatsOf(s, 16);
    for (int i = 0; i < 16; ++i) storeFloat(p, i, K::IDENTITY[i]);
    return s;
}

}  // namespace

// A view of another element kind is not a matrix, even at 16 elements: reading it as floats would run
// past its bytes.
Matrix4::Matrix4(utils::Float32Array data)
    : data_(data && data->type == utils::Float32Array::TYPE && data.get_length() == 16 ? std::move(data)
                                                                                        : newIdentity()) {}

std::uint8_t* Matrix4::storage() const { return floatsOf(data_, 16); }

namespace {

// One 64-byte copy each way; the arithmetic between runs on doubles in registers.
void widen(const std::uint8_t* p, double (&m)[16]) {
    float f[16];
    std::memcpy(f, p, sizeof f);
    for (int i = 0; i < 16; ++i) m[i] = f[i];
}

void narrow(const double (&m)[16], std::uint8_t* p) {
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
    std::memcpy(p, f, sizeof f);
}

// The identity table already narrowed: every element of it is exact in a float.
constexpr float kIdentityFloats[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// The caller gets a private copy, so it may go on to write this or any overlapping array.
void Matrix4::read(double (&m)[16]) const { widen(storage(), m); }

void Matrix4::load(const double (&m)[16]) { narrow(m, storage()); }

// Returns false after logging, which lets get fall back to 0 and set skip its store.
bool Matrix4::checkIndex(int32_t index) const {
    if (index >= 0 && index <= 15) return true;
    report("Index " + rt::num::toText(index) + " out of bounds [0, ..., 15]");
    return false;
}

double Matrix4::get(int32_t index) const { return checkIndex(index) ? floatAt(storage(), index) : 0; }

// Returns the value as given, not as rounded to a float, and does so even when the index is
// refused.
double Matrix4::set(int32_t index, double value) {
    if (checkIndex(index)) storeFloat(storage(), index, value);
    return value;
}

Matrix4 Matrix4::clone() const {
    double m[16];
    read(m);
    // Copying the Matrix4 itself would share the array; the new 16-element array is what makes the
    // clone independent.
    Matrix4 r{utils::Float32Array(16)};
    r.load(m);
    return r;
}

void Matrix4::copyFrom(const Matrix4* other) {
    // Tested before anything is read, so this matrix is unchanged when the call throws.
    if (!other) utils::ArrayBufferView::throwInvalidSet_();
    double m[16];
    other->read(m);
    load(m);
}

void Matrix4::identity() { std::memcpy(storage(), kIdentityFloats, sizeof kIdentityFloats); }

// The storage of each matrix is found once: the renderer appends its projection once per object drawn.
void Matrix4::append(const Matrix4& lhs) {
    double L[16], M[16];
    widen(lhs.storage(), L);  // first: finding this one's storage may grow a block the two share
    std::uint8_t* p = storage();
    widen(p, M);
    // The product overwrites one of its own factors. M is the second factor here and the first in
    // prepend, so K::multiply must accept an output that is either of them.
    K::multiply(L, M, M);
    narrow(M, p);
}

// Both matrices are copied out before the store and no pointer is held between the steps, so rhs
// may be this matrix.
void Matrix4::prepend(const Matrix4& rhs) {
    double R[16], M[16];
    rhs.read(R);
    read(M);
    K::multiply(M, R, M);
    load(M);
}

Matrix4 Matrix4::getAxisRotation_(double x, double y, double z, double degrees) {
    double e[16];
    K::axisRotation(x, y, z, degrees, e);
    Matrix4 m;
    m.load(e);
    return m;
}

namespace {
// The rotation about the axis as given; a pivot only shifts its translation.
void rotationAbout(double degrees, const Vector4& axis, const Vector4* pivot, double (&e)[16]) {
    K::axisRotation(axis.x, axis.y, axis.z, degrees, e);
    if (pivot) {
        e[12] += pivot->x;
        e[13] += pivot->y;
        e[14] += pivot->z;
    }
}

// Also serves as a plain identity when called with 1, 1, 1, as prependTranslation does before it
// fills in the offsets.
void scaling(double x, double y, double z, double (&e)[16]) {
    for (int i = 0; i < 16; ++i) e[i] = K::IDENTITY[i];
    e[0] = x;
    e[5] = y;
    e[10] = z;
}

// Every factor goes through float storage before it is multiplied, as a stored Matrix4 would.
void roundToFloat(double (&e)[16]) {
    for (double& v : e) v = static_cast<float>(v);
}
}  // namespace

// The rotation is the left factor, so it also turns the present translation. prependRotation makes
// it the right factor, which leaves the translation alone unless a pivot adds one.
void Matrix4::appendRotation(double degrees, const Vector4& axis, const Vector4* pivot) {
    double r[16];
    rotationAbout(degrees, axis, pivot, r);
    roundToFloat(r);
    double M[16];
    read(M);
    K::multiply(r, M, M);
    load(M);
}

void Matrix4::prependRotation(double degrees, const Vector4& axis, const Vector4* pivot) {
    double r[16];
    rotationAbout(degrees, axis, pivot, r);
    roundToFloat(r);
    double M[16];
    read(M);
    K::multiply(M, r, M);
    load(M);
}

// Scales the translation too: with element 12 at 10, a scale of 2 makes it 20, whereas
// prependScale leaves it at 10.
void Matrix4::appendScale(double x, double y, double z) {
    double s[16], M[16];
    scaling(x, y, z, s);
    roundToFloat(s);
    read(M);
    K::multiply(s, M, M);
    load(M);
}

void Matrix4::prependScale(double x, double y, double z) {
    double s[16], M[16];
    scaling(x, y, z, s);
    roundToFloat(s);
    read(M);
    K::multiply(M, s, M);
    load(M);
}

// Adds to the translation directly instead of multiplying. This matches a product with a
// translation matrix while the bottom row (elements 3, 7, 11, 15) is 0, 0, 0, 1.
void Matrix4::appendTranslation(double x, double y, double z) {
    std::uint8_t* p = storage();
    storeFloat(p, 12, floatAt(p, 12) + x);
    storeFloat(p, 13, floatAt(p, 13) + y);
    storeFloat(p, 14, floatAt(p, 14) + z);
}

// The offset passes through the present transform: with a scale of 2 and element 12 at 10, an x of
// 5 gives 2 · 5 + 10 = 20, where appendTranslation would give 15.
void Matrix4::prependTranslation(double x, double y, double z) {
    double t[16], M[16];
    scaling(1, 1, 1, t);
    t[12] = x, t[13] = y, t[14] = z;
    roundToFloat(t);
    read(M);
    K::multiply(M, t, M);
    load(M);
}

// A column is four neighbouring elements; column 3 fills 12 to 15, the translation and the corner
// element.
void Matrix4::copyColumnFrom(int32_t column, const Vector4& v) {
    if (!checkRange("Column", column)) return;
    std::uint8_t* p = storage();
    const double vals[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) storeFloat(p, 4 * column + i, vals[i]);
}

void Matrix4::copyColumnTo(int32_t column, Vector4& v) const {
    // A refused column leaves v as it was.
    if (!checkRange("Column", column)) return;
    const std::uint8_t* p = storage();
    v.x = floatAt(p, 4 * column);
    v.y = floatAt(p, 4 * column + 1);
    v.z = floatAt(p, 4 * column + 2);
    v.w = floatAt(p, 4 * column + 3);
}

// A row's elements lie four apart: row 1 is stored in 1, 5, 9 and 13.
void Matrix4::copyRowFrom(int32_t row, const Vector4& v) {
    if (!checkRange("Row", row)) return;
    std::uint8_t* p = storage();
    const double vals[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) storeFloat(p, row + 4 * i, vals[i]);
}

void Matrix4::copyRowTo(int32_t row, Vector4& v) const {
    if (!checkRange("Row", row)) return;
    const std::uint8_t* p = storage();
    v.x = floatAt(p, row);
    v.y = floatAt(p, row + 4);
    v.z = floatAt(p, row + 8);
    v.w = floatAt(p, row + 12);
}

void Matrix4::create2D(double a, double b, double c, double d, double tx, double ty) {
    // m starts uninitialised, so the kernel has to fill all sixteen elements before load stores
    // them. The same holds in createOrtho and pointAt.
    double m[16];
    K::affine(a, b, c, d, tx, ty, m);
    load(m);
}

void Matrix4::createOrtho(double left, double right, double bottom, double top, double zNear, double zFar) {
    double m[16];
    K::ortho(left, right, bottom, top, zNear, zFar, m);
    load(m);
}

Matrix4 Matrix4::fromMatrix3(const Matrix3& m) {
    // Starts with its own new array, so the result shares nothing with other matrices.
    Matrix4 r;
    r.create2D(m.a, m.b, m.c, m.d, m.tx, m.ty);
    return r;
}

double Matrix4::get_determinant() const {
    double m[16];
    read(m);
    return K::determinant(m);
}

Vector4 Matrix4::get_position() const {
    const std::uint8_t* p = storage();
    return Vector4(floatAt(p, 12), floatAt(p, 13), floatAt(p, 14));
}

// Replaces elements 12 to 14 and ignores v.w; the returned vector is v itself, not the rounded
// floats.
Vector4 Matrix4::set_position(const Vector4& v) {
    std::uint8_t* p = storage();
    storeFloat(p, 12, v.x);
    storeFloat(p, 13, v.y);
    storeFloat(p, 14, v.z);
    return v;
}

bool Matrix4::invert() {
    double m[16];
    read(m);
    // The inversion works on the local copy. Returning before load keeps the stored floats intact
    // on failure, whatever the kernel did to m.
    if (!K::invert(m, m)) return false;
    load(m);
    return true;
}

void Matrix4::transpose() {
    double m[16];
    read(m);
    K::transpose(m);
    load(m);
}

// v.w is not read. The fourth output is returned as w, with no division by it here.
Vector4 Matrix4::transformVector(const Vector4& v, Vector4* result) const {
    double m[16], o[4];
    read(m);
    K::transformPoint(m, v.x, v.y, v.z, o);
    Vector4 r(o[0], o[1], o[2], o[3]);
    if (result) *result = r;
    return r;
}

Vector4 Matrix4::deltaTransformVector(const Vector4& v, Vector4* result) const {
    double m[16];
    read(m);
    double x = v.x, y = v.y, z = v.z;
    // Starting from the caller's vector is what carries its w through, as setTo is given x, y and
    // z only. Without a result vector, w is that of a default Vector4.
    Vector4 r = result ? *result : Vector4();
    r.setTo(x * m[0] + y * m[4] + z * m[8] + m[3], x * m[1] + y * m[5] + z * m[9] + m[7],
            x * m[2] + y * m[6] + z * m[10] + m[11]);
    if (result) *result = r;
    return r;
}

void Matrix4::transformVectors(const utils::Float32Array& ain, const utils::Float32Array& aout) const {
    if (!ain || !aout) return;
    double m[16];
    // Read once before the loop, so the transform stays the same even if the output overwrites the
    // matrix's own array.
    read(m);
    int32_t n = ain.get_length(), room = aout.get_length();
    // Integer division drops a partial triple: lengths 8 and 7 give 7 / 3 · 3 = 6, so two triples
    // are transformed.
    int32_t end = std::min(n, room) / 3 * 3;
    if (end <= 0) return;
    // Both storages checked once (both grown first, as growing moves a block they may share); a
    // triple is read whole before it is written, so ain may be aout.
    floatsOf(ain, end);
    floatsOf(aout, end);
    // These calls find the storage large enough already, so neither pointer is invalidated by the
    // other call.
    const std::uint8_t* in = floatsOf(ain, end);
    std::uint8_t* out = floatsOf(aout, end);
    for (int32_t i = 0; i < end; i += 3) {
        double o[4];
        K::transformPoint(m, floatAt(in, i), floatAt(in, i + 1), floatAt(in, i + 2), o);
        storeFloat(out, i, o[0]);
        storeFloat(out, i + 1, o[1]);
        storeFloat(out, i + 2, o[2]);
    }
}

// The result may be either input, as both are copied out before the store. The kernel writes its
// output over its first input, A.
Matrix4 Matrix4::interpolate(const Matrix4& a, const Matrix4& b, double percent, Matrix4* result) {
    // Copies the handle and not the floats, so r.load below writes into the caller's array.
    // Without a result, a new array receives the values.
    Matrix4 r = result ? *result : Matrix4();
    double A[16], B[16];
    a.read(A);
    b.read(B);
    K::interpolate(A, B, percent, A);
    r.load(A);
    return r;
}

void Matrix4::interpolateTo(const Matrix4& toMat, double percent) { interpolate(*this, toMat, percent, this); }

void Matrix4::pointAt(const Vector4& pos, const Vector4* at, const Vector4* up) {
    Vector4 target = at ? *at : Vector4(0, 0, 1);
    Vector4 vup = up ? *up : Vector4(0, 1, 0);
    // Points from the target back to the position: pos (0, 0, 5) with the default target gives (0,
    // 0, 4).
    const double dir[3] = {pos.x - target.x, pos.y - target.y, pos.z - target.z};
    const double u[3] = {vup.x, vup.y, vup.z}, p[3] = {pos.x, pos.y, pos.z};
    double m[16];
    K::lookAt(dir, u, p, m);
    load(m);
}

void Matrix4::swap_(int32_t i, int32_t j) {
    // Both indexes are checked before either element is written, so a bad one never leaves half a
    // swap. When i is refused, j is not checked or reported.
    if (!checkIndex(i) || !checkIndex(j)) return;
    std::uint8_t* p = storage();
    // A double holds every float value exactly, so the detour through t loses nothing.
    double t = floatAt(p, i);
    storeFloat(p, i, floatAt(p, j));
    storeFloat(p, j, t);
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
// Wraps the caller's array when it is usable. Otherwise the matrix is a new identity, and changes
// made to it do not reach the caller's view.
Matrix4 mat(const Arr& a) { return Matrix4(f32(a)); }
// A missing vector is refused with the matrix's own error, not the bad-argument one.
[[noreturn]] void invalidArgument() { rt::throwValue(rt::String("Invalid argument")); }
const Vector4& req(const Vec& v) {
    if (!v) invalidArgument();
    return *v;
}
rt::Dynamic box(const Vector4& v) { return rt::box(v); }
}  // namespace

}  // namespace plat::math

// Lets a by-name caller pass and receive the array view itself as the matrix. The specialisation
// must be declared before the first use that would instantiate it, hence its place ahead of
// registerClass, and it must stand outside plat::math because that namespace does not enclose rt.
template <>
struct rt::ByNameValue<plat::math::Matrix4> {
    static plat::math::Matrix4 from(const rt::Dynamic& v) { return plat::math::mat(v.as<plat::utils::ArrayBufferView>()); }
    static rt::Dynamic to(const plat::math::Matrix4& m) { return rt::Dynamic(m.data().view); }
    static constexpr bool copied = false;
};

namespace plat::math {

void Matrix4::registerClass() {
    constexpr auto self = rt::valueFirst<Matrix4>;
    constexpr auto vectors = rt::badObject<&invalidArgument>;
    // The member functions are registered as static ones that take the matrix as their first
    // argument. Lambdas stand in where null and a present argument need different treatment.
    rt::ClassBuilder<Matrix4Impl>(kImplClass)
        .staticMethod("_new", +[](Matrix4 m) { return m; })
        .staticMethod("get", &Matrix4::get, self)
        .staticMethod("set", &Matrix4::set, self)
        .staticMethod("clone", &Matrix4::clone, self)
        .staticMethod("copyFrom", +[](Arr m, Arr o) {
            // `other` is built even for a null view but is then not passed on, so that copyFrom
            // throws. A non-null view of another kind or length copies the identity instead.
            Matrix4 other(f32(o));
            mat(m).copyFrom(o ? &other : nullptr);
        })
        .staticMethod("identity", &Matrix4::identity, self)
        .staticMethod("append", &Matrix4::append, self)
        .staticMethod("prepend", &Matrix4::prepend, self)
        .staticMethod("appendRotation", &Matrix4::appendRotation, self, vectors)
        .staticMethod("prependRotation", &Matrix4::prependRotation, self, vectors)
        .staticMethod("appendScale", &Matrix4::appendScale, self)
        .staticMethod("prependScale", &Matrix4::prependScale, self)
        .staticMethod("appendTranslation", &Matrix4::appendTranslation, self)
        .staticMethod("prependTranslation", &Matrix4::prependTranslation, self)
        .staticMethod("copyColumnFrom", &Matrix4::copyColumnFrom, self, vectors)
        .staticMethod("copyColumnTo", &Matrix4::copyColumnTo, self, vectors)
        .staticMethod("copyRowFrom", &Matrix4::copyRowFrom, self, vectors)
        .staticMethod("copyRowTo", &Matrix4::copyRowTo, self, vectors)
        .staticMethod("create2D", &Matrix4::create2D, self)
        .staticMethod("createOrtho", &Matrix4::createOrtho, self)
        .staticMethod("fromMatrix3", +[](rt::Ref<rt::Boxed<Matrix3>> m) {
            // A missing Matrix3 counts as the identity.
            return Matrix4::fromMatrix3(m ? static_cast<const Matrix3&>(*m) : Matrix3());
        })
        .staticMethod("get_determinant", &Matrix4::get_determinant, self)
        .staticMethod("get_position", &Matrix4::get_position, self)
        .staticMethod("set_position", &Matrix4::set_position, self, vectors)
        .staticMethod("invert", &Matrix4::invert, self)
        .staticMethod("transpose", &Matrix4::transpose, self)
        .staticMethod("transformVector", +[](Arr m, Vec v, Vec r) {
            // The caller's own boxed vector is filled and then returned, so its identity is kept;
            // a new box is made only when none was given. req throws before anything is written.
            Vector4 out = mat(m).transformVector(req(v), r.get());
            return r ? rt::Dynamic(r) : box(out);
        })
        .staticMethod("deltaTransformVector", +[](Arr m, Vec v, Vec r) {
            Vector4 out = mat(m).deltaTransformVector(req(v), r.get());
            return r ? rt::Dynamic(r) : box(out);
        })
        .staticMethod("transformVectors", +[](Arr m, Arr in, Arr out) { mat(m).transformVectors(f32(in), f32(out)); })
        .staticMethod("interpolate", +[](Matrix4 a, Matrix4 b, double p, Arr r) {
            // res shares the array behind r, so the interpolated floats arrive there. With a null
            // r, nullptr is passed and interpolate allocates the result.
            Matrix4 res(f32(r));
            return Matrix4::interpolate(a, b, p, r ? &res : nullptr);
        })
        .staticMethod("interpolateTo", &Matrix4::interpolateTo, self)
        .staticMethod("pointAt", &Matrix4::pointAt, self, vectors)
        .staticMethod("__getAxisRotation", &Matrix4::getAxisRotation_)
        .staticMethod("__swap", &Matrix4::swap_, self);
}

}  // namespace plat::math
