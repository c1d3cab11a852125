#pragma once
// The back end of a plat::ui::Window: opens the native window from the window's attributes, builds its
// render context (GL ES or cairo) and carries out the window's requests, each with one native call or a
// short fixed sequence of them. A software window's pixels are wrapped in a cairo surface before each
// frame (render) and released at the flip (contextFlip); the surface is reused while its address and size
// stay the same.
#include <optional>
#include <vector>

#include "plat/_internal/backend/native/CairoSurface.h"
#include "plat/_internal/backend/native/SdlWindow.h"
#include "plat/ui/MouseCursor.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace rt {
class Anon;
}
namespace plat::ui {
class Window;
struct Rect;
}
namespace plat::graphics {
class Image;
}
namespace plat::graphics::cairo {
class Cairo;
}
namespace plat::system {
class Display;
class DisplayMode;
}

namespace plat::ui::_internal {

namespace native = ::plat::_internal::backend::native;

class NativeWindow : public rt::Object {
public:
    explicit NativeWindow(ui::Window* parent);
    ~NativeWindow() override;

    native::SdlWindowHandle handle;
    bool closing = false;
    std::optional<ui::MouseCursor> cursor = ui::MouseCursor::DEFAULT;
    rt::Ref<system::DisplayMode> displayMode;
    double frameRate = 60;
    bool mouseLock = false;
    ui::Window* parent = nullptr;  // owns this back end
    bool useHardware = false;
    std::optional<native::SurfaceLock> cacheLock;
    rt::Ref<plat::graphics::cairo::Cairo> cairo;
    native::CairoSurfaceHandle primarySurface;
    rt::Ref<rt::Anon> contextAttributes_;  // the filled context record the render context was made from

    void alert(const rt::String& message, const rt::String& title);
    void close();
    void contextFlip();
    void focus();
    std::optional<ui::MouseCursor> getCursor() const { return cursor; }
    rt::Ref<system::Display> getDisplay();
    rt::Ref<system::DisplayMode> getDisplayMode();
    double getFrameRate() { return frameRate; }
    bool getMouseLock();
    bool getTextInputEnabled();
    void move(int32_t x, int32_t y);
    // A new RGBA32 image of the pixels, rows top to bottom, or null.
    rt::Ref<graphics::Image> readPixels(const ui::Rect* rect);
    void render();
    void resize(int32_t width, int32_t height);
    bool setBorderless(bool value);
    std::optional<ui::MouseCursor> setCursor(std::optional<ui::MouseCursor> value);
    rt::Ref<system::DisplayMode> setDisplayMode(const rt::Ref<system::DisplayMode>& value);
    double setFrameRate(double value);
    bool setFullscreen(bool value);
    void setIcon(graphics::Image& image);
    bool setMaximized(bool value);
    bool setMinimized(bool value);
    bool setMouseLock(bool value);
    bool setResizable(bool value);
    bool setTextInputEnabled(bool value);
    void setTextInputRect(const ui::Rect& rect);
    rt::String setTitle(const rt::String& value);
    void warpMouse(int32_t x, int32_t y);

    // The flags that plat_window_create receives for these attributes; fills the context record's
    // defaults first (and returns it), as opening a window does.
    static int32_t windowFlags(const rt::Ref<rt::Anon>& attributes, rt::Ref<rt::Anon>& contextAttributes);
    // The native cursor code of a cursor (null hides the pointer).
    static int32_t cursorCode(std::optional<ui::MouseCursor> cursor);

    // With no render context (it was lost), builds one as at opening; used when the context is restored.
    void rebuildContext_();

    static void registerClass();

private:
    void buildContext();
    void releaseSurface_();
};

}  // namespace plat::ui::_internal
