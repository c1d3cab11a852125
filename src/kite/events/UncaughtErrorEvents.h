#pragma once
// The dispatcher of "uncaughtError" events; enabled_ tells the stage whether anybody listens, so
// that it catches errors out of its dispatches only then.
#include "kite/events/EventDispatcher.h"

namespace kite::events {

class UncaughtErrorEvents : public EventDispatcher {
public:
    UncaughtErrorEvents() = default;

    bool enabled_ = false;

    void addEventListener(const rt::String& type, const EventListener& listener, bool useCapture = false,
                          int32_t priority = 0, bool useWeakReference = false) override;
    void removeEventListener(const rt::String& type, const EventListener& listener, bool useCapture = false) override;
    static void registerClass();
};

}  // namespace kite::events
