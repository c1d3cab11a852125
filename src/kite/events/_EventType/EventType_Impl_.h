#pragma once
// The comparison of event type names, which may be null.
#include "runtime/String.h"

namespace kite::events::_EventType {

class EventType_Impl_ {
public:
    static bool equals(const rt::String& a, const rt::String& b) {
        if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
        return a == b;
    }
    static bool notEquals(const rt::String& a, const rt::String& b) { return !equals(a, b); }
    static void registerClass();
};

}  // namespace kite::events::_EventType
