#pragma once
// Hides and shows the pointer and holds the requested cursor name, applying it to every window of the
// running application. The stage reads `cursor_` and `hidden_` to choose the pointer itself while the
// name is "auto".
#include "runtime/String.h"

namespace kite::ui {

class Mouse {
public:
    static bool supportsCursor;
    static bool supportsNativeCursor;
    static rt::String cursor_;
    static bool hidden_;

    static void hide();
    static void show();
    static rt::String get_cursor() { return cursor_; }
    static rt::String set_cursor(const rt::String& value);

    static void registerClass();
};

}  // namespace kite::ui
