#pragma once
// A connection for streamed video. There is no streaming back end: only the HTTP streaming mode (a null
// command) connects, to nothing, and reports success at once.
#include "kite/events/EventDispatcher.h"

namespace kite::net {

class NetConnection : public events::EventDispatcher {
public:
    static const rt::String CONNECT_SUCCESS;

    // A null command dispatches one cancelable "netStatus" with the success code; any other throws the
    // bare string `Error: Can only connect in "HTTP streaming" mode`.
    void connect(const rt::Dynamic& command);

    static void registerClass();
};

}  // namespace kite::net
