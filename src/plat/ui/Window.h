#pragma once
// A native window: the attributes it was made with, a cached copy of its geometry and state, its render
// context and the signals through which the native loop reports what happens to it. Every request to the
// native library goes through the backend, a NativeWindow.
#include <optional>

#include "plat/app/EventTypes.h"
#include "plat/ui/MouseCursor.h"

namespace rt {
class Anon;
}
namespace plat::app {
class Application;
}
namespace plat::system {
class Display;
class DisplayMode;
}
namespace plat::ui::_internal {
class NativeWindow;
}
namespace plat::graphics {
class Image;
}

namespace plat::ui {

// A rectangle of window pixels, for readPixels and the text-input area.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class Window : public rt::Object {
public:
    Window(app::Application* application, rt::Ref<rt::Anon> attributes);
    ~Window() override;

    app::Application* application = nullptr;  // the owner outlives its windows' use
    rt::Ref<graphics::RenderContext> context;
    rt::Dynamic element;
    int32_t id = -1;

    rt::Ref<app::Event_Void_Void> onActivate;
    rt::Ref<app::Event_Void_Void> onClose;
    rt::Ref<app::Event_Void_Void> onDeactivate;
    rt::Ref<app::Event_String_Void> onDropFile;
    rt::Ref<app::Event_Void_Void> onEnter;
    rt::Ref<app::Event_Void_Void> onExpose;
    rt::Ref<app::Event_Void_Void> onFocusIn;
    rt::Ref<app::Event_Void_Void> onFocusOut;
    rt::Ref<app::Event_Void_Void> onFullscreen;
    rt::Ref<app::Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void> onKeyDown;
    rt::Ref<app::Event_plat_ui_KeyCode_plat_ui_KeyModifier_Void> onKeyUp;
    rt::Ref<app::Event_Void_Void> onLeave;
    rt::Ref<app::Event_Void_Void> onMaximize;
    rt::Ref<app::Event_Void_Void> onMinimize;
    rt::Ref<app::Event_Float_Float_plat_ui_MouseButton_Void> onMouseDown;
    rt::Ref<app::Event_Float_Float_Void> onMouseMove;
    rt::Ref<app::Event_Float_Float_Void> onMouseMoveRelative;
    rt::Ref<app::Event_Float_Float_Int_Void> onMouseUp;
    rt::Ref<app::Event_Float_Float_plat_ui_MouseWheelMode_Void> onMouseWheel;
    rt::Ref<app::Event_Float_Float_Void> onMove;
    rt::Ref<app::Event_plat_graphics_RenderContext_Void> onRender;
    rt::Ref<app::Event_Void_Void> onRenderContextLost;
    rt::Ref<app::Event_plat_graphics_RenderContext_Void> onRenderContextRestored;
    rt::Ref<app::Event_Int_Int_Void> onResize;
    rt::Ref<app::Event_Void_Void> onRestore;
    rt::Ref<app::Event_String_Int_Int_Void> onTextEdit;
    rt::Ref<app::Event_String_Void> onTextInput;

    rt::Dynamic parameters;
    rt::Dynamic stage;

    rt::Ref<rt::Anon> attributes_;
    rt::Ref<plat::ui::_internal::NativeWindow> backend_;
    bool borderless_ = false;
    bool fullscreen_ = false;
    int32_t height_ = 0;
    bool hidden_ = false;
    bool maximized_ = false;
    bool minimized_ = false;
    bool resizable_ = false;
    double scale_ = 1.0;
    rt::String title_ = "";
    int32_t width_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;

    bool get_borderless() const { return borderless_; }
    bool set_borderless(bool value);
    std::optional<MouseCursor> get_cursor() const;
    std::optional<MouseCursor> set_cursor(std::optional<MouseCursor> value);
    rt::Ref<system::Display> get_display() const;
    rt::Ref<system::DisplayMode> get_displayMode() const;
    rt::Ref<system::DisplayMode> set_displayMode(const rt::Ref<system::DisplayMode>& value);
    double get_frameRate() const;
    double set_frameRate(double value);
    bool get_fullscreen() const { return fullscreen_; }
    bool set_fullscreen(bool value);
    int32_t get_height() const { return height_; }
    int32_t set_height(int32_t value);
    bool get_hidden() const { return hidden_; }
    bool get_maximized() const { return maximized_; }
    bool set_maximized(bool value);
    bool get_minimized() const { return minimized_; }
    bool set_minimized(bool value);
    bool get_mouseLock() const;
    bool set_mouseLock(bool value);
    bool get_resizable() const { return resizable_; }
    bool set_resizable(bool value);
    double get_scale() const { return scale_; }
    bool get_textInputEnabled() const;
    bool set_textInputEnabled(bool value);
    rt::String get_title() const { return title_; }
    rt::String set_title(const rt::String& value);
    int32_t get_width() const { return width_; }
    int32_t set_width(int32_t value);
    int32_t get_x() const { return x_; }
    int32_t set_x(int32_t value);
    int32_t get_y() const { return y_; }
    int32_t set_y(int32_t value);

    void alert(const rt::String& message, const rt::String& title);
    void close();
    void focus();
    void move(int32_t x, int32_t y);
    // A new image of the window's pixels (RGBA32, rows top to bottom), or null.
    rt::Ref<graphics::Image> readPixels(const Rect* rect = nullptr);
    void resize(int32_t width, int32_t height);
    // The image's own pixels become the icon; null, an image without pixels or an empty one is ignored.
    void setIcon(graphics::Image* image);
    Rect setTextInputRect(const Rect& rect);
    void warpMouse(int32_t x, int32_t y);
    rt::String toString() const override;

    static void registerClass();
};

}  // namespace plat::ui
