#pragma once
// The cairo draw path of containers (sprites, movie clips, the stage): the container's own drawing or
// cache, then its children in order inside its mask and scroll rectangle.
#include "kite/display/CairoRenderer.h"

namespace kite::display {
class DisplayObjectContainer;
}  // namespace kite::display

namespace kite::display::_internal {

class CairoDisplayObjectContainer {
public:
    static void renderDrawable(DisplayObjectContainer& container, CairoRenderer& renderer);
    // The container's vector outline and those of its children, in the mask's space.
    static void renderDrawableMask(DisplayObjectContainer& container, CairoRenderer& renderer);
};

}  // namespace kite::display::_internal
