#pragma once
// The cairo draw path of a button: the display object of its current state, inside the button's mask and
// scroll rectangle. A button has no cache of its own. The state is read by name (`__currentState`).
#include "kite/display/CairoRenderer.h"

namespace kite::display::_internal {

class CairoSimpleButton {
public:
    static void renderDrawable(DisplayObject& button, CairoRenderer& renderer);
    static void renderDrawableMask(DisplayObject& button, CairoRenderer& renderer);
};

}  // namespace kite::display::_internal
