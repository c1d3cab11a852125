#pragma once
// The GPU draw path of a simple button: the display object of its current state, inside the button's
// scroll rectangle and mask.
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DSimpleButton {
public:
    static void renderDrawable(DisplayObject& button, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& button, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
