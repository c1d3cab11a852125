#pragma once
// What a Transform reads and writes of its display object: the local matrix, the rotation with its sine
// and cosine, the scales, the render-dirty flag, and four operations. The display object derives from
// this and implements the operations; Transform never owns it.
#include "kite/geom/Matrix.h"

namespace kite::geom {

class TransformHost {
public:
    // The rotation and the flag come first: the display object's update pass reads the matrix and the
    // scales but not these, and with them out of the way its reads start one cache line later.
    double rotation_ = 0;         // degrees
    double rotationSine_ = 0;     // of rotation_ in radians
    double rotationCosine_ = 1;
    bool renderDirty_ = false;
    Matrix transform_;            // the local 2D matrix
    double scaleX_ = 1;
    double scaleY_ = 1;

    // Marks the transform and world transform dirty and the render-parent chain render-dirty, once.
    virtual void setTransformDirty_() = 0;
    // Marks each ancestor render-dirty up to the first one that already is.
    virtual void setParentRenderDirty_() = 0;
    // The world matrix, with dirty ancestors brought up to date first.
    virtual const Matrix& getWorldTransform_() = 0;
    // Clamps to 0..1 and stores the alpha; returns the stored value.
    virtual double set_alpha(double value) = 0;

protected:
    TransformHost() = default;
    TransformHost(const TransformHost&) = default;
    TransformHost& operator=(const TransformHost&) = default;
    ~TransformHost() = default;
};

}  // namespace kite::geom
