/*
 * Passes window requests to the NativeWindow backend and keeps a cached copy of the state that
 * getters can answer without it. The setters follow two patterns: flags and the title store what
 * the backend returns, while position and size store what the caller asked for, with size held
 * back in full screen. Cursor, display, frame rate, mouse lock and text input are not cached here
 * and go to the backend on each access. The end of the code registers the class, where writing a
 * property runs its setter and a double-underscore field is the bare cache.
 */
#include "plat/ui/Window.h"

#include "plat/ui/_internal/NativeWindow.h"
#include "plat/app/Application.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/Display.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/GamepadMappings.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace plat::ui {

using rt::make;
using rt::Ref;

// The signals are made in the initializer list, so they exist before the body creates the backend
// and hands it this window.
Window::Window(app::Application* application, Ref<rt::Anon> attributes)
    : onActivate(make<app::Event_Void_Void>()),
      onClose(make<app::Event_Void_Void>()),
      onDeactivate(make<app::Event_Void_Void>()),
      onDropFile(make<app::Event_String_Void>()),
      onEnter(make<app::Event_Void_Void>()),
      onExpose(make<app::Event_Void_Void>()),
      onFocusIn(make<app::Event_Void_Void>()),
      onFocusOut(make<app::Event_Void_Void>()),
      onFullscreen(make<app::Event_Void_Void>()),
      onKeyDown(make<app::Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void>()),
      onKeyUp(make<app::Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void>()),
      onLeave(make<app::Event_Void_Void>()),
      onMaximize(make<app::Event_Void_Void>()),
      onMinimize(make<app::Event_Void_Void>()),
      onMouseDown(make<app::Event_Float_Float_plat_ui_MouseButton_Void>()),
      onMouseMove(make<app::Event_Float_Float_Void>()),
      onMouseMoveRelative(make<app::Event_Float_Float_Void>()),
      onMouseUp(make<app::Event_Float_Float_Int_Void>()),
      onMouseWheel(make<app::Event_Float_Float_plat_ui_MouseWheelMode_Void>()),
      onMove(make<app::Event_Float_Float_Void>()),
      onRender(make<app::Event_plat_graphics_RenderContext_Void>()),
      onRenderContextLost(make<app::Event_Void_Void>()),
      onRenderContextRestored(make<app::Event_plat_graphics_RenderContext_Void>()),
      onResize(make<app::Event_Int_Int_Void>()),
      onRestore(make<app::Event_Void_Void>()),
      onTextEdit(make<app::Event_String_Int_Int_Void>()),
      onTextInput(make<app::Event_String_Void>()) {
    this->application = application;
    // Null attributes are replaced by an empty object, so attributes_ can be used below without a
    // null check.
    attributes_ = attributes ? attributes : make<rt::Anon>();
    // Without a "parameters" entry the field keeps its default Dynamic.
    if (attributes_->has("parameters")) parameters = attributes_->get("parameters");
    // Created after application, attributes_ and parameters are set, because the backend receives
    // a pointer to this window and may read them.
    backend_ = make<plat::ui::_internal::NativeWindow>(this);
    // Runs for each window constructed, with the same table each time.
    Gamepad::addMappings(gamepadMappings());
}

Window::~Window() {
    // The context points back here; it may outlive the window in a listener's hands.
    if (context) context->window = nullptr;
}

// The cache takes the backend's answer, not the request: if true is asked for and the backend
// returns false, get_borderless reads false. Fullscreen, resizable and title work the same way.
bool Window::set_borderless(bool value) { return borderless_ = backend_->setBorderless(value); }
std::optional<MouseCursor> Window::get_cursor() const { return backend_->getCursor(); }
// std::nullopt is a valid value here and hides the pointer.
std::optional<MouseCursor> Window::set_cursor(std::optional<MouseCursor> value) { return backend_->setCursor(value); }
Ref<system::Display> Window::get_display() const { return backend_->getDisplay(); }
Ref<system::DisplayMode> Window::get_displayMode() const { return backend_->getDisplayMode(); }
Ref<system::DisplayMode> Window::set_displayMode(const Ref<system::DisplayMode>& value) {
    return backend_->setDisplayMode(value);
}
double Window::get_frameRate() const { return backend_->getFrameRate(); }
double Window::set_frameRate(double value) { return backend_->setFrameRate(value); }
// This flag also decides whether the size setters and resize may touch width_ and height_, so it
// has to follow what the backend reports.
bool Window::set_fullscreen(bool value) { return fullscreen_ = backend_->setFullscreen(value); }

// A full-screen window keeps the display's size: the native window takes a new size as the one to come
// back to when it leaves full screen, so the cache keeps the size it has. Everywhere else the cache takes the
// size asked for at once, and the native window's resize event corrects it if the window ends up otherwise.
int32_t Window::set_height(int32_t value) {
    // The backend takes both dimensions in one call, so the one that is not changing comes from
    // the cache.
    backend_->resize(width_, value);
    // With height_ at 1080 in full screen, set_height(600) returns 600 while get_height still
    // gives 1080; in a normal window get_height gives 600 at once.
    if (!fullscreen_) height_ = value;
    return value;
}

bool Window::set_maximized(bool value) {
    // Cleared whichever value is passed, so after this setter or set_minimized at most one of the
    // two flags is true.
    minimized_ = false;
    return maximized_ = backend_->setMaximized(value);
}

bool Window::set_minimized(bool value) {
    // The counterpart of set_maximized: the other flag is dropped first, then this one takes the
    // backend's answer.
    maximized_ = false;
    return minimized_ = backend_->setMinimized(value);
}

bool Window::get_mouseLock() const { return backend_->getMouseLock(); }
bool Window::set_mouseLock(bool value) { return backend_->setMouseLock(value); }
bool Window::set_resizable(bool value) { return resizable_ = backend_->setResizable(value); }
bool Window::get_textInputEnabled() const { return backend_->getTextInputEnabled(); }
bool Window::set_textInputEnabled(bool value) { return backend_->setTextInputEnabled(value); }
rt::String Window::set_title(const rt::String& value) { return title_ = backend_->setTitle(value); }

int32_t Window::set_width(int32_t value) {
    backend_->resize(value, height_);
    // Same rule as set_height: in full screen the cached width stays, and the caller still gets
    // back the value it passed.
    if (!fullscreen_) width_ = value;
    return value;
}

int32_t Window::set_x(int32_t value) {
    // The backend moves to a full position, so the cached y_ fills in the other half; a stale y_
    // would shift the window vertically as well.
    backend_->move(value, y_);
    // Unlike the size, the position is cached in full screen too, and without waiting for the
    // backend.
    return x_ = value;
}

int32_t Window::set_y(int32_t value) {
    backend_->move(x_, value);
    return y_ = value;
}

// alert, close and focus are plain requests: they change no cached state here.
void Window::alert(const rt::String& message, const rt::String& title) { backend_->alert(message, title); }
void Window::close() { backend_->close(); }
void Window::focus() { backend_->focus(); }

void Window::move(int32_t x, int32_t y) {
    // One backend call carries both coordinates, which avoids the intermediate position that set_x
    // followed by set_y would ask for.
    backend_->move(x, y);
    x_ = x;
    y_ = y;
}

// A null rect is passed on as it is; it is also the declared default.
Ref<graphics::Image> Window::readPixels(const Rect* rect) { return backend_->readPixels(rect); }

void Window::resize(int32_t width, int32_t height) {
    backend_->resize(width, height);
    // Checked after the backend has received the request, so a full-screen window still passes on
    // its new size. From 800 by 600 in a normal window, resize(1024, 768) caches 1024 and 768 at
    // once.
    if (fullscreen_) return;
    width_ = width;
    height_ = height;
}

void Window::setIcon(graphics::Image* image) {
    // The backend takes the image by reference, so a null pointer has to stop here.
    if (!image) return;
    backend_->setIcon(*image);
}

Rect Window::setTextInputRect(const Rect& rect) {
    backend_->setTextInputRect(rect);
    // Gives back the caller's rectangle, not one adjusted by the backend.
    return rect;
}

void Window::warpMouse(int32_t x, int32_t y) { backend_->warpMouse(x, y); }

rt::String Window::toString() const { return rt::String("[object Window]"); }

}  // namespace plat::ui

namespace plat::ui {

namespace {
// Turns a cursor into a runtime enum value by its number, so POINTER becomes index 4. The
// registered enum must therefore list its cases in the order of MouseCursor. A hidden pointer
// gives a default Dynamic, and so does a lookup made while the enum is not registered, so the name
// must match the registration exactly.
rt::Dynamic cursorValue(std::optional<MouseCursor> c) {
    const rt::EnumInfo* e = rt::Registry::findEnum("plat.ui.MouseCursor");
    if (!c || !e) return rt::Dynamic();
    return rt::Dynamic(rt::EnumValue{e, static_cast<int32_t>(*c)});
}
// The way back: index 9 becomes TEXT. A value that is not an enum, null included, gives
// std::nullopt, so assigning null to the cursor property hides the pointer.
std::optional<MouseCursor> cursorFrom(const rt::Dynamic& v) {
    if (!v.isEnum()) return std::nullopt;
    return static_cast<MouseCursor>(v.asEnum().index);
}
}  // namespace

void Window::registerClass() {
    // Kept in a named variable because the registration is spread over several statements.
    rt::ClassBuilder<Window> b("plat.ui.Window");
    b.constructor<app::Application*, rt::Ref<rt::Anon>>()
        .field("context", &Window::context)
        .field("element", &Window::element)
        .field("id", &Window::id)
        .field("onActivate", &Window::onActivate)
        .field("onClose", &Window::onClose)
        .field("onDeactivate", &Window::onDeactivate)
        .field("onDropFile", &Window::onDropFile)
        .field("onEnter", &Window::onEnter)
        .field("onExpose", &Window::onExpose)
        .field("onFocusIn", &Window::onFocusIn)
        .field("onFocusOut", &Window::onFocusOut)
        .field("onFullscreen", &Window::onFullscreen)
        .field("onKeyDown", &Window::onKeyDown)
        .field("onKeyUp", &Window::onKeyUp)
        .field("onLeave", &Window::onLeave)
        .field("onMaximize", &Window::onMaximize)
        .field("onMinimize", &Window::onMinimize)
        .field("onMouseDown", &Window::onMouseDown)
        .field("onMouseMove", &Window::onMouseMove)
        .field("onMouseMoveRelative", &Window::onMouseMoveRelative)
        .field("onMouseUp", &Window::onMouseUp)
        .field("onMouseWheel", &Window::onMouseWheel)
        .field("onMove", &Window::onMove)
        .field("onRender", &Window::onRender)
        .field("onRenderContextLost", &Window::onRenderContextLost)
        .field("onRenderContextRestored", &Window::onRenderContextRestored)
        .field("onResize", &Window::onResize)
        .field("onRestore", &Window::onRestore)
        .field("onTextEdit", &Window::onTextEdit)
        .field("onTextInput", &Window::onTextInput)
        .field("parameters", &Window::parameters)
        .field("stage", &Window::stage)
        .field("__attributes", &Window::attributes_)
        .field("__borderless", &Window::borderless_)
        .field("__fullscreen", &Window::fullscreen_)
        .field("__height", &Window::height_)
        .field("__hidden", &Window::hidden_)
        .field("__maximized", &Window::maximized_)
        .field("__minimized", &Window::minimized_)
        .field("__resizable", &Window::resizable_)
        .field("__scale", &Window::scale_)
        .field("__title", &Window::title_)
        .field("__width", &Window::width_)
        .field("__x", &Window::x_)
        .field("__y", &Window::y_);
    b.property("application", &Window::application, rt::listed);
    // The cursor goes through lambdas because its C++ type is an optional enum, while the runtime
    // side works with a Dynamic. The setter's result is dropped.
    b.property("cursor", [](Window& o) { return cursorValue(o.get_cursor()); },
               [](Window& o, const rt::Dynamic& v) { o.set_cursor(cursorFrom(v)); });
    // Properties go through the accessors: writing "width" resizes the native window, whereas the
    // "__width" field above refers straight to width_ and bypasses the backend. display, hidden
    // and scale are given a getter alone, so they have no setter to run.
    b.property("borderless", &Window::get_borderless, &Window::set_borderless)
        .property("display", &Window::get_display)
        .property("displayMode", &Window::get_displayMode, &Window::set_displayMode)
        .property("frameRate", &Window::get_frameRate, &Window::set_frameRate)
        .property("fullscreen", &Window::get_fullscreen, &Window::set_fullscreen)
        .property("height", &Window::get_height, &Window::set_height)
        .property("hidden", &Window::get_hidden)
        .property("maximized", &Window::get_maximized, &Window::set_maximized)
        .property("minimized", &Window::get_minimized, &Window::set_minimized)
        .property("mouseLock", &Window::get_mouseLock, &Window::set_mouseLock)
        .property("resizable", &Window::get_resizable, &Window::set_resizable)
        .property("scale", &Window::get_scale)
        .property("textInputEnabled", &Window::get_textInputEnabled, &Window::set_textInputEnabled)
        .property("title", &Window::get_title, &Window::set_title)
        .property("width", &Window::get_width, &Window::set_width)
        .property("x", &Window::get_x, &Window::set_x)
        .property("y", &Window::get_y, &Window::set_y)
        .method("alert", &Window::alert)
        .method("close", &Window::close)
        .method("focus", &Window::focus)
        .method("move", &Window::move)
        .method("resize", &Window::resize)
        .method("warpMouse", &Window::warpMouse);
}

}  // namespace plat::ui
