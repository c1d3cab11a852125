#pragma once
// A GPU layer of the stage, as far as the GPU context uses it: its context, visibility and position, and the
// quad (buffers and transform) with which the stage's context draws the layer's picture.
#include "kite/events/EventDispatcher.h"

namespace kite::display3D {
class Context3D;
class IndexBuffer3D;
class VertexBuffer3D;
}  // namespace kite::display3D
namespace kite::geom {
class Matrix3D;
}

namespace kite::display {

class Stage3D : public events::EventDispatcher {
public:
    Stage3D();
    ~Stage3D() override;

    rt::Ref<display3D::Context3D> context3D;
    bool visible = true;
    double x = 0;
    double y = 0;
    rt::Ref<display3D::IndexBuffer3D> indexBuffer_;
    rt::Ref<display3D::VertexBuffer3D> vertexBuffer_;
    rt::Ref<geom::Matrix3D> renderTransform_;

    static void registerClass();
};

}  // namespace kite::display
