#pragma once
// One registration on a dispatcher: the callback, its priority and its phase.
#include "kite/events/IEventDispatcher.h"
#include "kite/events/_internal/FunctionListener.h"
#include "runtime/Object.h"

namespace kite::events::_EventDispatcher {

class Listener : public rt::Object {
public:
    Listener(EventListener callback, bool useCapture, int32_t priority)
        : callback(std::move(callback)), priority(priority), useCapture(useCapture) {}

    EventListener callback;
    int32_t priority;
    bool useCapture;
    // The dispatcher's count of additions when this listener was added: walks that started before it
    // pass it by.
    uint64_t addedAt_ = 0;
    // For a listener added by name: the function value behind the callback, kept alive with the entry.
    rt::Ref<_internal::FunctionListener> function_;

    // The same callback (the same function, or the same method of the same living object) and phase.
    bool match(const EventListener& other, bool capture) const { return callback == other && useCapture == capture; }

    static void registerClass();
};

}  // namespace kite::events::_EventDispatcher
