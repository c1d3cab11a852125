/*
 * Carries a related object, a shift flag and a key code to listeners; clone copies them into a new
 * event and init_ clears them.
 */
#pragma once
// Focus moved, or is about to move.
#include "kite/events/Event.h"

namespace kite::events {

class FocusEvent : public Event {
public:
    static const rt::String FOCUS_IN, FOCUS_OUT, KEY_FOCUS_CHANGE, MOUSE_FOCUS_CHANGE;

    explicit FocusEvent(rt::String type, bool bubbles = false, bool cancelable = false,
                        rt::Ref<rt::Object> relatedObject = nullptr, bool shiftKey = false, int32_t keyCode = 0);

    // Holds a reference, which clones share, until init_ or the event's destruction drops it.
    rt::Ref<rt::Object> relatedObject;  // an InteractiveObject
    bool shiftKey;
    int32_t keyCode;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
