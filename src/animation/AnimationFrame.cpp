/*
 * Registers a frame for creation and access by name. The script members are bound directly, while
 * labels and objects are optional vectors that getters convert to a runtime value on reading.
 */
#include "animation/AnimationFrame.h"

#include "animation/_internal/ByName.h"
#include "runtime/ClassBuilder.h"

namespace animation {

void AnimationFrame::registerClass() {
    rt::ClassBuilder<AnimationFrame>("animation.AnimationFrame")
        .constructor<>()
        .property("labels", [](const AnimationFrame& f) { return _internal::arrayOf(f.labels); })
        .property("objects", [](const AnimationFrame& f) { return _internal::arrayOf(f.objects); })
        .field("script", &AnimationFrame::script)
        .field("scriptSource", &AnimationFrame::scriptSource);
}

}  // namespace animation
