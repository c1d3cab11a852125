#pragma once
// The timeline of a movie clip built from a sprite symbol. The framework's timeline decides which frame
// is current; this one makes the clip's children match it. Every child the symbol's frames ever create
// is made once, up front (`init`); each frame then replays create, update and remove records, places
// the children in depth order, masks them, and removes the ones the frame does not hold.
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "animation/_AnimationTimeline/FrameSymbolInstance.h"
#include "kite/display/Timeline.h"

namespace kite::display {
class DisplayObject;
class Sprite;
}  // namespace kite::display

namespace animation {

class AnimationFrameObject;
class AnimationLibrary;
class AnimationSpriteSymbol;

class AnimationTimeline : public kite::display::Timeline {
public:
    using Instance = _AnimationTimeline::FrameSymbolInstance;

    AnimationTimeline(AnimationLibrary* library, AnimationSpriteSymbol* symbol);
    ~AnimationTimeline() override;

    // Null until `init`; its presence marks the timeline initialised.
    std::optional<std::vector<rt::Ref<Instance>>> activeInstances_;
    std::unordered_map<int32_t, rt::Ref<Instance>> activeInstancesByFrameObjectID_;
    // Ordered by frame-object id, which fixes the walk when building a frame.
    std::map<int32_t, rt::Ref<Instance>> currentInstancesByFrameObjectID_;
    std::vector<rt::String> instanceFields_;
    std::unordered_map<const kite::display::DisplayObject*, rt::Ref<AnimationFrameObject>> lastUpdated_;
    rt::Ref<AnimationLibrary> library_;
    int32_t previousFrame_ = -1;
    kite::display::Sprite* sprite_ = nullptr;  // back-pointer: the sprite owns its timeline
    rt::Ref<AnimationSpriteSymbol> symbol_;

    void attachMovieClip(kite::display::MovieClip* movieClip) override;
    void enterFrame(int32_t frame) override;
    void initializeSprite(kite::display::Sprite* sprite) override;

    // Creates every child of the whole timeline and builds frame 1.
    void init(kite::display::Sprite* sprite);
    // Applies one frame object to one display object; `reset` drops a colour transform the record lacks.
    void updateDisplayObject_(kite::display::DisplayObject* displayObject, const AnimationFrameObject& frameObject,
                              bool reset = false);
    // Writes each named child into the sprite's user field of that name.
    void updateInstanceFields_();
    // Ascending depth.
    static bool sortDepths_(const rt::Ref<Instance>& a, const rt::Ref<Instance>& b) { return a->depth < b->depth; }

    static void registerClass();

private:
    void placeChildren_(const std::vector<rt::Ref<Instance>>& current, const std::vector<Instance*>& masks);
    void removeStale_(std::size_t count);
};

}  // namespace animation
