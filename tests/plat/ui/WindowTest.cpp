#include "plat/ui/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "plat/app/ShellFixture.h"
#include "plat/_internal/backend/native/Gl.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"
#include "plat/ui/_internal/NativeWindow.h"
#include "plat/graphics/_internal/PixelBytes.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/RenderContext.h"
#include "plat/system/DisplayMode.h"
#include "runtime/Reflect.h"

namespace plat::ui {
namespace {

using testing::ShellFixture;
namespace native = plat::_internal::backend::native;

struct WindowTest : ShellFixture {};

// The pixel bytes of an image read back from a window.
std::span<const uint8_t> bytes(const graphics::Image& image) {
    return {image.buffer->data->data(), static_cast<size_t>(image.buffer->data->byteLength)};
}

TEST_F(WindowTest, GlWindowReportsItsContextAndReadsTopRowsFirst) {
    auto w = open(attributes({{"width", 40}, {"height", 20}}));
    ASSERT_TRUE(w);
    auto& c = *w->context;
    EXPECT_EQ(c.type, "opengles");
    ASSERT_TRUE(c.gl);
    EXPECT_GE(c.gl->version, 3);
    EXPECT_EQ(c.gles3, c.gl);
    EXPECT_EQ(c.webgl2, c.gl);
    EXPECT_EQ(c.attributes->get("type").asString(), "opengles");
    EXPECT_TRUE(w->backend_->useHardware);

    // Bottom half blue, top half green: GL's row 0 is the bottom one, the image's the top one.
    w->backend_->render();
    ASSERT_TRUE(native::plat_gl_clear(0, 0, 1, 1));
    ASSERT_TRUE(native::plat_gl_clear_rect(0, 10, 40, 10, 0, 1, 0, 1));
    auto pixels = w->readPixels();
    ASSERT_TRUE(pixels);
    ASSERT_EQ(bytes(*pixels).size(), 40u * 20 * 4);
    EXPECT_EQ((std::vector<uint8_t>(bytes(*pixels).begin(), bytes(*pixels).begin() + 4)),
              (std::vector<uint8_t>{0, 255, 0, 255}));
    size_t last = (19 * 40) * 4;
    EXPECT_EQ((std::vector<uint8_t>(bytes(*pixels).begin() + last, bytes(*pixels).begin() + last + 4)),
              (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(WindowTest, GlReadPixelsSizesAndBounds) {
    auto w = open(attributes({{"width", 100}, {"height", 51}}));
    ASSERT_TRUE(w);
    w->backend_->render();
    ASSERT_TRUE(native::plat_gl_clear(0, 0, 0, 1));
    ASSERT_TRUE(native::plat_gl_clear_rect(0, 25, 100, 1, 1, 0, 0, 1));  // the middle row, red
    auto pixels = w->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(bytes(*pixels).size(), 20400u);
    size_t middle = 25 * 100 * 4;
    EXPECT_EQ(bytes(*pixels)[middle], 255);
    EXPECT_EQ(bytes(*pixels)[middle - 400], 0);
    EXPECT_EQ(bytes(*pixels)[middle + 400], 0);

    Rect huge{0, 0, 70000, 70000};
    EXPECT_FALSE(w->readPixels(&huge));
    Rect negative{0, 0, -1, 10};
    EXPECT_FALSE(w->readPixels(&negative));
    // Partly outside the framebuffer: the outside reads 0, the inside the framebuffer.
    Rect overhang{90, 0, 20, 51};
    pixels = w->readPixels(&overhang);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 20);
    EXPECT_EQ(bytes(*pixels)[(25 * 20 + 5) * 4], 255);
    EXPECT_EQ(bytes(*pixels)[(25 * 20 + 15) * 4 + 3], 0);
}

TEST_F(WindowTest, CairoWindowDrawsIntoItsSurface) {
    auto w = open(attributes({{"width", 30}, {"height", 10}, {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(w);
    auto c = w->context;
    EXPECT_EQ(c->type, "cairo");
    EXPECT_EQ(c->version, "");
    EXPECT_FALSE(c->gl);
    ASSERT_TRUE(c->cairo);
    EXPECT_FALSE(c->attributes->get("hardware").toBool());

    w->backend_->render();
    c->cairo->setSourceRGBA(1, 0, 0, 1);
    c->cairo->paint();
    ASSERT_EQ(c->cairo->get_status(), 0);
    w->backend_->contextFlip();
    // A window drawn in software presents in software: SDL shows its surface without a renderer of
    // its own, which would load the GPU driver to stream the pixels through a texture.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(w->id));
    ASSERT_TRUE(sdlWindow);
    EXPECT_FALSE(SDL_GetRenderer(sdlWindow));
    auto pixels = w->readPixels();
    ASSERT_TRUE(pixels && pixels->buffer);
    // A straight RGBA32 image of the whole window.
    EXPECT_EQ(pixels->width, 30);
    EXPECT_EQ(pixels->height, 10);
    EXPECT_EQ(pixels->buffer->width, 30);
    EXPECT_EQ(pixels->get_format(), graphics::PixelFormat::RGBA32);
    EXPECT_FALSE(pixels->get_premultiplied());
    ASSERT_EQ(bytes(*pixels).size(), 30u * 10 * 4);
    for (size_t i = 0; i < bytes(*pixels).size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(bytes(*pixels).begin() + i, bytes(*pixels).begin() + i + 4)),
                  (std::vector<uint8_t>{255, 0, 0, 255}))
            << "pixel " << i / 4;

    // The surface and the cairo context are kept while the surface's address and size stay.
    auto* before = c->cairo->native_().get();
    w->backend_->render();
    EXPECT_EQ(c->cairo->native_().get(), before);
    w->backend_->contextFlip();

    // A new surface size points the same drawing object at the new pixels.
    rt::Ref<graphics::cairo::Cairo> drawing = c->cairo;
    w->resize(40, 12);
    native::plat_flush_events();
    w->backend_->render();
    EXPECT_EQ(c->cairo, drawing);
    drawing->setSourceRGBA(0, 0, 1, 1);
    drawing->paint();
    w->backend_->contextFlip();
    pixels = w->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 40);
    EXPECT_EQ(pixels->height, 12);
    EXPECT_EQ((std::vector<uint8_t>(bytes(*pixels).end() - 4, bytes(*pixels).end())),
              (std::vector<uint8_t>{0, 0, 255, 255}))
        << "the last pixel";

    // Closing frees the window's pixels: a drawing object still held elsewhere draws nowhere. (Without
    // the application's close listener, which would end the process with the last window.)
    w->onClose->removeAll();
    w->backend_->close();
    EXPECT_FALSE(drawing->native_());
    drawing->paint();
    EXPECT_NE(drawing->get_status(), 0);
}

// The window's pixels go away in more ways than a close; a drawing object held elsewhere (a listener,
// a renderer, a by-name caller) must never be left drawing into them.
TEST_F(WindowTest, CairoHeldBeyondTheWindowsPixelsDrawsNowhere) {
    auto cairoAttributes = [] {
        return attributes({{"width", 30}, {"height", 10}, {"context", attributes({{"type", "cairo"}})}});
    };
    // A window dropped without a close: its native window goes with it.
    auto w = rt::make<Window>(app.get(), cairoAttributes());
    ASSERT_NE(w->id, -1);
    native::plat_flush_events();
    rt::Ref<graphics::RenderContext> context = w->context;
    rt::Ref<graphics::cairo::Cairo> drawing = context->cairo;
    ASSERT_TRUE(drawing && drawing->native_());
    w = nullptr;
    EXPECT_FALSE(context->window.lock());
    EXPECT_FALSE(drawing->native_());
    drawing->paint();

    // A render context given a window by name forgets it when the window goes, whoever owns which.
    auto loose = rt::make<graphics::RenderContext>();
    auto other = rt::make<Window>(app.get(), cairoAttributes());
    rt::Reflect::setField(rt::Dynamic(loose), rt::String("window"), rt::Dynamic(other));
    EXPECT_EQ(rt::Reflect::field(rt::Dynamic(loose), "window").asObject(), other.get());
    other = nullptr;
    EXPECT_TRUE(rt::Reflect::field(rt::Dynamic(loose), "window").isNull());

    // A read between frames after a resize makes the window library replace its surface; the old
    // pixels are freed, so the drawing object stops until the next frame points it at the new ones.
    auto v = open(cairoAttributes());
    ASSERT_TRUE(v);
    drawing = v->context->cairo;
    v->backend_->render();
    v->backend_->contextFlip();
    v->resize(40, 12);
    native::plat_flush_events();
    ASSERT_TRUE(v->readPixels());
    EXPECT_FALSE(drawing->native_());
    drawing->paint();
    v->backend_->render();
    ASSERT_TRUE(drawing->native_());
    EXPECT_EQ(v->context->cairo, drawing);
    drawing->setSourceRGBA(0, 1, 0, 1);
    drawing->paint();
    v->backend_->contextFlip();
    auto pixels = v->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 40);
    EXPECT_EQ((std::vector<uint8_t>(bytes(*pixels).end() - 4, bytes(*pixels).end())),
              (std::vector<uint8_t>{0, 255, 0, 255}));

    // Inside a frame the locked surface stays until the flip, whatever a listener resizes or reads.
    v->backend_->render();
    v->resize(50, 14);
    native::plat_flush_events();
    pixels = v->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 40) << "the frame being drawn";
    ASSERT_TRUE(drawing->native_());
    drawing->setSourceRGBA(0, 0, 1, 1);
    drawing->paint();
    v->backend_->contextFlip();
    v->backend_->render();
    v->backend_->contextFlip();
    pixels = v->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 50);
}

TEST_F(WindowTest, SetIconTakesNullEmptyAndWindowedImagesSafely) {
    auto w = open(attributes({{"width", 20}, {"height", 10}, {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(w);
    w->setIcon(nullptr);
    w->setIcon(rt::make<graphics::Image>().get());
    // A 2 × 2 window at (1, 1) of a premultiplied BGRA32 4 × 4 buffer: only its own pixels are read.
    auto atlas = rt::make<graphics::ImageBuffer>(plat::graphics::_internal::pixelArray(4 * 4 * 4), 4, 4);
    atlas->format = graphics::PixelFormat::BGRA32;
    atlas->premultiplied = true;
    w->setIcon(rt::make<graphics::Image>(atlas, 1, 1, 2, 2).get());
    // The window is still usable afterwards.
    auto pixels = w->readPixels();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 20);
}

TEST_F(WindowTest, NullAttributesOpenWithTheDefaults) {
    auto w = rt::make<Window>(app.get(), nullptr);
    ASSERT_NE(w->id, -1);
    EXPECT_EQ(w->width_, 800);
    EXPECT_EQ(w->height_, 600);
    EXPECT_EQ(w->get_title(), "Application");
    EXPECT_EQ(w->get_frameRate(), 60);
    EXPECT_FALSE(w->attributes_->has("context"));
    EXPECT_TRUE(w->context->attributes->get("depth").toBool());
    w->backend_->close();
}

TEST_F(WindowTest, UnusableSizesFallBackToTheDefaults) {
    for (rt::Dynamic bad : {rt::Dynamic(), rt::Dynamic(0), rt::Dynamic(-5.5), rt::Dynamic(std::nan("")),
                            rt::Dynamic(INFINITY), rt::Dynamic("wide")}) {
        auto w = open(attributes({{"width", bad}, {"height", 40}}));
        ASSERT_TRUE(w) << bad.toString().str();
        EXPECT_EQ(w->width_, 800) << bad.toString().str();
        EXPECT_EQ(w->height_, 40);
    }
}

TEST_F(WindowTest, CachedStateStartsFromTheWindowAsOpened) {
    auto w = open(attributes({{"width", 50},
                              {"height", 40},
                              {"title", "Asked"},
                              {"borderless", true},
                              {"resizable", true},
                              {"parameters", 7}}));
    EXPECT_EQ(w->get_title(), "Asked");
    EXPECT_TRUE(w->get_borderless());
    EXPECT_TRUE(w->get_resizable());
    EXPECT_EQ(w->parameters.toInt(), 7);
    EXPECT_EQ(w->set_title("Other"), "Other");
    EXPECT_EQ(w->get_title(), "Other");
}

TEST_F(WindowTest, SettersStoreWhatWasAsked) {
    auto w = open();
    EXPECT_EQ(w->set_height(30), 30);
    EXPECT_EQ(w->width_, 64);  // the cached width went with the resize
    w->resize(640, 480);
    EXPECT_EQ(w->get_width(), 640);
    EXPECT_EQ(w->get_height(), 480);
    w->minimized_ = true;
    w->set_maximized(true);
    EXPECT_FALSE(w->minimized_);
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(w->setTextInputRect(r).width, 3);
    EXPECT_EQ(w->toString(), "[object Window]");
}

TEST_F(WindowTest, CursorAndMouseLockSkipUnchangedValues) {
    auto w = open();
    EXPECT_EQ(w->get_cursor(), MouseCursor::DEFAULT);
    EXPECT_EQ(w->set_cursor(MouseCursor::POINTER), MouseCursor::POINTER);
    EXPECT_EQ(w->set_cursor(std::nullopt), std::nullopt);
    EXPECT_EQ(w->get_cursor(), std::nullopt);
    EXPECT_EQ(plat::ui::_internal::NativeWindow::cursorCode(std::nullopt), 0);
    EXPECT_EQ(plat::ui::_internal::NativeWindow::cursorCode(MouseCursor::CUSTOM), 3);
    EXPECT_EQ(plat::ui::_internal::NativeWindow::cursorCode(MouseCursor::WAIT_ARROW), 12);
    EXPECT_FALSE(w->set_mouseLock(false));
}

TEST_F(WindowTest, ACancelledCloseKeepsTheWindowAndCanBeRetried) {
    auto w = open();
    auto keep = open();  // so that closing w does not end the process
    int closes = 0;
    bool veto = true;
    w->onClose->add([&] {
        ++closes;
        if (veto) w->onClose->cancel();
    });
    int32_t id = w->id;
    w->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(w->backend_->handle);
    EXPECT_EQ(w->id, id);
    EXPECT_EQ(app->windowByID_.count(id), 1u);
    veto = false;
    w->close();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(w->backend_->handle);
    w->close();
    EXPECT_EQ(closes, 2);
}

struct FlagCase {
    const char* name;
    std::function<rt::Ref<rt::Anon>()> attributes;
    int32_t flags;
};

TEST_F(WindowTest, WindowFlagsFollowTheAttributes) {
    auto ctx = [](std::initializer_list<std::pair<const char*, rt::Dynamic>> f) { return attributes(f); };
    const FlagCase cases[] = {
        {"null attributes", [] { return rt::make<rt::Anon>(); }, 0x608},
        {"shipped", [&] {
             return attributes({{"resizable", true}, {"fullscreen", false}, {"borderless", false},
                                {"context", ctx({{"hardware", true}, {"depth", true}, {"stencil", true},
                                                 {"colorDepth", 32}, {"antialiasing", 0}, {"vsync", false}})}});
         }, 0x1060C},
        {"antialiasing 3", [&] { return attributes({{"context", ctx({{"antialiasing", 3}})}}); }, 0x628},
        {"antialiasing 4", [&] { return attributes({{"context", ctx({{"antialiasing", 4}})}}); }, 0x668},
        {"antialiasing null", [&] { return attributes({{"context", ctx({{"antialiasing", nullptr}})}}); }, 0x608},
        {"cairo", [&] { return attributes({{"context", ctx({{"type", "cairo"}})}}); }, 0x600},
        {"flags false", [&] { return attributes({{"hidden", false}, {"alwaysOnTop", false}}); }, 0x608},
        {"every window flag", [&] {
             return attributes({{"fullscreen", true}, {"borderless", true}, {"resizable", true},
                                {"allowHighDPI", true}, {"hidden", true}, {"minimized", true},
                                {"maximized", true}, {"alwaysOnTop", true}});
         }, 0xFE0F},
    };
    for (const auto& c : cases) {
        rt::Ref<rt::Anon> filled;
        EXPECT_EQ(plat::ui::_internal::NativeWindow::windowFlags(c.attributes(), filled), c.flags) << c.name;
    }
}

TEST_F(WindowTest, GlVersionStrings) {
    struct Case {
        const char* text;
        const char* type;
        double version;
    };
    for (const Case& c : {Case{"OpenGL ES 3.0 Mesa 22.3.6", "opengles", 3}, Case{"OpenGL ES 2.0", "opengles", 2},
                          Case{"4.6.0 NVIDIA 535.54", "opengl", 4.6}, Case{"no digits", "opengl", 2},
                          Case{"OpenGL ES 3.2", "opengles", 3.2}, Case{"12", "opengl", 12}}) {
        EXPECT_EQ(plat::graphics::_internal::NativeOpenGLRenderContext::typeOf(c.text), c.type) << c.text;
        EXPECT_EQ(plat::graphics::_internal::NativeOpenGLRenderContext::versionOf(c.text), c.version) << c.text;
    }
}

// The window setters go to the native window; SDL itself is the oracle of what it holds afterwards.
TEST_F(WindowTest, SettersReachTheNativeWindowAndCacheItsAnswer) {
    auto w = open(attributes({{"width", 64}, {"height", 48}, {"borderless", true},
                              {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(w);
    SDL_Window* sdl = SDL_GetWindowFromID(static_cast<Uint32>(w->id));
    ASSERT_TRUE(sdl);
    auto has = [&](Uint32 flag) { return (SDL_GetWindowFlags(sdl) & flag) != 0; };

    // Resizable and borderless store the value asked for; a change of resizable rebuilds the frame with
    // the cached border state, which the native window keeps.
    EXPECT_TRUE(w->set_resizable(true));
    EXPECT_TRUE(w->get_resizable());
    EXPECT_TRUE(has(SDL_WINDOW_BORDERLESS));
    EXPECT_FALSE(w->set_resizable(false));
    EXPECT_FALSE(w->get_resizable());
    EXPECT_FALSE(w->set_borderless(false));
    EXPECT_FALSE(w->get_borderless());

    // Minimized clears maximized first and caches what the native window reports.
    w->maximized_ = true;
    const bool minimized = w->set_minimized(true);
    EXPECT_FALSE(w->maximized_);
    EXPECT_EQ(minimized, has(SDL_WINDOW_MINIMIZED));
    EXPECT_EQ(w->get_minimized(), minimized);

    // The display mode answered is the window's own record, filled from the native window, never the
    // record passed in.
    auto asked = rt::make<system::DisplayMode>(320, 200, 30, 0);
    rt::Ref<system::DisplayMode> mode = w->set_displayMode(asked);
    ASSERT_TRUE(mode);
    EXPECT_NE(mode, asked);
    EXPECT_EQ(w->get_displayMode(), mode);
    SDL_DisplayMode native{};
    ASSERT_EQ(SDL_GetWindowDisplayMode(sdl, &native), 0) << SDL_GetError();
    EXPECT_EQ(mode->width, native.w);
    EXPECT_EQ(mode->height, native.h);
    EXPECT_EQ(mode->refreshRate, native.refresh_rate);
    EXPECT_EQ(mode->pixelFormat, static_cast<int32_t>(native.format));
    EXPECT_EQ(asked->width, 320);

    // Moves place the native window and cache the position; set_x keeps the cached y.
    w->move(30, 40);
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(w->set_x(5), 5);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(w->get_y(), 40);

    // The pointer goes where it is warped to, in window coordinates; raising the window moves nothing.
    w->focus();
    w->warpMouse(10, 20);
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 40);
}

// Without a native window every setter keeps what it was given and calls nothing.
TEST_F(WindowTest, SettersOfAClosedWindowKeepWhatTheyWereGiven) {
    auto w = open(attributes({{"width", 64}, {"height", 48}, {"context", attributes({{"type", "cairo"}})}}));
    ASSERT_TRUE(w);
    rt::Ref<system::DisplayMode> before = w->get_displayMode();
    const int32_t width = before->width;
    w->onClose->removeAll();
    w->backend_->close();
    ASSERT_FALSE(w->backend_->handle);
    EXPECT_TRUE(w->set_resizable(true));
    EXPECT_TRUE(w->set_borderless(true));
    EXPECT_TRUE(w->get_borderless());
    EXPECT_TRUE(w->set_minimized(true));
    EXPECT_TRUE(w->get_minimized());
    EXPECT_EQ(w->set_displayMode(rt::make<system::DisplayMode>(1, 1)), before);
    EXPECT_EQ(before->width, width);
    w->move(7, 8);
    EXPECT_EQ(w->get_x(), 7);
    EXPECT_EQ(w->get_y(), 8);
    // Focusing and warping reach no window: the pointer stays where it was, the window stays as given.
    int mouseX = 0, mouseY = 0;
    SDL_GetMouseState(&mouseX, &mouseY);
    w->focus();
    w->warpMouse(mouseX + 5, mouseY + 6);
    int afterX = -1, afterY = -1;
    SDL_GetMouseState(&afterX, &afterY);
    EXPECT_EQ(afterX, mouseX);
    EXPECT_EQ(afterY, mouseY);
    EXPECT_TRUE(w->get_minimized());
    EXPECT_EQ(w->get_x(), 7);
    EXPECT_EQ(w->get_y(), 8);
}

}  // namespace
}  // namespace plat::ui
