#pragma once
// The GPU draw path of a container: its own content, then its children back to front inside its scroll
// rectangle and mask; and its graphics and subtree as a stencil mask.
namespace kite::display {
class DisplayObjectContainer;
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DDisplayObjectContainer {
public:
    static void renderDrawable(DisplayObjectContainer& container, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObjectContainer& container, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
