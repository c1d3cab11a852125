#pragma once
// The window entered or left full screen. `activating` is inherited and stays false.
#include "kite/events/ActivityEvent.h"

namespace kite::events {

class FullScreenEvent : public ActivityEvent {
public:
    static const rt::String FULL_SCREEN, FULL_SCREEN_INTERACTIVE_ACCEPTED;

    explicit FullScreenEvent(rt::String type, bool bubbles = false, bool cancelable = false, bool fullScreen = false,
                             bool interactive = false)
        : ActivityEvent(std::move(type), bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}

    bool fullScreen, interactive;

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
