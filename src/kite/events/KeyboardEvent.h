#pragma once
// A key went down or up.
#include "kite/events/Event.h"

namespace kite::events {

class KeyboardEvent : public Event {
public:
    static const rt::String KEY_DOWN, KEY_UP;

    // keyLocation may be any value: null gives 0, anything else its integer.
    explicit KeyboardEvent(rt::String type, bool bubbles = false, bool cancelable = false, int32_t charCode = 0,
                           int32_t keyCode = 0, const rt::Dynamic& keyLocation = {}, bool ctrlKey = false,
                           bool altKey = false, bool shiftKey = false, bool controlKey = false,
                           bool commandKey = false);

    int32_t charCode, keyCode;
    int32_t keyLocation;  // 0 standard, 1 left, 2 right, 3 numeric keypad
    bool ctrlKey, altKey, shiftKey, controlKey, commandKey;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
