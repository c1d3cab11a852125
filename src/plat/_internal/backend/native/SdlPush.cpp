/*
 * Builds SDL events by hand and puts them on SDL's own queue, where the frame loop takes them like
 * real input. Each builder starts from a zeroed event, fills in the fields that its kind uses and
 * hands it to one shared helper, which stamps the time and reports whether SDL queued it. No state
 * is kept between calls. The file-drop event is the one that carries allocated memory, so its
 * ownership depends on whether the push succeeded.
 */
#include "plat/_internal/backend/native/SdlPush.h"

#include <SDL.h>

#include <cstring>

namespace plat::_internal::backend::native {

namespace {

// SDL_PushEvent answers 1 when the event was queued, 0 when an event filter dropped it and a
// negative number on error, so the last two both count as refused.
bool push(SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

// Unknown and a value outside the enumeration both end as SDL_WINDOWEVENT_NONE; the final return
// covers the latter.
Uint8 sdlWindowEvent(WindowChange c) {
    switch (c) {
        case WindowChange::Shown: return SDL_WINDOWEVENT_SHOWN;
        case WindowChange::Hidden: return SDL_WINDOWEVENT_HIDDEN;
        case WindowChange::Exposed: return SDL_WINDOWEVENT_EXPOSED;
        case WindowChange::Moved: return SDL_WINDOWEVENT_MOVED;
        case WindowChange::SizeChanged: return SDL_WINDOWEVENT_SIZE_CHANGED;
        case WindowChange::Minimized: return SDL_WINDOWEVENT_MINIMIZED;
        case WindowChange::Maximized: return SDL_WINDOWEVENT_MAXIMIZED;
        case WindowChange::Restored: return SDL_WINDOWEVENT_RESTORED;
        case WindowChange::Enter: return SDL_WINDOWEVENT_ENTER;
        case WindowChange::Leave: return SDL_WINDOWEVENT_LEAVE;
        case WindowChange::FocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
        case WindowChange::FocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
        case WindowChange::Close: return SDL_WINDOWEVENT_CLOSE;
        case WindowChange::Unknown: return SDL_WINDOWEVENT_NONE;
    }
    return SDL_WINDOWEVENT_NONE;
}

// SDL's text events hold a fixed array, so longer text is cut to N - 1 bytes to leave room for the
// ending zero: with N = 32, a 40-byte string keeps its first 31 bytes.
template <size_t N>
void copyText(char (&to)[N], const std::string& from) {
    size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

}  // namespace

bool plat_push_window_event(int32_t windowID, WindowChange change, int32_t data1, int32_t data2) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = static_cast<Uint32>(windowID);
    e.window.event = sdlWindowEvent(change);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return push(e);
}

bool plat_push_key_event(int32_t windowID, bool down, int32_t sym, int32_t mod, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = static_cast<Uint32>(windowID);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    // Callers give only the key code; the physical key is looked up in SDL's current layout, and a
    // key code without one gives SDL_SCANCODE_UNKNOWN.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = static_cast<Uint16>(mod);
    return push(e);
}

bool plat_push_mouse_button(int32_t windowID, bool down, int32_t button, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = static_cast<Uint32>(windowID);
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool plat_push_mouse_motion(int32_t windowID, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = static_cast<Uint32>(windowID);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return push(e);
}

bool plat_push_mouse_wheel(int32_t windowID, float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = static_cast<Uint32>(windowID);
    // The whole-step fields drop the fraction toward zero, so a scroll of 0.5 gives y = 0 and only
    // preciseY still carries the movement.
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    return push(e);
}

bool plat_push_text_input(int32_t windowID, const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = static_cast<Uint32>(windowID);
    copyText(e.text.text, text);
    return push(e);
}

bool plat_push_text_edit(int32_t windowID, const std::string& text, int32_t start, int32_t length) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = static_cast<Uint32>(windowID);
    copyText(e.edit.text, text);
    e.edit.start = start;
    e.edit.length = length;
    return push(e);
}

bool plat_push_drop_file(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());  // the loop frees it, as it does SDL's own
    if (push(e)) return true;
    // A refused event never reaches the loop, so the copied path is still owned here.
    SDL_free(e.drop.file);
    return false;
}

bool plat_push_finger(int32_t kind, int64_t touchId, int64_t fingerId, float x, float y, float dx, float dy,
                      float pressure) {
    SDL_Event e{};
    // Any kind other than 0 or 1 becomes a motion.
    e.type = kind == 0 ? SDL_FINGERDOWN : kind == 1 ? SDL_FINGERUP : SDL_FINGERMOTION;
    e.tfinger.touchId = touchId;
    e.tfinger.fingerId = fingerId;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    e.tfinger.pressure = pressure;
    return push(e);
}

bool plat_push_clipboard_update() {
    SDL_Event e{};
    e.type = SDL_CLIPBOARDUPDATE;
    return push(e);
}

bool plat_push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return push(e);
}

bool plat_push_user_event() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    return push(e);
}

void plat_flush_events() {
    // Pumping first brings what the OS still holds into SDL's queue; without it those events would
    // arrive after the flush.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace plat::_internal::backend::native
