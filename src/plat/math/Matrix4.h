#pragma once
// The platform layer's 4x4 transform for the GPU path: a handle over 16 32-bit floats in column-major
// order (element 4c + r is row r of column c). Copies of a Matrix4 share the array: one array, one
// matrix. Every operation reads the elements widened to doubles, computes in doubles, and stores the
// nearest float.
#include <cstdint>

#include "plat/math/Matrix3.h"
#include "plat/math/Vector4.h"
#include "plat/utils/TypedArray.h"

namespace plat::math {

class Matrix4 {
public:
    // Shares `data` when it is a Float32Array of 16 elements; otherwise a new identity array.
    explicit Matrix4(utils::Float32Array data = {});

    // The matrix's own array: a Matrix4 and its array are one object.
    const utils::Float32Array& data() const noexcept { return data_; }

    // Outside 0–15 both report "Index N out of bounds [0, ..., 15]" through the log; a read gives 0 and a
    // write changes nothing.
    double get(int32_t index) const;
    double set(int32_t index, double value);

    Matrix4 clone() const;
    // A null matrix throws "Invalid .set call. either view, or array must be not-null.".
    void copyFrom(const Matrix4* other);
    void identity();
    // this = lhs × this: lhs acts after the present transform.
    void append(const Matrix4& lhs);
    // this = this × rhs: rhs acts before it.
    void prepend(const Matrix4& rhs);
    void appendRotation(double degrees, const Vector4& axis, const Vector4* pivotPoint = nullptr);
    void prependRotation(double degrees, const Vector4& axis, const Vector4* pivotPoint = nullptr);
    void appendScale(double xScale, double yScale, double zScale);
    void prependScale(double xScale, double yScale, double zScale);
    void appendTranslation(double x, double y, double z);
    void prependTranslation(double x, double y, double z);
    // Columns and rows outside 0–3 report "Column N out of bounds [0, ..., 3]" (resp. "Row") through the log.
    void copyColumnFrom(int32_t column, const Vector4& vector);
    void copyColumnTo(int32_t column, Vector4& vector) const;
    void copyRowFrom(int32_t row, const Vector4& vector);
    void copyRowTo(int32_t row, Vector4& vector) const;
    void create2D(double a, double b, double c, double d, double tx = 0, double ty = 0);
    void createOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
    static Matrix4 fromMatrix3(const Matrix3& m);
    double get_determinant() const;
    Vector4 get_position() const;
    Vector4 set_position(const Vector4& v);
    // False, and no change, when |determinant| ≤ 1e-11 (or NaN).
    bool invert();
    void transpose();
    Vector4 transformVector(const Vector4& v, Vector4* result = nullptr) const;
    // Adds elements 3, 7, 11 (not the translation); result.w is untouched.
    Vector4 deltaTransformVector(const Vector4& v, Vector4* result = nullptr) const;
    // Each whole triple of ain, transformed, into the same places of aout; triples that do not fit aout are
    // left out.
    void transformVectors(const utils::Float32Array& ain, const utils::Float32Array& aout) const;
    static Matrix4 interpolate(const Matrix4& thisMat, const Matrix4& toMat, double percent, Matrix4* result = nullptr);
    void interpolateTo(const Matrix4& toMat, double percent);
    // A look-at matrix; at defaults to (0, 0, 1), up to (0, 1, 0). The position goes to elements 3, 7, 11.
    void pointAt(const Vector4& pos, const Vector4* at = nullptr, const Vector4* up = nullptr);
    // Rotation by degrees about the axis, used as given (not normalised).
    static Matrix4 getAxisRotation_(double x, double y, double z, double degrees);
    void swap_(int32_t i, int32_t j);

    static void registerClass();

private:
    // Element 0 of the array, its storage checked once per operation.
    std::uint8_t* storage() const;
    void load(const double (&m)[16]);
    void read(double (&m)[16]) const;
    bool checkIndex(int32_t index) const;

    utils::Float32Array data_;
};

}  // namespace plat::math
