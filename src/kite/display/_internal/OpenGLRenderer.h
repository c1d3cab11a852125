#pragma once
// The GPU renderer of the stage, as far as the frame cycle uses it: it draws through the stage's
// Context3D, clears to the stage colour, and after a frame leaves the tree as drawn (render flags clear,
// removed children let go) and the context presented. The per-object GPU draw paths are not here yet.
#include "kite/display/DisplayObjectRenderer.h"

namespace kite::display3D {
class Context3D;
}

namespace kite::display::_internal {

class OpenGLRenderer : public DisplayObjectRenderer {
public:
    explicit OpenGLRenderer(rt::Ref<display3D::Context3D> context);
    ~OpenGLRenderer() override;

    rt::Ref<display3D::Context3D> context3D_;
    int32_t height_ = 0;
    int32_t width_ = 0;

    // Clears to the stage's colour with alpha 1, or to transparent black without a stage or for a
    // transparent one.
    void clear_() override;
    void render_(IBitmapDrawable& object) override;
    void resize_(int32_t width, int32_t height) override;

    static void registerClass();
};

}  // namespace kite::display::_internal
