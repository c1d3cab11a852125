#pragma once
// The status of an HTTP response; the headers and URL are filled in after construction.
#include "kite/events/Event.h"
#include "runtime/Array.h"

namespace kite::events {

class HTTPStatusEvent : public Event {
public:
    static const rt::String HTTP_RESPONSE_STATUS, HTTP_STATUS;

    explicit HTTPStatusEvent(rt::String type, bool bubbles = false, bool cancelable = false, int32_t status = 0,
                             bool redirected = false)
        : Event(std::move(type), bubbles, cancelable), status(status), redirected(redirected) {}

    int32_t status;
    bool redirected;
    rt::Ref<rt::Array> responseHeaders;  // URLRequestHeaders; not copied by clone, kept by init_
    rt::String responseURL;              // the same

    rt::Ref<Event> clone() const override;
    void init_() override;
    rt::String toString() const override;
    static void registerClass();
};

}  // namespace kite::events
