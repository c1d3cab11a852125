#pragma once
// An error that a listener threw and nobody caught: the thrown value itself.
#include "kite/events/ErrorEvent.h"

namespace kite::events {

class UncaughtErrorEvent : public ErrorEvent {
public:
    static const rt::String UNCAUGHT_ERROR;

    explicit UncaughtErrorEvent(rt::String type, bool bubbles = true, bool cancelable = true, rt::Dynamic error = {})
        : ErrorEvent(std::move(type), bubbles, cancelable), error(std::move(error)) {}

    rt::Dynamic error;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
