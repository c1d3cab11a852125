#pragma once
// A four-state button of the library; each state is an inline sprite symbol built afresh per button.
#include "animation/AnimationSpriteSymbol.h"

namespace kite::display {
class SimpleButton;
}

namespace animation {

class AnimationButtonSymbol : public AnimationSymbol {
public:
    rt::Ref<AnimationSpriteSymbol> downState;
    rt::Ref<AnimationSpriteSymbol> hitState;
    rt::Ref<AnimationSpriteSymbol> overState;
    rt::Ref<AnimationSpriteSymbol> upState;
    AnimationLibrary* library = nullptr;  // back-pointer

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;
    void init_(AnimationLibrary* library) override;
    void initObject_(AnimationLibrary* library, const rt::Ref<kite::display::DisplayObject>& instance) override;
    void constructor_(const rt::Ref<kite::display::SimpleButton>& button);

    static void registerClass();
};

}  // namespace animation
