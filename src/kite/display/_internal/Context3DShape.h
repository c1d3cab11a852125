#pragma once
// The GPU draw path of an object's vector graphics: drawn directly on the GPU when the commands allow
// it, else the cairo raster of the graphics drawn as one textured quad.
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DShape {
public:
    static void render(DisplayObject& displayObject, OpenGLRenderer& renderer);
    static void renderMask(DisplayObject& displayObject, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
