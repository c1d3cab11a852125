#pragma once
// Text drawn as vector glyphs at export time: its own drawing and the characters it shows.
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

    // Made on first use, owned by this object.
    display::Graphics& get_graphics();

    static void registerClass();
};

}  // namespace kite::text
