#pragma once
// The container that can also draw: a drawing surface made on first use, button mode for the cursor
// and tab order, another sprite as its hit area, dragging, and the binding of a library symbol when it
// is made.
#include "kite/display/DisplayObjectContainer.h"
#include "runtime/Function.h"

namespace kite::utils {
class AssetLibrary;
}

namespace kite::display {

class Timeline;

class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;
    // Completes a pending binding, else runs the class-wide construction hook once.
    void constructed_() override;

    rt::Ref<Sprite> hitArea;  // first: a container's hit test reads it of every sprite it passes
    bool buttonMode_ = false;
    rt::Ref<DisplayObject> dropTarget;
    bool useHandCursor = true;
    rt::String pendingBindClassName_;
    rt::Ref<utils::AssetLibrary> pendingBindLibrary_;

    // Run once, with the sprite, by the next sprite made; null when none waits.
    static rt::Ref<rt::Function> constructor_;

    // A new sprite given the first frame of the timeline's content.
    static rt::Ref<Sprite> fromTimeline(const rt::Ref<Timeline>& timeline);

    bool get_buttonMode() const { return buttonMode_; }
    virtual bool set_buttonMode(bool value);
    Graphics& get_graphics();
    bool get_tabEnabled() override;
    rt::String getCursor_() override;
    void startDrag(bool lockCenter = false, const geom::Rectangle* bounds = nullptr);
    void stopDrag();
    void bind_(const rt::Ref<utils::AssetLibrary>& library, const rt::String& className);

    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                  bool interactiveOnly, DisplayObject* hitObject) override;
    bool hitTestHitArea_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                         bool interactiveOnly, DisplayObject* hitObject);
    bool hitTestMask_(double x, double y) override;

    static void registerClass();

private:
    bool constructedDone_ = false;  // constructed_ has run
};

}  // namespace kite::display
