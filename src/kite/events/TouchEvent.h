#pragma once
// Touch input through the display list; the stage makes its touch events with create_.
#include "kite/events/Event.h"

namespace plat::ui {
class Touch;
}
namespace kite::geom {
class Point;
}

namespace kite::events {

class TouchEvent : public Event {
public:
    static const rt::String TOUCH_BEGIN, TOUCH_END, TOUCH_MOVE, TOUCH_OUT, TOUCH_OVER, TOUCH_ROLL_OUT,
        TOUCH_ROLL_OVER, TOUCH_TAP;

    // The last four arguments are accepted and not stored.
    explicit TouchEvent(rt::String type, bool bubbles = true, bool cancelable = false, int32_t touchPointID = 0,
                        bool isPrimaryTouchPoint = false, double localX = 0, double localY = 0, double sizeX = 0,
                        double sizeY = 0, double pressure = 0, rt::Ref<rt::Object> relatedObject = nullptr,
                        bool ctrlKey = false, bool altKey = false, bool shiftKey = false, bool commandKey = false,
                        bool controlKey = false, double timestamp = 0, const rt::String& touchIntent = {},
                        const rt::Ref<rt::Object>& samples = nullptr, bool isTouchPointCanceled = false);

    int32_t touchPointID;
    bool isPrimaryTouchPoint;
    double localX, localY, sizeX, sizeY, pressure;
    rt::Ref<rt::Object> relatedObject;  // an InteractiveObject
    bool ctrlKey, altKey, shiftKey, commandKey, controlKey;
    double stageX, stageY;  // NaN until create_ sets them
    int32_t delta = 0;      // nothing writes it; clone does not carry it, init_ keeps it

    // A bubbling primary touch at `target` with size and pressure 1; `touch` is not read, `local` is
    // only read. The caller fills in the point's id, primary flag and pressure afterwards.
    static rt::Ref<TouchEvent> create_(const rt::String& type, const plat::ui::Touch* touch, double stageX,
                                       double stageY, const geom::Point& local, const rt::Ref<rt::Object>& target);
    static rt::Ref<TouchEvent> createAt_(const rt::String& type, double stageX, double stageY, double localX,
                                         double localY, const rt::Ref<rt::Object>& target);

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    void updateAfterEvent() {}
    static void registerClass();
};

}  // namespace kite::events
