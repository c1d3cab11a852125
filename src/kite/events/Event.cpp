#include "kite/events/Event.h"

#include "kite/events/FullScreenEvent.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

void Event::registerClass() {
    rt::ClassBuilder<Event>("kite.events.Event")
        .constructor<rt::String, bool, bool>()
        .field("type", &Event::type)
        .field("bubbles", &Event::bubbles)
        .field("cancelable", &Event::cancelable)
        .method("preventDefault", &Event::preventDefault);
}

void FullScreenEvent::registerClass() {
    rt::ClassBuilder<FullScreenEvent>("kite.events.FullScreenEvent", rt::Registry::classOf<Event>())
        .constructor<rt::String, bool, bool, bool, bool>()
        .field("fullScreen", &FullScreenEvent::fullScreen)
        .field("interactive", &FullScreenEvent::interactive);
}

}  // namespace kite::events
