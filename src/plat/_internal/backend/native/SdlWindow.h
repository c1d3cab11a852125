#pragma once

#include "plat/_internal/backend/native/Handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat::_internal::backend::native {

struct SdlWindow;  // Opaque; defined in SdlWindowState.h for the back end's sources only.
struct Loop;

struct SdlWindowRelease {
    void operator()(SdlWindow* window) const noexcept;
};
using SdlWindowHandle = Handle<SdlWindow*, SdlWindowRelease>;

// Destroys the window now. Its GL context must be destroyed first.
void plat_window_close(SdlWindowHandle& window);

// Window flag bits, as the window attributes ask for them.
enum WindowFlag : int32_t {
    kFullscreen = 0x1,
    kBorderless = 0x2,
    kResizable = 0x4,
    kHardware = 0x8,
    kVsync = 0x10,
    kSamples2 = 0x20,
    kSamples4 = 0x40,
    kDepth = 0x200,
    kStencil = 0x400,
    kHighDpi = 0x800,
    kHidden = 0x1000,
    kMinimized = 0x2000,
    kMaximized = 0x4000,
    kAlwaysOnTop = 0x8000,
    kAlpha = 0x10000,
};

// Opens a window with its own render context: with kHardware an OpenGL ES context (3.0, else 2.0; retried
// once without samples and alpha), otherwise, or when no GL context can be made, a software surface.
// Empty when SDL refuses the window. A window opened full screen has the display's size from the start.
SdlWindowHandle plat_window_create(Loop* loop, int32_t width, int32_t height, int32_t flags, const std::string& title);

int32_t plat_window_get_id(const SdlWindowHandle& window);
int32_t plat_window_get_width(const SdlWindowHandle& window);
int32_t plat_window_get_height(const SdlWindowHandle& window);
int32_t plat_window_get_x(const SdlWindowHandle& window);
int32_t plat_window_get_y(const SdlWindowHandle& window);
double plat_window_get_scale(const SdlWindowHandle& window);
// "opengl" when the window has a GL context, else "software".
std::string plat_window_get_context_type(const SdlWindowHandle& window);
// The GL version string of the window's context, empty without one.
std::string plat_window_get_gl_version(const SdlWindowHandle& window);
// Why a window that asked for a GL context (kHardware) has none: the GL library's last reason. Empty for a
// window with its GL context and for one that asked for none.
std::string plat_window_get_gl_failure(const SdlWindowHandle& window);

void plat_window_alert(const SdlWindowHandle& window, const std::string& message, const std::string& title);
void plat_window_focus(const SdlWindowHandle& window);
void plat_window_move(const SdlWindowHandle& window, int32_t x, int32_t y);
// A full-screen window keeps the display's size; the size asked for is the one it has once it leaves full screen.
void plat_window_resize(const SdlWindowHandle& window, int32_t width, int32_t height);
void plat_window_warp_mouse(const SdlWindowHandle& window, int32_t x, int32_t y);
void plat_window_set_borderless(const SdlWindowHandle& window, bool value);
void plat_window_set_resizable(const SdlWindowHandle& window, bool value);
bool plat_window_set_fullscreen(const SdlWindowHandle& window, bool value);
bool plat_window_set_maximized(const SdlWindowHandle& window, bool value);
bool plat_window_set_minimized(const SdlWindowHandle& window, bool value);
bool plat_window_get_fullscreen(const SdlWindowHandle& window);
bool plat_window_get_maximized(const SdlWindowHandle& window);
bool plat_window_get_minimized(const SdlWindowHandle& window);
std::string plat_window_get_title(const SdlWindowHandle& window);
bool plat_window_get_borderless(const SdlWindowHandle& window);
bool plat_window_get_resizable(const SdlWindowHandle& window);
std::string plat_window_set_title(const SdlWindowHandle& window, const std::string& title);
void plat_window_set_cursor(const SdlWindowHandle& window, int32_t code);
bool plat_window_get_mouse_lock(const SdlWindowHandle& window);
void plat_window_set_mouse_lock(const SdlWindowHandle& window, bool value);
bool plat_window_get_text_input_enabled(const SdlWindowHandle& window);
void plat_window_set_text_input_enabled(const SdlWindowHandle& window, bool value);
void plat_window_set_text_input_rect(const SdlWindowHandle& window, int32_t x, int32_t y, int32_t w, int32_t h);
// Icon pixels as RGBA bytes, width * height * 4 of them.
void plat_window_set_icon(const SdlWindowHandle& window, int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
// Index of the display holding the window; negative when none.
int32_t plat_window_get_display(const SdlWindowHandle& window);

struct DisplayModeRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelFormat = 0;
    int32_t refreshRate = 0;
};
DisplayModeRecord plat_window_get_display_mode(const SdlWindowHandle& window);
DisplayModeRecord plat_window_set_display_mode(const SdlWindowHandle& window, const DisplayModeRecord& mode);

// The window's GL context becomes current (nothing for a software window).
void plat_window_context_make_current(const SdlWindowHandle& window);

// The software surface, locked for drawing: 32-bit premultiplied ARGB pixels, native-endian words.
struct SurfaceLock {
    void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};
std::optional<SurfaceLock> plat_window_context_lock(const SdlWindowHandle& window);
void plat_window_context_unlock(const SdlWindowHandle& window);
// Whether the pixels of `lock` are still the software surface's. Between frames, asking may make the window
// library replace a surface that a resize invalidated, freeing the old pixels: false then. A frame in
// progress keeps its locked surface, so it answers true.
bool plat_window_context_holds(const SdlWindowHandle& window, const SurfaceLock& lock);
// Shows the frame: swaps GL buffers, or copies the software surface to the screen.
void plat_window_context_flip(const SdlWindowHandle& window);

// The software surface's pixels as RGBA bytes, rows top to bottom, inside `x, y, width, height` (all of it
// without a rectangle; parts outside the surface read 0). Nothing without a surface or for a bad size.
// During a frame it reads the surface being drawn, which a resize cannot free before the flip.
struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
std::optional<std::vector<uint8_t>> plat_window_read_pixels(const SdlWindowHandle& window, const PixelRect* rect,
                                                            int32_t& width, int32_t& height);

}  // namespace plat::_internal::backend::native
