#pragma once
// The GPU draw path of a bitmap data drawn by itself: one textured quad with the default display shader
// and the normal blend mode; as a mask, its texels whose alpha is above 0.
namespace kite::display {
class BitmapData;
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DBitmapData {
public:
    static void renderDrawable(BitmapData& bitmapData, OpenGLRenderer& renderer);
    static void renderDrawableMask(BitmapData& bitmapData, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
