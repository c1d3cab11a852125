// The stage as the display-level window builds it: construction and wiring, the frame cycle on the real
// loop, broadcasts and the error guard, sizing, scale modes and full screen.
#include <gtest/gtest.h>

#include <cmath>

#include "kite/display/CairoRenderer.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Stage3D.h"
#include "kite/display/StageFixture.h"
#include "kite/display3D/Context3D.h"
#include "kite/errors/Error.h"
#include "kite/events/FullScreenEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/UncaughtErrorEvent.h"
#include "kite/events/UncaughtErrorEvents.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/app/Timer.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/PixelFormat.h"
#include "runtime/Thrown.h"

namespace kite::display::testing {
namespace {

using plat::graphics::PixelFormat;

struct StageTest : StageFixture {
    // Every listener of every window signal, and the priorities of the close listeners.
    static size_t listenerCount(plat::ui::Window& w) {
        return w.onActivate->size() + w.onClose->size() + w.onDeactivate->size() + w.onDropFile->size() +
               w.onEnter->size() + w.onExpose->size() + w.onFocusIn->size() + w.onFocusOut->size() +
               w.onFullscreen->size() + w.onKeyDown->size() + w.onKeyUp->size() + w.onLeave->size() +
               w.onMaximize->size() + w.onMinimize->size() + w.onMouseDown->size() + w.onMouseMove->size() +
               w.onMouseMoveRelative->size() + w.onMouseUp->size() + w.onMouseWheel->size() + w.onMove->size() +
               w.onRender->size() + w.onRenderContextLost->size() + w.onRenderContextRestored->size() +
               w.onResize->size() + w.onRestore->size() + w.onTextEdit->size() + w.onTextInput->size();
    }
    static uint32_t rgb(plat::ui::Window& w, int32_t x, int32_t y) {
        auto image = w.readPixels();
        return image ? static_cast<uint32_t>(image->getPixel32(x, y, PixelFormat::ARGB32)) & 0xFFFFFF : 0xDEAD;
    }
};

TEST_F(StageTest, AWindowBuildsItsStageAndBothListenersSets) {
    auto attrs = attributes({{"width", 800}, {"height", 600}, {"resizable", false},
                             {"context", attributes({{"background", 0x336699}})}});
    auto w = rt::cast<Window>(app->createWindow(attrs));
    ASSERT_TRUE(w && w->stage);
    Stage& stage = *w->stage;
    EXPECT_EQ(static_cast<uint32_t>(stage.get_color()), 0xFF336699u);
    EXPECT_DOUBLE_EQ(stage.colorSplit_[0], 0.2);
    EXPECT_DOUBLE_EQ(stage.colorSplit_[1], 0.4);
    EXPECT_DOUBLE_EQ(stage.colorSplit_[2], 0.6);
    EXPECT_EQ(stage.get_scaleMode(), StageScaleMode::SHOW_ALL);
    EXPECT_EQ(stage.stage3Ds.size(), 4u);
    EXPECT_EQ(stage.getChildAt(0).get(), utils::_internal::Lib::current.get());
    EXPECT_EQ(stage.stageWidth, 800);
    EXPECT_EQ(stage.stageHeight, 600);
    // The application's 25, the stage's 26, the application's close.
    EXPECT_EQ(listenerCount(*w), 52u);
    EXPECT_EQ(w->onClose->priorities_list_(), (std::vector<int32_t>{-9000, -10000}));

    auto second = rt::cast<Window>(app->createWindow(attributes({{"width", 64}, {"height", 48}})));
    ASSERT_TRUE(second && second->stage);
    EXPECT_EQ(listenerCount(*second), 27u);
    EXPECT_EQ(second->onClose->priorities_list_(), (std::vector<int32_t>{-9000, -10000}));
    EXPECT_EQ(app->get_window().get(), w.get());
    EXPECT_EQ(second->stage->get_color(), static_cast<int32_t>(0xFFFFFFFF));  // no background: white
    EXPECT_EQ(second->stage->get_scaleMode(), StageScaleMode::NO_SCALE);

    // A second application keeps the current one but gives the root clip a new main loader info.
    auto* root = dynamic_cast<DisplayObject*>(utils::_internal::Lib::current.get());
    auto before = root->loaderInfo_;
    auto other = rt::make<Application>();
    EXPECT_EQ(utils::_internal::Lib::application.get(), app.get());
    EXPECT_NE(root->loaderInfo_.get(), before.get());
    EXPECT_EQ(rt::cast<LoaderInfo>(root->loaderInfo_)->get_content().get(), root);
    plat::app::Application::current = app;

    try {
        stage.set_tabIndex(3);
        ADD_FAILURE() << "set_tabIndex did not throw";
    } catch (const rt::Thrown& e) {
        auto error = e.value().as<errors::Error>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->name, "IllegalOperationError");
        EXPECT_EQ(error->message, "Error: The Stage class does not implement this property or method.");
    }
}

TEST_F(StageTest, PropertiesTheStageIgnoresAndColours) {
    auto w = open(64, 48);
    Stage& stage = *w->stage;
    stage.set_x(5);
    stage.set_scaleX(2);
    stage.set_rotation(30);
    EXPECT_EQ(stage.get_x(), 0);
    EXPECT_EQ(stage.get_scaleX(), 1);
    EXPECT_EQ(stage.get_rotation(), 0);
    EXPECT_FALSE(stage.get_tabEnabled());
    EXPECT_EQ(stage.get_tabIndex(), -1);
    stage.set_color(std::nullopt);
    EXPECT_TRUE(stage.transparent_);
    EXPECT_EQ(static_cast<uint32_t>(stage.get_color()), 0xFF000000u);
    geom::Point p(3, 4);
    EXPECT_EQ(stage.localToGlobal(p).x, 3);
}

TEST_F(StageTest, ACairoFramePaintsTheBackgroundThenAnUnchangedOneIsNotFlipped) {
    auto extra = attributes({});
    auto w = open(32, 24, "cairo", extra);
    w->stage->set_color(0x336699);
    ASSERT_TRUE(rt::cast<CairoRenderer>(w->stage->renderer_));
    frame();
    EXPECT_FALSE(w->onRender->canceled);
    EXPECT_EQ(rgb(*w, 5, 5), 0x336699u);
    frame();
    EXPECT_TRUE(w->onRender->canceled);
    // A change draws again.
    box(*w->stage, "a", 0, 0, 4, 4);
    frame();
    EXPECT_FALSE(w->onRender->canceled);
}

TEST_F(StageTest, AGlWindowGetsAContextAndClearsToTheStageColour) {
    auto w = open(32, 24, "");
    if (!w->backend_->useHardware) GTEST_SKIP() << "no GL ES context here";
    Stage& stage = *w->stage;
    ASSERT_TRUE(stage.context3D);
    ASSERT_TRUE(stage.renderer_);
    EXPECT_EQ(stage.renderer_->type_, "opengl");
    stage.set_color(0x336699);
    frame();
    EXPECT_FALSE(w->onRender->canceled);
    EXPECT_EQ(rgb(*w, 5, 5), 0x336699u);

    // A lost context leaves no renderer; the restored one gets a renderer of the same kind.
    auto& backend = *app->backend_;
    backend.renderEventInfo->type = native::RenderEventKind::RENDER_CONTEXT_LOST;
    backend.handleRenderEvent();
    EXPECT_FALSE(stage.renderer_);
    EXPECT_FALSE(stage.context3D);
    backend.renderEventInfo->type = native::RenderEventKind::RENDER_CONTEXT_RESTORED;
    backend.handleRenderEvent();
    ASSERT_TRUE(stage.renderer_);
    EXPECT_EQ(stage.renderer_->type_, "opengl");
    EXPECT_TRUE(stage.context3D);

    // A context kind without a renderer leaves none; the live context is let go first.
    auto live = stage.context3D;
    w->context->type = "canvas";
    stage.createRenderer_();
    EXPECT_FALSE(stage.renderer_);
    EXPECT_FALSE(stage.context3D);
    EXPECT_FALSE(live->gl);
    w->context->type = "opengles";
}

// A minimised window draws and flips nothing, while the tree keeps its time and the timers run; the first
// frame after the window comes back draws the whole tree, whether or not anything changed meanwhile.
TEST_F(StageTest, AMinimisedWindowDrawsNothingAndTheFirstFrameBackIsWhole) {
    int enters = 0, fired = 0;
    auto timer = rt::make<plat::app::Timer>(0);
    timer->run = [&] { ++fired; };
    for (const char* context : {"cairo", ""}) {
        SCOPED_TRACE(*context ? context : "GL ES");
        auto w = open(40, 30, context);
        if (!*context && !w->backend_->useHardware) continue;  // no GL ES context here
        Stage& stage = *w->stage;
        stage.set_color(0xFFFFFF);
        auto a = box(stage, "a", 0, 0, 10, 10);
        events::EventListener counting = [&](events::Event&) { ++enters; };
        stage.addEventListener("enterFrame", counting);
        frame();
        ASSERT_EQ(rgb(*w, 5, 5), 0xFF0000u);

        ASSERT_TRUE(native::plat_push_window_event(w->id, native::WindowChange::Minimized));
        a->set_x(20);
        enters = fired = 0;
        frame();
        frame();
        EXPECT_TRUE(w->get_minimized());
        EXPECT_TRUE(w->onRender->canceled);
        EXPECT_EQ(rgb(*w, 5, 5), 0xFF0000u) << "a minimised window drew";
        EXPECT_EQ(enters, 2);
        EXPECT_GE(fired, 2);

        ASSERT_TRUE(native::plat_push_window_event(w->id, native::WindowChange::Restored));
        frame();
        EXPECT_FALSE(w->onRender->canceled);
        EXPECT_EQ(rgb(*w, 5, 5), 0xFFFFFFu);
        EXPECT_EQ(rgb(*w, 25, 5), 0xFF0000u);

        // Nothing changed while minimised: the window still draws when it comes back.
        frame();
        ASSERT_TRUE(w->onRender->canceled);
        native::plat_push_window_event(w->id, native::WindowChange::Minimized);
        frame();
        native::plat_push_window_event(w->id, native::WindowChange::Restored);
        frame();
        EXPECT_FALSE(w->onRender->canceled);
        EXPECT_EQ(rgb(*w, 25, 5), 0xFF0000u);
        stage.removeEventListener("enterFrame", counting);
    }
    timer->stop();
}

// Without a usable GL driver, a window that asks for GL draws in software: one line says why, and the stage
// draws with its cairo renderer.
TEST_F(StageTest, AWindowWithoutAGlDriverDrawsWithCairoAndSaysWhy) {
    // Mesa reads the driver path when the GL library first loads in this process, which is here.
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    ::testing::internal::CaptureStdout();
    auto w = open(40, 30, "");
    std::string said = ::testing::internal::GetCapturedStdout();
    unsetenv("LIBGL_DRIVERS_PATH");
    ASSERT_TRUE(w && w->stage);
    EXPECT_FALSE(w->backend_->useHardware);
    EXPECT_EQ(w->context->type, "cairo");
    const std::string line = "] WARNING: No GL context could be made (";
    size_t at = said.find(line);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
    EXPECT_NE(said.find("): drawing with the software renderer\n", at), std::string::npos) << said;
    ASSERT_TRUE(rt::cast<CairoRenderer>(w->stage->renderer_));
    box(*w->stage, "a", 0, 0, 10, 10);
    frame();
    EXPECT_EQ(rgb(*w, 5, 5), 0xFF0000u);
}

TEST_F(StageTest, UpdatesRendersAndReentry) {
    auto w = open(32, 24);
    Stage& stage = *w->stage;
    struct Probe : Sprite {
        std::vector<int32_t> deltas;
        void enterFrame_(int32_t d) override { deltas.push_back(d); }
    };
    auto probe = rt::make<Probe>();
    stage.addChild(probe);
    int enters = 0;
    stage.addEventListener("enterFrame", [&](events::Event&) {
        ++enters;
        stage.onPlatRender_(w->context);  // re-entered: does nothing
    });
    stage.onPlatUpdate_(5);
    stage.onPlatUpdate_(7);
    stage.onPlatRender_(w->context);
    EXPECT_EQ(probe->deltas, std::vector<int32_t>{7});
    EXPECT_EQ(enters, 1);
    stage.onPlatRender_(w->context);
    EXPECT_EQ(probe->deltas, (std::vector<int32_t>{7, 0}));
}

TEST_F(StageTest, BroadcastsReachOffStageObjectsAndSurviveUnregistering) {
    auto w = open(32, 24);
    Stage& stage = *w->stage;
    auto otherStage = rt::make<Stage>(nullptr);
    std::string log;
    auto elsewhere = rt::make<Sprite>();
    otherStage->addChild(elsewhere);
    elsewhere->addEventListener("enterFrame", [&](events::Event&) { log += 'x'; });
    auto offStage = rt::make<Sprite>();
    auto a = rt::make<Sprite>(), b = rt::make<Sprite>(), c = rt::make<Sprite>();
    events::EventListener la = [&](events::Event&) { log += 'a'; };
    a->addEventListener("enterFrame", la);
    // b leaves the list while it is visited; c behind it still gets the frame.
    events::EventListener lb;
    lb = [&](events::Event&) {
        log += 'b';
        b->removeEventListener("enterFrame", lb);
    };
    b->addEventListener("enterFrame", lb);
    int pass = 0;
    c->addEventListener("enterFrame", [&](events::Event&) {
        log += 'c';
        // First pass: an object added during the walk is reached in the same pass. Second pass: an
        // object already visited leaves, and the one behind c still gets its turn.
        if (pass == 0) offStage->addEventListener("enterFrame", [&](events::Event&) { log += 'o'; });
        else a->removeEventListener("enterFrame", la);
    });
    stage.onPlatRender_(w->context);
    EXPECT_EQ(log, "abco");
    log.clear();
    pass = 1;
    stage.onPlatRender_(w->context);
    EXPECT_EQ(log, "aco");
}

TEST_F(StageTest, TheErrorGuardReportsThrownValuesAsUncaughtErrors) {
    auto w = open(32, 24);
    Stage& stage = *w->stage;
    auto info = rt::cast<LoaderInfo>(stage.get_loaderInfo());
    ASSERT_TRUE(info && info->uncaughtErrorEvents);
    std::string log;
    auto a = rt::make<Sprite>(), b = rt::make<Sprite>();
    a->addEventListener("enterFrame", [&](events::Event&) {
        log += 'a';
        rt::throwValue(rt::String("boom"));
    });
    b->addEventListener("enterFrame", [&](events::Event&) { log += 'b'; });
    bool prevent = true;
    rt::Dynamic seen;
    info->uncaughtErrorEvents->addEventListener("uncaughtError", [&](events::Event& e) {
        seen = static_cast<events::UncaughtErrorEvent&>(e).error;
        if (prevent) e.preventDefault();
    });
    ::testing::internal::CaptureStdout();
    stage.onPlatRender_(w->context);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(seen.toString(), "boom");

    prevent = false;
    log.clear();
    ::testing::internal::CaptureStdout();
    try {
        stage.onPlatRender_(w->context);
        ADD_FAILURE() << "the error did not leave the render";
    } catch (const rt::Thrown& e) {
        EXPECT_EQ(e.value().toString(), "boom");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nboom\n");
    EXPECT_EQ(log, "a");
    EXPECT_FALSE(stage.rendering_);  // the next render runs
    prevent = true;
    stage.onPlatRender_(w->context);
    EXPECT_EQ(log, "aab");
}

struct SizeCase {
    StageScaleMode mode;
    int32_t width, height;
    double a, d, tx, ty;
};

TEST_F(StageTest, ScaleModesFitTheDesignSizeToTheWindow) {
    auto w = open(800, 600);
    Stage& stage = *w->stage;
    stage.setLogicalSize_(800, 600);
    const SizeCase cases[] = {
        {StageScaleMode::SHOW_ALL, 1000, 700, 7.0 / 6, 7.0 / 6, 28 * 7.0 / 6, 0},
        {StageScaleMode::NO_BORDER, 1000, 700, 1.25, 1.25, 0, -25},
        {StageScaleMode::EXACT_FIT, 1000, 700, 1.25, 7.0 / 6, 0, 0},
        {StageScaleMode::SHOW_ALL, 801, 600, 1, 1, 0, 0},
        {StageScaleMode::SHOW_ALL, 1001, 600, 1, 1, 100, 0},
    };
    for (const auto& c : cases) {
        stage.set_scaleMode(c.mode);
        w->width_ = c.width;
        w->height_ = c.height;
        stage.resize_();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(stage.stageWidth, 800);
        EXPECT_EQ(stage.stageHeight, 600);
        EXPECT_NEAR(stage.displayMatrix_.a, c.a, 1e-12);
        EXPECT_NEAR(stage.displayMatrix_.d, c.d, 1e-12);
        EXPECT_NEAR(stage.displayMatrix_.tx, c.tx, 1e-12);
        EXPECT_NEAR(stage.displayMatrix_.ty, c.ty, 1e-12);
    }
    // No scale at scale 1.5: the stage measures the window in window units.
    stage.set_scaleMode(StageScaleMode::NO_SCALE);
    w->scale_ = 1.5;
    w->width_ = 800;
    w->height_ = 600;
    stage.resize_();
    EXPECT_EQ(stage.stageWidth, 800);
    EXPECT_EQ(stage.displayMatrix_.a, 1.5);
    EXPECT_EQ(stage.displayMatrix_.d, 1.5);
    w->scale_ = 1;
    // No design size: the window's own size, identity.
    stage.set_scaleMode(StageScaleMode::SHOW_ALL);
    stage.setLogicalSize_(0, 0);
    w->width_ = 1000;
    w->height_ = 700;
    stage.resize_();
    EXPECT_EQ(stage.stageWidth, 1000);
    EXPECT_EQ(stage.stageHeight, 700);
    EXPECT_EQ(stage.displayMatrix_.a, 1);
    EXPECT_EQ(stage.displayMatrix_.tx, 0);
}

TEST_F(StageTest, ResizeEventsComeOnlyWhenTheStageSizeChanges) {
    auto w = open(800, 600);
    Stage& stage = *w->stage;
    stage.setLogicalSize_(800, 600);
    stage.set_scaleMode(StageScaleMode::SHOW_ALL);
    EventLog log;
    log.watch(stage, {"resize"}, "stage");
    native::plat_push_window_event(w->id, native::WindowChange::SizeChanged, 1000, 700);
    frame();
    EXPECT_EQ(log.take(), "");  // the matrix changed, the stage size did not
    EXPECT_NEAR(stage.displayMatrix_.a, 7.0 / 6, 1e-12);
    stage.set_scaleMode(StageScaleMode::NO_SCALE);
    EXPECT_EQ(log.take(), "resize@stage");
    // A source rectangle under one pixel is ignored while the window is full screen.
    w->fullscreen_ = true;
    geom::Rectangle tiny(0, 0, 0.5, 0.5);
    stage.set_fullScreenSourceRect(&tiny);
    EXPECT_EQ(stage.stageWidth, 1000);
    EXPECT_EQ(log.take(), "");
    geom::Rectangle half(100, 50, 500, 350);
    stage.set_fullScreenSourceRect(&half);
    EXPECT_EQ(stage.stageWidth, 500);
    EXPECT_EQ(stage.displayMatrix_.a, 2);
    EXPECT_EQ(stage.displayMatrix_.tx, -200);
    EXPECT_EQ(log.take(), "resize@stage");
}

TEST_F(StageTest, FullScreenSignalsBecomeFullScreenEvents) {
    auto w = open(64, 48);
    Stage& stage = *w->stage;
    std::string log;
    stage.addEventListener("fullScreen", [&](events::Event& e) {
        auto& f = static_cast<events::FullScreenEvent&>(e);
        log += std::string(f.fullScreen ? "on" : "off") + (f.interactive ? "+i " : " ");
    });
    w->fullscreen_ = true;
    stage.onPlatWindowFullscreen_(w.get());
    EXPECT_EQ(stage.get_displayState(), StageDisplayState::FULL_SCREEN_INTERACTIVE);
    stage.onPlatWindowFullscreen_(w.get());  // already full screen: nothing
    EXPECT_EQ(log, "on+i ");
    w->fullscreen_ = false;
    stage.onPlatWindowResize_(w.get(), 64, 48);
    EXPECT_EQ(stage.get_displayState(), StageDisplayState::NORMAL);
    EXPECT_EQ(log, "on+i off+i ");
    // FULL_SCREEN stays what it is.
    stage.displayState_ = StageDisplayState::FULL_SCREEN;
    w->fullscreen_ = true;
    stage.onPlatWindowFullscreen_(w.get());
    EXPECT_EQ(stage.get_displayState(), StageDisplayState::FULL_SCREEN);
    // Another window's signal is ignored.
    auto other = open(16, 16);
    w->fullscreen_ = false;
    stage.onPlatWindowRestore_(other.get());
    EXPECT_EQ(log, "on+i off+i on+i ");
}

TEST_F(StageTest, ClosingAndFocusLeaveTheStageConsistent) {
    auto w = open(64, 48);
    auto other = open(16, 16);
    Stage& stage = *w->stage;
    std::string log;
    auto s = rt::make<Sprite>();
    s->addEventListener("deactivate", [&](events::Event&) { log += 'd'; });
    s->addEventListener("activate", [&](events::Event&) { log += 'a'; });
    stage.onPlatWindowFocusIn_(w.get());
    stage.onPlatWindowFocusOut_(w.get());
    // Another window's close still deactivates, and keeps the stage's window.
    stage.onPlatWindowClose_(other.get());
    EXPECT_EQ(stage.window, w.get());
    EXPECT_EQ(log, "add");
    stage.onPlatWindowClose_(w.get());
    EXPECT_EQ(stage.window, nullptr);
    stage.onPlatModuleExit_(0);  // no window: nothing more
    EXPECT_EQ(log, "addd");
}

// Window events that only a desktop produces, pushed through the OS event queue: each reaches its window
// signal on the real loop, and the stage reacts as its handlers say.
TEST_F(StageTest, WindowEventsFromTheQueueReachTheWindowSignalsAndTheStage) {
    auto w = open(64, 48);
    Stage& stage = *w->stage;
    auto sprite = box(stage, "s", 0, 0, 10, 10);
    std::string signals;
    auto note = [&](const std::string& what) { signals += (signals.empty() ? "" : " ") + what; };
    w->onEnter->add([&] { note("enter"); });
    w->onLeave->add([&] { note("leave"); });
    w->onExpose->add([&] { note("expose"); });
    w->onFocusIn->add([&] { note("focusIn"); });
    w->onFocusOut->add([&] { note("focusOut"); });
    w->onMinimize->add([&] { note("minimize"); });
    w->onMove->add([&](double x, double y) { note("move " + std::to_string(int(x)) + "," + std::to_string(int(y))); });
    // The display events of the window's signals; a frame here ends by leaving the loop, whose exit the
    // stage broadcasts as "deactivate", which is not logged.
    std::string heard;
    bool exiting = false;
    rt::Callback<void(int32_t)> leaving([&](int32_t) { exiting = true; });
    app->onExit->add(leaving, false, 1000);
    auto watch = [&](events::EventDispatcher& target, const char* type, const char* name) {
        target.addEventListener(type, [&heard, &exiting, type, name](events::Event&) {
            if (!exiting) heard += std::string(heard.empty() ? "" : " ") + type + "@" + name;
        });
    };
    watch(*sprite, "activate", "s");
    watch(*sprite, "deactivate", "s");
    watch(stage, "mouseLeave", "stage");

    // An exposed window draws its next frame, though nothing in it changed.
    frame();
    frame();
    EXPECT_TRUE(w->onRender->canceled);
    native::plat_push_window_event(w->id, native::WindowChange::Exposed);
    frame();
    EXPECT_EQ(std::exchange(signals, ""), "expose");
    heard.clear();
    EXPECT_FALSE(w->onRender->canceled);

    using C = native::WindowChange;
    struct Case {
        C change;
        int32_t x, y;
        bool buttonDown;
        const char* signal;
        const char* events;
    };
    const Case cases[] = {
        {C::Enter, 0, 0, false, "enter", ""},
        {C::Leave, 0, 0, false, "leave", "mouseLeave@stage"},
        {C::Leave, 0, 0, true, "leave", ""},  // a drag that leaves the window does not leave the stage
        {C::FocusGained, 0, 0, false, "focusIn", "activate@s"},
        {C::FocusLost, 0, 0, false, "focusOut", "deactivate@s"},
        {C::Minimized, 0, 0, false, "minimize", ""},
        {C::Moved, 30, 40, false, "move 30,40", ""},
    };
    for (const Case& c : cases) {
        stage.set_focus(sprite);
        events::MouseEvent::shiftKey_ = true;
        events::MouseEvent::buttonDown_ = c.buttonDown;
        ASSERT_TRUE(native::plat_push_window_event(w->id, c.change, c.x, c.y));
        exiting = false;
        frame();
        events::MouseEvent::buttonDown_ = false;
        EXPECT_EQ(std::exchange(signals, ""), c.signal);
        EXPECT_EQ(std::exchange(heard, ""), c.events) << c.signal;
        // Losing the focus drops the stage's focus and the held modifiers; nothing else does.
        const bool focusLost = c.change == C::FocusLost;
        EXPECT_EQ(stage.get_focus() == nullptr, focusLost) << c.signal;
        EXPECT_EQ(events::MouseEvent::shiftKey_, !focusLost) << c.signal;
    }
    events::MouseEvent::shiftKey_ = false;
    EXPECT_TRUE(w->get_minimized());
    EXPECT_EQ(w->get_x(), 30);
    EXPECT_EQ(w->get_y(), 40);
    app->onExit->remove(leaving);
}

}  // namespace
}  // namespace kite::display::testing

namespace kite::display::testing {
namespace {

TEST_F(StageTest, TheMainLoaderInfoCompletesOnceWithTheLoadedCountRaised) {
    auto info = LoaderInfo::create(nullptr);
    EXPECT_EQ(info->url, "");
    EXPECT_FALSE(info->loader);
    ASSERT_TRUE(info->uncaughtErrorEvents);
    std::string log;
    info->addEventListener("progress", [&](events::Event&) {
        log += "progress " + std::to_string(info->bytesLoaded) + "/" + std::to_string(info->bytesTotal) +
               (info->completed_ ? " done " : " ");
    });
    info->addEventListener("complete", [&](events::Event&) { log += info->completed_ ? "complete" : "early"; });
    info->update_(3, 10);
    info->complete_();
    info->complete_();
    EXPECT_EQ(log, "progress 3/10 progress 10/10 complete");
    auto over = LoaderInfo::create(nullptr);
    over->update_(12, 10);
    over->complete_();
    EXPECT_EQ(over->bytesLoaded, 12);
}

}  // namespace
}  // namespace kite::display::testing
