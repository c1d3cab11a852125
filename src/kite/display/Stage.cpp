#include "kite/display/Stage.h"

#include "kite/display/MovieClip.h"
#include "kite/Lib.h"
#include "kite/display3D/Context3D.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::display {

Stage::Stage(plat::ui::Window* window, int32_t color) : window(window), color(color) {
    drawableType_ = 5;
    stage = this;
    colorSplit_ = {((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0};
    // The root movie clip becomes child 0 unless it already sits in a container.
    if (rootClip() && !rootClip()->parent) addChild(rootClip());
}

Stage::~Stage() {
    // Children outliving the stage must not point at it.
    stage = nullptr;
    setStageReference_(nullptr);
}

void Stage::startDrag_(Sprite* sprite, bool, const geom::Rectangle*) { dragObject_ = rt::Ref<Sprite>(sprite); }

void Stage::stopDrag_(Sprite* sprite) {
    if (dragObject_.get() == sprite) dragObject_ = nullptr;
}

void Stage::handleError_(const rt::Dynamic& error) { rt::throwValue(error); }

void Stage::registerPlatModule_(plat::app::Application*) {}
void Stage::unregisterPlatModule_(plat::app::Application*) {}

void Stage::registerClass() {
    rt::ClassBuilder<Stage, DisplayObjectContainer>("kite.display.Stage")
        .field("color", &Stage::color)
        .field("__mouseX", &Stage::mouseX_)
        .field("__mouseY", &Stage::mouseY_)
        .property("focus", &Stage::get_focus, &Stage::set_focus);
}

}  // namespace kite::display
