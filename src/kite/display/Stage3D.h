#pragma once
// A GPU layer of the stage, as far as the GPU context and the stage use it: its context, visibility and
// position, the quad (buffers and transform) with which the stage's context draws the layer's picture, the
// projection the stage resizes, and the loss and return of the window's render context.
#include <optional>

#include "kite/events/EventDispatcher.h"
#include "runtime/Dynamic.h"

namespace kite::display3D {
class Context3D;
class IndexBuffer3D;
class VertexBuffer3D;
}  // namespace kite::display3D
namespace kite::geom {
class Matrix3D;
}

namespace kite::display {

class Stage;

class Stage3D : public events::EventDispatcher {
public:
    explicit Stage3D(Stage* stage = nullptr);
    ~Stage3D() override;

    rt::Ref<display3D::Context3D> context3D;
    bool visible = true;
    rt::Ref<display3D::IndexBuffer3D> indexBuffer_;
    rt::Ref<display3D::VertexBuffer3D> vertexBuffer_;
    rt::Ref<geom::Matrix3D> renderTransform_;
    bool contextLost_ = false;
    bool contextRequested_ = false;
    int32_t height_ = 0;
    rt::Ref<geom::Matrix3D> projectionTransform_;
    Stage* stage_ = nullptr;  // the owning stage outlives its layers' use
    int32_t width_ = 0;
    double x_ = 0;
    double y_ = 0;

    // Asks for a context: "context3DCreate" (or "error" under the software renderer) follows from a
    // 1 ms timer, never within the call. The render mode and profiles are accepted and not used.
    void requestContext3D(std::optional<int32_t> renderMode = std::nullopt,
                          std::optional<int32_t> profile = std::nullopt);
    void requestContext3DMatchingProfiles(const rt::Dynamic& profiles);
    double get_x() const { return x_; }
    double get_y() const { return y_; }
    // A new position moves the render transform; the projection stays.
    double set_x(double value);
    double set_y(double value);

    // Rebuilds the projection of stage pixels onto clip space for this size.
    void resize_(int32_t width, int32_t height);
    // The window's render context is gone: the layer's own context goes with it and is asked for again.
    void lostContext_();
    // The render context is back: a new context is made at once.
    void restoreContext_();
    // A context for the layer under the GPU renderer, an "error" under the software one.
    void createContext_();
    void dispatchCreate_();
    void dispatchError_();

    static void registerClass();

private:
    // The translation by (x, y) followed by the projection.
    void updateRenderTransform_();
};

}  // namespace kite::display
