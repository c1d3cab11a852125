#include "player/entry/DocumentClass.h"

#include "kite/events/Event.h"
#include "runtime/ClassBuilder.h"

namespace player {

DocumentClass::DocumentClass(rt::Ref<kite::display::DisplayObjectContainer> container)
    : container_(std::move(container)) {}

// Runs on the finished object, so the container holds the document itself and Main's construction
// may be overridden.
void DocumentClass::constructed_() {
    Main::constructed_();
    rt::Ref<kite::display::DisplayObjectContainer> container = std::move(container_);
    if (container) container->addChild(rt::Ref<kite::display::DisplayObject>(this));
    construct_();
    dispatchEvent(*rt::make<kite::events::Event>("addedToStage", false, false));
}

void DocumentClass::registerClass() {
    rt::ClassBuilder<DocumentClass, Main>("DocumentClass")
        .constructor<rt::Ref<kite::display::DisplayObjectContainer>>();
}

}  // namespace player
