#include "kite/display/Stage3D.h"

#include "kite/display3D/Context3D.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/geom/Matrix3D.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

Stage3D::Stage3D() : renderTransform_(rt::make<geom::Matrix3D>()) {}
Stage3D::~Stage3D() = default;

void Stage3D::registerClass() {
    rt::ClassBuilder<Stage3D, events::EventDispatcher>("kite.display.Stage3D")
        .field("context3D", &Stage3D::context3D)
        .field("visible", &Stage3D::visible)
        .field("x", &Stage3D::x)
        .field("y", &Stage3D::y)
        .field("__indexBuffer", &Stage3D::indexBuffer_)
        .field("__vertexBuffer", &Stage3D::vertexBuffer_)
        .field("__renderTransform", &Stage3D::renderTransform_);
}

}  // namespace kite::display
