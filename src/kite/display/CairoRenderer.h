#pragma once
// The software renderer, as far as the stage drives it: the stage points `cairo` at the window's context
// before each frame, and a frame starts by painting the stage colour.
#include "kite/display/DisplayObjectRenderer.h"

namespace plat::graphics::cairo {
class Cairo;
}

namespace kite::display {

class CairoRenderer : public DisplayObjectRenderer {
public:
    using Cairo = plat::graphics::cairo::Cairo;

    explicit CairoRenderer(rt::Ref<Cairo> cairo = nullptr);
    ~CairoRenderer() override;

    rt::Ref<Cairo> cairo;

    // Paints the stage's background colour when the stage asks for it.
    void clear_() override;

    static void registerClass();
};

}  // namespace kite::display
