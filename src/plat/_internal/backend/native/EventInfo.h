#pragma once
// The event records: one preallocated record per kind of native event. The loop writes an event's fields
// into its kind's record and then calls the kind's handler, which reads them in place; listeners get
// plain values, never a record. By name, every field can be written (converted to its type) and read.
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::_internal::backend::native {

class ApplicationEventInfo : public rt::Object {
public:
    explicit ApplicationEventInfo(int32_t type = 0, int32_t deltaTime = 0) : deltaTime(deltaTime), type(type) {}
    int32_t deltaTime;
    int32_t type;  // 0 UPDATE
    rt::Ref<ApplicationEventInfo> clone() { return rt::make<ApplicationEventInfo>(type, deltaTime); }
};

class ClipboardEventInfo : public rt::Object {
public:
    explicit ClipboardEventInfo(int32_t type = 0) : type(type) {}
    int32_t type;
    rt::Ref<ClipboardEventInfo> clone() { return rt::make<ClipboardEventInfo>(type); }
};

class DropEventInfo : public rt::Object {
public:
    explicit DropEventInfo(int32_t type = 0, rt::String file = {}) : file(std::move(file)), type(type) {}
    rt::String file;
    int32_t type;
    rt::Ref<DropEventInfo> clone() { return rt::make<DropEventInfo>(type, file); }
};

class GamepadEventInfo : public rt::Object {
public:
    explicit GamepadEventInfo(int32_t type = 0, int32_t id = 0, int32_t button = 0, int32_t axis = 0,
                              double axisValue = 0)
        : axis(axis), button(button), id(id), type(type), axisValue(axisValue) {}
    int32_t axis;
    int32_t button;
    int32_t id;
    int32_t type;  // 0 AXIS_MOVE, 1 BUTTON_DOWN, 2 BUTTON_UP, 3 CONNECT, 4 DISCONNECT
    double axisValue;
    rt::Ref<GamepadEventInfo> clone() { return rt::make<GamepadEventInfo>(type, id, button, axis, axisValue); }
};

class JoystickEventInfo : public rt::Object {
public:
    explicit JoystickEventInfo(int32_t type = 0, int32_t id = 0, int32_t index = 0, int32_t eventValue = 0,
                               double x = 0, double y = 0)
        : id(id), index(index), type(type), eventValue(eventValue), x(x), y(y) {}
    int32_t id;
    int32_t index;
    int32_t type;  // 0 AXIS_MOVE, 1 HAT_MOVE, 2 TRACKBALL_MOVE, 3 BUTTON_DOWN, 4 BUTTON_UP, 5 CONNECT, 6 DISCONNECT
    int32_t eventValue;
    double x;
    double y;
    rt::Ref<JoystickEventInfo> clone() { return rt::make<JoystickEventInfo>(type, id, index, eventValue, x, y); }
};

class KeyEventInfo : public rt::Object {
public:
    explicit KeyEventInfo(int32_t type = 0, int32_t windowID = 0, double keyCode = 0, int32_t modifier = 0)
        : keyCode(keyCode), modifier(modifier), type(type), windowID(windowID) {}
    double keyCode;  // exact for every key code, which run up to 2^30 + 282
    int32_t modifier;
    int32_t type;  // 0 KEY_DOWN, 1 KEY_UP
    int32_t windowID;
    rt::Ref<KeyEventInfo> clone() { return rt::make<KeyEventInfo>(type, windowID, keyCode, modifier); }
};

class MouseEventInfo : public rt::Object {
public:
    explicit MouseEventInfo(int32_t type = 0, int32_t windowID = 0, double x = 0, double y = 0, int32_t button = 0,
                            double movementX = 0, double movementY = 0)
        : button(button), movementX(movementX), movementY(movementY), type(type), windowID(windowID), x(x), y(y) {}
    int32_t button;
    double movementX;
    double movementY;
    int32_t type;  // 0 MOUSE_DOWN, 1 MOUSE_UP, 2 MOUSE_MOVE, 3 MOUSE_WHEEL
    int32_t windowID;
    double x;
    double y;
    rt::Ref<MouseEventInfo> clone() {
        return rt::make<MouseEventInfo>(type, windowID, x, y, button, movementX, movementY);
    }
};

class RenderEventInfo : public rt::Object {
public:
    explicit RenderEventInfo(int32_t type = 0) : type(type) {}
    int32_t type;  // 0 RENDER, 1 RENDER_CONTEXT_LOST, 2 RENDER_CONTEXT_RESTORED
    rt::Ref<RenderEventInfo> clone() { return rt::make<RenderEventInfo>(type); }
};

class SensorEventInfo : public rt::Object {
public:
    explicit SensorEventInfo(int32_t type = 0, int32_t id = 0, double x = 0, double y = 0, double z = 0)
        : id(id), x(x), y(y), z(z), type(type) {}
    int32_t id;
    double x;
    double y;
    double z;
    int32_t type;
    rt::Ref<SensorEventInfo> clone() { return rt::make<SensorEventInfo>(type, id, x, y, z); }
};

class TextEventInfo : public rt::Object {
public:
    explicit TextEventInfo(int32_t type = 0, int32_t windowID = 0, rt::String text = {}, int32_t start = 0,
                           int32_t length = 0)
        : length(length), start(start), text(std::move(text)), type(type), windowID(windowID) {}
    int32_t id = 0;
    int32_t length;
    int32_t start;
    rt::String text;
    int32_t type;  // 0 TEXT_INPUT, 1 TEXT_EDIT
    int32_t windowID;
    rt::Ref<TextEventInfo> clone() { return rt::make<TextEventInfo>(type, windowID, text, start, length); }
};

class TouchEventInfo : public rt::Object {
public:
    explicit TouchEventInfo(int32_t type = 0, double x = 0, double y = 0, int32_t id = 0, double dx = 0, double dy = 0,
                            double pressure = 0, int32_t device = 0)
        : device(device), dx(dx), dy(dy), id(id), pressure(pressure), type(type), x(x), y(y) {}
    int32_t device;
    double dx;
    double dy;
    int32_t id;
    double pressure;
    int32_t type;  // 0 TOUCH_START, 1 TOUCH_END, 2 TOUCH_MOVE
    double x;
    double y;
    rt::Ref<TouchEventInfo> clone() { return rt::make<TouchEventInfo>(type, x, y, id, dx, dy, pressure, device); }
};

class WindowEventInfo : public rt::Object {
public:
    explicit WindowEventInfo(int32_t type = 0, int32_t windowID = 0, int32_t width = 0, int32_t height = 0,
                             int32_t x = 0, int32_t y = 0)
        : height(height), type(type), width(width), windowID(windowID), x(x), y(y) {}
    int32_t height;
    int32_t type;
    int32_t width;
    int32_t windowID;
    int32_t x;
    int32_t y;
    rt::Ref<WindowEventInfo> clone() { return rt::make<WindowEventInfo>(type, windowID, width, height, x, y); }
};

}  // namespace plat::_internal::backend::native
