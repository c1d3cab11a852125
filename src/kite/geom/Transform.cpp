/*
 * Passes placement and colour between a Transform and its display object. Both matrix setters
 * switch the mode flags and then go through setTransform_, which updates the matrix, scales and
 * rotation together and reports the change. The matrix getters build their answers from the
 * display object's current matrix, and the flags decide which of them answers. Without a display
 * object the setters still change the flags and the stored colour, but matrix values are dropped.
 */
#include "kite/geom/Transform.h"

#include <cmath>
#include <numbers>

#include "kite/geom/Matrix3D.h"
#include "kite/geom/TransformHost.h"
#include "runtime/ClassBuilder.h"

namespace kite::geom {

const ColorTransform& Transform::set_colorTransform(const ColorTransform* value) {
    if (!value || colorTransform_.equals_(value, false)) return colorTransform_;
    colorTransform_.copyFrom_(*value);
    if (displayObject_) {
        displayObject_->set_alpha(value->alphaMultiplier);
        // An object that is already dirty is taken to have marked its ancestors, so the walk up
        // the parents runs only when the flag changes.
        if (!displayObject_->renderDirty_) {
            displayObject_->renderDirty_ = true;
            displayObject_->setParentRenderDirty_();
        }
    }
    return colorTransform_;
}

std::optional<Matrix> Transform::get_matrix() const {
    if (!hasMatrix_ || !displayObject_) return std::nullopt;
    return displayObject_->transform_;
}

const Matrix* Transform::set_matrix(const Matrix* value) {
    // Only the flag changes: the display object keeps its placement, and 3D mode is not switched
    // on in its place.
    if (!value) {
        hasMatrix_ = false;
        return nullptr;
    }
    hasMatrix_ = true;
    hasMatrix3D_ = false;
    setTransform_(value->a, value->b, value->c, value->d, value->tx, value->ty);
    return value;
}

std::optional<Matrix> Transform::get_concatenatedMatrix() const {
    if (!hasMatrix_ || !displayObject_) return std::nullopt;
    return displayObject_->getWorldTransform_();
}

rt::Ref<Matrix3D> Transform::get_matrix3D() const {
    if (!hasMatrix3D_ || !displayObject_) return nullptr;
    const Matrix& m = displayObject_->transform_;
    // Puts a, b, c, d, tx and ty at 0, 1, 4, 5, 12 and 13, the places set_matrix3D reads. The
    // other elements are constants, so depth given to set_matrix3D does not come back.
    return rt::make<Matrix3D>(std::array<double, 16>{m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1});
}

const rt::Ref<Matrix3D>& Transform::set_matrix3D(const rt::Ref<Matrix3D>& value) {
    if (!value) {
        hasMatrix3D_ = false;
        return value;
    }
    hasMatrix_ = false;
    hasMatrix3D_ = true;
    setTransform_(value->get_(0), value->get_(1), value->get_(4), value->get_(5), value->get_(12), value->get_(13));
    return value;
}

void Transform::setTransform_(double a, double b, double c, double d, double tx, double ty) {
    TransformHost* o = displayObject_;
    if (!o) return;
    Matrix& m = o->transform_;
    // Writing the same values again stops here and marks nothing dirty. A NaN never compares
    // equal, so it always goes on.
    if (m.a == a && m.b == b && m.c == c && m.d == d && m.tx == tx && m.ty == ty) return;
    // A zero skew term keeps the sign of the scale.
    o->scaleX_ = b == 0 ? a : std::sqrt(a * a + b * b);
    // With skew the scale is a length and thus not negative: c = 3, d = 4 gives 5.
    o->scaleY_ = c == 0 ? d : std::sqrt(c * c + d * d);
    // The angle comes from the y axis (c, d), which points at 90 degrees when unrotated, hence the
    // -90. A quarter turn has c = -1 and d = 0, giving 180 - 90 = 90. Results run from -270 to 90.
    double rotation = std::atan2(d, c) * (180 / std::numbers::pi) - 90;
    // Sine and cosine are stored with the angle and must change with it; they are computed again
    // only when it differs.
    if (rotation != o->rotation_) {
        o->rotation_ = rotation;
        double radians = rotation * std::numbers::pi / 180;
        o->rotationSine_ = std::sin(radians);
        o->rotationCosine_ = std::cos(radians);
    }
    m.setTo(a, b, c, d, tx, ty);
    // Comes last, so the display object already holds the new matrix, scales and rotation when it
    // is told.
    o->setTransformDirty_();
}

}  // namespace kite::geom

namespace kite::geom {

void Transform::registerClass() {
    // Made by its display object, never by name.
    rt::ClassBuilder<Transform>("kite.geom.Transform")
        .field("concatenatedColorTransform", &Transform::concatenatedColorTransform)
        .field("pixelBounds", &Transform::pixelBounds)
        .property("colorTransform", &Transform::get_colorTransform, &Transform::set_colorTransform)
        .property("matrix3D", &Transform::get_matrix3D, &Transform::set_matrix3D)
        .property("concatenatedMatrix", &Transform::get_concatenatedMatrix)
        .method("__setTransform", &Transform::setTransform_)
        .property("matrix", &Transform::get_matrix, &Transform::set_matrix);
}

}  // namespace kite::geom
