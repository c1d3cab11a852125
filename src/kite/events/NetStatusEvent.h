#pragma once
// A connection's or stream's status, described by an info object with a "code" entry.
#include "kite/events/Event.h"

namespace kite::events {

class NetStatusEvent : public Event {
public:
    static const rt::String NET_STATUS;

    explicit NetStatusEvent(rt::String type, bool bubbles = false, bool cancelable = false, rt::Dynamic info = {})
        : Event(std::move(type), bubbles, cancelable), info(std::move(info)) {}

    rt::Dynamic info;  // shared with clones

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
