#pragma once
// Stand-in for the display event: only what the start-up and the preloaders use (type, the two flags
// and the default-action switch). The display framework's event replaces it.
#include "runtime/String.h"
#include "runtime/Object.h"

namespace kite::events {

class Event : public rt::Object {
public:
    explicit Event(rt::String type, bool bubbles = false, bool cancelable = false)
        : type(std::move(type)), bubbles(bubbles), cancelable(cancelable) {}

    rt::String type;
    bool bubbles;
    bool cancelable;

    bool isDefaultPrevented() const { return defaultPrevented_; }
    // Only a cancelable event takes it.
    void preventDefault() {
        if (cancelable) defaultPrevented_ = true;
    }

    static void registerClass();

private:
    bool defaultPrevented_ = false;
};

}  // namespace kite::events
