#include "kite/display/Stage.h"

#include "kite/Lib.h"
#include "kite/display3D/Context3D.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::display {

Stage::Stage(plat::ui::Window* window, int32_t color) : window(window), color(color) {
    // The root movie clip becomes child 0 unless it already sits on a stage.
    if (rootClip() && !rootClip()->parent) addChild(rootClip());
}

Stage::~Stage() = default;

void Stage::handleError_(const rt::Dynamic& error) { rt::throwValue(error); }

void Stage::registerPlatModule_(plat::app::Application*) {}
void Stage::unregisterPlatModule_(plat::app::Application*) {}

void Stage::registerClass() {
    rt::ClassBuilder<Stage>("kite.display.Stage", rt::Registry::classOf<DisplayObjectContainer>())
        .field("color", &Stage::color);
}

}  // namespace kite::display
