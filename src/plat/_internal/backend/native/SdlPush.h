#pragma once
// Posts events into the OS event queue exactly as SDL reports them, so that tests, benchmarks and tools
// drive the real loop and translator. Each returns false when SDL refuses the event.
#include <cstdint>
#include <string>

namespace plat::_internal::backend::native {

enum class WindowChange {
    Shown, Hidden, Exposed, Moved, SizeChanged, Minimized, Maximized, Restored, Enter, Leave, FocusGained,
    FocusLost, Close, Unknown
};

bool plat_push_window_event(int32_t windowID, WindowChange change, int32_t data1 = 0, int32_t data2 = 0);
// `sym` is the key code, `mod` the modifier bits; `repeat` marks an auto-repeated key-down.
bool plat_push_key_event(int32_t windowID, bool down, int32_t sym, int32_t mod, bool repeat = false);
// `button` counts from 1, as SDL's buttons do.
bool plat_push_mouse_button(int32_t windowID, bool down, int32_t button, int32_t x, int32_t y);
bool plat_push_mouse_motion(int32_t windowID, int32_t x, int32_t y, int32_t dx, int32_t dy);
bool plat_push_mouse_wheel(int32_t windowID, float x, float y);
bool plat_push_text_input(int32_t windowID, const std::string& text);
bool plat_push_text_edit(int32_t windowID, const std::string& text, int32_t start, int32_t length);
bool plat_push_drop_file(const std::string& path);
bool plat_push_finger(int32_t kind /* 0 down, 1 up, 2 motion */, int64_t touchId, int64_t fingerId, float x, float y,
                      float dx, float dy, float pressure);
bool plat_push_clipboard_update();
bool plat_push_quit();
// Application-defined event that the loop ignores; for measuring the loop's own cost.
bool plat_push_user_event();
// Drops every event waiting in the queue (the ones a new window posts about itself, say).
void plat_flush_events();

}  // namespace plat::_internal::backend::native
