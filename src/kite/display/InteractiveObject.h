#pragma once
// A display object that takes pointer and keyboard input: the input switches, the tab order, and the
// hooks through which the stage asks about input.
#include <optional>

#include "kite/display/DisplayObject.h"
#include "runtime/Dynamic.h"

namespace kite::display {

class InteractiveObject : public DisplayObject {
public:
    InteractiveObject();

    bool doubleClickEnabled = false;
    rt::Dynamic focusRect;
    bool mouseEnabled = true;
    bool needsSoftKeyboard = false;
    std::optional<geom::Rectangle> softKeyboardInputAreaOfInterest;
    std::optional<bool> tabEnabled_;  // none until first set
    int32_t tabIndex_ = -1;

    virtual bool allowMouseFocus_();
    virtual void tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack);
    virtual bool get_tabEnabled();
    virtual bool set_tabEnabled(bool value);
    virtual int32_t get_tabIndex() { return tabIndex_; }
    virtual int32_t set_tabIndex(int32_t value);
    bool requestSoftKeyboard();

    bool getInteractive_(std::vector<rt::Ref<DisplayObject>>* stack) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                  bool interactiveOnly, DisplayObject* hitObject) override;

    static void registerClass();
};

}  // namespace kite::display
