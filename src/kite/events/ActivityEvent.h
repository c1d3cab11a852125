#pragma once
// A source became active or inactive; the base of the full-screen event.
#include "kite/events/Event.h"

namespace kite::events {

class ActivityEvent : public Event {
public:
    static const rt::String ACTIVITY;

    explicit ActivityEvent(rt::String type, bool bubbles = false, bool cancelable = false, bool activating = false)
        : Event(std::move(type), bubbles, cancelable), activating(activating) {}

    bool activating;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
