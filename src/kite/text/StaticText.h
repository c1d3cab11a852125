#pragma once
// Static text of exported animations: its letters are vector outlines drawn into its graphics, which the
// renderers draw as they draw a shape; `text` holds the characters for scripts and changes no pixel.
#include "kite/display/DisplayObject.h"

namespace kite::display {
class Graphics;
}

namespace kite::text {

class StaticText : public display::DisplayObject {
public:
    StaticText();
    ~StaticText() override;

    rt::String text;

    // Made by the constructor, owned by this object.
    display::Graphics& get_graphics();

    static void registerClass();
};

}  // namespace kite::text
