/*
 * Turns an attribute record into creation flags, opens the native window, copies the window's real
 * state into the parent and attaches a render context. From then on a frame is a render call, the
 * drawing and a contextFlip call. For a software window those calls share primarySurface and
 * cacheLock, which record the pixel block that the cairo object targets, and releaseSurface_
 * clears both when that block goes away so that the next render starts afresh. Requests to a
 * window without a handle make no window call and fall back on cached or passed-in values.
 */
#include "plat/ui/_internal/NativeWindow.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "plat/_internal/backend/native/Gl.h"
#include "plat/app/_internal/NativeApplication.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/app/Application.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/Display.h"
#include "plat/system/System.h"
#include "plat/ui/Window.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace plat::ui::_internal {

using namespace ::plat::_internal::backend::native;
using graphics::_internal::NativeOpenGLRenderContext;

using rt::Ref;

namespace {

// A flag key counts only when present and true.
bool flag(const rt::Anon& record, std::string_view key) {
    // A number such as 1 does not count here, unlike the context keys in windowFlags, which go
    // through toBool.
    rt::Dynamic v = record.get(key);
    return v.isBool() && v.asBool();
}

// Tests for presence, not for null: a key explicitly set to null keeps its null, which is why
// windowFlags still checks antialiasing and colorDepth for null after the defaults are in.
void setDefault(rt::Anon& record, const char* key, rt::Dynamic value) {
    if (!record.has(key)) record.set(rt::String(key), std::move(value));
}

// Follows window, application and back end, giving null at the first missing link. The pointer is
// borrowed from the application's back end and must not be kept beyond it.
Loop* loopOf(ui::Window* window) {
    if (!window || !window->application || !window->application->backend_) return nullptr;
    return window->application->backend_->handle.get();
}

// A window size from the attributes: absent, null, not finite or below 1 opens at the default.
int32_t sizeOf(const rt::Anon& attributes, std::string_view key, int32_t fallback) {
    // A fraction is cut off, so 640.9 opens at 640, while 0.5 is below 1 and gives the fallback.
    rt::Dynamic v = attributes.get(key);
    if (!v.isNumber()) return fallback;
    double d = v.toNumber();
    if (!std::isfinite(d) || d < 1) return fallback;
    // The cap comes before the cast because converting a double outside the int32 range is
    // undefined: 3e9 becomes 2147483647.
    return d >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(d);
}

// Writes into the existing object instead of making a new one, so whoever holds the window's
// display mode sees the new values.
void readMode(system::DisplayMode& into, const DisplayModeRecord& r) {
    into.width = r.width;
    into.height = r.height;
    into.pixelFormat = r.pixelFormat;
    into.refreshRate = r.refreshRate;
}

}  // namespace

int32_t NativeWindow::windowFlags(const Ref<rt::Anon>& attributes, Ref<rt::Anon>& contextAttributes) {
    rt::Dynamic ctx = attributes->get("context");
    // The caller's own context record is used when there is one, so the defaults below are written
    // into it; a missing key or a value that is not a record gets a fresh one.
    contextAttributes = attributes->has("context") && ctx.asAnon() ? Ref<rt::Anon>(ctx.asAnon()) : rt::make<rt::Anon>();
    rt::Anon& c = *contextAttributes;
    setDefault(c, "antialiasing", 0);
    setDefault(c, "background", 0);
    setDefault(c, "colorDepth", 24);
    setDefault(c, "depth", true);
    setDefault(c, "hardware", true);
    setDefault(c, "stencil", true);
    setDefault(c, "vsync", false);
    // Runs after the defaults and overrides even an explicit hardware = true, so that a request
    // for cairo never sets kHardware below.
    if (c.has("type") && c.get("type").asString() == "cairo") c.set("hardware", false);

    const rt::Anon& a = *attributes;
    int32_t flags = 0;
    if (flag(a, "fullscreen")) flags |= kFullscreen;
    if (flag(a, "borderless")) flags |= kBorderless;
    if (flag(a, "resizable")) flags |= kResizable;
    if (c.get("hardware").toBool()) flags |= kHardware;
    if (c.get("vsync").toBool()) flags |= kVsync;
    rt::Dynamic aa = c.get("antialiasing");
    // The sample flags add up: 4 or more sets both, 2 or 3 sets only kSamples2, and 0 or 1 sets
    // neither.
    if (!aa.isNull() && aa.toNumber() >= 2) flags |= kSamples2;
    if (!aa.isNull() && aa.toNumber() >= 4) flags |= kSamples4;
    if (c.get("depth").toBool()) flags |= kDepth;
    if (c.get("stencil").toBool()) flags |= kStencil;
    if (flag(a, "allowHighDPI")) flags |= kHighDpi;
    if (flag(a, "hidden")) flags |= kHidden;
    if (flag(a, "minimized")) flags |= kMinimized;
    if (flag(a, "maximized")) flags |= kMaximized;
    if (flag(a, "alwaysOnTop")) flags |= kAlwaysOnTop;
    // Only exactly 32 asks for alpha; the default of 24 does not.
    rt::Dynamic depth = c.get("colorDepth");
    if (!depth.isNull() && depth.toNumber() == 32) flags |= kAlpha;
    return flags;
}

int32_t NativeWindow::cursorCode(std::optional<ui::MouseCursor> cursor) {
    if (!cursor) return 0;
    switch (*cursor) {
        case ui::MouseCursor::ARROW: return 1;
        case ui::MouseCursor::CROSSHAIR: return 2;
        case ui::MouseCursor::DEFAULT: return 3;
        case ui::MouseCursor::MOVE: return 4;
        case ui::MouseCursor::POINTER: return 5;
        case ui::MouseCursor::RESIZE_NESW: return 6;
        case ui::MouseCursor::RESIZE_NS: return 7;
        case ui::MouseCursor::RESIZE_NWSE: return 8;
        case ui::MouseCursor::RESIZE_WE: return 9;
        case ui::MouseCursor::TEXT: return 10;
        case ui::MouseCursor::WAIT: return 11;
        case ui::MouseCursor::WAIT_ARROW: return 12;
        // A custom cursor has no code of its own and shares the 3 of DEFAULT.
        case ui::MouseCursor::CUSTOM: return 3;
    }
    // Reached only by a value outside the listed enumerators, which then shows as the default
    // cursor.
    return 3;
}

// The order matters: the flags fill the context record, the window is opened with them, the parent
// takes over the window's state, and only then can the render context be built from the handle and
// the record.
NativeWindow::NativeWindow(ui::Window* parent) : displayMode(rt::make<system::DisplayMode>(0, 0, 0, 0)), parent(parent) {
    Ref<rt::Anon> attributes = parent->attributes_;
    Ref<rt::Anon> contextAttributes;
    int32_t flags = windowFlags(attributes, contextAttributes);
    // The fallback title depends on the key alone, so an empty title that was given stays empty.
    rt::String title = attributes->has("title") ? attributes->get("title").asString() : rt::String("Application");
    int32_t width = sizeOf(*attributes, "width", 800);
    int32_t height = sizeOf(*attributes, "height", 600);

    handle = plat_window_create(loopOf(parent), width, height, flags, title.str());
    // Size, position and scale are read back because the window may open with values other than
    // those asked for. Without a handle the parent keeps the values it had.
    if (handle) {
        parent->width_ = plat_window_get_width(handle);
        parent->height_ = plat_window_get_height(handle);
        parent->x_ = plat_window_get_x(handle);
        parent->y_ = plat_window_get_y(handle);
        // Hidden is taken from the request, while the neighbouring fields are queried from the
        // window.
        parent->hidden_ = flag(*attributes, "hidden");
        parent->id = plat_window_get_id(handle);
        parent->scale_ = plat_window_get_scale(handle);
        // The caches start from the window as it opened, not from blank values.
        parent->title_ = rt::String(plat_window_get_title(handle));
        parent->borderless_ = plat_window_get_borderless(handle);
        parent->resizable_ = plat_window_get_resizable(handle);
        // A window opened full screen is full screen from the start, with the display's size: a later
        // resize, or the Alt+Return toggle, acts on it as on a window made full screen later.
        parent->fullscreen_ = plat_window_get_fullscreen(handle);
        parent->maximized_ = plat_window_get_maximized(handle);
        parent->minimized_ = plat_window_get_minimized(handle);
    }
    // Must be stored before buildContext, which writes the chosen type into this record.
    contextAttributes_ = contextAttributes;
    buildContext();

    rt::Dynamic rate = attributes->get("frameRate");
    // The default of 60 applies only when the key is missing. The rate is handed to the
    // application's loop, not to this window, and is remembered in frameRate even when no window
    // opened.
    double frames = attributes->has("frameRate") ? rate.toNumber() : 60.0;
    if (handle) plat_application_set_frame_rate(loopOf(parent), frames);
    frameRate = frames;
}

NativeWindow::~NativeWindow() {
    // The native window and its pixels go with this back end; the render context, and the drawing
    // object in it, may live on in other hands.
    releaseSurface_();
}

// Stops the drawing object drawing into the surface's pixels, which are about to go (or went); the
// next frame that finds a surface points it at the new pixels.
void NativeWindow::releaseSurface_() {
    // The drawing object lets go first, while the surface it draws on still exists. The Cairo
    // object itself is kept, so render can point it at a new surface, and the cleared cacheLock
    // makes sure that render does not take the old surface for a match.
    if (cairo) cairo->dispose();
    primarySurface.reset();
    cacheLock.reset();
}

// Builds the render context as at opening: GL when the window has a GL context, else cairo.
void NativeWindow::buildContext() {
    auto context = rt::make<plat::graphics::RenderContext>();
    // A weak reference, so a render context that is held elsewhere does not keep the window alive.
    context->window = rt::WeakRef<ui::Window>(parent);
    if (handle && plat_window_get_context_type(handle) == "opengl") {
        auto gl = rt::make<NativeOpenGLRenderContext>(plat_window_get_gl_version(handle));
        useHardware = true;
        // One GL object serves under several names. An "opengles" context of version 3 or higher
        // also fills gles3 and webgl2; for an "opengl" context those two stay unset whatever its
        // version.
        context->gl = context->gles2 = context->webgl = gl;
        context->type = gl->type;
        context->version = rt::String(rt::num::toText(gl->version));
        if (gl->type == "opengles" && gl->version >= 3) context->gles3 = context->webgl2 = gl;
        // The first GL context becomes the current one; a window opened later does not take its
        // place here.
        if (!NativeOpenGLRenderContext::current) NativeOpenGLRenderContext::current = gl;
    } else {
        // Has to be false before the render call below, which returns without making a surface
        // while useHardware is true.
        useHardware = false;
        if (handle) {
            // An empty text means there is no failure to report, and the software path is then
            // taken without a warning.
            std::string failure = plat_window_get_gl_failure(handle);
            if (!failure.empty())
                utils::Log::warn(rt::String("No GL context could be made (" + failure +
                                            "): drawing with the software renderer"));
        }
        // On a rebuild a cairo object may already exist. If its surface still matches the locked
        // pixels, render returns early without touching the context, so the object has to be
        // handed over here.
        context->cairo = cairo;
        context->type = "cairo";
        context->version = "";
        // Set before render because render stores a newly made cairo object in parent->context.
        parent->context = context;
        render();  // makes the first surface and cairo context
        context->type = "cairo";
    }
    // Records the type actually in use, so a window that asked for GL but fell back to software
    // reads "cairo" here.
    contextAttributes_->set("type", context->type);
    context->attributes = contextAttributes_;
    parent->context = context;
}

void NativeWindow::rebuildContext_() {
    // Does nothing while the parent still has a context, so a repeated call cannot replace one in
    // use.
    if (!parent->context) buildContext();
}

void NativeWindow::alert(const rt::String& message, const rt::String& title) {
    if (handle) plat_window_alert(handle, message.str(), title.str());
}

void NativeWindow::close() {
    // A listener of onClose may call close again; this stops the second call from dispatching the
    // event anew. After a completed close the flag stays set, so later calls do nothing either.
    if (closing) return;
    closing = true;
    // The parent owns this object, and a listener may drop the last other reference to it. This
    // one keeps both alive until the method ends.
    Ref<ui::Window> keep(parent);
    parent->onClose->dispatch();
    if (parent->onClose->canceled) {
        // A cancelled close leaves the window open, so the flag is cleared to let a later attempt
        // through.
        closing = false;
        return;
    }
    if (handle) {
        // The render context may outlive the window: its drawing object must not keep drawing into
        // the window's pixels once they are freed.
        releaseSurface_();
        cairo = nullptr;
        plat_window_close(handle);
    }
}

void NativeWindow::contextFlip() {
    if (!handle) return;
    if (!useHardware) {
        // Finishes pending cairo drawing while the pixels are still locked; only then are they
        // unlocked and shown. The unlock pairs with the lock taken in render, and a GL window
        // needs only the flip.
        if (cairo) plat_cairo_surface_flush(primarySurface);
        plat_window_context_unlock(handle);
    }
    plat_window_context_flip(handle);
}

void NativeWindow::focus() {
    if (handle) plat_window_focus(handle);
}

Ref<system::Display> NativeWindow::getDisplay() {
    if (!handle) return nullptr;
    int32_t index = plat_window_get_display(handle);
    // A negative index stands for no display and gives null.
    return index > -1 ? system::System::getDisplay(index) : nullptr;
}

Ref<system::DisplayMode> NativeWindow::getDisplayMode() {
    // Refreshes the one shared object in place; without a handle the last known mode is returned.
    if (handle) readMode(*displayMode, plat_window_get_display_mode(handle));
    return displayMode;
}

bool NativeWindow::getMouseLock() {
    // The answer is also stored, since setMouseLock compares against it to decide whether a native
    // call is needed.
    if (handle) mouseLock = plat_window_get_mouse_lock(handle);
    return mouseLock;
}

bool NativeWindow::getTextInputEnabled() { return handle ? plat_window_get_text_input_enabled(handle) : false; }

void NativeWindow::move(int32_t x, int32_t y) {
    if (handle) plat_window_move(handle, x, y);
}

void NativeWindow::render() {
    if (!handle) return;
    // Done for both kinds of window, before the split: GL drawing goes to whichever context is
    // current.
    plat_window_context_make_current(handle);
    if (useHardware) return;
    std::optional<SurfaceLock> lock = plat_window_context_lock(handle);
    if (lock) {
        // Same address and same size mean that the existing surface still describes these pixels.
        // Keeping it spares the cairo object a rebuild on each frame; only the new lock is stored.
        if (cacheLock && cacheLock->pixels == lock->pixels && cacheLock->width == lock->width &&
            cacheLock->height == lock->height && cairo) {
            cacheLock = lock;
            return;
        }
        // Reached on the first frame, after releaseSurface_, and when the pixels have moved or
        // changed size. The surface uses the locked memory directly, with the lock's pitch as the
        // distance between rows.
        primarySurface = plat_cairo_image_surface_create_for_data(lock->pixels, lock->width, lock->height, lock->pitch);
        // An existing Cairo object is redirected instead of replaced, so references held by
        // drawing code stay valid across a resize.
        if (!cairo) cairo = rt::make<plat::graphics::cairo::Cairo>(primarySurface);
        else cairo->recreate(primarySurface);
        if (parent->context) parent->context->cairo = cairo;
    }
    // A failed lock is stored too, as an empty value, so the next successful one cannot match and
    // builds a new surface.
    cacheLock = lock;
}

void NativeWindow::resize(int32_t width, int32_t height) {
    if (handle) plat_window_resize(handle, width, height);
}

bool NativeWindow::setBorderless(bool value) {
    // parent->borderless_ is not changed here, and setResizable relies on it to put the frame
    // back.
    if (handle) plat_window_set_borderless(handle, value);
    return value;
}

std::optional<ui::MouseCursor> NativeWindow::setCursor(std::optional<ui::MouseCursor> value) {
    // The cached value starts as DEFAULT, so setting DEFAULT on a new window makes no native call.
    // Null is a value of its own here: going from a cursor to null passes the test and sends code
    // 0.
    if (value == cursor) return value;
    if (handle) plat_window_set_cursor(handle, cursorCode(value));
    cursor = value;
    return value;
}

Ref<system::DisplayMode> NativeWindow::setDisplayMode(const Ref<system::DisplayMode>& value) {
    if (!handle || !value) return displayMode;
    // The request is copied into a plain record and the passed object is not kept. What the native
    // call reports goes into displayMode, so the result may differ from the mode asked for.
    DisplayModeRecord asked{value->width, value->height, value->pixelFormat, value->refreshRate};
    readMode(*displayMode, plat_window_set_display_mode(handle, asked));
    return displayMode;
}

double NativeWindow::setFrameRate(double value) {
    if (handle) plat_application_set_frame_rate(loopOf(parent), value);
    // Remembered even without a window, so getFrameRate returns what was last set.
    return frameRate = value;
}

bool NativeWindow::setFullscreen(bool value) {
    if (!handle) return value;
    bool result = plat_window_set_fullscreen(handle, value);
    // Changing the mode can resize and move the window, so these caches are refreshed before the
    // event goes out and listeners read the new geometry.
    parent->width_ = plat_window_get_width(handle);
    parent->height_ = plat_window_get_height(handle);
    parent->x_ = plat_window_get_x(handle);
    parent->y_ = plat_window_get_y(handle);
    // Dispatched only when the native call answers true; a false answer updates the caches
    // silently.
    if (result) parent->onFullscreen->dispatch();
    return result;
}

void NativeWindow::setIcon(plat::graphics::Image& image) {
    if (!handle || !image.buffer || image.width <= 0 || image.height <= 0) return;
    // The image's own window of its buffer, as straight RGBA32 whatever the buffer's format and alpha.
    math::Rectangle all(0, 0, image.width, image.height);
    rt::Ref<utils::Bytes> rgba = image.getPixels(&all, plat::graphics::PixelFormat::RGBA32);
    // The size is read from the rectangle after the call, because getPixels receives it by
    // pointer, and it has to describe the bytes that came back.
    if (!rgba || all.width <= 0 || all.height <= 0) return;
    std::span<const uint8_t> bytes = rgba->span();
    plat_window_set_icon(handle, static_cast<int32_t>(all.width), static_cast<int32_t>(all.height),
                         std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool NativeWindow::setMaximized(bool value) { return handle ? plat_window_set_maximized(handle, value) : value; }
bool NativeWindow::setMinimized(bool value) { return handle ? plat_window_set_minimized(handle, value) : value; }

bool NativeWindow::setMouseLock(bool value) {
    // The cached state decides whether the native call is made, so a repeated request costs
    // nothing.
    if (value == mouseLock) return value;
    if (handle) plat_window_set_mouse_lock(handle, value);
    mouseLock = value;
    return value;
}

bool NativeWindow::setResizable(bool value) {
    if (!handle) return value;
    // Set before the border is toggled, so that the rebuilt frame picks up the new state.
    plat_window_set_resizable(handle, value);
    // Some window managers apply a new resizable state only when the frame is rebuilt.
    plat_window_set_borderless(handle, !parent->borderless_);
    // The second call undoes the first. The parent's flag is not touched in between, so it still
    // names the state to return to.
    plat_window_set_borderless(handle, parent->borderless_);
    return value;
}

bool NativeWindow::setTextInputEnabled(bool value) {
    if (handle) plat_window_set_text_input_enabled(handle, value);
    return value;
}

void NativeWindow::setTextInputRect(const ui::Rect& rect) {
    if (!handle) return;
    // Fractions are cut towards zero, so 10.9 becomes 10 and -0.5 becomes 0.
    plat_window_set_text_input_rect(handle, rt::num::truncToInt32(rect.x), rt::num::truncToInt32(rect.y),
                                    rt::num::truncToInt32(rect.width), rt::num::truncToInt32(rect.height));
}

rt::String NativeWindow::setTitle(const rt::String& value) {
    if (!handle) return value;
    // Returns the title as the native side reports it, which need not equal the text passed in.
    return rt::String(plat_window_set_title(handle, value.str()));
}

void NativeWindow::warpMouse(int32_t x, int32_t y) {
    if (handle) plat_window_warp_mouse(handle, x, y);
}

namespace {

// Keeps an RGBA read within a signed 32-bit byte count: 23170 by 23170 pixels need 2147395600
// bytes and fit, 23171 by 23171 do not.
constexpr int64_t kMaxReadBytes = 2147483647;

// Pixels read back from a window: RGBA bytes, rows top to bottom.
struct Pixels : rt::Object {
    // readGl fills data with exactly width * height * 4 bytes, without padding between rows.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
};

// A new RGBA32 image over the pixels, or null.
Ref<plat::graphics::Image> imageOf(const Ref<Pixels>& pixels) {
    // The bytes are moved into the image, not copied, so a Pixels record can be used for one image
    // only.
    if (!pixels) return nullptr;
    auto buffer = rt::make<plat::graphics::ImageBuffer>(
        plat::graphics::_internal::pixelArrayOf(std::move(pixels->data)), pixels->width, pixels->height);
    return rt::make<plat::graphics::Image>(buffer);
}

// The GL read: sizes in 64 bits; only the part inside the framebuffer is read, the rest stays 0.
Ref<Pixels> readGl(int64_t x, int64_t y, int64_t width, int64_t height, int64_t fbWidth, int64_t fbHeight) {
    // A negative size or one over the limit gives null, while a size of zero passes and gives an
    // empty image.
    if (width < 0 || height < 0 || width * height * 4 > kMaxReadBytes) return nullptr;
    auto out = rt::make<Pixels>();
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->data.assign(static_cast<size_t>(width * height * 4), 0);
    // Clips the request to the framebuffer. With x = -10, width = 100 and fbWidth = 50, x0 is 0
    // and x1 is 50, so 50 columns are read.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(x + width, fbWidth), y1 = std::min<int64_t>(y + height, fbHeight);
    if (x1 > x0 && y1 > y0) {
        int64_t w = x1 - x0, h = y1 - y0;
        std::vector<uint8_t> part(static_cast<size_t>(w * h * 4));
        if (plat_gl_read_pixels(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(w), static_cast<int>(h),
                                part)) {
            // The part is packed to its own width, so each row is copied separately to its place
            // in the full request. In the example above the 50 columns land in columns 10 to 59 of
            // each 100-pixel row. If the read fails, the zeros stay.
            for (int64_t row = 0; row < h; ++row)
                std::memcpy(out->data.data() + ((y0 - y + row) * width + (x0 - x)) * 4, part.data() + row * w * 4,
                            static_cast<size_t>(w * 4));
        }
    }
    // GL rows run bottom-up; the image's run top-down.
    size_t stride = static_cast<size_t>(width) * 4;
    // Swaps the outer rows and works inwards: with height 5, rows 0 and 4 and rows 1 and 3 trade
    // places and row 2 stays. The whole request is flipped, so areas left at 0 by the clipping end
    // up on the correct side too.
    std::vector<uint8_t> scratch(stride);
    for (int64_t i = 0; i < height / 2; ++i) {
        uint8_t* a = out->data.data() + i * stride;
        uint8_t* b = out->data.data() + (height - 1 - i) * stride;
        std::memcpy(scratch.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, scratch.data(), stride);
    }
    return out;
}

// Infinity and NaN become 0. The limit of 9e15 lies below 2^53, so it is exact as a double, and
// the sum of a position and a size stays well inside 64 bits.
int64_t truncTo64(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 9.0e15) return static_cast<int64_t>(9.0e15);
    if (v < -9.0e15) return static_cast<int64_t>(-9.0e15);
    return static_cast<int64_t>(v);
}

}  // namespace

Ref<plat::graphics::Image> NativeWindow::readPixels(const ui::Rect* rect) {
    Ref<plat::graphics::RenderContext> context = parent->context;
    rt::String type = context ? context->type : rt::String();
    // The context's type picks the path. A window whose context is gone has an empty type and
    // takes the software path.
    if (type == "opengl" || type == "opengles" || type == "webgl") {
        if (!handle) return nullptr;
        plat_window_context_make_current(handle);
        // The framebuffer is measured in device pixels: a width of 800 at scale 1.5 gives 1200.
        // The rectangle is not scaled, so callers pass it in these pixels.
        int64_t fbWidth = truncTo64(parent->scale_ * parent->width_);
        int64_t fbHeight = truncTo64(parent->scale_ * parent->height_);
        if (rect) {
            int64_t h = truncTo64(rect->height);
            // GL counts y from the bottom, the rectangle from the top. With fbHeight 600, y = 10
            // and height 100 the read starts at 600 - 10 - 100 = 490.
            return imageOf(readGl(truncTo64(rect->x),
                                  truncTo64(static_cast<double>(fbHeight) - rect->y - rect->height),
                                  truncTo64(rect->width), h, fbWidth, fbHeight));
        }
        return imageOf(readGl(0, 0, fbWidth, fbHeight, fbWidth, fbHeight));
    }
    if (!handle) return nullptr;
    // Between frames the read may find the surface replaced after a resize, its old pixels freed.
    if (cacheLock && !plat_window_context_holds(handle, *cacheLock)) releaseSurface_();
    // Declared outside the branch because its address is passed to the read below; without a
    // rectangle a null pointer asks for the whole window.
    PixelRect r;
    if (rect) {
        r = {rt::num::truncToInt32(rect->x), rt::num::truncToInt32(rect->y), rt::num::truncToInt32(rect->width),
             rt::num::truncToInt32(rect->height)};
    }
    int32_t width = 0, height = 0;
    // Width and height are filled in by the call and describe the returned bytes, so they are used
    // for the image in place of the requested size.
    auto bytes = plat_window_read_pixels(handle, rect ? &r : nullptr, width, height);
    if (!bytes) return nullptr;
    auto out = rt::make<Pixels>();
    out->width = width;
    out->height = height;
    out->data = std::move(*bytes);
    return imageOf(out);
}

}  // namespace plat::ui::_internal

namespace plat::ui::_internal {

void NativeWindow::registerClass() {
    // The registered name is a string of its own and does not follow the C++ namespace, so moving
    // or renaming the class must leave it alone for lookups by name to keep working. Setting the
    // frameRate field reaches only the member, while setFrameRate also tells the loop.
    rt::ClassBuilder<NativeWindow>("plat._internal.backend.native.NativeWindow")
        .field("closing", &NativeWindow::closing)
        .field("displayMode", &NativeWindow::displayMode)
        .field("frameRate", &NativeWindow::frameRate)
        .field("mouseLock", &NativeWindow::mouseLock)
        .field("useHardware", &NativeWindow::useHardware)
        .field("cairo", &NativeWindow::cairo)
        .method("close", &NativeWindow::close)
        .method("contextFlip", &NativeWindow::contextFlip)
        .method("focus", &NativeWindow::focus)
        .method("render", &NativeWindow::render)
        .method("getFrameRate", &NativeWindow::getFrameRate)
        .method("setFrameRate", &NativeWindow::setFrameRate);
}

}  // namespace plat::ui::_internal
