#pragma once
// A game-input device was added, removed or became unusable. Bubbles by default.
#include "kite/events/Event.h"

namespace kite::events {

class GameInputEvent : public Event {
public:
    static const rt::String DEVICE_ADDED, DEVICE_REMOVED, DEVICE_UNUSABLE;

    explicit GameInputEvent(rt::String type, bool bubbles = true, bool cancelable = false,
                            rt::Ref<rt::Object> device = nullptr)
        : Event(std::move(type), bubbles, cancelable), device(std::move(device)) {}

    rt::Ref<rt::Object> device;  // a GameInputDevice, shared with clones

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
