#pragma once
// The GPU draw path of a tile map.
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DTilemap {
public:
    static void renderDrawable(DisplayObject& tilemap, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& tilemap, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
