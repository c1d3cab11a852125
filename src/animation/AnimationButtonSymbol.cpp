#include "animation/AnimationButtonSymbol.h"

#include "runtime/ClassBuilder.h"

namespace animation {

rt::Ref<kite::display::DisplayObject> AnimationButtonSymbol::createObject_(AnimationLibrary*) { return nullptr; }
void AnimationButtonSymbol::init_(AnimationLibrary*) {}
void AnimationButtonSymbol::initObject_(AnimationLibrary*, const rt::Ref<kite::display::DisplayObject>&) {}
void AnimationButtonSymbol::constructor_(const rt::Ref<kite::display::SimpleButton>&) {}

void AnimationButtonSymbol::registerClass() {
    using B = AnimationButtonSymbol;
    rt::ClassBuilder<B, AnimationSymbol>("animation.AnimationButtonSymbol")
        .constructor<>()
        .field("downState", &B::downState)
        .field("hitState", &B::hitState)
        .field("overState", &B::overState)
        .field("upState", &B::upState);
}

}  // namespace animation
