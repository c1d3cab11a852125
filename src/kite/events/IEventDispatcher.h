#pragma once
// What every event target offers: listener registration by type name and dispatch.
#include "runtime/Callback.h"
#include "runtime/String.h"

namespace kite::events {

class Event;

// A listener: a callback of the event. Made from a method with rt::bind, it holds its object weakly
// and compares equal to the same method bound again on the same object.
using EventListener = rt::Callback<void(Event&)>;

class IEventDispatcher {
public:
    virtual ~IEventDispatcher() = default;
    virtual void addEventListener(const rt::String& type, const EventListener& listener, bool useCapture = false,
                                  int32_t priority = 0, bool useWeakReference = false) = 0;
    virtual bool dispatchEvent(Event& event) = 0;
    virtual bool hasEventListener(const rt::String& type) const = 0;
    virtual void removeEventListener(const rt::String& type, const EventListener& listener,
                                     bool useCapture = false) = 0;
    virtual bool willTrigger(const rt::String& type) const = 0;
};

}  // namespace kite::events
