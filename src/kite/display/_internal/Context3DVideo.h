#pragma once
// The GPU draw path of a video: nothing is drawn; only its render event fires.
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DVideo {
public:
    static void render(DisplayObject& video, OpenGLRenderer& renderer);
    static void renderDrawable(DisplayObject& video, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& video, OpenGLRenderer& renderer);
    static void renderMask(DisplayObject& video, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
