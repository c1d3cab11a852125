#pragma once
// A movie clip of the library: its frames, an optional scale-9 grid, and the class it is linked to.
// Building arms the sprite construction hook with this symbol, so the sprite made next (of the linked
// class, the base class, or a plain MovieClip) gets a timeline of these frames as it is constructed.
#include <optional>
#include <vector>

#include "animation/AnimationFrame.h"
#include "animation/AnimationSymbol.h"
#include "kite/geom/Rectangle.h"

namespace kite::display {
class Sprite;
}

namespace animation {

class AnimationSpriteSymbol : public AnimationSymbol {
public:
    rt::String baseClassName;
    std::vector<rt::Ref<AnimationFrame>> frames;
    std::optional<kite::geom::Rectangle> scale9Grid;
    AnimationLibrary* library = nullptr;  // back-pointer: the library owns the symbol

    rt::Ref<kite::display::DisplayObject> createObject_(AnimationLibrary* library) override;
    void init_(AnimationLibrary* library) override;
    void initObject_(AnimationLibrary* library, const rt::Ref<kite::display::DisplayObject>& instance) override;
    // The construction step the hook runs: gives the sprite its timeline.
    void constructor_(const rt::Ref<kite::display::Sprite>& sprite);

    static void registerClass();
};

}  // namespace animation
