#include "kite/display/_internal/OpenGLRenderer.h"

#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/Stage.h"
#include "kite/display3D/Context3D.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {

// What a drawn frame leaves behind until the GPU draw paths exist: each object's render flag clear,
// each container's removed children let go.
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

OpenGLRenderer::OpenGLRenderer(rt::Ref<display3D::Context3D> context) : context3D_(std::move(context)) {
    type_ = "opengl";
    context_ = context3D_;
}

OpenGLRenderer::~OpenGLRenderer() = default;

void OpenGLRenderer::clear_() {
    if (!context3D_) return;
    if (!stage_ || stage_->transparent_) context3D_->clear(0, 0, 0, 0);
    else context3D_->clear(stage_->colorSplit_[0], stage_->colorSplit_[1], stage_->colorSplit_[2], 1);
    cleared_ = true;
}

void OpenGLRenderer::render_(IBitmapDrawable& object) {
    if (auto* o = dynamic_cast<DisplayObject*>(&object)) markDrawn(*o);
    if (context3D_) context3D_->present();
}

void OpenGLRenderer::resize_(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
}

void OpenGLRenderer::registerClass() {
    rt::ClassBuilder<OpenGLRenderer, DisplayObjectRenderer>("kite.display._internal.OpenGLRenderer")
        .field("__context3D", &OpenGLRenderer::context3D_)
        .field("__width", &OpenGLRenderer::width_)
        .field("__height", &OpenGLRenderer::height_);
}

}  // namespace kite::display::_internal
