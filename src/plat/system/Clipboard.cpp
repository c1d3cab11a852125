/*
 * Keeps a cached copy of the clipboard text and fires an event when that copy changes. set_text
 * pushes a value into the cache and then to the native clipboard, while update_ pulls the native
 * text into the cache. Both compare the new cache with the old one, so an update_ that reads back
 * what set_text just wrote dispatches nothing.
 */
#include "plat/system/Clipboard.h"

#include "plat/_internal/backend/native/SdlInput.h"
#include "runtime/ClassBuilder.h"

namespace plat::system {

namespace native = plat::_internal::backend::native;

rt::Ref<app::Event_Void_Void> Clipboard::onUpdate = rt::make<app::Event_Void_Void>();
rt::String Clipboard::text_;

namespace {
// Exactly one is null, or both are strings of different contents.
bool differs(const rt::String& a, const rt::String& b) {
    // Null against a string counts as a change, null against null does not; view() is reached only
    // with two real strings.
    if (a.isNull() || b.isNull()) return a.isNull() != b.isNull();
    return a.view() != b.view();
}
}  // namespace

rt::String Clipboard::set_text(const rt::String& value) {
    rt::String old = text_;
    // The cache is set before the dispatch, so a listener that calls get_text already sees the new
    // value.
    text_ = value;
    native::plat_clipboard_set_text(value.isNull() ? std::nullopt : std::optional<std::string>(value.str()));
    if (differs(text_, old)) onUpdate->dispatch();
    return value;
}

void Clipboard::update_() {
    rt::String old = text_;
    text_ = rt::String();
    auto t = native::plat_clipboard_get_text();
    text_ = t ? rt::String(*t) : rt::String();
    if (differs(text_, old)) onUpdate->dispatch();
}

void Clipboard::registerClass() {
    rt::Registry::addResetHook([] {
        // A new event object drops the listeners along with the old one.
        onUpdate = rt::make<app::Event_Void_Void>();
        text_ = rt::String();
    });
    rt::ClassBuilder<Clipboard>("plat.system.Clipboard")
        .staticField("onUpdate", &onUpdate)
        .staticField("_text", &text_)
        .staticMethod("get_text", &Clipboard::get_text)
        .staticMethod("set_text", &Clipboard::set_text)
        .staticMethod("__update", &Clipboard::update_);
}

}  // namespace plat::system
