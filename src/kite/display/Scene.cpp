/*
 * Builds a scene from a name, a shared label array and a frame count, and registers it with the
 * runtime.
 */
#include "kite/display/Scene.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

Scene::Scene(rt::String name, rt::Ref<rt::Array> labels, int32_t numFrames)
    : labels(std::move(labels)), name(std::move(name)), numFrames(numFrames) {}

rt::String Scene::toString() const { return rt::String("Scene"); }

void Scene::registerClass() {
    // A scene constructed through the registry without arguments has a null name, null labels and
    // 0 frames.
    rt::ClassBuilder<Scene>("kite.display.Scene")
        .constructor<rt::String, rt::Ref<rt::Array>, int32_t>(rt::defaults(rt::String(), rt::Ref<rt::Array>(), 0))
        .field("labels", &Scene::labels)
        .field("name", &Scene::name)
        .field("numFrames", &Scene::numFrames)
        .method("toString", &Scene::toString);
}

}  // namespace kite::display
