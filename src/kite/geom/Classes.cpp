/*
 * Calls the registration of each geometry class in turn; a class added to this namespace needs its
 * own call here to be registered along with the others.
 */
#include "kite/geom/Classes.h"

#include "kite/geom/ColorTransform.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Matrix3D.h"
#include "kite/geom/Point.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Transform.h"
#include "kite/geom/Vector3D.h"

namespace kite::geom {

void registerClasses() {
    Point::registerClass();
    Rectangle::registerClass();
    Matrix::registerClass();
    ColorTransform::registerClass();
    Vector3D::registerClass();
    Matrix3D::registerClass();
    Transform::registerClass();
}

}  // namespace kite::geom
