#include "kite/Lib.h"

#include "kite/display/DisplayObject.h"

namespace kite {

display::Application* Lib::application = nullptr;
rt::Ref<display::MovieClip> Lib::current;

void Lib::reset_() {
    application = nullptr;
    current = nullptr;
}

}  // namespace kite
