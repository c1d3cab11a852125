#include "kite/text/StaticText.h"

#include "kite/display/Graphics.h"
#include "runtime/ClassBuilder.h"

namespace kite::text {

StaticText::StaticText() {
    // Drawn, bounded and hit-tested as a shape: the glyph outlines are the object's graphics.
    drawableType_ = 3;
    graphics_ = rt::make<display::Graphics>(this);
}

StaticText::~StaticText() = default;

display::Graphics& StaticText::get_graphics() { return *graphics_; }

void StaticText::registerClass() {
    rt::ClassBuilder<StaticText, display::DisplayObject>("kite.text.StaticText")
        .constructor<>()
        .field("text", &StaticText::text);
}

}  // namespace kite::text
