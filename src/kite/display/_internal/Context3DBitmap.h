#pragma once
// The GPU draw path of a Bitmap (and of any object's cached bitmap): one textured quad; as a mask,
// the bitmap's whole rectangle.
namespace kite::display {
class Bitmap;
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DBitmap {
public:
    static void render(Bitmap& bitmap, OpenGLRenderer& renderer);
    static void renderDrawable(Bitmap& bitmap, OpenGLRenderer& renderer);
    static void renderDrawableMask(Bitmap& bitmap, OpenGLRenderer& renderer);
    static void renderMask(Bitmap& bitmap, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
