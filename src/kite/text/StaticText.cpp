#include "kite/text/StaticText.h"

#include "kite/display/Graphics.h"
#include "runtime/ClassBuilder.h"

namespace kite::text {

StaticText::StaticText() : text("") {}

StaticText::~StaticText() = default;

display::Graphics& StaticText::get_graphics() {
    if (!graphics_) graphics_ = rt::make<display::Graphics>(this);
    return *graphics_;
}

void StaticText::registerClass() {
    rt::ClassBuilder<StaticText, display::DisplayObject>("kite.text.StaticText")
        .constructor<>()
        .field("text", &StaticText::text);
}

}  // namespace kite::text
