#include "kite/display/DisplayObjectRenderer.h"

#include "kite/display/DisplayObjectContainer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {

void markDrawn(DisplayObject& object) {
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        container->cleanupRemovedChildren_();
        for (size_t i = 0; i < container->children_.size(); ++i) {
            rt::Ref<DisplayObject> child = container->children_[i];
            markDrawn(*child);
        }
    }
    object.renderDirty_ = false;
}

}  // namespace

DisplayObjectRenderer::DisplayObjectRenderer() = default;
DisplayObjectRenderer::~DisplayObjectRenderer() = default;

void DisplayObjectRenderer::render_(IBitmapDrawable& object) {
    if (auto* o = dynamic_cast<DisplayObject*>(&object)) markDrawn(*o);
}

void DisplayObjectRenderer::resize_(int32_t, int32_t) {}

void DisplayObjectRenderer::registerClass() {
    rt::ClassBuilder<DisplayObjectRenderer, events::EventDispatcher>("kite.display.DisplayObjectRenderer")
        .field("__allowSmoothing", &DisplayObjectRenderer::allowSmoothing_)
        .field("__cleared", &DisplayObjectRenderer::cleared_)
        .field("__pixelRatio", &DisplayObjectRenderer::pixelRatio_)
        .field("__type", &DisplayObjectRenderer::type_)
        .method("__clear", &DisplayObjectRenderer::clear_)
        .method("__resize", &DisplayObjectRenderer::resize_);
}

}  // namespace kite::display
