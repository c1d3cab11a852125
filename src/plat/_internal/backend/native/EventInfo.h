/*
 * Pairs a small enum with a plain mutable record for each native event source, the record's type
 * field telling which event its other fields describe. Defaulted constructor arguments let a
 * record be made blank and filled in later, field by field. Because the same record is written
 * again for the next event, code that needs the values for longer takes clone(), which passes the
 * current fields back through the constructor into a new object. Nothing here locks, so writing
 * and reading must not overlap across threads.
 */
#pragma once
// The event records: one preallocated record per kind of native event. The loop writes an event's fields
// into its kind's record and then calls the kind's handler, which reads them in place; listeners get
// plain values, never a record. By name, every field can be written (converted to its type) and read.
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::_internal::backend::native {

// What happened, per kind of record. The values are the ones the records carry by name.
enum class ApplicationEventKind : int32_t { UPDATE };
enum class ClipboardEventKind : int32_t { UPDATE };
enum class DropEventKind : int32_t { DROP_FILE };
// Same-named events differ in number between enums: BUTTON_DOWN is 1 here but 3 for joysticks, so
// a kind cannot be cast from one enum to the other.
enum class GamepadEventKind : int32_t { AXIS_MOVE, BUTTON_DOWN, BUTTON_UP, CONNECT, DISCONNECT };
enum class JoystickEventKind : int32_t {
    AXIS_MOVE, HAT_MOVE, TRACKBALL_MOVE, BUTTON_DOWN, BUTTON_UP, CONNECT, DISCONNECT
};
enum class KeyEventKind : int32_t { KEY_DOWN, KEY_UP };
enum class MouseEventKind : int32_t { MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_WHEEL };
enum class RenderEventKind : int32_t { RENDER, RENDER_CONTEXT_LOST, RENDER_CONTEXT_RESTORED };
enum class SensorEventKind : int32_t { ACCELEROMETER };
enum class TextEventKind : int32_t { TEXT_INPUT, TEXT_EDIT };
enum class TouchEventKind : int32_t { TOUCH_START, TOUCH_END, TOUCH_MOVE };
// Numbers follow position from ACTIVATE = 0 to RESTORE = 12, so a name inserted in the middle
// renumbers all those after it; RESIZE is 11 now.
enum class WindowEventKind : int32_t {
    ACTIVATE, CLOSE, DEACTIVATE, ENTER, EXPOSE, FOCUS_IN, FOCUS_OUT, LEAVE, MAXIMIZE, MINIMIZE, MOVE, RESIZE, RESTORE
};

class ApplicationEventInfo : public rt::Object {
public:
    // An empty {} kind is the enumerator with value 0, here UPDATE, so a record made without
    // arguments already carries a valid kind.
    explicit ApplicationEventInfo(ApplicationEventKind type = {}, int32_t deltaTime = 0)
        : deltaTime(deltaTime), type(type) {}
    int32_t deltaTime;
    ApplicationEventKind type;
    // The new object has its own fields, so later writes to this record do not reach it.
    rt::Ref<ApplicationEventInfo> clone() { return rt::make<ApplicationEventInfo>(type, deltaTime); }
};

class ClipboardEventInfo : public rt::Object {
public:
    explicit ClipboardEventInfo(ClipboardEventKind type = {}) : type(type) {}
    ClipboardEventKind type;
    rt::Ref<ClipboardEventInfo> clone() { return rt::make<ClipboardEventInfo>(type); }
};

class DropEventInfo : public rt::Object {
public:
    // Inside the initialiser's parentheses, file means the by-value parameter, which is moved into
    // the field of the same name.
    explicit DropEventInfo(DropEventKind type = {}, rt::String file = {}) : file(std::move(file)), type(type) {}
    rt::String file;
    DropEventKind type;
    rt::Ref<DropEventInfo> clone() { return rt::make<DropEventInfo>(type, file); }
};

class GamepadEventInfo : public rt::Object {
public:
    // Argument order is not field order, and the neighbouring integers swap without a compile
    // error: (BUTTON_DOWN, 2, 5) gives id 2, button 5 and leaves axis and axisValue at 0.
    explicit GamepadEventInfo(GamepadEventKind type = {}, int32_t id = 0, int32_t button = 0, int32_t axis = 0,
                              double axisValue = 0)
        : axis(axis), button(button), id(id), type(type), axisValue(axisValue) {}
    int32_t axis;
    int32_t button;
    int32_t id;
    GamepadEventKind type;
    double axisValue;
    rt::Ref<GamepadEventInfo> clone() { return rt::make<GamepadEventInfo>(type, id, button, axis, axisValue); }
};

class JoystickEventInfo : public rt::Object {
public:
    // Whole-number values go in eventValue and fractional ones in x and y; (HAT_MOVE, 1, 0, 4)
    // sets id 1, index 0 and eventValue 4, with x and y 0.
    explicit JoystickEventInfo(JoystickEventKind type = {}, int32_t id = 0, int32_t index = 0, int32_t eventValue = 0,
                               double x = 0, double y = 0)
        : id(id), index(index), type(type), eventValue(eventValue), x(x), y(y) {}
    int32_t id;
    int32_t index;
    JoystickEventKind type;
    int32_t eventValue;
    double x;
    double y;
    rt::Ref<JoystickEventInfo> clone() { return rt::make<JoystickEventInfo>(type, id, index, eventValue, x, y); }
};

class KeyEventInfo : public rt::Object {
public:
    // windowID comes before keyCode here although it is the last field; an integer passed for
    // keyCode widens silently, so a swapped pair may still compile.
    explicit KeyEventInfo(KeyEventKind type = {}, int32_t windowID = 0, double keyCode = 0, int32_t modifier = 0)
        : keyCode(keyCode), modifier(modifier), type(type), windowID(windowID) {}
    double keyCode;  // exact for every key code, which run up to 2^30 + 282
    int32_t modifier;
    KeyEventKind type;
    int32_t windowID;
    rt::Ref<KeyEventInfo> clone() { return rt::make<KeyEventInfo>(type, windowID, keyCode, modifier); }
};

class MouseEventInfo : public rt::Object {
public:
    // The position precedes the button and the movement follows it, so a caller that gives
    // movement must also pass a button, 0 if it has none to report.
    explicit MouseEventInfo(MouseEventKind type = {}, int32_t windowID = 0, double x = 0, double y = 0, int32_t button = 0,
                            double movementX = 0, double movementY = 0)
        : button(button), movementX(movementX), movementY(movementY), type(type), windowID(windowID), x(x), y(y) {}
    int32_t button;
    double movementX;
    double movementY;
    MouseEventKind type;
    int32_t windowID;
    double x;
    double y;
    // Arguments follow the constructor's order, not the fields'; a new field must be added in both
    // places or the copy falls back to its default.
    rt::Ref<MouseEventInfo> clone() {
        return rt::make<MouseEventInfo>(type, windowID, x, y, button, movementX, movementY);
    }
};

class RenderEventInfo : public rt::Object {
public:
    explicit RenderEventInfo(RenderEventKind type = {}) : type(type) {}
    RenderEventKind type;
    rt::Ref<RenderEventInfo> clone() { return rt::make<RenderEventInfo>(type); }
};

class SensorEventInfo : public rt::Object {
public:
    // The initialisers stand in declaration order, which is the order C++ runs them in whatever
    // the list says; keep the two aligned when adding a field.
    explicit SensorEventInfo(SensorEventKind type = {}, int32_t id = 0, double x = 0, double y = 0, double z = 0)
        : id(id), x(x), y(y), z(z), type(type) {}
    int32_t id;
    double x;
    double y;
    double z;
    SensorEventKind type;
    rt::Ref<SensorEventInfo> clone() { return rt::make<SensorEventInfo>(type, id, x, y, z); }
};

class TextEventInfo : public rt::Object {
public:
    // start comes before length, the reverse of the fields: (TEXT_EDIT, 1, text, 3, 2) means start
    // 3 and length 2.
    explicit TextEventInfo(TextEventKind type = {}, int32_t windowID = 0, rt::String text = {}, int32_t start = 0,
                           int32_t length = 0)
        : length(length), start(start), text(std::move(text)), type(type), windowID(windowID) {}
    int32_t id = 0;
    int32_t length;
    int32_t start;
    rt::String text;
    TextEventKind type;
    int32_t windowID;
    rt::Ref<TextEventInfo> clone() { return rt::make<TextEventInfo>(type, windowID, text, start, length); }
};

class TouchEventInfo : public rt::Object {
public:
    // The position comes straight after the kind and device comes last: (TOUCH_MOVE, 0.5, 0.25, 7)
    // gives x 0.5, y 0.25 and id 7, with the rest 0.
    explicit TouchEventInfo(TouchEventKind type = {}, double x = 0, double y = 0, int32_t id = 0, double dx = 0, double dy = 0,
                            double pressure = 0, int32_t device = 0)
        : device(device), dx(dx), dy(dy), id(id), pressure(pressure), type(type), x(x), y(y) {}
    int32_t device;
    double dx;
    double dy;
    int32_t id;
    double pressure;
    TouchEventKind type;
    double x;
    double y;
    rt::Ref<TouchEventInfo> clone() { return rt::make<TouchEventInfo>(type, x, y, id, dx, dy, pressure, device); }
};

class WindowEventInfo : public rt::Object {
public:
    // Size comes before position and width before height: (RESIZE, 1, 800, 600) describes window 1
    // at 800 by 600 and leaves x and y at 0.
    explicit WindowEventInfo(WindowEventKind type = {}, int32_t windowID = 0, int32_t width = 0, int32_t height = 0,
                             int32_t x = 0, int32_t y = 0)
        : height(height), type(type), width(width), windowID(windowID), x(x), y(y) {}
    int32_t height;
    WindowEventKind type;
    int32_t width;
    int32_t windowID;
    int32_t x;
    int32_t y;
    rt::Ref<WindowEventInfo> clone() { return rt::make<WindowEventInfo>(type, windowID, width, height, x, y); }
};

}  // namespace plat::_internal::backend::native
