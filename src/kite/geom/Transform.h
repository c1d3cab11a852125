#pragma once
// The view of one display object's placement and colouring: its matrix (2D mode), the same as a
// Matrix3D (3D mode), its world matrix and its colour transform. Reads hand out copies; writes push
// the values into the display object and mark it dirty.
#include <optional>

#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Object.h"

namespace kite::geom {

class Matrix3D;
class TransformHost;

class Transform : public rt::Object {
public:
    ColorTransform concatenatedColorTransform;  // not updated here
    Rectangle pixelBounds;                      // not updated here
    ColorTransform colorTransform_;             // the object's colour transform, handed out as copies
    TransformHost* displayObject_;              // not owned; the owner clears it before it goes
    bool hasMatrix_ = true;                     // 2D mode: matrix and concatenatedMatrix answer
    bool hasMatrix3D_ = false;                  // 3D mode: matrix3D answers

    explicit Transform(TransformHost* displayObject) : displayObject_(displayObject) {}

    ColorTransform get_colorTransform() const { return colorTransform_; }
    // An absent value does nothing; returns the stored colour transform.
    const ColorTransform& set_colorTransform(const ColorTransform* value);
    // Empty in 3D mode or without a display object.
    std::optional<Matrix> get_matrix() const;
    // An absent value leaves 2D mode; a matrix enters it and applies the values. Returns the argument.
    const Matrix* set_matrix(const Matrix* value);
    std::optional<Matrix> get_concatenatedMatrix() const;
    // Null in 2D mode or without a display object.
    rt::Ref<Matrix3D> get_matrix3D() const;
    // Keeps elements 0, 1, 4, 5, 12, 13 as a, b, c, d, tx, ty. Returns the argument.
    const rt::Ref<Matrix3D>& set_matrix3D(const rt::Ref<Matrix3D>& value);

    // Writes the six values into the display object with its scales and rotation, unless it already
    // holds exactly them; then marks its transform dirty.
    void setTransform_(double a, double b, double c, double d, double tx, double ty);

    static void registerClass();
};

}  // namespace kite::geom
