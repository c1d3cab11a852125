/*
 * Passes a video through the renderer without drawing it: the render and mask entry points are
 * empty and renderDrawable just fires the render event.
 */
#include "kite/display/_internal/Context3DVideo.h"

#include <vector>

#include "kite/display/DisplayObject.h"
#include "kite/display/_internal/OpenGLRenderer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

namespace {
// Registered below by its address, so it has to live as long as the program. The reset hook puts
// back two zeros, so that a value written through the property does not carry over into the next
// run.
std::vector<double> textureSizeValue{0, 0};
}

void Context3DVideo::render(DisplayObject&, OpenGLRenderer&) {}

void Context3DVideo::renderDrawable(DisplayObject& video, OpenGLRenderer& renderer) { renderer.renderEvent_(video); }

void Context3DVideo::renderDrawableMask(DisplayObject&, OpenGLRenderer&) {}

void Context3DVideo::renderMask(DisplayObject&, OpenGLRenderer&) {}

void Context3DVideo::registerClass() {
    using C = Context3DVideo;
    rt::Registry::addResetHook([] { textureSizeValue = {0, 0}; });
    rt::ClassBuilder<C>("kite.display._internal.Context3DVideo")
        .staticMethod("render", &C::render)
        .staticMethod("renderDrawable", &C::renderDrawable)
        .staticMethod("renderDrawableMask", &C::renderDrawableMask)
        .staticMethod("renderMask", &C::renderMask)
        .staticProperty("__textureSizeValue", &textureSizeValue);
}

}  // namespace kite::display::_internal
