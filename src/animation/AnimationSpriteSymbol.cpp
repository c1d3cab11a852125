#include "animation/AnimationSpriteSymbol.h"

#include "animation/AnimationLibrary.h"
#include "animation/_internal/ByName.h"
#include "kite/display/MovieClip.h"
#include "runtime/ClassBuilder.h"

namespace animation {

rt::Ref<kite::display::DisplayObject> AnimationSpriteSymbol::createObject_(AnimationLibrary* lib) {
    library = lib;
    return rt::make<kite::display::MovieClip>();
}

void AnimationSpriteSymbol::init_(AnimationLibrary* lib) { library = lib; }

void AnimationSpriteSymbol::initObject_(AnimationLibrary* lib, const rt::Ref<kite::display::DisplayObject>&) {
    library = lib;
}

void AnimationSpriteSymbol::constructor_(const rt::Ref<kite::display::Sprite>&) {}

void AnimationSpriteSymbol::registerClass() {
    using S = AnimationSpriteSymbol;
    rt::ClassBuilder<S, AnimationSymbol>("animation.AnimationSpriteSymbol")
        .constructor<>()
        .field("baseClassName", &S::baseClassName)
        .property("frames", [](const S& s) { return _internal::arrayOf(s.frames); })
        .field("scale9Grid", &S::scale9Grid);
}

}  // namespace animation
