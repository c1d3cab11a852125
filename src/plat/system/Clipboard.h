#pragma once
// The process-wide clipboard text, cached, with a signal that fires when the cached text changes.
#include "plat/app/EventTypes.h"

namespace plat::system {

class Clipboard {
public:
    static rt::Ref<app::Event_Void_Void> onUpdate;
    static rt::String text_;  // the cached text; null until the first write or clipboard event

    static rt::String get_text() { return text_; }
    // Writes the clipboard (always) and dispatches onUpdate when the cached text changed.
    static rt::String set_text(const rt::String& value);
    // Re-reads the clipboard; dispatches onUpdate when the text changed.
    static void update_();

    static void registerClass();
};

}  // namespace plat::system
