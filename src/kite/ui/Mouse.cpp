/*
 * Keeps the requested cursor name and the hidden flag, and pushes the matching platform cursor to
 * the application's windows. While the pointer is hidden a new name is only remembered; show
 * applies it later through set_cursor.
 */
#include "kite/ui/Mouse.h"

#include <optional>

#include "kite/ui/MouseCursor.h"
#include "plat/app/Application.h"
#include "plat/ui/Window.h"
#include "runtime/ClassBuilder.h"

namespace kite::ui {

bool Mouse::supportsCursor = true;
bool Mouse::supportsNativeCursor = true;
rt::String Mouse::cursor_("auto");
bool Mouse::hidden_ = false;

namespace {

// An empty optional is what hides the pointer. Without a running application nothing happens, and
// the static state alone keeps the request.
void setEveryWindow(std::optional<plat::ui::MouseCursor> cursor) {
    const rt::Ref<plat::app::Application>& app = plat::app::Application::current;
    if (!app) return;
    std::vector<rt::Ref<plat::ui::Window>> windows = app->get_windows();
    for (const auto& window : windows) window->set_cursor(cursor);
}

}  // namespace

void Mouse::hide() {
    hidden_ = true;
    setEveryWindow(std::nullopt);
}

// "auto" names no platform cursor, so a kept "auto" shows the pointer as an arrow until the stage
// refines it; a hidden pointer would otherwise stay hidden after show.
void Mouse::show() {
    // A copy is needed, since cursor_ is cleared before set_cursor receives the name.
    rt::String kept = cursor_;
    // Must come before set_cursor, which leaves the windows alone while this flag is set.
    hidden_ = false;
    cursor_ = rt::String();
    set_cursor(kept);
    if (!MouseCursor_Impl_::windowCursor_(kept)) setEveryWindow(plat::ui::MouseCursor::ARROW);
}

rt::String Mouse::set_cursor(const rt::String& value) {
    // Null counts as "auto".
    rt::String name = value.isNull() ? MouseCursor_Impl_::AUTO : value;
    std::optional<plat::ui::MouseCursor> cursor = MouseCursor_Impl_::windowCursor_(name);
    // "auto" and unknown names are stored below but change no window.
    if (cursor && !hidden_) setEveryWindow(cursor);
    cursor_ = name;
    return name;
}

void Mouse::registerClass() {
    rt::Registry::addResetHook([] {
        supportsCursor = true;
        supportsNativeCursor = true;
        cursor_ = rt::String("auto");
        hidden_ = false;
    });
    rt::ClassBuilder<Mouse>("kite.ui.Mouse")
        .staticField("supportsCursor", &supportsCursor)
        .staticField("supportsNativeCursor", &supportsNativeCursor)
        .staticField("__cursor", &cursor_)
        .staticField("__hidden", &hidden_)
        .staticProperty("cursor", &get_cursor, &set_cursor)
        .staticMethod("get_cursor", &get_cursor)
        .staticMethod("set_cursor", &set_cursor)
        .staticMethod("hide", &hide)
        .staticMethod("show", &show);
}

}  // namespace kite::ui
