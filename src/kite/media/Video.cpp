/*
 * Implements a rectangular display object: its size, bounds, hit tests, and the vertex and index
 * buffers for a 3D context. width_ and height_ hold the size before any matrix; bounds and hit
 * tests take scale and position from the transform. Each buffer is kept with the context it was
 * made for and made again when another context asks.
 */
#include "kite/media/Video.h"

#include "kite/display3D/Context3D.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "plat/graphics/RenderContext.h"
#include "runtime/ClassBuilder.h"

namespace kite::media {

Video::Video(int32_t width, int32_t height) : height_(height), width_(width) { drawableType_ = 8; }
Video::~Video() = default;

// The new width replaces any scale: at width 320 and scale 2, setting 320 returns the scale to 1
// and still marks the video dirty. The test must precede set_scaleX(1), which would hide the old
// scale.
double Video::set_width(double value) {
    if (get_scaleX() != 1 || width_ != value) {
        setTransformDirty_();
        dirty_ = true;
    }
    set_scaleX(1);
    width_ = value;
    return value;
}

double Video::set_height(double value) {
    if (get_scaleY() != 1 || height_ != value) {
        setTransformDirty_();
        dirty_ = true;
    }
    set_scaleY(1);
    height_ = value;
    return value;
}

void Video::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    geom::Rectangle box;
    // Scale is not yet part of width_ and height_, so the box goes through the matrix before it is
    // joined to rect.
    geom::Rectangle(0, 0, width_, height_).transform_(box, matrix);
    rect.expand_(box.x, box.y, box.width, box.height);
}

// Visibility is read from hitObject, but the masks from this video. With interactiveOnly set, a
// hit still returns true but adds nothing to stack.
bool Video::hitTest_(double x, double y, bool, std::vector<rt::Ref<display::DisplayObject>>* stack, bool interactiveOnly,
                     display::DisplayObject* hitObject) {
    if (!hitObject->visible_ || isMask_) return false;
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    const geom::Matrix& m = getRenderTransform_();
    double det = m.a * m.d - m.b * m.c;
    // Applies the inverse matrix: with a = d = 2, b = c = 0 and tx = 10, an x of 110 gives 100 * 2
    // / 4 = 50. A determinant of 0, as from a scale of 0, has no inverse, so that case skips the
    // division.
    double localX = det == 0 ? -m.tx : ((x - m.tx) * m.d + (m.ty - y) * m.c) / det;
    double localY = det == 0 ? -m.ty : ((y - m.ty) * m.a + (m.tx - x) * m.b) / det;
    if (!inside_(localX, localY)) return false;
    if (stack && !interactiveOnly) stack->push_back(rt::Ref<display::DisplayObject>(hitObject));
    return true;
}

// Tests the rectangle alone, so a hidden video can still serve as a mask.
bool Video::hitTestMask_(double x, double y) {
    geom::Point local;
    globalToLocal_(geom::Point(x, y), local);
    return inside_(local.x, local.y);
}

rt::Ref<display3D::IndexBuffer3D> Video::getIndexBuffer_(display3D::Context3D& context) {
    if (indexBuffer_ && indexBufferContext_ == context.context_) return indexBuffer_;
    indexBufferData_ = plat::utils::UInt16Array(6);
    // Two triangles that share the edge between corners 1 and 2 and together cover the rectangle.
    const int32_t indices[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t i = 0; i < 6; ++i) indexBufferData_.set(i, indices[i]);
    indexBufferContext_ = context.context_;
    indexBuffer_ = context.createIndexBuffer(6);
    indexBuffer_->uploadFromTypedArray(indexBufferData_.view.get());
    return indexBuffer_;
}

rt::Ref<display3D::VertexBuffer3D> Video::getVertexBuffer_(display3D::Context3D& context) {
    if (vertexBuffer_ && vertexBufferContext_ == context.context_) return vertexBuffer_;
    double w = get_width(), h = get_height();
    // Each corner is x, y, 0 and then a 0 or 1 per axis, in the order bottom right, bottom left,
    // top right, top left. The indices in getIndexBuffer_ depend on this order.
    const double values[4 * VERTEX_BUFFER_STRIDE] = {w, h, 0, 1, 1, 0, h, 0, 0, 1, w, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    vertexBufferData_ = plat::utils::Float32Array(4 * VERTEX_BUFFER_STRIDE);
    for (int32_t i = 0; i < 4 * VERTEX_BUFFER_STRIDE; ++i) vertexBufferData_.set(i, values[i]);
    vertexBufferContext_ = context.context_;
    vertexBuffer_ = context.createVertexBuffer(4, VERTEX_BUFFER_STRIDE);
    vertexBuffer_->uploadFromTypedArray(vertexBufferData_.view.get());
    return vertexBuffer_;
}

void Video::registerClass() {
    using V = Video;
    rt::ClassBuilder<V, display::DisplayObject>("kite.media.Video")
        .constructor<int32_t, int32_t>(rt::defaults(int32_t(320), int32_t(240)))
        .staticConstant("VERTEX_BUFFER_STRIDE", VERTEX_BUFFER_STRIDE)
        .field("deblocking", &V::deblocking)
        .field("smoothing", &V::smoothing)
        .field("__active", &V::active_)
        .field("__dirty", &V::dirty_)
        .field("__height", &V::height_)
        .field("__width", &V::width_)
        .field("__textureTime", &V::textureTime_)
        .field("__stream", &V::stream_)
        .field("__indexBuffer", &V::indexBuffer_)
        .field("__vertexBuffer", &V::vertexBuffer_)
        .property("videoWidth", &V::get_videoWidth, rt::accessors)
        .property("videoHeight", &V::get_videoHeight, rt::accessors)
        .method("attachNetStream", &V::attachNetStream)
        .method("clear", &V::clear)
        .method("__getIndexBuffer", [](V& self, const rt::Ref<display3D::Context3D>& c) {
            // A null context gives null instead of being dereferenced.
            return c ? self.getIndexBuffer_(*c) : nullptr;
        })
        .method("__getVertexBuffer", [](V& self, const rt::Ref<display3D::Context3D>& c) {
            return c ? self.getVertexBuffer_(*c) : nullptr;
        })
        .method("__getTexture", [](V&, const rt::Ref<display3D::Context3D>&) { return rt::Ref<rt::Object>(); });
}

}  // namespace kite::media
