#pragma once
// A loader, URL loader or sound whose input could not be read. Bubbles by default.
#include "kite/events/ErrorEvent.h"

namespace kite::events {

class IOErrorEvent : public ErrorEvent {
public:
    static const rt::String IO_ERROR, STANDARD_OUTPUT_IO_ERROR, STANDARD_ERROR_IO_ERROR;

    explicit IOErrorEvent(rt::String type, bool bubbles = true, bool cancelable = false, const rt::String& text = "",
                          int32_t id = 0)
        : ErrorEvent(std::move(type), bubbles, cancelable, text, id) {}

    rt::Ref<Event> clone() const override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
