// Input routed by the stage, driven by events pushed into SDL's queue and delivered by the real loop:
// mouse clicks and pointer tracking, keys with focus and the tab order, text, dragging, touches and
// gamepads.
#include <gtest/gtest.h>

#include "kite/display/StageFixture.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/GameInputEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/ui/GameInput.h"
#include "kite/utils/_internal/TouchData.h"
#include "plat/_internal/backend/native/SdlInput.h"
#include "plat/ui/Gamepad.h"

namespace kite::display::testing {
namespace {

using native::plat_push_key_event;
using native::plat_push_mouse_button;
using native::plat_push_mouse_motion;

struct StageInputTest : StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        w = open(800, 600);
        stage = w->stage;
        a = box(*stage, "A", 100, 100, 50, 50);
        b = box(*stage, "B", 200, 100, 50, 50);
    }
    void click(int32_t x, int32_t y, int32_t button = 1) {
        plat_push_mouse_button(w->id, true, button, x, y);
        plat_push_mouse_button(w->id, false, button, x, y);
        frame();
    }
    void key(int32_t sym, int32_t mod = 0, bool down = true) {
        plat_push_key_event(w->id, down, sym, mod);
        frame();
    }
    void watchAll(EventLog& log, std::initializer_list<const char*> types) {
        log.watch(*stage, types, "stage");
        log.watch(*a, types, "A");
        log.watch(*b, types, "B");
    }

    rt::Ref<Window> w;
    rt::Ref<Stage> stage;
    rt::Ref<Sprite> a, b;
};

TEST_F(StageInputTest, PressAndReleaseBecomeClicksOrReleasesOutside) {
    EventLog log;
    watchAll(log, {"mouseDown", "mouseUp", "click", "releaseOutside"});
    click(110, 110);
    EXPECT_EQ(log.take(), "mouseDown@A mouseDown@stage mouseUp@A mouseUp@stage click@A click@stage");
    plat_push_mouse_button(w->id, true, 1, 110, 110);
    plat_push_mouse_button(w->id, false, 1, 210, 110);
    frame();
    EXPECT_EQ(log.take(), "mouseDown@A mouseDown@stage releaseOutside@A releaseOutside@stage mouseUp@B mouseUp@stage");
    EXPECT_FALSE(events::MouseEvent::buttonDown_);
}

TEST_F(StageInputTest, MovesAreCoalescedAndMappedThroughTheDisplayMatrix) {
    int moves = 0;
    double lastX = 0;
    stage->addEventListener("mouseMove", [&](events::Event& e) {
        ++moves;
        lastX = static_cast<events::MouseEvent&>(e).stageX;
    });
    for (int i = 0; i < 10; ++i) plat_push_mouse_motion(w->id, 10 + i, 20, 1, 0);
    frame();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(lastX, 19);
    stage->displayMatrix_ = geom::Matrix(2, 0, 0, 2, 0, 0);
    double sx = 0, sy = 0;
    stage->addEventListener("mouseDown", [&](events::Event& e) {
        sx = static_cast<events::MouseEvent&>(e).stageX;
        sy = static_cast<events::MouseEvent&>(e).stageY;
    });
    plat_push_mouse_button(w->id, true, 1, 200, 100);
    frame();
    EXPECT_EQ(sx, 100);
    EXPECT_EQ(sy, 50);
}

TEST_F(StageInputTest, MovingBetweenSiblingsSendsOutRollAndOverInOrder) {
    EventLog log;
    for (auto* s : {a.get(), b.get()}) {
        s->addEventListener("rollOver", [](events::Event&) {});
        s->addEventListener("rollOut", [](events::Event&) {});
    }
    log.watch(*a, {"mouseMove", "mouseOut", "rollOut", "rollOver", "mouseOver"}, "A");
    log.watch(*b, {"mouseMove", "mouseOut", "rollOut", "rollOver", "mouseOver"}, "B");
    plat_push_mouse_motion(w->id, 110, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@A mouseOver@A");  // the first event: no roll-over yet
    plat_push_mouse_motion(w->id, 111, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@A rollOver@A");
    plat_push_mouse_motion(w->id, 210, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@B mouseOut@A rollOut@A rollOver@B mouseOver@B");
}

TEST_F(StageInputTest, ContextMenuButtonAndCursor) {
    int later = 0;
    w->onMouseDown->add([&](double, double, int32_t) { ++later; }, false, -1);
    stage->showDefaultContextMenu = false;
    click(110, 110, 3);
    EXPECT_EQ(later, 0);
    stage->showDefaultContextMenu = true;
    click(110, 110, 3);
    EXPECT_EQ(later, 1);

    a->set_buttonMode(true);
    plat_push_mouse_motion(w->id, 120, 120, 0, 0);
    frame();
    EXPECT_EQ(w->get_cursor(), plat::ui::MouseCursor::POINTER);
    plat_push_mouse_motion(w->id, 10, 10, 0, 0);
    frame();
    EXPECT_EQ(w->get_cursor(), plat::ui::MouseCursor::ARROW);
}

TEST_F(StageInputTest, DoubleClicksNeedLessThan500Milliseconds) {
    a->doubleClickEnabled = true;
    int doubles = 0;
    a->addEventListener("doubleClick", [&](events::Event&) { ++doubles; });
    struct Case {
        std::vector<double> times;
        int doubles;
    };
    const Case cases[] = {{{1000, 1499}, 1}, {{5000, 5500}, 0}, {{9000, 9100, 9200}, 1}};
    for (const auto& c : cases) {
        doubles = 0;
        stage->lastClickTime_ = 0;
        stage->lastClickTarget_ = nullptr;
        for (double t : c.times) {
            plat::system::System::pinClock_(t);
            click(110, 110);
        }
        EXPECT_EQ(doubles, c.doubles) << c.times.size() << " clicks from " << c.times[0];
    }
}

TEST_F(StageInputTest, KeysGoToTheFocusAndTabMovesIt) {
    auto c = box(*stage, "C", 300, 100, 50, 50);
    for (auto* s : {a.get(), b.get(), c.get()}) s->set_tabEnabled(true);
    EventLog log;
    log.watch(*stage, {"keyDown"}, "stage");
    key('x');
    EXPECT_EQ(log.take(), "keyDown@stage");  // no focus: the stage is the target
    EXPECT_FALSE(w->onKeyDown->canceled);

    EventLog focus;
    for (auto [s, n] : {std::pair{a.get(), "A"}, std::pair{b.get(), "B"}, std::pair{c.get(), "C"}})
        focus.watch(*s, {"keyFocusChange", "focusOut", "focusIn"}, n);
    key(9);
    EXPECT_EQ(stage->get_focus().get(), a.get());
    EXPECT_EQ(focus.take(), "focusIn@A");
    EXPECT_TRUE(w->onKeyDown->canceled);
    rt::Ref<rt::Object> related;
    a->addEventListener("keyFocusChange", [&](events::Event& e) {
        related = static_cast<events::FocusEvent&>(e).relatedObject;
    });
    key(9);
    EXPECT_EQ(related.get(), b.get());
    EXPECT_EQ(focus.take(), "keyFocusChange@A focusOut@A focusIn@B");
    key(9);
    EXPECT_EQ(stage->get_focus().get(), c.get());
    key(9);
    EXPECT_EQ(stage->get_focus().get(), a.get());  // wrapped
    EXPECT_FALSE(w->onKeyDown->canceled);
    key(9, 0x0001);  // Shift+Tab
    EXPECT_EQ(stage->get_focus().get(), c.get());

    // A prevented change keeps the focus.
    c->addEventListener("keyFocusChange", [](events::Event& e) { e.preventDefault(); });
    focus.take();
    key(9);
    EXPECT_EQ(stage->get_focus().get(), c.get());
    EXPECT_TRUE(w->onKeyDown->canceled);
}

TEST_F(StageInputTest, TabIndicesOrderTheTabAndLeaveOutUnindexedObjects) {
    auto c = box(*stage, "C", 300, 100, 50, 50);
    a->set_tabIndex(2);
    b->set_tabIndex(-1);
    c->set_tabIndex(1);
    for (auto* s : {a.get(), b.get(), c.get()}) s->set_tabEnabled(true);
    std::vector<DisplayObject*> order;
    for (int i = 0; i < 3; ++i) {
        key(9);
        order.push_back(stage->get_focus().get());
    }
    EXPECT_EQ(order, (std::vector<DisplayObject*>{c.get(), a.get(), c.get()}));
}

TEST_F(StageInputTest, SpaceOnAFocusedButtonClicksBeforeKeyUp) {
    EventLog log;
    log.watch(*a, {"click", "keyUp"}, "A");
    a->set_buttonMode(true);
    a->focusRect = rt::Dynamic(true);
    stage->set_focus(a);
    key(32, 0, false);
    EXPECT_EQ(log.take(), "click@A keyUp@A");
    a->focusRect = rt::Dynamic();
    key(32, 0, false);
    EXPECT_EQ(log.take(), "keyUp@A");
}

TEST_F(StageInputTest, TextGoesToTheStageWithoutFocusAndCanBePrevented) {
    std::string text;
    bool prevent = false;
    stage->addEventListener("textInput", [&](events::Event& e) {
        text += static_cast<events::TextEvent&>(e).text.str();
        if (prevent) e.preventDefault();
    });
    native::plat_push_text_input(w->id, "hi");
    frame();
    EXPECT_EQ(text, "hi");
    EXPECT_FALSE(w->onTextInput->canceled);
    prevent = true;
    native::plat_push_text_input(w->id, "!");
    frame();
    EXPECT_EQ(text, "hi!");
    EXPECT_TRUE(w->onTextInput->canceled);
}

TEST_F(StageInputTest, DragFollowsThePointerWithinItsBounds) {
    plat_push_mouse_motion(w->id, 110, 120, 0, 0);
    frame();
    a->startDrag();
    plat_push_mouse_motion(w->id, 115, 125, 0, 0);
    frame();
    EXPECT_EQ(a->get_x(), 105);
    EXPECT_EQ(a->get_y(), 105);
    // Over the dragged sprite its drop target is what lies beneath it.
    auto under = box(*stage, "under", 90, 90, 100, 100);
    stage->setChildIndex(under, 1);  // below A, above the root clip
    plat_push_mouse_motion(w->id, 116, 126, 0, 0);
    frame();
    EXPECT_EQ(a->dropTarget.get(), under.get());
    EXPECT_TRUE(a->mouseEnabled);

    geom::Rectangle bounds(100, 0, -50, 500);
    a->startDrag(false, &bounds);
    for (auto [x, expected] : {std::pair{10, 50.0}, std::pair{700, 100.0}, std::pair{80, 70.0}}) {
        plat_push_mouse_motion(w->id, x, 126, 0, 0);
        frame();
        EXPECT_EQ(a->get_x(), expected) << "pointer at " << x;
    }
    b->stopDrag();  // any sprite's stopDrag ends the drag
    EXPECT_FALSE(stage->dragObject_);
}

TEST_F(StageInputTest, FingersBecomeTouchEventsWithTapsAndOverTracking) {
    EventLog log;
    watchAll(log, {"touchBegin", "touchEnd", "touchTap", "touchOut", "touchOver"});
    double stageX = 0, stageY = 0;
    bool primary = false;
    stage->addEventListener("touchBegin", [&](events::Event& e) {
        auto& t = static_cast<events::TouchEvent&>(e);
        stageX = t.stageX, stageY = t.stageY, primary = t.isPrimaryTouchPoint;
    });
    native::plat_push_finger(0, 1, 7, 0.5f, 0.25f, 0, 0, 1);
    frame();
    EXPECT_EQ(stageX, 400);
    EXPECT_EQ(stageY, 150);
    EXPECT_TRUE(primary);
    log.take();
    native::plat_push_finger(0, 1, 8, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 8, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 7, 0.5f, 0.25f, 0, 0, 1);
    frame();
    EXPECT_EQ(log.take(),
              "touchBegin@A touchBegin@stage touchOver@A touchOver@stage touchEnd@A touchEnd@stage touchTap@A "
              "touchTap@stage touchEnd@stage touchTap@stage");
    EXPECT_TRUE(stage->touchData_.empty());
    EXPECT_FALSE(stage->primaryTouch_);

    native::plat_push_finger(0, 1, 9, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 9, 220 / 800.f, 120 / 600.f, 0, 0, 1);
    frame();
    EXPECT_EQ(log.take(),
              "touchBegin@A touchBegin@stage touchOver@A touchOver@stage touchEnd@B touchEnd@stage touchOut@A "
              "touchOut@stage touchOver@B touchOver@stage");
}

TEST_F(StageInputTest, TouchRecordsGoBackWhenTheWindowLosesFocus) {
    native::plat_push_finger(0, 1, 3, 0.1f, 0.1f, 0, 0, 1);
    frame();
    EXPECT_EQ(stage->touchData_.size(), 1u);
    stage->onPlatWindowFocusOut_(w.get());
    EXPECT_TRUE(stage->touchData_.empty());
    EXPECT_FALSE(stage->primaryTouch_);
}

TEST_F(StageInputTest, GamepadsReachTheGameInputRegistryOnceEach) {
    // The stage under test was registered before the controllers came; a new window's stage finds them.
    auto input = rt::make<ui::GameInput>();
    int32_t added = 0;
    input->addEventListener(events::GameInputEvent::DEVICE_ADDED, events::EventListener([&](events::Event&) { ++added; }));
    std::vector<double> axis2;
    auto watchAxis = [&](ui::GameInputDevice& device) {
        device.enabled = true;
        ui::GameInputControl* control = &device.axisControl_(2);
        control->addEventListener(events::Event::CHANGE,
                                  events::EventListener([&axis2, control](events::Event&) { axis2.push_back(control->value); }));
    };
    int32_t first = native::plat_joystick_attach_virtual(true, 0, 0, 0);
    int32_t second = native::plat_joystick_attach_virtual(true, 0, 0, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    frame();
    ASSERT_EQ(plat::ui::Gamepad::devices.size(), 2u);
    EXPECT_EQ(added, 2);  // the running stage handed over both connects
    EXPECT_EQ(ui::GameInput::numDevices, 2);
    added = 0;
    auto other = open(32, 32);
    EXPECT_EQ(added, 2);  // the new stage hands over the registry's two, once each
    auto pad = plat::ui::Gamepad::devices.begin()->second;
    watchAxis(*ui::GameInput::getDevice_(pad));
    pad->onAxisMove->dispatch(2, 0.25);
    EXPECT_EQ(axis2, (std::vector<double>{0.25, 0.25}));  // one per stage
    native::plat_joystick_detach_virtual(second);
    native::plat_joystick_detach_virtual(first);
    frame();
    EXPECT_EQ(ui::GameInput::numDevices, 0);
}

}  // namespace
}  // namespace kite::display::testing
