/*
 * Builds buttons whose states are sprites made anew for each button. The link between symbol and
 * button is the static hook SimpleButton::constructor_, which createObject_ and init_ point at
 * this symbol's constructor_; initObject_ has its button already and calls constructor_ directly.
 * All three store the library first or alongside, since the states are built from that stored
 * pointer.
 */
#include "animation/AnimationButtonSymbol.h"

#include "animation/AnimationLibrary.h"
#include "animation/_internal/BuildPath.h"
#include "animation/_internal/Hooks.h"
#include "kite/display/SimpleButton.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Type.h"

namespace animation {

using kite::display::SimpleButton;

rt::Ref<kite::display::DisplayObject> AnimationButtonSymbol::createObject_(AnimationLibrary* lib) {
    _internal::ArmedHook armed(SimpleButton::constructor_, _internal::hookFor(this, &AnimationButtonSymbol::constructor_));
    // Set before any button is made: constructor_ receives just the button and takes the library
    // from this field.
    library = lib;
    if (const rt::ClassInfo* cls = className.isNull() ? nullptr : rt::Registry::findClass(className.view())) {
        if (auto button = rt::cast<SimpleButton>(rt::Type::createInstance(cls))) return button;
        // A linked class that is no button: a plain one takes the hook instead.
        SimpleButton::constructor_ = _internal::hookFor(this, &AnimationButtonSymbol::constructor_);
    }
    // Reached when there is no class name, when the name is not registered, or when the linked
    // class gave something other than a button.
    return rt::make<SimpleButton>();
}

// There is no display object to fill yet, so the hook is left in place for a button constructed
// later.
void AnimationButtonSymbol::init_(AnimationLibrary* lib) {
    SimpleButton::constructor_ = _internal::hookFor(this, &AnimationButtonSymbol::constructor_);
    library = lib;
}

// An instance of another type changes nothing but the stored library.
void AnimationButtonSymbol::initObject_(AnimationLibrary* lib, const rt::Ref<kite::display::DisplayObject>& instance) {
    library = lib;
    if (auto button = rt::cast<SimpleButton>(instance)) constructor_(button);
}

void AnimationButtonSymbol::constructor_(const rt::Ref<SimpleButton>& button) {
    if (!button) return;
    // The states are built inside this button: a state placing the button itself is refused.
    _internal::BuildPath::Scope building(id);
    auto build = [&](const rt::Ref<AnimationSpriteSymbol>& state) { return state->createObject_(library); };
    // A state the symbol lacks is skipped, which leaves the button's own value for it.
    if (downState) button->set_downState(build(downState));
    if (hitState) button->set_hitTestState(build(hitState));
    if (overState) button->set_overState(build(overState));
    if (upState) button->set_upState(build(upState));
}

void AnimationButtonSymbol::registerClass() {
    using B = AnimationButtonSymbol;
    rt::ClassBuilder<B, AnimationSymbol>("animation.AnimationButtonSymbol")
        .constructor<>()
        .field("downState", &B::downState)
        .field("hitState", &B::hitState)
        .field("overState", &B::overState)
        .field("upState", &B::upState)
        .property("library", [](const B& b) { return rt::Dynamic(b.library); })
        .method("__constructor", &B::constructor_);
}

}  // namespace animation
