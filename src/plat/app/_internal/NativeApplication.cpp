/*
 * Connects the native loop to the application's signals. The constructor makes one reusable record
 * per event family, and exec registers handlers with those records and then runs the loop. When a
 * handler runs, it reads its record, finds the window, touch or device concerned, brings the
 * stored state up to date and dispatches the matching signal. Listeners may close windows or drop
 * devices while they run, so handlers hold a counted reference to their target during dispatch.
 * Timers are advanced from the update event, and pauseTimer links window deactivation to the next
 * activation.
 */
#include "plat/app/_internal/NativeApplication.h"

#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/app/Application.h"
#include "plat/app/Timer.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/Clipboard.h"
#include "plat/system/Sensor.h"
#include "plat/system/System.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Joystick.h"
#include "plat/ui/KeyModifier.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::app::_internal {

using namespace ::plat::_internal::backend::native;

using rt::make;
using rt::Ref;

// Optional hooks: each one is tested before it is called, so a program without audio leaves them
// unset. `init` has to be set before the first NativeApplication is constructed, as the
// constructor is where it is called.
NativeApplication::AudioHooks NativeApplication::audio;

NativeApplication::NativeApplication(app::Application* parent)
    : applicationEventInfo(make<ApplicationEventInfo>(ApplicationEventKind::UPDATE)),
      clipboardEventInfo(make<ClipboardEventInfo>()),
      dropEventInfo(make<DropEventInfo>()),
      gamepadEventInfo(make<GamepadEventInfo>()),
      joystickEventInfo(make<JoystickEventInfo>()),
      keyEventInfo(make<KeyEventInfo>()),
      mouseEventInfo(make<MouseEventInfo>()),
      renderEventInfo(make<RenderEventInfo>(RenderEventKind::RENDER)),
      sensorEventInfo(make<SensorEventInfo>()),
      textEventInfo(make<TextEventInfo>()),
      touchEventInfo(make<TouchEventInfo>()),
      windowEventInfo(make<WindowEventInfo>()),
      parent(parent) {
    // Audio starts before the loop object exists; exit mirrors this by shutting audio down before
    // it asks the loop to quit.
    if (audio.init) audio.init();
    handle = plat_application_create();
    plat_application_set_clock(handle.get(), [] { return system::System::getTimer(); });
}

NativeApplication::~NativeApplication() = default;

namespace {
// A handler bound to this back end, held weakly: the loop never keeps its application alive.
template <class T>
Handler bound(T* self, void (T::*method)()) {
    // The lock gives a strong reference for the length of the call, so the object outlives a
    // handler whose listeners drop the last other reference. Once the object is gone, the handler
    // does nothing.
    rt::WeakRef<T> weak(self);
    return [weak, method] {
        if (Ref<T> s = weak.lock()) (s.get()->*method)();
    };
}
}  // namespace

// The loop is given each record as a raw pointer, while the handlers read the record through the
// member. Both must stay the same object: a record put into the member after this call is not the
// one the loop was given.
void NativeApplication::registerHandlers_() {
    Loop* l = handle.get();
    plat_application_event_manager_register(l, bound(this, &NativeApplication::handleApplicationEvent),
                                            applicationEventInfo.get());
    plat_clipboard_event_manager_register(l, bound(this, &NativeApplication::handleClipboardEvent),
                                          clipboardEventInfo.get());
    plat_drop_event_manager_register(l, bound(this, &NativeApplication::handleDropEvent), dropEventInfo.get());
    plat_gamepad_event_manager_register(l, bound(this, &NativeApplication::handleGamepadEvent), gamepadEventInfo.get());
    plat_joystick_event_manager_register(l, bound(this, &NativeApplication::handleJoystickEvent),
                                         joystickEventInfo.get());
    plat_key_event_manager_register(l, bound(this, &NativeApplication::handleKeyEvent), keyEventInfo.get());
    plat_mouse_event_manager_register(l, bound(this, &NativeApplication::handleMouseEvent), mouseEventInfo.get());
    plat_render_event_manager_register(l, bound(this, &NativeApplication::handleRenderEvent), renderEventInfo.get());
    plat_text_event_manager_register(l, bound(this, &NativeApplication::handleTextEvent), textEventInfo.get());
    plat_touch_event_manager_register(l, bound(this, &NativeApplication::handleTouchEvent), touchEventInfo.get());
    plat_window_event_manager_register(l, bound(this, &NativeApplication::handleWindowEvent), windowEventInfo.get());
}

int32_t NativeApplication::exec() {
    registerHandlers_();
    // The registered handlers are weak, so this reference is what keeps the object alive while the
    // loop runs and while onExit is dispatched.
    Ref<NativeApplication> keep(this);
    int32_t code = plat_application_exec(handle.get());
    // Dispatched once the loop has returned, so listeners receive its final code; what they do
    // cannot change the value returned here.
    parent->onExit->dispatch(code);
    return code;
}

void NativeApplication::exit() {
    if (audio.shutdown) audio.shutdown();
    plat_application_quit(handle.get());
}

void NativeApplication::updateTimer() { app::Timer::update_(); }

// Does nothing unless a deactivation has been noted in pauseTimer, so repeated activations do not
// shift the timers twice.
void NativeApplication::advanceTimer() { app::Timer::resume_(pauseTimer); }

void NativeApplication::handleApplicationEvent() {
    if (applicationEventInfo->type != ApplicationEventKind::UPDATE) return;
    // Timers run before onUpdate, so update listeners already see what the timers due in this step
    // have changed.
    updateTimer();
    parent->onUpdate->dispatch(applicationEventInfo->deltaTime);
}

// Applies one render event to the application's windows in turn. The list is walked by index with
// its size read again each round, because listeners may open or close windows during the walk; an
// iterator could be invalidated by that. The `break`s inside leave only the switch, so a window
// that is skipped does not stop the others.
void NativeApplication::handleRenderEvent() {
    auto& windows = parent->windows_;
    for (size_t i = 0; i < windows.size(); ++i) {
        Ref<ui::Window> window = windows[i];
        if (!window) continue;
        ui::_internal::NativeWindow& backend = *window->backend_;
        switch (renderEventInfo->type) {
            case RenderEventKind::RENDER:
                if (!window->context) break;
                backend.render();
                window->onRender->dispatch(window->context);
                // Read after the dispatch: a listener that cancels onRender keeps this window's
                // frame from being flipped.
                if (!window->onRender->canceled) backend.contextFlip();
                break;
            case RenderEventKind::RENDER_CONTEXT_LOST: {
                if (!backend.useHardware || !window->context) break;
                // A reference of its own, as window->context is cleared below while the context is
                // still in use here.
                Ref<graphics::RenderContext> context = window->context;
                rt::String type = context->type;
                // Only the GL types have a `gl` object to tell. The shared `current` pointer is
                // cleared only if it names this very context, so another window's current context
                // stays in place.
                if ((type == "opengl" || type == "opengles" || type == "webgl") && context->gl) {
                    context->gl->contextLost_();
                    if (graphics::_internal::NativeOpenGLRenderContext::current == context->gl)
                        graphics::_internal::NativeOpenGLRenderContext::current = nullptr;
                }
                // Cleared before the dispatch, so listeners find no context, and RENDER events
                // skip this window until a new one is set.
                window->context = nullptr;
                window->onRenderContextLost->dispatch();
                break;
            }
            case RenderEventKind::RENDER_CONTEXT_RESTORED:
                if (!backend.useHardware) break;
                // A lost context is rebuilt as at opening, so listeners never receive null.
                backend.rebuildContext_();
                window->onRenderContextRestored->dispatch(window->context);
                break;
            default: break;
        }
    }
}

// Returns a borrowed pointer, null for an unknown ID. Callers take a Ref before dispatching, since
// a listener may remove the window from the map and with it the map's reference.
ui::Window* NativeApplication::windowFor(int32_t windowID) const {
    auto it = parent->windowByID_.find(windowID);
    return it == parent->windowByID_.end() ? nullptr : it->second.get();
}

// Handles the event for the one window it names; an event for a window no longer in the map is
// dropped. Position, size and state flags are stored before the signal goes out, so listeners that
// ask the window see the new values.
void NativeApplication::handleWindowEvent() {
    ui::Window* found = windowFor(windowEventInfo->windowID);
    if (!found) return;
    Ref<ui::Window> window(found);
    WindowEventInfo& r = *windowEventInfo;
    switch (r.type) {
        case WindowEventKind::ACTIVATE:
            // Timers are shifted before the listeners run, so a timer started in onActivate is not
            // moved. With a pause noted at 1000 ms and activation at 4000 ms, a timer due at 1200
            // becomes due at 4200.
            advanceTimer();
            window->onActivate->dispatch();
            if (audio.resume) audio.resume();
            break;
        case WindowEventKind::CLOSE: window->close(); break;
        case WindowEventKind::DEACTIVATE:
            window->onDeactivate->dispatch();
            if (audio.suspend) audio.suspend();
            // Noted last, so time spent in the listeners and in suspending audio does not count as
            // paused. There is one pauseTimer for the whole application, not one per window.
            app::Timer::pause_(pauseTimer);
            break;
        case WindowEventKind::ENTER: window->onEnter->dispatch(); break;
        case WindowEventKind::EXPOSE: window->onExpose->dispatch(); break;
        case WindowEventKind::FOCUS_IN: window->onFocusIn->dispatch(); break;
        case WindowEventKind::FOCUS_OUT: window->onFocusOut->dispatch(); break;
        case WindowEventKind::LEAVE: window->onLeave->dispatch(); break;
        // Maximized, minimized and fullscreen are treated as exclusive here: setting one of the
        // first two clears the other and fullscreen.
        case WindowEventKind::MAXIMIZE:
            window->maximized_ = true;
            window->minimized_ = false;
            window->fullscreen_ = false;
            window->onMaximize->dispatch();
            break;
        case WindowEventKind::MINIMIZE:
            window->maximized_ = false;
            window->minimized_ = true;
            window->fullscreen_ = false;
            window->onMinimize->dispatch();
            break;
        case WindowEventKind::MOVE:
            window->x_ = r.x;
            window->y_ = r.y;
            window->onMove->dispatch(r.x, r.y);
            break;
        case WindowEventKind::RESIZE:
            window->width_ = r.width;
            window->height_ = r.height;
            window->onResize->dispatch(r.width, r.height);
            break;
        case WindowEventKind::RESTORE:
            window->fullscreen_ = false;
            window->minimized_ = false;
            window->onRestore->dispatch();
            break;
        default: break;
    }
}

namespace {
// Float to int for record values: NaN and infinities give 0, everything else its low 32 bits.
int32_t toInt32(double v) { return rt::num::wrapToInt32(v); }
}  // namespace

// Dispatches the key, then handles the built-in fullscreen shortcut: key code 13 with Alt alone.
// The values are copied out of the shared record first, because they are needed again after the
// listeners have run.
void NativeApplication::handleKeyEvent() {
    ui::Window* found = windowFor(keyEventInfo->windowID);
    if (!found) return;
    Ref<ui::Window> window(found);
    int32_t keyCode = toInt32(keyEventInfo->keyCode);
    int32_t modifier = keyEventInfo->modifier;
    KeyEventKind type = keyEventInfo->type;
    if (type == KeyEventKind::KEY_DOWN) window->onKeyDown->dispatch(keyCode, modifier);
    else if (type == KeyEventKind::KEY_UP) window->onKeyUp->dispatch(keyCode, modifier);
    if (keyCode != 13) return;
    // toggleFullscreen is a latch. A key-down that matches the shortcut clears it, and an event of
    // another kind for key 13 sets it again. While the key is held, repeated key-downs therefore
    // toggle once: down toggles, further downs do nothing, up arms it for the next press.
    if (type != KeyEventKind::KEY_DOWN) {
        toggleFullscreen = true;
        return;
    }
    using KeyModifier = ui::KeyModifier_Impl_;
    if (toggleFullscreen && KeyModifier::get_altKey(modifier) && !KeyModifier::get_ctrlKey(modifier) &&
        !KeyModifier::get_shiftKey(modifier) && !KeyModifier::get_metaKey(modifier)) {
        // Cleared even when a listener has cancelled the key, so the repeats of that same press
        // cannot toggle later.
        toggleFullscreen = false;
        if (!window->onKeyDown->canceled) window->set_fullscreen(!window->fullscreen_);
    }
}

void NativeApplication::handleMouseEvent() {
    ui::Window* found = windowFor(mouseEventInfo->windowID);
    if (!found) return;
    Ref<ui::Window> window(found);
    MouseEventInfo& r = *mouseEventInfo;
    switch (r.type) {
        case MouseEventKind::MOUSE_DOWN: window->onMouseDown->dispatch(r.x, r.y, r.button); break;
        case MouseEventKind::MOUSE_UP: window->onMouseUp->dispatch(r.x, r.y, r.button); break;
        // One move gives two signals, first the position and then the relative movement.
        case MouseEventKind::MOUSE_MOVE:
            window->onMouseMove->dispatch(r.x, r.y);
            window->onMouseMoveRelative->dispatch(r.movementX, r.movementY);
            break;
        case MouseEventKind::MOUSE_WHEEL: window->onMouseWheel->dispatch(r.x, r.y, ui::MouseWheelMode::UNKNOWN); break;
        default: break;
    }
}

void NativeApplication::handleTextEvent() {
    ui::Window* found = windowFor(textEventInfo->windowID);
    if (!found) return;
    Ref<ui::Window> window(found);
    TextEventInfo& r = *textEventInfo;
    if (r.type == TextEventKind::TEXT_INPUT) window->onTextInput->dispatch(r.text);
    else if (r.type == TextEventKind::TEXT_EDIT) window->onTextEdit->dispatch(r.text, r.start, r.length);
}

// The record's window is not consulted: the file is announced to every window in the list. As in
// handleRenderEvent, the index loop and the Ref allow for listeners that change the list.
void NativeApplication::handleDropEvent() {
    auto& windows = parent->windows_;
    for (size_t i = 0; i < windows.size(); ++i) {
        Ref<ui::Window> window = windows[i];
        if (window) window->onDropFile->dispatch(dropEventInfo->file);
    }
}

void NativeApplication::handleClipboardEvent() { system::Clipboard::update_(); }

// Touches in progress are held in currentTouches by ID, and finished objects wait in
// unusedTouchesPool for reuse. A listener that keeps a Touch after its end may thus see it turn
// into a different touch later; it should copy the values it needs.
void NativeApplication::handleTouchEvent() {
    TouchEventInfo& r = *touchEventInfo;
    auto moveTo = [&r](ui::Touch& touch) {
        touch.x = r.x;
        touch.y = r.y;
        touch.dx = r.dx;
        touch.dy = r.dy;
        touch.pressure = r.pressure;
    };
    switch (r.type) {
        case TouchEventKind::TOUCH_START: {
            Ref<ui::Touch> touch;
            if (!unusedTouchesPool.empty()) {
                touch = unusedTouchesPool.front();
                unusedTouchesPool.pop_front();
                // Together with moveTo this overwrites the same seven values the constructor call
                // below takes, so none of those is left from the earlier touch.
                touch->id = r.id;
                touch->device = r.device;
                moveTo(*touch);
            } else {
                touch = make<ui::Touch>(r.x, r.y, r.id, r.dx, r.dy, r.pressure, r.device);
            }
            // A repeated start for a touch in progress returns the old object to the pool.
            auto old = currentTouches.find(touch->id);
            // The inequality keeps an object from entering the pool while it is also the current
            // touch.
            if (old != currentTouches.end() && old->second != touch) unusedTouchesPool.push_back(old->second);
            currentTouches[touch->id] = touch;
            ui::Touch::onStart->dispatch(touch);
            break;
        }
        case TouchEventKind::TOUCH_END: {
            auto it = currentTouches.find(r.id);
            if (it == currentTouches.end()) break;
            // Held separately, because listeners may change the map and so release the map's
            // reference or invalidate the iterator.
            Ref<ui::Touch> touch = it->second;
            moveTo(*touch);
            ui::Touch::onEnd->dispatch(touch);
            // Looked up afresh after the dispatch. If a listener has caused a new touch to start
            // under the same ID, the entry holds another object and must stay.
            auto again = currentTouches.find(r.id);
            if (again != currentTouches.end() && again->second == touch) currentTouches.erase(again);
            unusedTouchesPool.push_back(touch);
            break;
        }
        case TouchEventKind::TOUCH_MOVE: {
            auto it = currentTouches.find(r.id);
            // A move with no known start is ignored, as is an end.
            if (it == currentTouches.end()) break;
            Ref<ui::Touch> touch = it->second;
            moveTo(*touch);
            ui::Touch::onMove->dispatch(touch);
            break;
        }
        default: break;
    }
}

void NativeApplication::handleGamepadEvent() {
    GamepadEventInfo& r = *gamepadEventInfo;
    // Connecting and disconnecting come before the lookup, as a device that is just connecting
    // need not be in the map yet. Other events for an unknown ID are dropped.
    if (r.type == GamepadEventKind::CONNECT) return ui::Gamepad::connect_(r.id);
    if (r.type == GamepadEventKind::DISCONNECT) return ui::Gamepad::disconnect_(r.id);
    auto it = ui::Gamepad::devices.find(r.id);
    if (it == ui::Gamepad::devices.end()) return;
    Ref<ui::Gamepad> gamepad = it->second;
    if (r.type == GamepadEventKind::AXIS_MOVE) gamepad->onAxisMove->dispatch(r.axis, r.axisValue);
    else if (r.type == GamepadEventKind::BUTTON_DOWN) gamepad->onButtonDown->dispatch(r.button);
    else if (r.type == GamepadEventKind::BUTTON_UP) gamepad->onButtonUp->dispatch(r.button);
}

// Follows the same pattern as handleGamepadEvent. `index` names the axis, hat, trackball or
// button; the value comes from x for an axis, from eventValue for a hat, and from x and y for a
// trackball.
void NativeApplication::handleJoystickEvent() {
    JoystickEventInfo& r = *joystickEventInfo;
    if (r.type == JoystickEventKind::CONNECT) return ui::Joystick::connect_(r.id);
    if (r.type == JoystickEventKind::DISCONNECT) return ui::Joystick::disconnect_(r.id);
    auto it = ui::Joystick::devices.find(r.id);
    if (it == ui::Joystick::devices.end()) return;
    Ref<ui::Joystick> joystick = it->second;
    switch (r.type) {
        case JoystickEventKind::AXIS_MOVE: joystick->onAxisMove->dispatch(r.index, r.x); break;
        case JoystickEventKind::HAT_MOVE: joystick->onHatMove->dispatch(r.index, r.eventValue); break;
        case JoystickEventKind::TRACKBALL_MOVE: joystick->onTrackballMove->dispatch(r.index, r.x, r.y); break;
        case JoystickEventKind::BUTTON_DOWN: joystick->onButtonDown->dispatch(r.index); break;
        case JoystickEventKind::BUTTON_UP: joystick->onButtonUp->dispatch(r.index); break;
        default: break;
    }
}

// The record's kind is not looked at: whatever arrives for a known sensor is sent on as an update
// of its three values.
void NativeApplication::handleSensorEvent() {
    auto it = system::Sensor::sensorByID.find(sensorEventInfo->id);
    if (it == system::Sensor::sensorByID.end()) return;
    Ref<system::Sensor> sensor = it->second;
    sensor->onUpdate->dispatch(sensorEventInfo->x, sensorEventInfo->y, sensorEventInfo->z);
}

}  // namespace plat::app::_internal

namespace plat::app::_internal {

void NativeApplication::registerClass() {
    rt::ClassBuilder<NativeApplication> b("plat._internal.backend.native.NativeApplication");
    // Creating by name needs an Application as the first argument; without one the result is null
    // and no loop or audio is started.
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
        auto app = a.size() > 0 ? a[0].as<app::Application>() : nullptr;
        return app ? rt::Ref<rt::Object>(rt::make<NativeApplication>(app.get())) : nullptr;
    });
    // A handler called by name processes whatever its record holds at that moment, so an event can
    // be replayed by filling the record's fields and then calling the handler.
    b.field("applicationEventInfo", &NativeApplication::applicationEventInfo)
        .field("clipboardEventInfo", &NativeApplication::clipboardEventInfo)
        .field("dropEventInfo", &NativeApplication::dropEventInfo)
        .field("gamepadEventInfo", &NativeApplication::gamepadEventInfo)
        .field("joystickEventInfo", &NativeApplication::joystickEventInfo)
        .field("keyEventInfo", &NativeApplication::keyEventInfo)
        .field("mouseEventInfo", &NativeApplication::mouseEventInfo)
        .field("renderEventInfo", &NativeApplication::renderEventInfo)
        .field("sensorEventInfo", &NativeApplication::sensorEventInfo)
        .field("textEventInfo", &NativeApplication::textEventInfo)
        .field("touchEventInfo", &NativeApplication::touchEventInfo)
        .field("windowEventInfo", &NativeApplication::windowEventInfo)
        .field("toggleFullscreen", &NativeApplication::toggleFullscreen)
        .method("exec", &NativeApplication::exec)
        .method("exit", &NativeApplication::exit)
        .method("updateTimer", &NativeApplication::updateTimer)
        .method("advanceTimer", &NativeApplication::advanceTimer)
        .method("handleApplicationEvent", &NativeApplication::handleApplicationEvent)
        .method("handleClipboardEvent", &NativeApplication::handleClipboardEvent)
        .method("handleDropEvent", &NativeApplication::handleDropEvent)
        .method("handleGamepadEvent", &NativeApplication::handleGamepadEvent)
        .method("handleJoystickEvent", &NativeApplication::handleJoystickEvent)
        .method("handleKeyEvent", &NativeApplication::handleKeyEvent)
        .method("handleMouseEvent", &NativeApplication::handleMouseEvent)
        .method("handleRenderEvent", &NativeApplication::handleRenderEvent)
        .method("handleSensorEvent", &NativeApplication::handleSensorEvent)
        .method("handleTextEvent", &NativeApplication::handleTextEvent)
        .method("handleTouchEvent", &NativeApplication::handleTouchEvent)
        .method("handleWindowEvent", &NativeApplication::handleWindowEvent);
}

}  // namespace plat::app::_internal
