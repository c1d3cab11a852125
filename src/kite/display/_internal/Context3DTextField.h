#pragma once
// The GPU draw path of a text field: cairo rasterises the field into its graphics' bitmap, which the
// display-object path then draws as a textured quad (text is never drawn from glyphs on the GPU).
namespace kite::display {
class DisplayObject;
}

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DTextField {
public:
    static void render(DisplayObject& textField, OpenGLRenderer& renderer);
    static void renderDrawable(DisplayObject& textField, OpenGLRenderer& renderer);
    static void renderDrawableMask(DisplayObject& textField, OpenGLRenderer& renderer);
    static void renderMask(DisplayObject& textField, OpenGLRenderer& renderer);

    static void registerClass();
};

}  // namespace kite::display::_internal
