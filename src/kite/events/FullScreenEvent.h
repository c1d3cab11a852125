#pragma once
// Stand-in for the full-screen event: the constructor and fields that the start-up uses.
#include "kite/events/Event.h"

namespace kite::events {

class FullScreenEvent : public Event {
public:
    FullScreenEvent(rt::String type, bool bubbles = false, bool cancelable = false, bool fullScreen = false,
                    bool interactive = false)
        : Event(std::move(type), bubbles, cancelable), fullScreen(fullScreen), interactive(interactive) {}

    bool fullScreen;
    bool interactive;

    static void registerClass();
};

}  // namespace kite::events
