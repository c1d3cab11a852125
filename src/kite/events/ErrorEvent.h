#pragma once
// An asynchronous failure reported as an event: its text and error id.
#include "kite/events/TextEvent.h"

namespace kite::events {

class ErrorEvent : public TextEvent {
public:
    static const rt::String ERROR;

    explicit ErrorEvent(rt::String type, bool bubbles = false, bool cancelable = false, const rt::String& text = "",
                        int32_t id = 0);

    int32_t errorID;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
