/*
 * Runs the application's main loop: it turns SDL events into typed records, calls the handler
 * registered for each kind, and paces update and render calls to a frame rate. A Loop holds the
 * handlers, the open devices and the quit flag; plat_application_create makes it, the register
 * functions fill it, and plat_application_exec runs it until a quit or a signal. An event passes
 * through translate, which writes the registered record and then calls a handler that takes no
 * arguments and reads that record. Handlers run on the thread that calls exec, between its checks
 * of the quit flag.
 */
#include "plat/_internal/backend/native/SdlLoop.h"

#include "plat/_internal/backend/native/Error.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

#include "plat/_internal/backend/native/EventInfo.h"
#include "plat/_internal/backend/native/PosixSignal.h"

namespace plat::_internal::backend::native {

struct Loop {
    // A handler and the record it reads. The record is borrowed: whoever registered it must keep
    // it alive as long as events can be delivered. With either half missing, the sink counts as
    // unset and its events are dropped.
    template <class R>
    struct Sink {
        Handler handler;
        R* record = nullptr;
        explicit operator bool() const { return handler && record; }
    };
    Sink<ApplicationEventInfo> application;
    Sink<ClipboardEventInfo> clipboard;
    Sink<DropEventInfo> drop;
    Sink<GamepadEventInfo> gamepad;
    Sink<JoystickEventInfo> joystick;
    Sink<KeyEventInfo> key;
    Sink<MouseEventInfo> mouse;
    Sink<RenderEventInfo> render;
    Sink<TextEventInfo> text;
    Sink<TouchEventInfo> touch;
    Sink<WindowEventInfo> window;

    double period = 1000.0 / 60.0;  // milliseconds per frame
    // Set by SDL_QUIT or plat_application_quit, and cleared when plat_application_exec starts.
    bool quit = false;
    // Supplies the time that updates report as their delta. Frame pacing does not use it; that
    // runs on nowMs.
    std::function<int32_t()> clock;
    // Devices opened here, keyed by instance id, the id that later events carry. An entry owns one
    // SDL open, closed on removal or in LoopRelease.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<SDL_JoystickID, SDL_Joystick*> joysticks;  // plain joysticks, not game controllers
};

namespace {

// One mask for starting and stopping, so that SDL's count for each subsystem comes out even.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// Milliseconds with their fraction, from SDL's performance counter: a period of 16.67 ms would
// drift if it were rounded to whole ticks.
double nowMs() {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Low 32 bits, as two's complement.
int32_t low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// 32767 maps to 1.0. The lowest value, -32768, would give slightly less than -1 and is clamped.
double axisValue(Sint16 v) { return std::max(-1.0, std::min(1.0, v / 32767.0)); }

// The record is reused between events, and a writer sets just the fields its kind needs, so the
// others keep what an earlier event left. Handlers must look at the type first. The record is
// complete before the handler runs.
template <class R, class F>
void deliver(Loop::Sink<R>& sink, F&& write) {
    if (!sink) return;
    write(*sink.record);
    sink.handler();
}

bool isMinimized(Uint32 windowID) {
    SDL_Window* w = SDL_GetWindowFromID(windowID);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0;
}

// Picks the kind first, so that a window event without a counterpart returns before the record is
// touched. Position is written for a move and size for a resize; for other kinds those fields are
// stale.
void windowEvent(Loop& l, const SDL_WindowEvent& e) {
    WindowEventKind type;
    switch (e.event) {
        case SDL_WINDOWEVENT_SHOWN: type = WindowEventKind::ACTIVATE; break;
        case SDL_WINDOWEVENT_CLOSE: type = WindowEventKind::CLOSE; break;
        case SDL_WINDOWEVENT_HIDDEN:
            // X11 unmaps a window it minimises, and SDL reports that as hidden just before the minimise. A
            // minimised window is not deactivated: its sound and timers go on.
            if (isMinimized(e.windowID)) return;
            type = WindowEventKind::DEACTIVATE;
            break;
        case SDL_WINDOWEVENT_ENTER: type = WindowEventKind::ENTER; break;
        case SDL_WINDOWEVENT_EXPOSED: type = WindowEventKind::EXPOSE; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: type = WindowEventKind::FOCUS_IN; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: type = WindowEventKind::FOCUS_OUT; break;
        case SDL_WINDOWEVENT_LEAVE: type = WindowEventKind::LEAVE; break;
        case SDL_WINDOWEVENT_MAXIMIZED: type = WindowEventKind::MAXIMIZE; break;
        case SDL_WINDOWEVENT_MINIMIZED: type = WindowEventKind::MINIMIZE; break;
        case SDL_WINDOWEVENT_MOVED: type = WindowEventKind::MOVE; break;
        // SDL sends SIZE_CHANGED for a resize by the user and for one by the program, and follows
        // it with RESIZED in the user's case. Taking just this one reports a resize once.
        case SDL_WINDOWEVENT_SIZE_CHANGED: type = WindowEventKind::RESIZE; break;
        case SDL_WINDOWEVENT_RESTORED: type = WindowEventKind::RESTORE; break;
        default: return;
    }
    deliver(l.window, [&](WindowEventInfo& r) {
        r.type = type;
        r.windowID = static_cast<int32_t>(e.windowID);
        if (type == WindowEventKind::MOVE) {
            r.x = e.data1;
            r.y = e.data2;
        } else if (type == WindowEventKind::RESIZE) {
            r.width = e.data1;
            r.height = e.data2;
        }
    });
}

void controllerAdded(Loop& l, int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // Opening a device again gives the same SDL object with its count raised, so the close below
    // drops the extra count and leaves the stored controller usable.
    if (!l.controllers.emplace(id, c).second) {
        SDL_GameControllerClose(c);  // already open: SDL reports some devices twice
        return;
    }
    deliver(l.gamepad, [&](GamepadEventInfo& r) {
        r.type = GamepadEventKind::CONNECT;
        r.id = id;
    });
}

void joystickAdded(Loop& l, int deviceIndex) {
    // A game controller reports gamepad events only.
    if (SDL_IsGameController(deviceIndex)) return;
    SDL_Joystick* j = SDL_JoystickOpen(deviceIndex);
    if (!j) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    // As for controllers: a device already in the map gives back the extra open and sends no
    // second CONNECT.
    if (!l.joysticks.emplace(id, j).second) {
        SDL_JoystickClose(j);
        return;
    }
    deliver(l.joystick, [&](JoystickEventInfo& r) {
        r.type = JoystickEventKind::CONNECT;
        r.id = id;
    });
}

void joystickEvent(Loop& l, SDL_JoystickID id, JoystickEventKind type, int32_t index, int32_t value, double x,
                   double y) {
    // SDL also sends raw joystick events for game controllers. Those are not in this map, so they
    // stop here and reach the application as gamepad events alone. What index, value, x and y mean
    // depends on the type: an axis puts its position in x, a hat its direction bits in value, a
    // trackball its movement in x and y.
    if (!l.joysticks.count(id)) return;
    deliver(l.joystick, [&](JoystickEventInfo& r) {
        r.type = type;
        r.id = id;
        r.index = index;
        r.eventValue = value;
        r.x = x;
        r.y = y;
    });
}

void translate(Loop& l, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: l.quit = true; break;
        case SDL_WINDOWEVENT: windowEvent(l, e.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            deliver(l.key, [&](KeyEventInfo& r) {
                r.type = e.type == SDL_KEYDOWN ? KeyEventKind::KEY_DOWN : KeyEventKind::KEY_UP;
                r.windowID = static_cast<int32_t>(e.key.windowID);
                r.keyCode = static_cast<double>(e.key.keysym.sym);
                r.modifier = e.key.keysym.mod;
            });
            break;
        case SDL_TEXTINPUT:
            deliver(l.text, [&](TextEventInfo& r) {
                r.type = TextEventKind::TEXT_INPUT;
                r.windowID = static_cast<int32_t>(e.text.windowID);
                // The event's text is a fixed array; strnlen keeps the read inside it even when no
                // NUL is found.
                r.text = rt::String(std::string_view(e.text.text, strnlen(e.text.text, sizeof e.text.text)));
            });
            break;
        case SDL_TEXTEDITING:
            deliver(l.text, [&](TextEventInfo& r) {
                r.type = TextEventKind::TEXT_EDIT;
                r.windowID = static_cast<int32_t>(e.edit.windowID);
                r.text = rt::String(std::string_view(e.edit.text, strnlen(e.edit.text, sizeof e.edit.text)));
                r.start = e.edit.start;
                r.length = e.edit.length;
            });
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            deliver(l.mouse, [&](MouseEventInfo& r) {
                r.type = e.type == SDL_MOUSEBUTTONDOWN ? MouseEventKind::MOUSE_DOWN : MouseEventKind::MOUSE_UP;
                r.windowID = static_cast<int32_t>(e.button.windowID);
                r.x = e.button.x;
                r.y = e.button.y;
                r.button = e.button.button - 1;  // SDL counts buttons from 1
            });
            break;
        case SDL_MOUSEMOTION:
            deliver(l.mouse, [&](MouseEventInfo& r) {
                r.type = MouseEventKind::MOUSE_MOVE;
                r.windowID = static_cast<int32_t>(e.motion.windowID);
                r.x = e.motion.x;
                r.y = e.motion.y;
                r.movementX = e.motion.xrel;
                r.movementY = e.motion.yrel;
            });
            break;
        case SDL_MOUSEWHEEL:
            deliver(l.mouse, [&](MouseEventInfo& r) {
                r.type = MouseEventKind::MOUSE_WHEEL;
                r.windowID = static_cast<int32_t>(e.wheel.windowID);
                // For a wheel event x and y carry the scroll amount, fractions included, and not
                // the pointer's position.
                r.x = e.wheel.preciseX;
                r.y = e.wheel.preciseY;
            });
            break;
        case SDL_DROPTEXT:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            // These events carry nothing to the application, but a dropped text is still allocated
            // by SDL and must be freed. Where there is no string the pointer is null, which
            // SDL_free accepts.
            SDL_free(e.drop.file);
            break;
        case SDL_DROPFILE: {
            // The event owns its path; freed however the handler leaves.
            struct Free {
                char* p;
                ~Free() { SDL_free(p); }
            } owned{e.drop.file};
            if (l.drop) {
                l.drop.record->type = DropEventKind::DROP_FILE;
                l.drop.record->file = rt::String(e.drop.file ? e.drop.file : "");
                l.drop.handler();
            }
            break;
        }
        case SDL_CLIPBOARDUPDATE:
            deliver(l.clipboard, [&](ClipboardEventInfo& r) { r.type = ClipboardEventKind::UPDATE; });
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            deliver(l.touch, [&](TouchEventInfo& r) {
                r.type = e.type == SDL_FINGERDOWN ? TouchEventKind::TOUCH_START
                         : e.type == SDL_FINGERUP ? TouchEventKind::TOUCH_END
                                                  : TouchEventKind::TOUCH_MOVE;
                r.x = e.tfinger.x;
                r.y = e.tfinger.y;
                // SDL's finger and device ids have 64 bits, and the low 32 are kept: 0x100000005
                // becomes 5 and 0xFFFFFFFF becomes -1.
                r.id = low32(e.tfinger.fingerId);
                r.dx = e.tfinger.dx;
                r.dy = e.tfinger.dy;
                r.pressure = e.tfinger.pressure;
                r.device = low32(e.tfinger.touchId);
            });
            break;
        // In an added event `which` is a device index; in the removal and input events below it is
        // the instance id. Mixing the two would look up the wrong device.
        case SDL_CONTROLLERDEVICEADDED: controllerAdded(l, e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = l.controllers.find(e.cdevice.which);
            if (it == l.controllers.end()) break;
            // Closed and taken out of the map before the handler runs, so DISCONNECT is the last
            // gamepad event this id gives. A removal for an id that was never opened here is
            // ignored.
            SDL_GameControllerClose(it->second);
            l.controllers.erase(it);
            deliver(l.gamepad, [&](GamepadEventInfo& r) {
                r.type = GamepadEventKind::DISCONNECT;
                r.id = e.cdevice.which;
            });
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (!l.controllers.count(e.caxis.which)) break;
            deliver(l.gamepad, [&](GamepadEventInfo& r) {
                r.type = GamepadEventKind::AXIS_MOVE;
                r.id = e.caxis.which;
                r.axis = e.caxis.axis;
                r.axisValue = axisValue(e.caxis.value);
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!l.controllers.count(e.cbutton.which)) break;
            deliver(l.gamepad, [&](GamepadEventInfo& r) {
                r.type = e.type == SDL_CONTROLLERBUTTONDOWN ? GamepadEventKind::BUTTON_DOWN : GamepadEventKind::BUTTON_UP;
                r.id = e.cbutton.which;
                r.button = e.cbutton.button;
            });
            break;
        case SDL_JOYDEVICEADDED: joystickAdded(l, e.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED: {
            auto it = l.joysticks.find(e.jdevice.which);
            if (it == l.joysticks.end()) break;
            SDL_JoystickClose(it->second);
            l.joysticks.erase(it);
            deliver(l.joystick, [&](JoystickEventInfo& r) {
                r.type = JoystickEventKind::DISCONNECT;
                r.id = e.jdevice.which;
            });
            break;
        }
        case SDL_JOYAXISMOTION:
            joystickEvent(l, e.jaxis.which, JoystickEventKind::AXIS_MOVE, e.jaxis.axis, 0, axisValue(e.jaxis.value),
                          0);
            break;
        case SDL_JOYHATMOTION:
            joystickEvent(l, e.jhat.which, JoystickEventKind::HAT_MOVE, e.jhat.hat, e.jhat.value, 0, 0);
            break;
        case SDL_JOYBALLMOTION:
            joystickEvent(l, e.jball.which, JoystickEventKind::TRACKBALL_MOVE, e.jball.ball, 0, e.jball.xrel,
                          e.jball.yrel);
            break;
        case SDL_JOYBUTTONDOWN:
            joystickEvent(l, e.jbutton.which, JoystickEventKind::BUTTON_DOWN, e.jbutton.button, 0, 0, 0);
            break;
        case SDL_JOYBUTTONUP:
            joystickEvent(l, e.jbutton.which, JoystickEventKind::BUTTON_UP, e.jbutton.button, 0, 0, 0);
            break;
        default: break;
    }
}

// The drivers that show no window on any display.
bool isHeadless(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Whether the video driver hint (SDL_VIDEODRIVER, a comma-separated list whose names SDL matches in any
// case) names `driver`.
bool askedFor(std::string_view driver) {
    // Walks the list name by name. With "x11,Offscreen" and the driver "offscreen", "x11" fails on
    // length, and the second name matches because case is ignored. Comparing lengths first keeps a
    // mere prefix such as "off" from matching.
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view rest = hint ? hint : "";
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

// Builds the reason for a refused start. DISPLAY is looked at before WAYLAND_DISPLAY, and a
// variable that is set but empty counts as unset.
std::string noDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string reason = "There is no display to open a window on: ";
    if (x && *x) return reason + "no X server answers at DISPLAY=" + x;
    if (wayland && *wayland) return reason + "no compositor answers at WAYLAND_DISPLAY=" + wayland;
    return reason + "DISPLAY is not set";
}

}  // namespace

// Undoes plat_application_create and needs a non-null loop. The devices are closed while their
// subsystems still run; stopping SDL first would leave the maps with dead handles.
void LoopRelease::operator()(Loop* loop) const noexcept {
    for (auto& [id, c] : loop->controllers) SDL_GameControllerClose(c);
    for (auto& [id, j] : loop->joysticks) SDL_JoystickClose(j);
    delete loop;
    SDL_QuitSubSystem(kSubsystems);
}

// Gives an empty handle on failure, with the reason left through plat_set_error. The hints come
// before SDL starts because the video driver and the event code take them into account as they
// start.
LoopHandle plat_application_create() {
    // Closing the last window must not post a quit of its own: a cancelled close keeps the window open.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Touches and mouse clicks stay what they are; nothing is synthesised from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Joystick and gamepad input keeps arriving while none of the program's windows has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // GL contexts come from EGL under X11 as under every other video driver. Through GLX, a GL driver that
    // cannot make a context answers with an X protocol error, and X's default handling of that ends the
    // process; EGL reports the failure, and the window draws in software instead. A value set in the
    // environment still wins.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        plat_set_error(SDL_GetError());
        return {};
    }
    // Left to choose, SDL falls back to a headless driver when no display answers, and the piece would play
    // where nobody can see it. A headless driver serves only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && isHeadless(driver) && !askedFor(driver)) {
        // No handle exists yet whose release would stop the subsystems, so the start is undone
        // here.
        SDL_QuitSubSystem(kSubsystems);
        plat_set_error(noDisplay());
        return {};
    }
    // Comes after SDL has started, so that these handlers replace the ones SDL may have installed.
    plat_signal_watch_quit();
    auto* loop = new Loop;
    // The tick count is cut to 32 bits and turns negative after about 25 days; the subtraction in
    // plat_application_exec allows for that.
    loop->clock = [] { return static_cast<int32_t>(SDL_GetTicks64()); };
    return LoopHandle(loop);
}

// Registering again replaces the earlier handler and record together. An empty handler or a null
// record switches that kind of event off, and a null loop is ignored.
#define PLAT_REGISTER(fn, member, Record)                              \
    void fn(Loop* loop, Handler handler, Record* record) {             \
        if (loop) loop->member = Loop::Sink<Record>{std::move(handler), record}; \
    }
PLAT_REGISTER(plat_application_event_manager_register, application, ApplicationEventInfo)
PLAT_REGISTER(plat_clipboard_event_manager_register, clipboard, ClipboardEventInfo)
PLAT_REGISTER(plat_drop_event_manager_register, drop, DropEventInfo)
PLAT_REGISTER(plat_gamepad_event_manager_register, gamepad, GamepadEventInfo)
PLAT_REGISTER(plat_joystick_event_manager_register, joystick, JoystickEventInfo)
PLAT_REGISTER(plat_key_event_manager_register, key, KeyEventInfo)
PLAT_REGISTER(plat_mouse_event_manager_register, mouse, MouseEventInfo)
PLAT_REGISTER(plat_render_event_manager_register, render, RenderEventInfo)
PLAT_REGISTER(plat_text_event_manager_register, text, TextEventInfo)
PLAT_REGISTER(plat_touch_event_manager_register, touch, TouchEventInfo)
PLAT_REGISTER(plat_window_event_manager_register, window, WindowEventInfo)
#undef PLAT_REGISTER

void plat_application_translate_event(Loop* loop, const SDL_Event& event) {
    // A drop event gives up its string here, because translate frees it. The string must come from
    // SDL's allocator, and the same event must not be translated twice.
    if (loop) translate(*loop, event);
}

int32_t plat_application_exec(Loop* loop) {
    if (!loop) return 0;
    // Lets the loop run again after an earlier quit; it also means that a quit asked for before
    // this call is forgotten. A quit signal is not cleared, so after one the loop body does not
    // run.
    loop->quit = false;
    // A deadline of now makes the first frame due at once.
    double deadline = nowMs();
    bool first = true;
    int32_t lastClock = 0;
    SDL_Event e;
    while (!loop->quit && !plat_signal_quit_requested()) {
        double wait = deadline - nowMs();
        // Rounded up so that a wait of 0.4 ms sleeps for 1 ms instead of spinning on a timeout of
        // 0. The wait takes one event off the queue, which has to be translated here or it would
        // be lost. It ends by the deadline at the latest, so a signal, which posts no SDL event,
        // is noticed within about a frame.
        if (wait > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait)))) translate(*loop, e);
        while (!loop->quit && SDL_PollEvent(&e)) translate(*loop, e);
        if (loop->quit || plat_signal_quit_requested()) break;
        double now = nowMs();
        // An event ended the wait early: go back and wait for the rest of the period.
        if (now < deadline) continue;
        // One update, carrying the clock's difference since the previous one, then one render.
        int32_t clock = loop->clock();
        // The first update reports 0, having nothing to compare with. Subtracting as unsigned
        // keeps the delta right across the 32-bit wrap: from 2147483647 to -2147483648 gives 1,
        // where the signed subtraction would overflow.
        int32_t delta = first ? 0 : static_cast<int32_t>(static_cast<uint32_t>(clock) - static_cast<uint32_t>(lastClock));
        first = false;
        lastClock = clock;
        deliver(loop->application, [&](ApplicationEventInfo& r) {
            r.type = ApplicationEventKind::UPDATE;
            r.deltaTime = delta;
        });
        // The update handler may have asked to quit; nothing is rendered after that.
        if (loop->quit) break;
        deliver(loop->render, [&](RenderEventInfo& r) { r.type = RenderEventKind::RENDER; });
        // Counted from the old deadline and not from now, so a small delay does not slow the
        // average rate. With a period of 16 and a deadline of 100, a frame at 105 puts the next at
        // 116. A frame at 140 would leave 116 more than a period behind, so the next is set to 156
        // and the missed frames are skipped, not played in a burst.
        deadline += loop->period;
        if (now - deadline > loop->period) deadline = now + loop->period;  // over a period late: resync
    }
    return 0;
}

void plat_application_quit(Loop* loop) {
    // Just sets the flag: the handler that called it runs to its end, and exec stops at its next
    // check.
    if (loop) loop->quit = true;
}

void plat_application_set_frame_rate(Loop* loop, double fps) {
    // A rate that is zero, negative, infinite or NaN leaves the old period in place; 50 gives 20
    // ms. During a run it counts from the next deadline that is worked out.
    if (loop && std::isfinite(fps) && fps > 0) loop->period = 1000.0 / fps;
}

void plat_application_set_clock(Loop* loop, std::function<int32_t()> clock) {
    // An empty function is ignored, so exec can call the clock without checking it.
    if (loop && clock) loop->clock = std::move(clock);
}

}  // namespace plat::_internal::backend::native
