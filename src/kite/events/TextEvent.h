#pragma once
// Text that was entered or a text link that was clicked; the base of the error events.
#include "kite/events/Event.h"

namespace kite::events {

class TextEvent : public Event {
public:
    static const rt::String LINK, TEXT_INPUT;

    explicit TextEvent(rt::String type, bool bubbles = false, bool cancelable = false, const rt::String& text = "");

    rt::String text;  // never null: a null argument is stored as ""

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
