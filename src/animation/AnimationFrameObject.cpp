/*
 * Registers the record of one child change for creation and access by name. Members are bound
 * directly, optional ones included, except the filters, whose stored form is converted by a
 * getter.
 */
#include "animation/AnimationFrameObject.h"

#include "animation/_internal/ByName.h"
#include "runtime/ClassBuilder.h"

namespace animation {

void AnimationFrameObject::registerClass() {
    // The filters are given a getter alone, so what a reader receives is built from the stored
    // list by filtersOf and is not the list itself.
    rt::ClassBuilder<AnimationFrameObject>("animation.AnimationFrameObject")
        .constructor<>()
        .field("blendMode", &AnimationFrameObject::blendMode)
        .field("cacheAsBitmap", &AnimationFrameObject::cacheAsBitmap)
        .field("clipDepth", &AnimationFrameObject::clipDepth)
        .field("colorTransform", &AnimationFrameObject::colorTransform)
        .field("depth", &AnimationFrameObject::depth)
        .property("filters", [](const AnimationFrameObject& o) { return _internal::filtersOf(o.filters); })
        .field("id", &AnimationFrameObject::id)
        .field("matrix", &AnimationFrameObject::matrix)
        .field("name", &AnimationFrameObject::name)
        .field("symbol", &AnimationFrameObject::symbol)
        .field("type", &AnimationFrameObject::type)
        .field("visible", &AnimationFrameObject::visible);
}

}  // namespace animation
