/*
 * Adds two byte counts to the base event; both are doubles, so a count past the 32-bit range still
 * fits, and clone, init_ and toString are overridden so that the counts are covered too.
 */
#pragma once
// Progress of a load, in bytes.
#include "kite/events/Event.h"

namespace kite::events {

class ProgressEvent : public Event {
public:
    static const rt::String PROGRESS, SOCKET_DATA, STANDARD_OUTPUT_DATA, STANDARD_ERROR_DATA;

    explicit ProgressEvent(rt::String type, bool bubbles = false, bool cancelable = false, double bytesLoaded = 0,
                           double bytesTotal = 0)
        : Event(std::move(type), bubbles, cancelable), bytesLoaded(bytesLoaded), bytesTotal(bytesTotal) {}

    double bytesLoaded, bytesTotal;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
