#pragma once
// The application object: one per process, owner of the windows, the registered modules, the meta, the
// preloader and the native back end that runs the event loop. It publishes onUpdate, onCreateWindow and
// (from Module) onExit, and wires its own handler methods, which do nothing, to the window, device,
// touch and preload signals.
#include <map>
#include <vector>

#include "plat/app/Module.h"

namespace rt {
class Anon;
}
namespace plat::app::_internal {
class NativeApplication;
}
namespace plat::utils {
class Preloader;
}

namespace plat::app {

class Application : public Module {
public:
    Application();
    ~Application() override;

    // The running application object: the first one constructed, and whoever calls exec() later.
    static rt::Ref<Application> current;

    std::map<rt::String, rt::String> meta;
    std::vector<IModule*> modules;
    rt::Ref<Event_Int_Void> onUpdate;
    rt::Ref<Event_plat_ui_Window_Void> onCreateWindow;

    rt::Ref<plat::app::_internal::NativeApplication> backend_;
    rt::Ref<utils::Preloader> preloader_;              // loads the libraries queued before start-up
    rt::Ref<ui::Window> window_;                        // the main window, or null
    std::map<int32_t, rt::Ref<ui::Window>> windowByID_;
    std::vector<rt::Ref<ui::Window>> windows_;          // open windows, in the order they were added

    const rt::Ref<utils::Preloader>& get_preloader() const { return preloader_; }
    rt::Ref<ui::Window> get_window();
    const std::vector<rt::Ref<ui::Window>>& get_windows() const { return windows_; }

    // Must not be null; registers the module, then lists it.
    void addModule(IModule* module);
    // Null is ignored; unregisters the module, then drops its first occurrence.
    void removeModule(IModule* module);
    // The new window, or null when its native window could not be opened.
    virtual rt::Ref<ui::Window> createWindow(const rt::Ref<rt::Anon>& attributes);
    // Runs the native loop; returns its exit code after onExit was dispatched with it.
    int32_t exec();

    void registerPlatModule_(Application* application) override;
    void unregisterPlatModule_(Application* application) override;

    void addWindow_(const rt::Ref<ui::Window>& window);
    rt::Ref<ui::Window> createWindow_(const rt::Ref<rt::Anon>& attributes);
    void removeWindow_(const rt::Ref<ui::Window>& window);
    void onWindowClose_(const rt::Ref<ui::Window>& window);
    void onModuleExit_(int32_t code);
    void onGamepadConnect_(rt::Ref<ui::Gamepad> gamepad);
    void onJoystickConnect_(rt::Ref<ui::Joystick> joystick);

    // Handlers: the places where an application reacts; here each does nothing.
    void onGamepadAxisMove(rt::Ref<ui::Gamepad>, int32_t axis, double value);
    void onGamepadButtonDown(rt::Ref<ui::Gamepad>, int32_t button);
    void onGamepadButtonUp(rt::Ref<ui::Gamepad>, int32_t button);
    void onGamepadConnect(rt::Ref<ui::Gamepad>);
    void onGamepadDisconnect(rt::Ref<ui::Gamepad>);
    void onJoystickAxisMove(rt::Ref<ui::Joystick>, int32_t axis, double value);
    void onJoystickButtonDown(rt::Ref<ui::Joystick>, int32_t button);
    void onJoystickButtonUp(rt::Ref<ui::Joystick>, int32_t button);
    void onJoystickConnect(rt::Ref<ui::Joystick>);
    void onJoystickDisconnect(rt::Ref<ui::Joystick>);
    void onJoystickHatMove(rt::Ref<ui::Joystick>, int32_t hat, int32_t position);
    void onJoystickTrackballMove(rt::Ref<ui::Joystick>, int32_t trackball, double x, double y);
    void onKeyDown(int32_t keyCode, int32_t modifier);
    void onKeyUp(int32_t keyCode, int32_t modifier);
    void onModuleExit(int32_t code);
    void onMouseDown(double x, double y, int32_t button);
    void onMouseUp(double x, double y, int32_t button);
    void onMouseMove(double x, double y);
    void onMouseMoveRelative(double x, double y);
    void onMouseWheel(double deltaX, double deltaY, ui::MouseWheelMode deltaMode);
    void onPreloadComplete();
    void onPreloadProgress(int32_t loaded, int32_t total);
    void onRenderContextLost();
    void onRenderContextRestored(rt::Ref<graphics::RenderContext> context);
    void onTextEdit(rt::String text, int32_t start, int32_t length);
    void onTextInput(rt::String text);
    void onTouchCancel(rt::Ref<ui::Touch>);
    void onTouchEnd(rt::Ref<ui::Touch>);
    void onTouchMove(rt::Ref<ui::Touch>);
    void onTouchStart(rt::Ref<ui::Touch>);
    void onWindowActivate();
    void onWindowClose();
    void onWindowCreate();
    void onWindowDeactivate();
    void onWindowDropFile(rt::String file);
    void onWindowEnter();
    void onWindowExpose();
    void onWindowFocusIn();
    void onWindowFocusOut();
    void onWindowFullscreen();
    void onWindowLeave();
    void onWindowMinimize();
    void onWindowMove(double x, double y);
    void onWindowResize(int32_t width, int32_t height);
    void onWindowRestore();
    void render(rt::Ref<graphics::RenderContext> context);
    void update(int32_t deltaTime);

    static void registerClass();

private:
    std::vector<rt::Ref<rt::Object>> moduleRefs_;  // keeps the listed modules alive
};

}  // namespace plat::app
