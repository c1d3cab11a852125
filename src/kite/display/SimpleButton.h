#pragma once
// An interactive object that shows one of three display objects (up, over, down) and takes its hit
// area from a fourth. The states are not its children: the button is their render parent, passes
// them its stage, transform dirtiness and update passes, takes its bounds from the shown state and its
// hits from the hit-test state, and switches the shown state on the mouse events it receives.
#include <cstdint>

#include "kite/display/InteractiveObject.h"
#include "runtime/Function.h"

namespace kite::events {
class Event;
}
namespace kite::media {
class SoundTransform;
}

namespace kite::display {

class SimpleButton : public InteractiveObject {
public:
    explicit SimpleButton(rt::Ref<DisplayObject> upState = nullptr, rt::Ref<DisplayObject> overState = nullptr,
                          rt::Ref<DisplayObject> downState = nullptr,
                          rt::Ref<DisplayObject> hitTestState = nullptr);
    ~SimpleButton() override;
    // Runs the class-wide construction hook once, after the base's step.
    void constructed_() override;

    bool enabled = true;
    bool trackAsMenu = false;  // stored only
    bool useHandCursor = true;
    rt::Ref<DisplayObject> currentState_;  // the state shown, or null
    rt::Ref<DisplayObject> downState_;
    rt::Ref<DisplayObject> hitTestState_;
    bool ignoreEvent_ = false;  // the pointer came over with a mouse button held
    rt::Ref<DisplayObject> overState_;
    rt::Ref<media::SoundTransform> soundTransform_;
    rt::Ref<DisplayObject> upState_;

    // Run once, with the button, by the next button made; null when none waits.
    static rt::Ref<rt::Function> constructor_;

    const rt::Ref<DisplayObject>& get_downState() const { return downState_; }
    rt::Ref<DisplayObject> set_downState(const rt::Ref<DisplayObject>& value);
    const rt::Ref<DisplayObject>& get_hitTestState() const { return hitTestState_; }
    rt::Ref<DisplayObject> set_hitTestState(const rt::Ref<DisplayObject>& value);
    const rt::Ref<DisplayObject>& get_overState() const { return overState_; }
    rt::Ref<DisplayObject> set_overState(const rt::Ref<DisplayObject>& value);
    const rt::Ref<DisplayObject>& get_upState() const { return upState_; }
    rt::Ref<DisplayObject> set_upState(const rt::Ref<DisplayObject>& value);
    // Shows `value` (null shows nothing).
    rt::Ref<DisplayObject> set_currentState_(const rt::Ref<DisplayObject>& value);
    // A copy of the stored settings, made with the defaults on first read.
    rt::Ref<media::SoundTransform> get_soundTransform();
    // Stores a copy of the argument's volume and pan; null stores the defaults.
    rt::Ref<media::SoundTransform> set_soundTransform(const rt::Ref<media::SoundTransform>& value);

    // ---- Mouse handlers
    void this_onMouseDown_(events::Event& event);
    void this_onMouseOut_(events::Event& event);
    void this_onMouseOver_(events::Event& event);
    void this_onMouseUp_(events::Event& event);

    // ---- Overrides
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    rt::String getCursor_() override;
    void getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                  bool interactiveOnly, DisplayObject* hitObject) override;
    bool hitTestMask_(double x, double y) override;
    void setStageReference_(Stage* stage) override;
    void setTransformDirty_() override;
    void update_(bool transformOnly, bool updateChildren) override;
    void updateTransforms_(const geom::Matrix* overrideTransform) override;

    static void registerClass();

private:
    // Whether `state` is this button or one of its ancestors (it cannot be shown in its own place).
    bool wouldCycle_(const DisplayObject* state) const;
};

}  // namespace kite::display
