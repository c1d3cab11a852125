#pragma once
// A 4x4 matrix of doubles stored column by column in rawData: element (row r, column c) is at 4·c + r,
// the translation at 12, 13, 14. Points are columns: (x, y, z) maps to x·col0 + y·col1 + z·col2 + col3.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/_Vector/FloatVector.h"
#include "kite/geom/Vector3D.h"
#include "runtime/Object.h"

namespace kite::geom {

// How decompose and recompose express a rotation.
enum class Orientation3D : int32_t { AXIS_ANGLE = 0, EULER_ANGLES = 1, QUATERNION = 2 };

// The element store of a Matrix3D: a shared, replaceable float vector. Reading past its end gives 0;
// writing past its end grows it (the positions between hold 0) unless the vector is fixed.
using FloatVector = kite::_Vector::FloatVector;

class Matrix3D : public rt::Object {
public:
    // Public and replaceable; identity() and recompose() swap in a new vector rather than overwrite.
    rt::Ref<FloatVector> rawData;

    // A copy of v when it holds exactly 16 elements, otherwise the identity.
    explicit Matrix3D(const FloatVector* v = nullptr);
    explicit Matrix3D(const std::array<double, 16>& elements);

    static rt::Ref<Matrix3D> create2D(double x, double y, double scale = 1, double rotation = 0);
    static rt::Ref<Matrix3D> createABCD(double a, double b, double c, double d, double tx, double ty);
    static rt::Ref<Matrix3D> createOrtho(double left, double right, double bottom, double top, double zNear,
                                         double zFar);
    static rt::Ref<Matrix3D> interpolate(const Matrix3D& first, const Matrix3D& second, double percent);
    static rt::Ref<Matrix3D> getAxisRotation_(double x, double y, double z, double degrees);

    // this = lhs · this (lhs acts after this).
    void append(const Matrix3D& lhs);
    // this = this · rhs (rhs acts before this).
    void prepend(const Matrix3D& rhs);
    void appendRotation(double degrees, const Vector3D& axis, const Vector3D* pivot = nullptr);
    void prependRotation(double degrees, const Vector3D& axis, const Vector3D* pivot = nullptr);
    void appendScale(double x, double y, double z);
    void prependScale(double x, double y, double z);
    // Adds to e12..e14 only, whatever the bottom row holds.
    void appendTranslation(double x, double y, double z);
    void prependTranslation(double x, double y, double z);
    void identity();
    // False (and no change) when |determinant| is not above 1e-11.
    bool invert();
    double get_determinant() const;
    void transpose();
    Vector3D get_position() const;
    const Vector3D& set_position(const Vector3D& v);
    Vector3D transformVector(const Vector3D& v) const;
    Vector3D deltaTransformVector(const Vector3D& v) const;
    // Whole triples only; input and output may be the same vector.
    void transformVectors(const FloatVector& in, FloatVector& out) const;
    void interpolateTo(const Matrix3D& target, double percent);
    // Writes the position into the bottom row (e3, e7, e11) and zeroes the translation.
    void pointAt(const Vector3D& position, const Vector3D* at = nullptr, const Vector3D* up = nullptr);
    rt::Ref<Matrix3D> clone() const;
    void copyFrom(const Matrix3D& source);
    void copyToMatrix3D(Matrix3D& dest) const;
    // Copies at most 16 elements from v starting at index; a shorter source copies what it has.
    void copyRawDataFrom(const FloatVector& v, int32_t index = 0, bool transpose = false);
    void copyRawDataTo(FloatVector& v, int32_t index = 0, bool transpose = false);
    // Columns and rows 0..3; any other index changes nothing.
    void copyColumnFrom(int32_t column, const Vector3D& v);
    void copyColumnTo(int32_t column, Vector3D& v) const;
    void copyRowFrom(int32_t row, const Vector3D& v);
    void copyRowTo(int32_t row, Vector3D& v) const;

    // [translation, rotation, scale]; the rotation in the given style.
    std::array<Vector3D, 3> decompose(Orientation3D style = Orientation3D::EULER_ANGLES) const;
    // Refuses (false, nothing changed) fewer than three components or a zero scale.
    bool recompose(const std::vector<Vector3D>& components, Orientation3D style = Orientation3D::EULER_ANGLES);

    // Element i of rawData, 0 past its end.
    double get_(int32_t i) const noexcept { return rawData ? rawData->get(i) : 0; }
    void set_(int32_t i, double v);
    // The 16 elements as they read.
    std::array<double, 16> elements_() const noexcept;
    void setElements_(const std::array<double, 16>& e);

    static void registerClass();
};

// The text forms of the orientation styles: "axisAngle", "eulerAngles", "quaternion" (exact, case-sensitive);
// any other text or value gives none (an empty optional, a null string).
struct Orientation3D_Impl_ {
    static std::optional<Orientation3D> fromString(const rt::String& text);
    static rt::String toString(int32_t value);
};

}  // namespace kite::geom
