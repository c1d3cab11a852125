#pragma once
// The timeline of a movie clip built from a sprite symbol. The framework's timeline decides which frame
// is current; this one makes the clip's children match it. Every child the symbol's frames ever create
// is made once, up front (`init`); each frame then replays create, update and remove records, places
// the children in depth order, masks them, and removes the ones the frame does not hold.
//
// A mask covers every depth in its clip range, while the display list lets one mask serve one object:
// the lowest object a mask covers gets the mask's own instance, each further one an extra instance of
// the mask symbol, made when needed, given the same records, and dropped once it masks nothing.
#include <map>
#include <optional>
#include <string>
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
    uint32_t build_ = 0;  // counts frame builds, to take each instance once per build
    // The extra instances of each mask, in the order of the objects they mask. They stand right after
    // the timeline's own children, which so keep child indices 0 to n - 1 in depth order.
    std::unordered_map<const Instance*, std::vector<rt::Ref<kite::display::DisplayObject>>> maskCopies_;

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
    // "symbol <id>" for an object that a timeline made from a library symbol (the child of a clip with
    // such a timeline, or the clip of a sprite symbol itself); empty for any other. Log lines about an
    // object that cannot be drawn name it so.
    static std::string describeSource_(const kite::display::DisplayObject& object);
    // Ascending depth.
    static bool sortDepths_(const rt::Ref<Instance>& a, const rt::Ref<Instance>& b) { return a->depth < b->depth; }

    static void registerClass();

private:
    // Applies a record to an instance and to the extra instances of a mask.
    void applyRecord_(const Instance& instance, const AnimationFrameObject& frameObject, bool reset);
    // Places the frame's children and masks them; returns how many children the timeline now holds.
    // The instances are those of `activeInstances_`, which holds them while the timeline lives.
    std::size_t placeChildren_(const std::vector<Instance*>& current, const std::vector<Instance*>& masks);
    // Masks each object with its mask's own instance or an extra one; returns the number of extras placed.
    std::size_t maskTargets_(const std::vector<Instance*>& masks,
                             const std::vector<std::vector<kite::display::DisplayObject*>>& targets, std::size_t at);
    rt::Ref<kite::display::DisplayObject> makeMaskCopy_(const Instance& mask);
    void dropMaskCopy_(kite::display::DisplayObject& copy);
    void removeStale_(std::size_t count);
};

}  // namespace animation
