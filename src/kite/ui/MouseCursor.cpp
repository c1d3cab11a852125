/*
 * Converts between cursor names and platform cursor kinds by scanning one table in either
 * direction. windowCursor_ is the basic lookup and reports a missing entry as empty; toPlatCursor
 * builds on it and replaces empty with DEFAULT. fromPlatCursor goes the other way and treats
 * DEFAULT as "auto", which has no row in the table.
 */
#include "kite/ui/MouseCursor.h"

#include <array>
#include <utility>

#include "runtime/ClassBuilder.h"

namespace kite::ui {

using Plat = plat::ui::MouseCursor;

const rt::String MouseCursor_Impl_::ARROW("arrow");
const rt::String MouseCursor_Impl_::AUTO("auto");
const rt::String MouseCursor_Impl_::BUTTON("button");
const rt::String MouseCursor_Impl_::HAND("hand");
const rt::String MouseCursor_Impl_::IBEAM("ibeam");
const rt::String MouseCursor_Impl_::CROSSHAIR_("crosshair");
const rt::String MouseCursor_Impl_::CUSTOM_("custom");
// Has no row in the table, so windowCursor_ gives nothing for it; the platform's MOVE turns back
// into "hand".
const rt::String MouseCursor_Impl_::MOVE_("move");
const rt::String MouseCursor_Impl_::RESIZE_NESW_("resize_nesw");
const rt::String MouseCursor_Impl_::RESIZE_NS_("resize_ns");
const rt::String MouseCursor_Impl_::RESIZE_NWSE_("resize_nwse");
const rt::String MouseCursor_Impl_::RESIZE_WE_("resize_we");
const rt::String MouseCursor_Impl_::WAIT_("wait");
const rt::String MouseCursor_Impl_::WAIT_ARROW_("waitarrow");

namespace {

// Every name with a platform cursor of its own, both ways.
constexpr std::array<std::pair<std::string_view, Plat>, 12> kNamed{{
    {"arrow", Plat::ARROW},
    {"button", Plat::POINTER},
    {"hand", Plat::MOVE},
    {"ibeam", Plat::TEXT},
    {"crosshair", Plat::CROSSHAIR},
    {"custom", Plat::CUSTOM},
    {"resize_nesw", Plat::RESIZE_NESW},
    {"resize_ns", Plat::RESIZE_NS},
    {"resize_nwse", Plat::RESIZE_NWSE},
    {"resize_we", Plat::RESIZE_WE},
    {"wait", Plat::WAIT},
    {"waitarrow", Plat::WAIT_ARROW},
}};

}  // namespace

std::optional<Plat> MouseCursor_Impl_::windowCursor_(const rt::String& name) {
    // Null is answered before the scan, which needs the text of the name.
    if (name.isNull()) return std::nullopt;
    for (const auto& [text, cursor] : kNamed)
        if (name.view() == text) return cursor;
    return std::nullopt;
}

// An unknown name does not survive a round trip: it becomes DEFAULT here, and fromPlatCursor turns
// that into "auto". A name in the table does, as "button" goes to POINTER and back.
Plat MouseCursor_Impl_::toPlatCursor(const rt::String& name) { return windowCursor_(name).value_or(Plat::DEFAULT); }

rt::String MouseCursor_Impl_::fromPlatCursor(std::optional<Plat> cursor) {
    if (!cursor) return rt::String();
    // DEFAULT needs this case of its own because the scan below would not find it.
    if (*cursor == Plat::DEFAULT) return AUTO;
    // The first match wins, so a platform cursor listed under two names would come back as the
    // earlier one.
    for (const auto& [text, c] : kNamed)
        if (c == *cursor) return rt::String(text);
    // Null tells the caller that the kind has no name, as opposed to "auto".
    return rt::String();
}

void MouseCursor_Impl_::registerClass() {
    rt::ClassBuilder<MouseCursor_Impl_>("kite.ui._MouseCursor.MouseCursor_Impl_")
        .staticConstant("ARROW", ARROW)
        .staticConstant("AUTO", AUTO)
        .staticConstant("BUTTON", BUTTON)
        .staticConstant("HAND", HAND)
        .staticConstant("IBEAM", IBEAM)
        .staticConstant("__CROSSHAIR", CROSSHAIR_)
        .staticConstant("__CUSTOM", CUSTOM_)
        .staticConstant("__MOVE", MOVE_)
        .staticConstant("__RESIZE_NESW", RESIZE_NESW_)
        .staticConstant("__RESIZE_NS", RESIZE_NS_)
        .staticConstant("__RESIZE_NWSE", RESIZE_NWSE_)
        .staticConstant("__RESIZE_WE", RESIZE_WE_)
        .staticConstant("__WAIT", WAIT_)
        .staticConstant("__WAIT_ARROW", WAIT_ARROW_)
        .staticMethod("toPlatCursor", &toPlatCursor)
        .staticMethod("fromPlatCursor", &fromPlatCursor);
}

}  // namespace kite::ui
