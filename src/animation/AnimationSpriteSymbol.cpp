/*
 * Builds sprites through the static Sprite::constructor_ hook: the hook is armed with this symbol,
 * a sprite is instantiated, and its construction calls back into constructor_, which creates the
 * timeline. `library` must be set before that callback, since the timeline is made from it.
 * initObject_ runs the same step directly on a sprite that already exists.
 */
#include "animation/AnimationSpriteSymbol.h"

#include "animation/AnimationLibrary.h"
#include "animation/AnimationTimeline.h"
#include "animation/_internal/ByName.h"
#include "animation/_internal/Hooks.h"
#include "kite/display/MovieClip.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Type.h"

namespace animation {

rt::Ref<kite::display::DisplayObject> AnimationSpriteSymbol::createObject_(AnimationLibrary* lib) {
    // Whatever happens below, the hook serves at most the one object built here.
    _internal::ArmedHook armed(kite::display::Sprite::constructor_, _internal::hookFor(this, &AnimationSpriteSymbol::constructor_));
    library = lib;
    const rt::ClassInfo* cls = className.isNull() ? nullptr : rt::Registry::findClass(className.view());
    // The base class is also tried when className is set but not registered, and a plain MovieClip
    // serves when neither name resolves.
    if (!cls && !baseClassName.isNull()) cls = rt::Registry::findClass(baseClassName.view());
    if (!cls) return rt::make<kite::display::MovieClip>();
    rt::Ref<rt::Object> object = rt::Type::createInstance(cls);
    // A linked class that doesn't derive from Sprite makes this cast, and so the result, null.
    return rt::cast<kite::display::Sprite>(object);
}

// Unlike createObject_, this returns with the hook still set, for a sprite constructed after the
// call.
void AnimationSpriteSymbol::init_(AnimationLibrary* lib) {
    kite::display::Sprite::constructor_ = _internal::hookFor(this, &AnimationSpriteSymbol::constructor_);
    library = lib;
}

void AnimationSpriteSymbol::initObject_(AnimationLibrary* lib, const rt::Ref<kite::display::DisplayObject>& instance) {
    library = lib;
    if (auto sprite = rt::cast<kite::display::Sprite>(instance)) constructor_(sprite);
}

void AnimationSpriteSymbol::constructor_(const rt::Ref<kite::display::Sprite>& sprite) {
    if (!sprite) return;
    auto timeline = rt::make<AnimationTimeline>(library, this);
    sprite->set_scale9Grid(scale9Grid ? &*scale9Grid : nullptr);
    // A MovieClip is handed the timeline; any other Sprite is only initialized by it.
    if (auto clip = rt::cast<kite::display::MovieClip>(sprite)) clip->attachTimeline(timeline);
    else timeline->initializeSprite(sprite.get());
}

void AnimationSpriteSymbol::registerClass() {
    using S = AnimationSpriteSymbol;
    rt::ClassBuilder<S, AnimationSymbol>("animation.AnimationSpriteSymbol")
        .constructor<>()
        .field("baseClassName", &S::baseClassName)
        .property("frames", [](const S& s) { return _internal::arrayOf(s.frames); })
        .field("scale9Grid", &S::scale9Grid)
        .property("library", [](const S& s) { return rt::Dynamic(s.library); })
        .method("__constructor", &S::constructor_);
}

}  // namespace animation
