/*
 * Ties an application to its backend, modules, windows and input devices, and passes their signals
 * on to handlers that do nothing by default. The constructor registers the application as a module
 * of itself, which attaches it to its own update and exit signals and to the shared device and
 * touch signals. Windows enter through addWindow_, which records and wires them, and leave through
 * removeWindow_, which ends the program with the last one. exec hands control to the backend, and
 * the exit signal tells the backend to stop. Listeners hold the application weakly, so being
 * attached to a shared signal does not keep it alive.
 */
#include "plat/app/Application.h"

#include <algorithm>

#include "plat/app/_internal/NativeApplication.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/System.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Joystick.h"
#include "plat/ui/Touch.h"
#include "plat/ui/Window.h"
#include "plat/utils/Preloader.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::app {

using rt::bind;
using rt::Ref;

// The first application constructed, until exec() puts the running one here. This reference is a
// strong one and keeps the application alive.
Ref<Application> Application::current;

Application::Application()
    : onUpdate(rt::make<Event_Int_Void>()), onCreateWindow(rt::make<Event_plat_ui_Window_Void>()) {
    // A later application does not displace the first one here; only its exec() does.
    if (!current) current = Ref<Application>(this);
    backend_ = rt::make<plat::app::_internal::NativeApplication>(this);
    // The application is both the source of the signals and the listener here. onUpdate must
    // already exist, as a listener is added to it at once. During construction this call runs this
    // class's own version, even if a subclass has another.
    registerPlatModule_(this);
    // The preloader's own listener comes first on its progress; these two follow it and precede every
    // listener added later.
    preloader_ = rt::make<utils::Preloader>();
    preloader_->onProgress->add(bind(this, &Application::onPreloadProgress));
    preloader_->onComplete->add(bind(this, &Application::onPreloadComplete));
}

// Defaulted here, where the headers of the backend and the preloader are included and their types
// are complete.
Application::~Application() = default;

Ref<ui::Window> Application::get_window() { return window_; }

// `application` supplies the update and exit signals, while `this` is what listens. The gamepad,
// joystick and touch signals are static, so every registered application hears the same devices.
void Application::registerPlatModule_(Application* application) {
    application->onUpdate->add(bind(this, &Application::update));
    application->onExit->add(bind(this, &Application::onModuleExit), false, 0);
    // Added after onModuleExit with the same priority, so the application's own exit handler runs
    // before the backend is told to stop.
    application->onExit->add(bind(this, &Application::onModuleExit_), false, 0);
    // The registries may change while a connect step runs listeners; walk copies of their ids.
    std::vector<Ref<ui::Gamepad>> gamepads;
    // Devices connected before this point will not announce themselves again, so they are wired by
    // hand first, and the connect signal then covers the later ones. The copies hold references,
    // which keep each device alive while it is being wired.
    for (auto& [id, g] : ui::Gamepad::devices) gamepads.push_back(g);
    for (auto& g : gamepads) onGamepadConnect_(g);
    ui::Gamepad::onConnect->add(bind(this, &Application::onGamepadConnect_));
    std::vector<Ref<ui::Joystick>> joysticks;
    for (auto& [id, j] : ui::Joystick::devices) joysticks.push_back(j);
    for (auto& j : joysticks) onJoystickConnect_(j);
    ui::Joystick::onConnect->add(bind(this, &Application::onJoystickConnect_));
    ui::Touch::onCancel->add(bind(this, &Application::onTouchCancel));
    ui::Touch::onStart->add(bind(this, &Application::onTouchStart));
    ui::Touch::onMove->add(bind(this, &Application::onTouchMove));
    ui::Touch::onEnd->add(bind(this, &Application::onTouchEnd));
}

// Mirrors registerPlatModule_. Each removal builds a binding equal to the one that was added, so a
// listener added there needs its counterpart here with the same object and method. The listeners
// placed on single devices stay.
void Application::unregisterPlatModule_(Application* application) {
    application->onUpdate->remove(bind(this, &Application::update));
    application->onExit->remove(bind(this, &Application::onModuleExit_));
    application->onExit->remove(bind(this, &Application::onModuleExit));
    ui::Gamepad::onConnect->remove(bind(this, &Application::onGamepadConnect_));
    ui::Joystick::onConnect->remove(bind(this, &Application::onJoystickConnect_));
    ui::Touch::onCancel->remove(bind(this, &Application::onTouchCancel));
    ui::Touch::onStart->remove(bind(this, &Application::onTouchStart));
    ui::Touch::onMove->remove(bind(this, &Application::onTouchMove));
    ui::Touch::onEnd->remove(bind(this, &Application::onTouchEnd));
}

// Device listeners carry the device as their first argument; they are never removed, so they need no
// identity beyond their own, and hold the application weakly like every bound listener.
void Application::onGamepadConnect_(Ref<ui::Gamepad> gamepad) {
    if (!gamepad) return;
    rt::WeakRef<Application> self(this);
    // A plain pointer, because the listeners are stored in the gamepad's own signals: a counted
    // reference in them would make the gamepad keep itself alive. Each listener makes a counted
    // reference for the length of its call. Every call of this method adds a full set, so it must
    // run once for each device.
    ui::Gamepad* g = gamepad.get();
    gamepad->onAxisMove->add([self, g](int32_t axis, double value) {
        // A lock that fails means the application is gone, and the event is dropped.
        if (auto a = self.lock()) a->onGamepadAxisMove(Ref<ui::Gamepad>(g), axis, value);
    });
    gamepad->onButtonDown->add([self, g](int32_t button) {
        if (auto a = self.lock()) a->onGamepadButtonDown(Ref<ui::Gamepad>(g), button);
    });
    gamepad->onButtonUp->add([self, g](int32_t button) {
        if (auto a = self.lock()) a->onGamepadButtonUp(Ref<ui::Gamepad>(g), button);
    });
    gamepad->onDisconnect->add([self, g] {
        if (auto a = self.lock()) a->onGamepadDisconnect(Ref<ui::Gamepad>(g));
    });
}

void Application::onJoystickConnect_(Ref<ui::Joystick> joystick) {
    if (!joystick) return;
    rt::WeakRef<Application> self(this);
    // Held as a plain pointer for the same reason as the gamepad: the listeners belong to the
    // joystick itself.
    ui::Joystick* j = joystick.get();
    joystick->onAxisMove->add([self, j](int32_t axis, double value) {
        if (auto a = self.lock()) a->onJoystickAxisMove(Ref<ui::Joystick>(j), axis, value);
    });
    joystick->onButtonDown->add([self, j](int32_t button) {
        if (auto a = self.lock()) a->onJoystickButtonDown(Ref<ui::Joystick>(j), button);
    });
    joystick->onButtonUp->add([self, j](int32_t button) {
        if (auto a = self.lock()) a->onJoystickButtonUp(Ref<ui::Joystick>(j), button);
    });
    joystick->onDisconnect->add([self, j] {
        if (auto a = self.lock()) a->onJoystickDisconnect(Ref<ui::Joystick>(j));
    });
    // Hats and trackballs exist only on joysticks; the other four signals match those of a
    // gamepad.
    joystick->onHatMove->add([self, j](int32_t hat, int32_t position) {
        if (auto a = self.lock()) a->onJoystickHatMove(Ref<ui::Joystick>(j), hat, position);
    });
    joystick->onTrackballMove->add([self, j](int32_t ball, double x, double y) {
        if (auto a = self.lock()) a->onJoystickTrackballMove(Ref<ui::Joystick>(j), ball, x, y);
    });
}

// Modules may be added while the application runs; they attach at once.
void Application::addModule(IModule* module) {
    if (!module) rt::throwValue(rt::String("Null Object Reference: module"));
    // Registration comes first, so if it throws, both lists are left as they were.
    module->registerPlatModule_(this);
    modules.push_back(module);
    // Kept at the same index as the entry in `modules`, which holds only a plain pointer; this
    // reference is what keeps the module alive. It is null for a module that is not an rt::Object,
    // and then the caller must keep the module alive.
    moduleRefs_.push_back(Ref<rt::Object>(dynamic_cast<rt::Object*>(module)));
}

void Application::removeModule(IModule* module) {
    if (!module) return;
    // Done even for a module that is not in the list; the search comes afterwards.
    module->unregisterPlatModule_(this);
    auto it = std::find(modules.begin(), modules.end(), module);
    if (it == modules.end()) return;
    // Must come before the erase from `modules`, since the index is computed from `it`, which that
    // erase invalidates. This may release the last reference to the module, so `module` must not
    // be used from here on.
    moduleRefs_.erase(moduleRefs_.begin() + (it - modules.begin()));
    modules.erase(it);
}

Ref<ui::Window> Application::createWindow_(const Ref<rt::Anon>& attributes) {
    auto window = rt::make<ui::Window>(this, attributes);
    // An id of -1 marks a window that could not be created. It is dropped here and the caller gets
    // null.
    if (window->id == -1) return nullptr;
    return window;
}

Ref<ui::Window> Application::createWindow(const Ref<rt::Anon>& attributes) {
    Ref<ui::Window> window = createWindow_(attributes);
    // Ignores null, so a failed creation returns null without recording a window or raising
    // onCreateWindow.
    addWindow_(window);
    return window;
}

void Application::addWindow_(const Ref<ui::Window>& window) {
    if (!window) return;
    windows_.push_back(window);
    // The id must not change while the window is listed, since removeWindow_ looks the window up
    // by it.
    windowByID_[window->id] = window;
    ui::Window* w = window.get();
    // Last of the close listeners; the window is alive whenever its own signal calls this.
    rt::WeakRef<Application> self(this);
    // The window is captured as a plain pointer, because a counted reference inside its own signal
    // would keep it alive for good. The low priority lets the other close listeners run while the
    // window is still listed.
    window->onClose->add(
        [self, w] {
            if (auto a = self.lock()) a->onWindowClose_(Ref<ui::Window>(w));
        },
        false, -10000);
    // Only a window added while there is no main window takes that role and has its input, state
    // and render signals forwarded. Windows added next to it have just their close signal wired.
    // Once the main window is removed, the next window added takes its place; those already open
    // are not promoted.
    if (!window_) {
        window_ = window;
        w->onActivate->add(bind(this, &Application::onWindowActivate));
        w->onRenderContextLost->add(bind(this, &Application::onRenderContextLost));
        w->onRenderContextRestored->add(bind(this, &Application::onRenderContextRestored));
        w->onDeactivate->add(bind(this, &Application::onWindowDeactivate));
        w->onDropFile->add(bind(this, &Application::onWindowDropFile));
        w->onEnter->add(bind(this, &Application::onWindowEnter));
        w->onExpose->add(bind(this, &Application::onWindowExpose));
        w->onFocusIn->add(bind(this, &Application::onWindowFocusIn));
        w->onFocusOut->add(bind(this, &Application::onWindowFocusOut));
        w->onFullscreen->add(bind(this, &Application::onWindowFullscreen));
        w->onKeyDown->add(bind(this, &Application::onKeyDown));
        w->onKeyUp->add(bind(this, &Application::onKeyUp));
        w->onLeave->add(bind(this, &Application::onWindowLeave));
        w->onMinimize->add(bind(this, &Application::onWindowMinimize));
        w->onMouseDown->add(bind(this, &Application::onMouseDown));
        w->onMouseMove->add(bind(this, &Application::onMouseMove));
        w->onMouseMoveRelative->add(bind(this, &Application::onMouseMoveRelative));
        w->onMouseUp->add(bind(this, &Application::onMouseUp));
        w->onMouseWheel->add(bind(this, &Application::onMouseWheel));
        w->onMove->add(bind(this, &Application::onWindowMove));
        // Rendering is driven by the main window's signal, whereas update() follows the
        // application's own onUpdate.
        w->onRender->add(bind(this, &Application::render));
        w->onResize->add(bind(this, &Application::onWindowResize));
        w->onRestore->add(bind(this, &Application::onWindowRestore));
        w->onTextEdit->add(bind(this, &Application::onTextEdit));
        w->onTextInput->add(bind(this, &Application::onTextInput));
    }
    // Raised for each window, not just the main one, and last, so listeners find it already listed
    // and wired.
    onCreateWindow->dispatch(window);
}

void Application::removeWindow_(const Ref<ui::Window>& window) {
    if (!window) return;
    // The map decides whether the window is still ours: an unknown or already removed window is
    // ignored, which makes a second removal harmless.
    auto found = windowByID_.find(window->id);
    if (found == windowByID_.end()) return;
    // The lines below drop the application's own references; this one keeps the window alive until
    // close() has returned.
    Ref<ui::Window> keep = window;
    if (window_ == window) window_ = nullptr;
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it != windows_.end()) windows_.erase(it);
    windowByID_.erase(found);
    // Closing can raise the close signal and so lead back into this method. The id has already
    // been erased, so the inner call returns at the lookup instead of recursing.
    window->close();
    // Reached only after a real removal, so an application that has never had a window does not
    // exit here.
    if (windows_.empty()) system::System::exit(0);
}

// The path for a window that closes by itself; it shares the bookkeeping with an explicit removal.
void Application::onWindowClose_(const Ref<ui::Window>& window) { removeWindow_(window); }

// The exit code is not passed on to the backend.
void Application::onModuleExit_(int32_t) { backend_->exit(); }

int32_t Application::exec() {
    // Set before the backend takes over, so code that runs under it finds this application even if
    // another was constructed first.
    current = Ref<Application>(this);
    return backend_->exec();
}

// Handlers: every body is empty; subclasses and listeners of the same signals do the work.
void Application::onGamepadAxisMove(Ref<ui::Gamepad>, int32_t, double) {}
void Application::onGamepadButtonDown(Ref<ui::Gamepad>, int32_t) {}
void Application::onGamepadButtonUp(Ref<ui::Gamepad>, int32_t) {}
void Application::onGamepadConnect(Ref<ui::Gamepad>) {}
void Application::onGamepadDisconnect(Ref<ui::Gamepad>) {}
// The joystick handlers receive a counted reference made for the call, so the device stays alive
// until the handler returns.
void Application::onJoystickAxisMove(Ref<ui::Joystick>, int32_t, double) {}
void Application::onJoystickButtonDown(Ref<ui::Joystick>, int32_t) {}
void Application::onJoystickButtonUp(Ref<ui::Joystick>, int32_t) {}
void Application::onJoystickConnect(Ref<ui::Joystick>) {}
void Application::onJoystickDisconnect(Ref<ui::Joystick>) {}
void Application::onJoystickHatMove(Ref<ui::Joystick>, int32_t, int32_t) {}
void Application::onJoystickTrackballMove(Ref<ui::Joystick>, int32_t, double, double) {}
void Application::onKeyDown(int32_t, int32_t) {}
void Application::onKeyUp(int32_t, int32_t) {}
// Runs before the backend is told to stop, so a subclass can still use it here.
void Application::onModuleExit(int32_t) {}
void Application::onMouseDown(double, double, int32_t) {}
void Application::onMouseUp(double, double, int32_t) {}
void Application::onMouseMove(double, double) {}
void Application::onMouseMoveRelative(double, double) {}
void Application::onMouseWheel(double, double, ui::MouseWheelMode) {}
void Application::onPreloadComplete() {}
// Called after the preloader's own progress listener, as the constructor adds this one later.
void Application::onPreloadProgress(int32_t, int32_t) {}
void Application::onRenderContextLost() {}
void Application::onRenderContextRestored(Ref<graphics::RenderContext>) {}
void Application::onTextEdit(rt::String, int32_t, int32_t) {}
void Application::onTextInput(rt::String) {}
// The touch handlers are fed by static signals, not by a window, so they work whichever window is
// the main one.
void Application::onTouchCancel(Ref<ui::Touch>) {}
void Application::onTouchEnd(Ref<ui::Touch>) {}
void Application::onTouchMove(Ref<ui::Touch>) {}
void Application::onTouchStart(Ref<ui::Touch>) {}
void Application::onWindowActivate() {}
void Application::onWindowClose() {}
void Application::onWindowCreate() {}
void Application::onWindowDeactivate() {}
void Application::onWindowDropFile(rt::String) {}
void Application::onWindowEnter() {}
void Application::onWindowExpose() {}
void Application::onWindowFocusIn() {}
void Application::onWindowFocusOut() {}
void Application::onWindowFullscreen() {}
void Application::onWindowLeave() {}
void Application::onWindowMinimize() {}
void Application::onWindowMove(double, double) {}
void Application::onWindowResize(int32_t, int32_t) {}
void Application::onWindowRestore() {}
void Application::render(Ref<graphics::RenderContext>) {}
// Bound to onUpdate when the application registers itself, so a subclass need not add a listener
// of its own.
void Application::update(int32_t) {}

}  // namespace plat::app

namespace plat::app {

void Application::registerClass() {
    // Without this the static reference would keep the old application alive past a reset, and the
    // next one constructed would find the place taken and not become current.
    rt::Registry::addResetHook([] { current = nullptr; });
    // Module is named as the base class. The texts below are the names by which members are looked
    // up, so renaming a C++ member leaves them as they are; members with a trailing underscore are
    // listed with two leading ones.
    rt::ClassBuilder<Application, Module> b("plat.app.Application");
    b.constructor<>()
        .field("onUpdate", &Application::onUpdate)
        .field("onCreateWindow", &Application::onCreateWindow)
        .field("__backend", &Application::backend_)
        .field("__preloader", &Application::preloader_)
        .field("__window", &Application::window_)
        .staticField("current", &current);
    b.property("meta", &Application::meta, rt::listed);
    b.property("windows", &Application::get_windows);
    b.property("preloader", &Application::get_preloader)
        .property("window", &Application::get_window)
        .method("createWindow", &Application::createWindow)
        .method("exec", &Application::exec)
        .method("__addWindow", &Application::addWindow_)
        .method("__createWindow", &Application::createWindow_)
        .method("__removeWindow", &Application::removeWindow_)
        .method("__onWindowClose", &Application::onWindowClose_)
        .method("__onModuleExit", &Application::onModuleExit_)
        .method("__onGamepadConnect", &Application::onGamepadConnect_)
        .method("__onJoystickConnect", &Application::onJoystickConnect_)
        .method("onKeyDown", &Application::onKeyDown)
        .method("onKeyUp", &Application::onKeyUp)
        .method("onModuleExit", &Application::onModuleExit)
        .method("onMouseDown", &Application::onMouseDown)
        .method("onMouseUp", &Application::onMouseUp)
        .method("onMouseMove", &Application::onMouseMove)
        .method("onMouseMoveRelative", &Application::onMouseMoveRelative)
        .method("onPreloadComplete", &Application::onPreloadComplete)
        .method("onPreloadProgress", &Application::onPreloadProgress)
        .method("onRenderContextLost", &Application::onRenderContextLost)
        .method("onRenderContextRestored", &Application::onRenderContextRestored)
        .method("onTextEdit", &Application::onTextEdit)
        .method("onTextInput", &Application::onTextInput)
        .method("onWindowActivate", &Application::onWindowActivate)
        .method("onWindowClose", &Application::onWindowClose)
        .method("onWindowCreate", &Application::onWindowCreate)
        .method("onWindowDeactivate", &Application::onWindowDeactivate)
        .method("onWindowDropFile", &Application::onWindowDropFile)
        .method("onWindowEnter", &Application::onWindowEnter)
        .method("onWindowExpose", &Application::onWindowExpose)
        .method("onWindowFocusIn", &Application::onWindowFocusIn)
        .method("onWindowFocusOut", &Application::onWindowFocusOut)
        .method("onWindowFullscreen", &Application::onWindowFullscreen)
        .method("onWindowLeave", &Application::onWindowLeave)
        .method("onWindowMinimize", &Application::onWindowMinimize)
        .method("onWindowMove", &Application::onWindowMove)
        .method("onWindowResize", &Application::onWindowResize)
        .method("onWindowRestore", &Application::onWindowRestore)
        .method("render", &Application::render)
        .method("update", &Application::update);
}

}  // namespace plat::app
