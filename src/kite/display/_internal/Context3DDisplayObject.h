#pragma once
// The GPU draw path of an object's own content: its opaque background (a scissored clear) and its
// vector graphics, or its cached bitmap when one is in use; and its graphics as a stencil mask.
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DDisplayObject {
public:
    static void render(DisplayObject& displayObject, OpenGLRenderer& renderer);
    static void renderDrawable(DisplayObject& displayObject, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& displayObject, OpenGLRenderer& renderer);
    static void renderMask(DisplayObject& displayObject, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
