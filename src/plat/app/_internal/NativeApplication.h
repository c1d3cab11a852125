#pragma once
// The application object's native back end: it owns the native loop, registers one handler and one
// record per kind of native event, and turns each event into dispatches of the application's, the
// windows' and the devices' signals.
#include <deque>
#include <map>

#include "plat/_internal/backend/native/EventInfo.h"
#include "plat/_internal/backend/native/SdlLoop.h"

namespace plat::app {
class Application;
}
namespace plat::ui {
class Touch;
class Window;
}

namespace plat::app::_internal {

namespace native = ::plat::_internal::backend::native;

class NativeApplication : public rt::Object {
public:
    explicit NativeApplication(app::Application* parent);
    ~NativeApplication() override;

    rt::Ref<native::ApplicationEventInfo> applicationEventInfo;
    rt::Ref<native::ClipboardEventInfo> clipboardEventInfo;
    std::map<int32_t, rt::Ref<ui::Touch>> currentTouches;
    rt::Ref<native::DropEventInfo> dropEventInfo;
    rt::Ref<native::GamepadEventInfo> gamepadEventInfo;
    rt::Ref<native::JoystickEventInfo> joystickEventInfo;
    rt::Ref<native::KeyEventInfo> keyEventInfo;
    rt::Ref<native::MouseEventInfo> mouseEventInfo;
    rt::Ref<native::RenderEventInfo> renderEventInfo;
    rt::Ref<native::SensorEventInfo> sensorEventInfo;
    rt::Ref<native::TextEventInfo> textEventInfo;
    rt::Ref<native::TouchEventInfo> touchEventInfo;
    std::deque<rt::Ref<ui::Touch>> unusedTouchesPool;  // first in, first out
    rt::Ref<native::WindowEventInfo> windowEventInfo;
    native::LoopHandle handle;
    int64_t pauseTimer = -1;
    app::Application* parent = nullptr;  // owns this back end
    bool toggleFullscreen = true;

    int32_t exec();
    // Hands every handler but the sensor one, each with its record, to the native loop (exec's first step).
    void registerHandlers_();
    void exit();
    void updateTimer();
    void advanceTimer();

    void handleApplicationEvent();
    void handleClipboardEvent();
    void handleDropEvent();
    void handleGamepadEvent();
    void handleJoystickEvent();
    void handleKeyEvent();
    void handleMouseEvent();
    void handleRenderEvent();
    void handleSensorEvent();
    void handleTextEvent();
    void handleTouchEvent();
    void handleWindowEvent();

    // Hooks for the audio manager, which lives outside this layer's reach: suspended on deactivation,
    // resumed on activation, shut down by exit(). Empty hooks do nothing.
    struct AudioHooks {
        std::function<void()> init, suspend, resume, shutdown;
    };
    static AudioHooks audio;

    static void registerClass();

private:
    ui::Window* windowFor(int32_t windowID) const;
};

}  // namespace plat::app::_internal
