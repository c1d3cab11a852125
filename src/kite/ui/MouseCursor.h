#pragma once
// Cursor names ("arrow", "button", "ibeam", ...) and their conversions to and from the platform's
// cursor kinds. "hand" is the platform's MOVE and "button" its POINTER; "move" is known to neither
// conversion. Names compare exactly.
#include <optional>

#include "plat/ui/MouseCursor.h"
#include "runtime/String.h"

namespace kite::ui {

struct MouseCursor_Impl_ {
    static const rt::String ARROW, AUTO, BUTTON, HAND, IBEAM, CROSSHAIR_, CUSTOM_, MOVE_, RESIZE_NESW_, RESIZE_NS_,
        RESIZE_NWSE_, RESIZE_WE_, WAIT_, WAIT_ARROW_;

    // DEFAULT for "auto", null and any name without a platform cursor of its own.
    static plat::ui::MouseCursor toPlatCursor(const rt::String& name);
    // The name whose platform cursor it is; null for none.
    static rt::String fromPlatCursor(std::optional<plat::ui::MouseCursor> cursor);
    // The cursor that `Mouse.cursor` gives the windows: none for "auto", "move" and unknown names.
    static std::optional<plat::ui::MouseCursor> windowCursor_(const rt::String& name);

    static void registerClass();
};

}  // namespace kite::ui
