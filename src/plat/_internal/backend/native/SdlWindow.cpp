// The window primitives of the application shell, over SDL2.
#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "plat/_internal/backend/native/Error.h"
#include "plat/_internal/backend/native/SdlWindow.h"
#include "plat/_internal/backend/native/SdlWindowState.h"

namespace plat::_internal::backend::native {

namespace {

// Gives null for an empty handle; the callers below still test the handle first, because they have
// their own answer for that case.
SDL_Window* sdl(const SdlWindowHandle& w) { return w ? w.get()->sdl : nullptr; }

// These attributes are global to SDL and are read when a window and its context are created, so
// they must be set before each attempt. The reset clears what an earlier attempt left. With
// `samplesAndAlpha` false, both extras are dropped whatever the flags say.
void setGlAttributes(int32_t flags, int major, bool samplesAndAlpha) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, samplesAndAlpha && (flags & kAlpha) ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, flags & kDepth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, flags & kStencil ? 8 : 0);
    // Four samples win when both sample flags are set. For example, kSamples2 with kAlpha asks for
    // 2 samples and 8 alpha bits on the first try, and for 0 of each on the plain retry.
    int samples = !samplesAndAlpha ? 0 : (flags & kSamples4) ? 4 : (flags & kSamples2) ? 2 : 0;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// Full screen here means a borderless window at the desktop's resolution, so opening one does not
// switch the monitor's mode.
Uint32 sdlFlags(int32_t flags) {
    Uint32 f = 0;
    if (flags & kFullscreen) f |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (flags & kBorderless) f |= SDL_WINDOW_BORDERLESS;
    if (flags & kResizable) f |= SDL_WINDOW_RESIZABLE;
    if (flags & kHighDpi) f |= SDL_WINDOW_ALLOW_HIGHDPI;
    f |= (flags & kHidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (flags & kMinimized) f |= SDL_WINDOW_MINIMIZED;
    if (flags & kMaximized) f |= SDL_WINDOW_MAXIMIZED;
    if (flags & kAlwaysOnTop) f |= SDL_WINDOW_ALWAYS_ON_TOP;
    return f;
}

// A GL window with its context from the loaded GL library, trying ES 3.0 then 2.0, each once more without
// samples and alpha. Null, with the last reason in `failure`, when none could be made.
SdlWindow* createGlWindow(int32_t w, int32_t h, int32_t flags, const std::string& title, std::string& failure) {
    // At most four attempts run, in this order: 3.0 with extras, 3.0 plain, 2.0 with extras, 2.0
    // plain. A newer version without the extras is thus preferred to an older one with them.
    for (int major : {3, 2}) {
        for (bool extras : {true, false}) {
            // Without samples or alpha in the flags, the plain attempt would repeat the same
            // attributes, so it is skipped.
            if (!extras && !(flags & (kSamples2 | kSamples4 | kAlpha))) continue;
            setGlAttributes(flags, major, extras);
            SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                                  sdlFlags(flags) | SDL_WINDOW_OPENGL);
            if (!window) {
                failure = SDL_GetError();
                continue;
            }
            SDL_GLContext context = SDL_GL_CreateContext(window);
            if (!context) {
                failure = SDL_GetError();
                // The window's pixel format was chosen from the attributes of this attempt, so the
                // next one needs a new window.
                SDL_DestroyWindow(window);
                continue;
            }
            // The swap interval belongs to the current context, which SDL_GL_CreateContext has
            // just made this one. The result is ignored: a driver that refuses it still leaves a
            // usable window.
            SDL_GL_SetSwapInterval(flags & kVsync ? 1 : 0);
            auto* w = new SdlWindow;
            w->sdl = window;
            w->gl = context;
            return w;
        }
    }
    return nullptr;
}

// A GL window with its context; null, with the reason in `failure`, when none could be made.
SdlWindow* createGl(int32_t w, int32_t h, int32_t flags, const std::string& title, std::string& failure) {
    // The GL library is loaded once for every attempt: when it does not load (no driver, a broken one),
    // no other context attributes can help. The window made keeps its own hold on it.
    setGlAttributes(flags, 3, true);
    // The attributes are set before this call because the ES profile can influence which GL
    // library SDL loads.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        failure = SDL_GetError();
        return nullptr;
    }
    SdlWindow* made = createGlWindow(w, h, flags, title, failure);
    // Balances the load above whether or not a window was made.
    SDL_GL_UnloadLibrary();
    return made;
}

// Tells whether 32-bit ARGB pixels can be written straight into the surface. SDL's RGB888 also
// takes 32 bits per pixel, with the top byte unused. Lock, unlock and the holds check must all use
// this same test, since it decides whether the caller draws into the surface or into the window's
// own buffer.
bool isArgb32(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

// The context goes before the window it was made for. A software window has no context, and its
// surface belongs to SDL, which frees it with the window.
void SdlWindowRelease::operator()(SdlWindow* window) const noexcept {
    if (window->gl) SDL_GL_DeleteContext(window->gl);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void plat_window_close(SdlWindowHandle& window) { window.reset(); }

// A GL failure is not fatal: the window is then made for software drawing, and the reason stays
// readable through plat_window_get_gl_failure. When a later GL attempt succeeds, the reasons of
// the earlier ones are dropped.
SdlWindowHandle plat_window_create(Loop* loop, int32_t width, int32_t height, int32_t flags, const std::string& title) {
    if (!loop || width <= 0 || height <= 0) return {};
    std::string glFailure;
    if (flags & kHardware) {
        if (SdlWindow* w = createGl(width, height, flags, title, glFailure)) return SdlWindowHandle(w);
        // Keeps the text non-empty, so that a window that fell back can be told from one that
        // never asked for GL.
        if (glFailure.empty()) glFailure = "no reason given";
    }
    // A window that draws in software presents in software. Left to itself, SDL shows the window surface
    // through a streaming texture of a GPU renderer, which loads the GL driver (its threads and memory) to
    // copy pixels that are already drawn. The hint is read when the first window surface is made; a value
    // set in the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, sdlFlags(flags));
    if (!window) {
        plat_set_error(SDL_GetError());
        return {};
    }
    auto* w = new SdlWindow;
    w->sdl = window;
    w->glFailure = std::move(glFailure);
    return SdlWindowHandle(w);
}

int32_t plat_window_get_id(const SdlWindowHandle& w) { return w ? static_cast<int32_t>(SDL_GetWindowID(sdl(w))) : -1; }

int32_t plat_window_get_width(const SdlWindowHandle& w) {
    int width = 0;
    if (w) SDL_GetWindowSize(sdl(w), &width, nullptr);
    return width;
}

int32_t plat_window_get_height(const SdlWindowHandle& w) {
    int height = 0;
    if (w) SDL_GetWindowSize(sdl(w), nullptr, &height);
    return height;
}

int32_t plat_window_get_x(const SdlWindowHandle& w) {
    int x = 0;
    if (w) SDL_GetWindowPosition(sdl(w), &x, nullptr);
    return x;
}

int32_t plat_window_get_y(const SdlWindowHandle& w) {
    int y = 0;
    if (w) SDL_GetWindowPosition(sdl(w), nullptr, &y);
    return y;
}

// Drawable pixels per window unit: a window 800 units wide with a 1600-pixel drawable gives 2.0.
// Software windows, and windows that report no size, give 1.0.
double plat_window_get_scale(const SdlWindowHandle& w) {
    if (!w || !w.get()->gl) return 1.0;
    int width = 0, drawable = 0;
    SDL_GetWindowSize(sdl(w), &width, nullptr);
    SDL_GL_GetDrawableSize(sdl(w), &drawable, nullptr);
    return width > 0 && drawable > 0 ? static_cast<double>(drawable) / width : 1.0;
}

std::string plat_window_get_context_type(const SdlWindowHandle& w) { return w && w.get()->gl ? "opengl" : "software"; }

std::string plat_window_get_gl_version(const SdlWindowHandle& w) {
    if (!w || !w.get()->gl) return {};
    // glGetString reads the current context, so this window's context is made current first, and
    // it stays current after the call.
    SDL_GL_MakeCurrent(sdl(w), w.get()->gl);
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "";
}

std::string plat_window_get_gl_failure(const SdlWindowHandle& w) { return w ? w.get()->glFailure : ""; }

void plat_window_alert(const SdlWindowHandle& w, const std::string& message, const std::string& title) {
    // A modal box would stall a headless run; the text goes to standard error instead.
    (void)w;
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_WARN, "%s: %s", title.c_str(), message.c_str());
}

void plat_window_focus(const SdlWindowHandle& w) {
    if (w) SDL_RaiseWindow(sdl(w));
}
void plat_window_move(const SdlWindowHandle& w, int32_t x, int32_t y) {
    if (w) SDL_SetWindowPosition(sdl(w), x, y);
}
void plat_window_resize(const SdlWindowHandle& w, int32_t width, int32_t height) {
    if (!w || width <= 0 || height <= 0) return;
    // In full screen the size is also remembered, so that plat_window_set_fullscreen can ask for
    // it again on the way out. The check above keeps zero and negative sizes from being
    // remembered.
    if (plat_window_get_fullscreen(w)) {
        w.get()->windowedWidth = width;
        w.get()->windowedHeight = height;
    }
    SDL_SetWindowSize(sdl(w), width, height);
}
void plat_window_warp_mouse(const SdlWindowHandle& w, int32_t x, int32_t y) {
    if (w) SDL_WarpMouseInWindow(sdl(w), x, y);
}
void plat_window_set_borderless(const SdlWindowHandle& w, bool value) {
    // SDL's switch is the opposite one: it asks whether the window has a border.
    if (w) SDL_SetWindowBordered(sdl(w), value ? SDL_FALSE : SDL_TRUE);
}
void plat_window_set_resizable(const SdlWindowHandle& w, bool value) {
    if (w) SDL_SetWindowResizable(sdl(w), value ? SDL_TRUE : SDL_FALSE);
}

// Returns the state read back from SDL, not the one asked for, so a refused change shows in the
// result.
bool plat_window_set_fullscreen(const SdlWindowHandle& w, bool value) {
    if (!w) return false;
    SDL_SetWindowFullscreen(sdl(w), value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    bool fullscreen = plat_window_get_fullscreen(w);
    // The window library keeps a size asked for while full screen as the one to come back to, but window
    // managers restore the size the window had before instead, and a window opened full screen had none:
    // the size is asked for again once the window is out.
    SdlWindow& win = *w.get();
    // A width above 0 marks a remembered size. It is used once and then cleared, so later switches
    // do not bring back an old size; if the window is still full screen, it is kept for the next
    // try.
    if (!fullscreen && win.windowedWidth > 0) {
        SDL_SetWindowSize(win.sdl, win.windowedWidth, win.windowedHeight);
        win.windowedWidth = win.windowedHeight = 0;
    }
    return fullscreen;
}

bool plat_window_set_maximized(const SdlWindowHandle& w, bool value) {
    if (!w) return false;
    // SDL has one restore call for both states, so passing false here also brings back a minimized
    // window, just as passing false to plat_window_set_minimized undoes maximizing.
    value ? SDL_MaximizeWindow(sdl(w)) : SDL_RestoreWindow(sdl(w));
    return plat_window_get_maximized(w);
}

bool plat_window_set_minimized(const SdlWindowHandle& w, bool value) {
    if (!w) return false;
    value ? SDL_MinimizeWindow(sdl(w)) : SDL_RestoreWindow(sdl(w));
    return plat_window_get_minimized(w);
}

bool plat_window_get_fullscreen(const SdlWindowHandle& w) {
    return w && (SDL_GetWindowFlags(sdl(w)) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}
bool plat_window_get_maximized(const SdlWindowHandle& w) {
    return w && (SDL_GetWindowFlags(sdl(w)) & SDL_WINDOW_MAXIMIZED) != 0;
}
bool plat_window_get_minimized(const SdlWindowHandle& w) {
    return w && (SDL_GetWindowFlags(sdl(w)) & SDL_WINDOW_MINIMIZED) != 0;
}

std::string plat_window_get_title(const SdlWindowHandle& w) { return w ? SDL_GetWindowTitle(sdl(w)) : ""; }
bool plat_window_get_borderless(const SdlWindowHandle& w) {
    return w && (SDL_GetWindowFlags(sdl(w)) & SDL_WINDOW_BORDERLESS) != 0;
}
bool plat_window_get_resizable(const SdlWindowHandle& w) {
    return w && (SDL_GetWindowFlags(sdl(w)) & SDL_WINDOW_RESIZABLE) != 0;
}

// Returns the title as SDL holds it. SDL takes a C string, so a title with a zero byte inside is
// cut there. An empty handle gives the argument back.
std::string plat_window_set_title(const SdlWindowHandle& w, const std::string& title) {
    if (!w) return title;
    SDL_SetWindowTitle(sdl(w), title.c_str());
    return SDL_GetWindowTitle(sdl(w));
}

// Codes 1 to 12 pick an entry of the table, and any other code hides the cursor. Code 5 reads
// index 4, the hand; codes 1 and 3 both give the arrow. SDL's cursor is shared by all windows, so
// the handle serves only as a guard.
void plat_window_set_cursor(const SdlWindowHandle& w, int32_t code) {
    if (!w) return;
    static constexpr SDL_SystemCursor kCursors[] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS,  SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_WAITARROW};
    if (code <= 0 || code > 12) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // System cursors are made once and kept: SDL_SetCursor keeps using the one set.
    static SDL_Cursor* made[12] = {};
    // A reference to the slot, so that the cursor made below is stored for later calls. If
    // creation fails, the slot stays null, the cursor set before remains and the next call tries
    // again.
    SDL_Cursor*& c = made[code - 1];
    if (!c) c = SDL_CreateSystemCursor(kCursors[code - 1]);
    if (c) SDL_SetCursor(c);
    // Undoes the hiding that an earlier out-of-range code may have caused.
    SDL_ShowCursor(SDL_ENABLE);
}

bool plat_window_get_mouse_lock(const SdlWindowHandle& w) { return w && SDL_GetRelativeMouseMode() == SDL_TRUE; }
// Relative mouse mode is one setting for the whole of SDL, not one per window; the handle only
// guards the call. The same holds for text input below.
void plat_window_set_mouse_lock(const SdlWindowHandle& w, bool value) {
    if (w) SDL_SetRelativeMouseMode(value ? SDL_TRUE : SDL_FALSE);
}
bool plat_window_get_text_input_enabled(const SdlWindowHandle& w) { return w && SDL_IsTextInputActive() == SDL_TRUE; }
void plat_window_set_text_input_enabled(const SdlWindowHandle& w, bool value) {
    if (!w) return;
    value ? SDL_StartTextInput() : SDL_StopTextInput();
}
void plat_window_set_text_input_rect(const SdlWindowHandle& w, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!w) return;
    SDL_Rect r{x, y, width, height};
    SDL_SetTextInputRect(&r);
}

void plat_window_set_icon(const SdlWindowHandle& w, int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    // Dividing the byte count avoids a product that could overflow. A 32 by 32 icon needs 4096
    // bytes: 4096 / 4 / 32 = 32 passes, while 4095 bytes give 31 and are refused.
    if (!w || width <= 0 || height <= 0 || rgba.size() / 4 / static_cast<size_t>(width) < static_cast<size_t>(height))
        return;
    // The surface borrows the caller's pixels without copying them. SDL_SetWindowIcon makes its
    // own copy, so both the surface and the vector may go afterwards. On a little-endian machine,
    // ABGR8888 means the bytes R, G, B, A in memory.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    if (!s) return;
    SDL_SetWindowIcon(sdl(w), s);
    SDL_FreeSurface(s);
}

int32_t plat_window_get_display(const SdlWindowHandle& w) { return w ? SDL_GetWindowDisplayIndex(sdl(w)) : -1; }

DisplayModeRecord plat_window_get_display_mode(const SdlWindowHandle& w) {
    SDL_DisplayMode m{};
    if (!w || SDL_GetWindowDisplayMode(sdl(w), &m) != 0) return {};
    return {m.w, m.h, static_cast<int32_t>(m.format), m.refresh_rate};
}

DisplayModeRecord plat_window_set_display_mode(const SdlWindowHandle& w, const DisplayModeRecord& mode) {
    if (!w) return {};
    // SDL's struct starts with the pixel format, while the record starts with the width, so the
    // order differs from the one in plat_window_get_display_mode.
    SDL_DisplayMode m{static_cast<Uint32>(mode.pixelFormat), mode.width, mode.height, mode.refreshRate, nullptr};
    SDL_SetWindowDisplayMode(sdl(w), &m);
    // Read back, because SDL may settle on a different mode from the one asked for.
    return plat_window_get_display_mode(w);
}

void plat_window_context_make_current(const SdlWindowHandle& w) {
    if (w && w.get()->gl) SDL_GL_MakeCurrent(sdl(w), w.get()->gl);
}

// Gives the caller memory for drawing one software frame; GL windows have none to give. Each lock
// is to be followed by plat_window_context_unlock and then plat_window_context_flip. The surface
// is asked for anew each time because SDL replaces it after a resize.
std::optional<SurfaceLock> plat_window_context_lock(const SdlWindowHandle& w) {
    if (!w || w.get()->gl) return std::nullopt;
    SdlWindow& win = *w.get();
    SDL_Surface* s = SDL_GetWindowSurface(win.sdl);
    if (!s) return std::nullopt;
    if (isArgb32(s)) {
        if (SDL_LockSurface(s) != 0) return std::nullopt;
        win.locked = s;
        // The pitch is the surface's own row length in bytes, which can exceed width * 4, so rows
        // must be stepped by it.
        return SurfaceLock{s->pixels, s->w, s->h, s->pitch};
    }
    // Another surface format: draw into our own buffer, converted into the surface at the flip.
    if (win.bufferWidth != s->w || win.bufferHeight != s->h) {
        // Only a new size clears the buffer; otherwise the last frame's pixels are still there at
        // the next lock.
        win.buffer.assign(static_cast<size_t>(s->w) * static_cast<size_t>(s->h), 0);
        win.bufferWidth = s->w;
        win.bufferHeight = s->h;
    }
    // The surface is only noted here, not locked in SDL; unlock locks it for the short time of the
    // conversion.
    win.locked = s;
    return SurfaceLock{win.buffer.data(), s->w, s->h, s->w * 4};
}

void plat_window_context_unlock(const SdlWindowHandle& w) {
    if (!w || !w.get()->locked) return;
    SdlWindow& win = *w.get();
    SDL_Surface* s = win.locked;
    // Cleared before the early returns, so that no path leaves the window marked as locked.
    win.locked = nullptr;
    if (isArgb32(s)) {
        SDL_UnlockSurface(s);
        return;
    }
    if (SDL_LockSurface(s) != 0) return;
    int width = std::min(s->w, win.bufferWidth), height = std::min(s->h, win.bufferHeight);
    // The drawn pixels reach the surface here, at the unlock; the flip then only shows the
    // surface.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, win.buffer.data(), win.bufferWidth * 4,
                      s->format->format, s->pixels, s->pitch);
    SDL_UnlockSurface(s);
}

// Tells whether an earlier lock still describes the memory a new lock would give. While a lock is
// held the answer is true at once, without asking SDL for the surface, which could replace the one
// being drawn to.
bool plat_window_context_holds(const SdlWindowHandle& w, const SurfaceLock& lock) {
    if (!w || w.get()->gl) return false;
    SdlWindow& win = *w.get();
    if (win.locked) return true;
    SDL_Surface* s = SDL_GetWindowSurface(win.sdl);
    if (!s) return false;
    if (isArgb32(s)) return s->pixels == lock.pixels && s->w == lock.width && s->h == lock.height;
    // Our own buffer changes only when a lock finds a new surface size.
    return win.buffer.data() == lock.pixels && win.bufferWidth == lock.width && win.bufferHeight == lock.height;
}

void plat_window_context_flip(const SdlWindowHandle& w) {
    if (!w) return;
    // SDL swaps only the window whose context is current, so plat_window_context_make_current has
    // to come first.
    if (w.get()->gl) SDL_GL_SwapWindow(sdl(w));
    else SDL_UpdateWindowSurface(sdl(w));
}

// Copies a rectangle of a software window as R, G, B, A bytes; without `rect`, the whole surface.
// The result has the size asked for even where the rectangle leaves the surface, and those pixels
// stay zero. `width` and `height` are written only on success.
std::optional<std::vector<uint8_t>> plat_window_read_pixels(const SdlWindowHandle& w, const PixelRect* rect,
                                                            int32_t& width, int32_t& height) {
    if (!w || w.get()->gl) return std::nullopt;
    // A locked surface is the frame being drawn: asking for the window's surface then could free it
    // under the lock (after a resize) while drawing still targets it.
    SDL_Surface* s = w.get()->locked ? w.get()->locked : SDL_GetWindowSurface(sdl(w));
    if (!s) return std::nullopt;
    PixelRect r = rect ? *rect : PixelRect{0, 0, s->w, s->h};
    if (r.width < 0 || r.height < 0 || static_cast<int64_t>(r.width) * r.height * 4 > 2147483647) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4, 0);
    int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
    // The edges are added in 64 bits, since x + width may not fit in 32.
    int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, s->w), y1 = std::min<int64_t>(int64_t{r.y} + r.height, s->h);
    // SDL counts nested locks, so reading during a frame leaves the caller's own lock in place.
    if (x1 > x0 && y1 > y0 && SDL_LockSurface(s) == 0) {
        const auto* src = static_cast<const uint8_t*>(s->pixels);
        for (int64_t y = y0; y < y1; ++y) {
            // Shifts each row by the part cut off. With x = -2 and width 4, x0 is 0 and x1 is 2,
            // so two pixels are written from byte 8 on and the first two stay zero.
            uint8_t* dst = out.data() + ((y - r.y) * r.width + (x0 - r.x)) * 4;
            SDL_ConvertPixels(static_cast<int>(x1 - x0), 1, s->format->format,
                              src + y * s->pitch + x0 * s->format->BytesPerPixel, s->pitch, SDL_PIXELFORMAT_ABGR8888,
                              dst, r.width * 4);
            // A surface without alpha reads as opaque.
            if (!s->format->Amask)
                for (int64_t x = 0; x < x1 - x0; ++x) dst[x * 4 + 3] = 255;
        }
        SDL_UnlockSurface(s);
    }
    width = r.width;
    height = r.height;
    return out;
}

}  // namespace plat::_internal::backend::native
