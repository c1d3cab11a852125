#pragma once
// The native application: SDL's event pump and the frame loop. The loop waits for the next frame deadline,
// writes each OS event into the record registered for its kind and calls that kind's handler, then
// delivers one update and one render per frame. Handlers run from this loop on the calling thread, so an
// exception thrown by a listener leaves exec() through no C frame.
#include <cstdint>
#include <functional>

#include "plat/_internal/backend/native/Handle.h"

union SDL_Event;

namespace plat::_internal::backend::native {

class ApplicationEventInfo;
class ClipboardEventInfo;
class DropEventInfo;
class GamepadEventInfo;
class JoystickEventInfo;
class KeyEventInfo;
class MouseEventInfo;
class RenderEventInfo;
class TextEventInfo;
class TouchEventInfo;
class WindowEventInfo;

struct Loop;  // Opaque; defined in the loop's source.

struct LoopRelease {
    void operator()(Loop* loop) const noexcept;
};
using LoopHandle = Handle<Loop*, LoopRelease>;

using Handler = std::function<void()>;

// Starts SDL's video, event, joystick and game-controller subsystems. An empty handle, with the reason
// (plat_get_error), when they do not start, or when no display answers and no headless driver was asked for.
LoopHandle plat_application_create();

// Each kind's handler is called after the kind's record was written. The records must outlive the loop.
void plat_application_event_manager_register(Loop* loop, Handler handler, ApplicationEventInfo* record);
void plat_clipboard_event_manager_register(Loop* loop, Handler handler, ClipboardEventInfo* record);
void plat_drop_event_manager_register(Loop* loop, Handler handler, DropEventInfo* record);
void plat_gamepad_event_manager_register(Loop* loop, Handler handler, GamepadEventInfo* record);
void plat_joystick_event_manager_register(Loop* loop, Handler handler, JoystickEventInfo* record);
void plat_key_event_manager_register(Loop* loop, Handler handler, KeyEventInfo* record);
void plat_mouse_event_manager_register(Loop* loop, Handler handler, MouseEventInfo* record);
void plat_render_event_manager_register(Loop* loop, Handler handler, RenderEventInfo* record);
void plat_text_event_manager_register(Loop* loop, Handler handler, TextEventInfo* record);
void plat_touch_event_manager_register(Loop* loop, Handler handler, TouchEventInfo* record);
void plat_window_event_manager_register(Loop* loop, Handler handler, WindowEventInfo* record);

// Runs the loop until plat_application_quit or an OS quit request (SIGINT, SIGTERM: see PosixSignal.h);
// returns 0.
int32_t plat_application_exec(Loop* loop);
// Ends the loop after the event or frame step that is running.
void plat_application_quit(Loop* loop);
// Frames per second; a rate that is not finite or not above 0 keeps the last valid pace (60 at first).
void plat_application_set_frame_rate(Loop* loop, double fps);
// The millisecond clock whose differences become the updates' deltaTime.
void plat_application_set_clock(Loop* loop, std::function<int32_t()> clock);

// Turns one SDL event into record writes and handler calls, as the loop does for each event it takes.
// Takes ownership of a drop event's path, which must come from SDL's allocator.
void plat_application_translate_event(Loop* loop, const SDL_Event& event);

}  // namespace plat::_internal::backend::native
