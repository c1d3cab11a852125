/*
 * Adds only a type name to the error event: text and id go straight to ErrorEvent, and with no
 * init_ override here the inherited reset applies.
 */
#pragma once
// A request refused for security reasons.
#include "kite/events/ErrorEvent.h"

namespace kite::events {

class SecurityErrorEvent : public ErrorEvent {
public:
    static const rt::String SECURITY_ERROR;

    explicit SecurityErrorEvent(rt::String type, bool bubbles = false, bool cancelable = false,
                                const rt::String& text = "", int32_t id = 0)
        : ErrorEvent(std::move(type), bubbles, cancelable, text, id) {}

    rt::Ref<Event> clone() const override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
