// Events pushed into SDL's queue reach the window and device signals through the real loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "plat/_internal/backend/native/SdlInput.h"
#include "plat/app/ShellFixture.h"
#include "plat/app/Timer.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/DeviceCodes.h"
#include "plat/ui/Joystick.h"
#include "plat/ui/KeyCode.h"
#include "plat/ui/KeyModifier.h"
#include "plat/ui/Touch.h"

namespace plat::_internal::backend::native {
namespace {

using testing::ShellFixture;
using ui::KeyCode_Impl_;
using ui::KeyModifier_Impl_;

// Pushing an event only queues it, and listeners run inside frame(). Each test therefore adds its
// listeners, pushes, calls frame() and only then looks at the results. Events pushed before the
// same frame are handled in the order they were pushed.
struct ShellEventsTest : ShellFixture {
    // Runs one frame: every event pushed so far is handled before its update.
    void frame() { run(1); }
};

// The listener asks the window for its width while the signal is still being dispatched. Reading
// 640 there, and not the 64 the window opened with, proves that the cached size is written before
// listeners are called.
TEST_F(ShellEventsTest, ResizeUpdatesTheCacheBeforeListenersRun) {
    auto w = open();
    std::string seen;
    w->onResize->add([&](int32_t width, int32_t height) {
        seen = std::to_string(width) + "x" + std::to_string(height) + " cached " + std::to_string(w->get_width());
    });
    plat_push_window_event(w->id, WindowChange::SizeChanged, 640, 480);
    frame();
    EXPECT_EQ(seen, "640x480 cached 640");
}

TEST_F(ShellEventsTest, MaximizeMinimizeAndRestoreSetTheStateFlags) {
    auto w = open();
    bool flagsAtMaximize = false;
    // The flags are sampled inside the listener, so they must already be settled when the signal
    // fires; checking after the frame would miss a late update.
    w->onMaximize->add([&] { flagsAtMaximize = w->maximized_ && !w->minimized_ && !w->fullscreen_; });
    // Both flags are set by hand so that the maximize event has something to clear.
    w->minimized_ = w->fullscreen_ = true;
    plat_push_window_event(w->id, WindowChange::Maximized);
    frame();
    EXPECT_TRUE(flagsAtMaximize);
    // Set again because maximizing cleared them. The maximized flag is still on from the first
    // half of the test, which lets the restore show which flags it touches.
    w->fullscreen_ = w->minimized_ = true;
    plat_push_window_event(w->id, WindowChange::Restored);
    frame();
    EXPECT_TRUE(w->maximized_);  // a restore leaves it
    EXPECT_FALSE(w->minimized_);
    EXPECT_FALSE(w->fullscreen_);
}

// Covers two ways an event can miss: a window id that is not open, and a known window with a
// change that has no meaning. Neither may raise a signal or touch the cached size, which stays at
// the 64 that open() gives.
TEST_F(ShellEventsTest, EventsForAnUnknownWindowChangeNothing) {
    auto w = open();
    int calls = 0;
    w->onResize->add([&](int32_t, int32_t) { ++calls; });
    w->onKeyDown->add([&](int32_t, int32_t) { ++calls; });
    plat_push_window_event(w->id + 100, WindowChange::SizeChanged, 10, 10);
    plat_push_key_event(w->id + 100, true, 'a', 0);
    plat_push_window_event(w->id, WindowChange::Unknown);
    frame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w->get_width(), 64);
}

// Worked through: the timer is made at 10000 and due at 11000, the window is hidden from 10000 to
// 15000, so the due time moves by 5000 to 16000.
TEST_F(ShellEventsTest, TimersMoveLaterByTheTimeSpentHidden) {
    auto w = open();
    system::System::pinClock_(10000);
    auto t = rt::make<app::Timer>(1000);  // due at 11000
    double fireAtOnActivate = 0;
    // Taken inside the activate listener, so the shift has to be done before listeners hear of the
    // activation.
    w->onActivate->add([&] { fireAtOnActivate = t->mFireAt; });
    // Pins the clock once more at the moment of hiding, so that the hidden span is counted from
    // 10000 exactly.
    w->onDeactivate->add([&] { system::System::pinClock_(10000); });
    plat_push_window_event(w->id, WindowChange::Hidden);
    frame();
    system::System::pinClock_(15000);
    plat_push_window_event(w->id, WindowChange::Shown);
    frame();
    EXPECT_EQ(fireAtOnActivate, 16000);
    // Stopped so that no running timer is left behind when the test ends.
    t->stop();
}

// Alt+Return works as a latch: a press toggles and disarms it, held-key repeats find it disarmed,
// and the release arms it again. Every one of these presses still reaches onKeyDown.
TEST_F(ShellEventsTest, AltReturnTogglesFullScreenOncePerPress) {
    auto w = open();
    int downs = 0;
    w->onKeyDown->add([&](int32_t, int32_t) { ++downs; });
    const int32_t alt = KeyModifier_Impl_::LEFT_ALT;
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, alt);
    // The last argument marks the event as a repeat of a key that is being held.
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, alt, true);
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, alt, true);
    frame();
    EXPECT_EQ(downs, 3);
    EXPECT_TRUE(w->get_fullscreen());
    // The release arms the shortcut again, so the next press, now with the right Alt, leaves full
    // screen.
    plat_push_key_event(w->id, false, KeyCode_Impl_::RETURN, alt);
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, KeyModifier_Impl_::RIGHT_ALT);
    frame();
    EXPECT_FALSE(w->get_fullscreen());

    // With Ctrl too: a key event, no toggle.
    plat_push_key_event(w->id, false, KeyCode_Impl_::RETURN, 0);
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, alt | KeyModifier_Impl_::LEFT_CTRL);
    frame();
    // Three downs from the first hold, one with the right Alt and one with Ctrl added make five.
    EXPECT_EQ(downs, 5);
    EXPECT_FALSE(w->get_fullscreen());
}

// A window opened full screen is full screen from the start, at the display's size, and acts as one made
// full screen later: a resize while full screen keeps the display's size and gives the size the window comes
// back at, and the first Alt+Return leaves full screen.
TEST_F(ShellEventsTest, AWindowOpenedFullScreenActsAsOneMadeFullScreenLater) {
    // The expected full screen size comes from the display itself, so the test holds on whatever
    // screen it runs on.
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    auto cairo = attributes({{"type", "cairo"}});
    auto opened = open(attributes({{"width", 800}, {"height", 600}, {"fullscreen", true}, {"context", cairo}}));
    auto later = open(attributes({{"width", 800}, {"height", 600}, {"context", cairo}}));
    ASSERT_TRUE(opened && later);
    // The setter answers with the state the window ends up in, not with success; hence true here
    // and false when full screen is left further down.
    EXPECT_TRUE(later->set_fullscreen(true));
    // Asks SDL for the real size by window id, apart from the size the window object remembers, so
    // that a drift between the two shows up.
    auto nativeSize = [](const ui::Window& w) {
        int width = 0, height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(static_cast<Uint32>(w.id)), &width, &height);
        return std::to_string(width) + "x" + std::to_string(height);
    };
    auto cachedSize = [](const ui::Window& w) {
        return std::to_string(w.get_width()) + "x" + std::to_string(w.get_height());
    };
    const std::string full = std::to_string(display.w) + "x" + std::to_string(display.h);
    for (const auto& w : {opened, later}) {
        SCOPED_TRACE(w == opened ? "opened full screen" : "made full screen");
        EXPECT_TRUE(w->get_fullscreen());
        EXPECT_EQ(cachedSize(*w), full);
        // Neither size may change now. The 640x480 is kept for later and replaces the 800x600 the
        // windows were created with.
        w->resize(640, 480);
        EXPECT_EQ(cachedSize(*w), full);
        EXPECT_EQ(nativeSize(*w), full);
    }

    const int32_t alt = KeyModifier_Impl_::LEFT_ALT;
    // One window leaves by the keyboard and the other by the setter, and both must end in the same
    // state. The release is pushed in the same frame so that the shortcut is armed for the last
    // press.
    plat_push_key_event(opened->id, true, KeyCode_Impl_::RETURN, alt);
    plat_push_key_event(opened->id, false, KeyCode_Impl_::RETURN, alt);
    frame();
    EXPECT_FALSE(later->set_fullscreen(false));
    for (const auto& w : {opened, later}) {
        SCOPED_TRACE(w == opened ? "opened full screen" : "made full screen");
        EXPECT_FALSE(w->get_fullscreen());
        EXPECT_EQ(cachedSize(*w), "640x480");
        EXPECT_EQ(nativeSize(*w), "640x480");
    }
    // Going back in must give the display's size again, not the remembered 640x480.
    plat_push_key_event(opened->id, true, KeyCode_Impl_::RETURN, alt);
    frame();
    EXPECT_TRUE(opened->get_fullscreen());
    EXPECT_EQ(cachedSize(*opened), full);
}

// A listener that cancels the key down stops the toggle, yet the press still uses up the shortcut.
// The later repeat is not cancelled, and without that disarming it would switch to full screen
// while the same key is held.
TEST_F(ShellEventsTest, ACancelledKeyDownDisarmsWithoutToggling) {
    auto w = open();
    bool veto = true;
    w->onKeyDown->add([&](int32_t, int32_t) {
        if (veto) w->onKeyDown->cancel();
    }, false, 10);
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, KeyModifier_Impl_::LEFT_ALT);
    frame();
    EXPECT_FALSE(w->get_fullscreen());
    veto = false;
    plat_push_key_event(w->id, true, KeyCode_Impl_::RETURN, KeyModifier_Impl_::LEFT_ALT, true);
    frame();
    EXPECT_FALSE(w->get_fullscreen()) << "still disarmed until the key goes up";
}

// Checks argument order and conversions in one log, which also fixes the order of the signals.
TEST_F(ShellEventsTest, KeysMouseAndTextReachTheWindowAsPlainValues) {
    auto w = open();
    std::string log;
    auto add = [&](const std::string& s) { log += s + ";"; };
    w->onKeyDown->add([&](int32_t k, int32_t m) { add("down " + std::to_string(k) + " " + std::to_string(m)); });
    w->onMouseDown->add([&](double x, double y, int32_t b) {
        add("press " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + std::to_string(b));
    });
    w->onMouseMove->add([&](double x, double y) { add("move " + std::to_string(int(x)) + "," + std::to_string(int(y))); });
    w->onMouseMoveRelative->add([&](double x, double y) { add("rel " + std::to_string(int(x)) + "," + std::to_string(int(y))); });
    w->onMouseWheel->add([&](double x, double y, ui::MouseWheelMode m) {
        add("wheel " + std::to_string(x).substr(0, 4) + "," + std::to_string(y).substr(0, 4) + " " +
            std::to_string(static_cast<int>(m)));
    });
    w->onTextInput->add([&](rt::String t) { add("text " + t.str()); });
    w->onTextEdit->add([&](rt::String t, int32_t s, int32_t l) { add("edit " + t.str() + " " + std::to_string(s) + " " + std::to_string(l)); });
    plat_push_key_event(w->id, true, 'a', KeyModifier_Impl_::LEFT_SHIFT);
    // Button 3 is pushed at 5,6 and arrives as button 2: SDL counts buttons from one, the signal
    // from zero.
    plat_push_mouse_button(w->id, true, 3, 5, 6);
    // A single motion event raises two signals, first the position 7,8 and then the relative step
    // 1,-2.
    plat_push_mouse_motion(w->id, 7, 8, 1, -2);
    // The log keeps four characters of each number, so 0.500000 becomes 0.50 and -1.250000 becomes
    // -1.2.
    plat_push_mouse_wheel(w->id, 0.5f, -1.25f);
    plat_push_text_input(w->id, "é!");
    plat_push_text_edit(w->id, "ab", 1, 2);
    frame();
    EXPECT_EQ(log, "down 97 1;press 5,6 2;move 7,8;rel 1,-2;wheel 0.50,-1.2 3;text é!;edit ab 1 2;");
}

// The pushed drop names no window, so each open window hears of it, in the order they were opened.
TEST_F(ShellEventsTest, ADropReachesEveryWindow) {
    auto a = open();
    auto b = open();
    std::string log;
    a->onDropFile->add([&](rt::String f) { log += "a:" + f.str() + ";"; });
    b->onDropFile->add([&](rt::String f) { log += "b:" + f.str() + ";"; });
    plat_push_drop_file("/tmp/dropped.txt");
    frame();
    EXPECT_EQ(log, "a:/tmp/dropped.txt;b:/tmp/dropped.txt;");
}

TEST_F(ShellEventsTest, TouchPointsAreRecycled) {
    std::vector<ui::Touch*> started;
    std::vector<ui::Touch*> ended;
    ui::Touch::onStart->add([&](rt::Ref<ui::Touch> t) { started.push_back(t.get()); });
    ui::Touch::onEnd->add([&](rt::Ref<ui::Touch> t) { ended.push_back(t.get()); });
    int moves = 0;
    ui::Touch::onMove->add([&](rt::Ref<ui::Touch> t) {
        ++moves;
        EXPECT_FLOAT_EQ(t->x, 0.75f);
    });
    // A 64-bit finger id keeps its low 32 bits.
    const int64_t finger = (int64_t{5} << 32) | 9;
    // The first argument picks the kind: 0 starts a touch, 2 moves it and 1 ends it.
    plat_push_finger(0, 1, finger, 0.5f, 0.5f, 0, 0, 1);
    plat_push_finger(2, 1, finger, 0.75f, 0.5f, 0.25f, 0, 1);
    plat_push_finger(1, 1, finger, 0.75f, 0.5f, 0, 0, 0);
    plat_push_finger(1, 1, 77, 0, 0, 0, 0, 0);  // never started: nothing
    plat_push_finger(0, 1, 10, 0.1f, 0.1f, 0, 0, 1);
    frame();
    ASSERT_EQ(started.size(), 2u);
    // Finger 10 starts after finger 9 has ended and is handed the very same object.
    EXPECT_EQ(started[1], started[0]);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(moves, 1);
    // Active touches are keyed by the shortened id: 9 is gone, 10 is still down.
    EXPECT_EQ(app->backend_->currentTouches.count(9), 0u);
    EXPECT_EQ(app->backend_->currentTouches.count(10), 1u);
}

// The second start for finger 4 comes without an end in between. The new touch takes over the
// entry and the replaced one is pooled, leaving one active and one unused instead of a lost
// object.
TEST_F(ShellEventsTest, ARepeatedTouchStartReturnsTheOldTouchToThePool) {
    plat_push_finger(0, 1, 4, 0.1f, 0.1f, 0, 0, 1);
    plat_push_finger(0, 1, 4, 0.2f, 0.2f, 0, 0, 1);
    frame();
    EXPECT_EQ(app->backend_->currentTouches.size(), 1u);
    EXPECT_EQ(app->backend_->unusedTouchesPool.size(), 1u);
}

// A controller is also a joystick to SDL, so one device could be announced twice; only the gamepad
// signal may fire.
TEST_F(ShellEventsTest, AVirtualGameControllerReportsGamepadEventsOnly) {
    int connects = 0, joystickConnects = 0;
    rt::Ref<ui::Gamepad> pad;
    ui::Gamepad::onConnect->add([&](rt::Ref<ui::Gamepad> g) {
        ++connects;
        pad = g;
    });
    ui::Joystick::onConnect->add([&](rt::Ref<ui::Joystick>) { ++joystickConnects; });
    int32_t index = plat_joystick_attach_virtual(true, 0, 0, 0);
    ASSERT_GE(index, 0);
    frame();
    ASSERT_EQ(connects, 1);
    ASSERT_TRUE(pad);
    EXPECT_EQ(joystickConnects, 0);
    EXPECT_FALSE(pad->get_name().isNull());

    std::vector<int32_t> buttons;
    pad->onButtonDown->add([&](int32_t b) { buttons.push_back(b); });
    // Setting a virtual button only stores its state; SDL raises the event when it next updates
    // its joysticks. The second frame leaves room for that, and the single entry shows that a held
    // button is reported once.
    ASSERT_TRUE(plat_joystick_virtual_set_button(index, 0, true));
    frame();
    frame();
    EXPECT_EQ(buttons, std::vector<int32_t>{0});

    bool connectedAtDisconnect = true, listedAtDisconnect = true;
    // Listeners must find the pad already marked as disconnected and gone from the device list.
    pad->onDisconnect->add([&] {
        connectedAtDisconnect = pad->connected;
        listedAtDisconnect = ui::Gamepad::devices.count(pad->id) > 0;
    });
    ASSERT_TRUE(plat_joystick_detach_virtual(index));
    frame();
    EXPECT_FALSE(connectedAtDisconnect);
    EXPECT_FALSE(listedAtDisconnect);
    EXPECT_EQ(connects, 1);
}

TEST_F(ShellEventsTest, AVirtualJoystickReportsItsHat) {
    rt::Ref<ui::Joystick> stick;
    ui::Joystick::onConnect->add([&](rt::Ref<ui::Joystick> j) { stick = j; });
    int32_t index = plat_joystick_attach_virtual(false, 2, 4, 1);
    ASSERT_GE(index, 0);
    frame();
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->get_numHats(), 1);
    EXPECT_EQ(stick->get_numButtons(), 4);
    std::vector<std::pair<int32_t, int32_t>> hats;
    stick->onHatMove->add([&](int32_t hat, int32_t pos) { hats.emplace_back(hat, pos); });
    // Hat positions are bit flags: 12 is 4 for down plus 8 for left.
    ASSERT_TRUE(plat_joystick_virtual_set_hat(index, 0, 12));
    frame();
    frame();
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0], std::make_pair(0, 12));
    EXPECT_TRUE(ui::JoystickHatPosition_Impl_::get_down(hats[0].second));
    EXPECT_TRUE(ui::JoystickHatPosition_Impl_::get_left(hats[0].second));
    EXPECT_FALSE(ui::JoystickHatPosition_Impl_::get_center(hats[0].second));
    plat_joystick_detach_virtual(index);
    frame();
    EXPECT_FALSE(stick->connected);
}

}  // namespace
}  // namespace plat::_internal::backend::native
