/*
 * Gives every symbol harmless defaults, so that a derived class overrides just the operations it
 * supports. They are registered under names with two leading underscores, unlike the C++ names.
 */
#include "animation/AnimationSymbol.h"

#include "animation/AnimationLibrary.h"
#include "kite/display/DisplayObject.h"
#include "runtime/ClassBuilder.h"

namespace animation {

// AnimationTimeline makes no instance for a symbol whose createObject_ returns null.
rt::Ref<kite::display::DisplayObject> AnimationSymbol::createObject_(AnimationLibrary*) { return nullptr; }
void AnimationSymbol::init_(AnimationLibrary*) {}
void AnimationSymbol::initObject_(AnimationLibrary*, const rt::Ref<kite::display::DisplayObject>&) {}

void AnimationSymbol::registerClass() {
    rt::ClassBuilder<AnimationSymbol>("animation.AnimationSymbol")
        .constructor<>()
        .field("className", &AnimationSymbol::className)
        .field("id", &AnimationSymbol::id)
        .method("__createObject", &AnimationSymbol::createObject_)
        .method("__init", &AnimationSymbol::init_)
        .method("__initObject", &AnimationSymbol::initObject_);
}

}  // namespace animation
