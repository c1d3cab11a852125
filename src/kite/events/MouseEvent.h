#pragma once
// Pointer input through the display list. The stage makes its mouse events with create_, which
// takes the modifier and button state from five class-wide flags that the stage keeps current.
#include "kite/events/Event.h"

namespace kite::geom {
class Point;
}

namespace kite::events {

class MouseEvent : public Event {
public:
    static const rt::String CLICK, DOUBLE_CLICK, MIDDLE_CLICK, MIDDLE_MOUSE_DOWN, MIDDLE_MOUSE_UP, MOUSE_DOWN,
        MOUSE_MOVE, MOUSE_OUT, MOUSE_OVER, MOUSE_UP, MOUSE_WHEEL, RELEASE_OUTSIDE, RIGHT_CLICK, RIGHT_MOUSE_DOWN,
        RIGHT_MOUSE_UP, ROLL_OUT, ROLL_OVER;

    // The keys and the primary button held now; written by the stage, read by create_.
    static bool altKey_, commandKey_, ctrlKey_, shiftKey_, buttonDown_;

    explicit MouseEvent(rt::String type, bool bubbles = true, bool cancelable = false, double localX = 0,
                        double localY = 0, rt::Ref<rt::Object> relatedObject = nullptr, bool ctrlKey = false,
                        bool altKey = false, bool shiftKey = false, bool buttonDown = false, int32_t delta = 0,
                        bool commandKey = false, int32_t clickCount = 0);

    double localX, localY;
    rt::Ref<rt::Object> relatedObject;  // an InteractiveObject
    bool ctrlKey, altKey, shiftKey, buttonDown;
    int32_t delta;
    bool commandKey;
    int32_t clickCount;
    bool isRelatedObjectInaccessible = false;
    double stageX, stageY;  // NaN until create_ sets them

    // A bubbling event at `target` with the stage point and the target's local point, the flags'
    // state and the wheel delta. `button` is accepted and not stored; `local` is only read.
    static rt::Ref<MouseEvent> create_(const rt::String& type, int32_t button, double stageX, double stageY,
                                       const geom::Point& local, const rt::Ref<rt::Object>& target, int32_t delta = 0);
    static rt::Ref<MouseEvent> createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                         double localY, const rt::Ref<rt::Object>& target, int32_t delta);

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    void updateAfterEvent() {}
    static void registerClass();
};

}  // namespace kite::events
