// Input routed by the stage, driven by events pushed into SDL's queue and delivered by the real loop:
// mouse clicks and pointer tracking, keys with focus and the tab order, text, dragging, touches and
// gamepads.
#include <gtest/gtest.h>

#include "kite/display/StageFixture.h"
#include "kite/events/FocusEvent.h"
#include "kite/events/GameInputEvent.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/ui/GameInput.h"
#include "kite/utils/_internal/TouchData.h"
#include "plat/_internal/backend/native/SdlInput.h"
#include "plat/ui/Gamepad.h"
#include "plat/ui/Touch.h"

namespace kite::display::testing {
namespace {

using native::plat_push_key_event;
using native::plat_push_mouse_button;
using native::plat_push_mouse_motion;

// The fixture opens an 800 by 600 window holding two sibling boxes: A covers (100, 100) to (150,
// 150) and B covers (200, 100) to (250, 150). The tests aim by those numbers: (110, 110) is over
// A, (210, 110) over B, and (10, 10) or (400, 400) over the stage alone. Helpers push events
// addressed by the window's id and then run a frame, because nothing is delivered until the loop
// turns.
struct StageInputTest : StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        w = open(800, 600);
        stage = w->stage;
        a = box(*stage, "A", 100, 100, 50, 50);
        b = box(*stage, "B", 200, 100, 50, 50);
    }
    // Press and release are queued together and delivered by a single frame, so code under test
    // sees both within one turn of the loop.
    void click(int32_t x, int32_t y, int32_t button = 1) {
        plat_push_mouse_button(w->id, true, button, x, y);
        plat_push_mouse_button(w->id, false, button, x, y);
        frame();
    }
    // Sends one edge of a key, the press unless told otherwise. No release follows, so two calls
    // in a row are two presses.
    void key(int32_t sym, int32_t mod = 0, bool down = true) {
        plat_push_key_event(w->id, down, sym, mod);
        frame();
    }
    // The stage is watched along with both boxes, so a bubbling event shows up twice in the log,
    // first at its target and then at the stage.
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
    // Both ends fall on A: the click follows the mouseUp, and each of the three events bubbles to
    // the stage before the next one starts.
    click(110, 110);
    EXPECT_EQ(log.take(), "mouseDown@A mouseDown@stage mouseUp@A mouseUp@stage click@A click@stage");
    // The press is on A and the release on B. A, the pressed object, hears releaseOutside before B
    // hears mouseUp, and neither gets a click.
    plat_push_mouse_button(w->id, true, 1, 110, 110);
    plat_push_mouse_button(w->id, false, 1, 210, 110);
    frame();
    EXPECT_EQ(log.take(), "mouseDown@A mouseDown@stage releaseOutside@A releaseOutside@stage mouseUp@B mouseUp@stage");
    // The flag is static, shared by all mouse events, so a release over another object has to
    // clear it too.
    EXPECT_FALSE(events::MouseEvent::buttonDown_);
}

TEST_F(StageInputTest, MovesAreCoalescedAndMappedThroughTheDisplayMatrix) {
    int moves = 0;
    double lastX = 0;
    stage->addEventListener("mouseMove", [&](events::Event& e) {
        ++moves;
        lastX = static_cast<events::MouseEvent&>(e).stageX;
    });
    // Ten moves from x = 10 to x = 19 wait in the queue for one frame. A single mouseMove comes
    // out, carrying the last position, 19.
    for (int i = 0; i < 10; ++i) plat_push_mouse_motion(w->id, 10 + i, 20, 1, 0);
    frame();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(lastX, 19);
    // With a display matrix that doubles, window coordinates are mapped back through its inverse:
    // the press at (200, 100) reaches listeners as stage position (100, 50).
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
    // Only the boxes are watched here, so the copies of mouseMove, mouseOut and mouseOver that
    // bubble to the stage do not appear in the expected strings.
    log.watch(*a, {"mouseMove", "mouseOut", "rollOut", "rollOver", "mouseOver"}, "A");
    log.watch(*b, {"mouseMove", "mouseOut", "rollOut", "rollOver", "mouseOver"}, "B");
    plat_push_mouse_motion(w->id, 110, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@A mouseOver@A");  // the first event: no roll-over yet
    // One pixel further, still on A: the roll-over held back at the first event arrives now, and
    // mouseOver is not repeated.
    plat_push_mouse_motion(w->id, 111, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@A rollOver@A");
    // Crossing to B sends the move to the new object first, then the two events for leaving A,
    // then the two for entering B, with roll-over ahead of mouseOver.
    plat_push_mouse_motion(w->id, 210, 110, 0, 0);
    frame();
    EXPECT_EQ(log.take(), "mouseMove@B mouseOut@A rollOut@A rollOver@B mouseOver@B");
}

TEST_F(StageInputTest, ContextMenuButtonAndCursor) {
    int later = 0;
    // Priority -1 puts this listener behind the stage's own, so it counts only the presses that
    // the stage did not cancel.
    w->onMouseDown->add([&](double, double, int32_t) { ++later; }, false, -1);
    // With the default context menu off, the stage cancels the right button's press and the count
    // stays at 0. With it on, the press passes through and the count becomes 1.
    stage->showDefaultContextMenu = false;
    click(110, 110, 3);
    EXPECT_EQ(later, 0);
    stage->showDefaultContextMenu = true;
    click(110, 110, 3);
    EXPECT_EQ(later, 1);

    // Button mode turns the cursor into a pointer while the mouse is over A. The move to (10, 10)
    // leaves both boxes, and the arrow has to come back.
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
    // The limit is strict: 1499 - 1000 = 499 ms makes a double click, 5500 - 5000 = 500 ms does
    // not. Of three clicks 100 ms apart the first two form the pair, and the third does not pair
    // again with the second.
    const Case cases[] = {{{1000, 1499}, 1}, {{5000, 5500}, 0}, {{9000, 9100, 9200}, 1}};
    for (const auto& c : cases) {
        doubles = 0;
        // Clearing the remembered time and target makes the first click of a case start afresh
        // rather than pair with the last click of the case before.
        stage->lastClickTime_ = 0;
        stage->lastClickTarget_ = nullptr;
        for (double t : c.times) {
            // The clock is pinned before the click because the click's own frame delivers the
            // events. The interval is then exactly the one in the table, whatever time the frames
            // take.
            plat::system::System::pinClock_(t);
            click(110, 110);
        }
        EXPECT_EQ(doubles, c.doubles) << c.times.size() << " clicks from " << c.times[0];
    }
}

// The wheel goes to the object under the pointer (the pending move delivered first), through capture,
// target and bubble, with the vertical amount truncated toward zero; preventing it cancels the window's
// wheel signal for its later listeners.
TEST_F(StageInputTest, WheelGoesToTheObjectUnderThePointer) {
    auto inner = box(*a, "inner", 10, 10, 20, 20);  // stage coordinates (110, 110) to (130, 130)
    std::string log;
    int32_t delta = 0;
    double localX = 0, localY = 0;
    bool prevent = false;
    auto watch = [&](events::EventDispatcher& target, const char* name, bool capture) {
        // The name is captured by value since it is a parameter of the enclosing lambda and ends
        // with that call, while the listener lives on. The rest are locals of the test and can be
        // captured by reference.
        target.addEventListener("mouseWheel", [&, name](events::Event& e) {
            auto& m = static_cast<events::MouseEvent&>(e);
            if (!log.empty()) log += ' ';
            log += std::string(name) + ":" + std::to_string(e.eventPhase);
            // Every listener on the path overwrites these, so the checks read what the last one
            // saw. The local position is still relative to the target there, not to the object
            // whose listener runs.
            delta = m.delta;
            localX = m.localX, localY = m.localY;
            // Preventing at the target does not stop the event: the last case still logs the
            // bubble through A and the stage, and only the window's signal is cancelled.
            if (prevent && e.eventPhase == 2) e.preventDefault();
        }, capture);
    };
    watch(*stage, "stage", true);
    watch(*stage, "stage", false);
    // A capture listener stays silent when its object is itself the target, which is why the
    // second case logs A once, as A:2, and the third logs only stage:2.
    watch(*a, "A", true);
    watch(*a, "A", false);
    watch(*inner, "inner", false);
    int later = 0;
    w->onMouseWheel->add([&](double, double, plat::ui::MouseWheelMode) { ++later; }, false, -1);
    struct Case {
        int32_t x, y;
        float wheel;
        bool prevent;
        const char* log;
        int32_t delta;
        double localX, localY;
    };
    // Local positions follow from the boxes: inner starts at (110, 110), so (115, 120) is (5, 10)
    // in it, and (105, 140) is (5, 40) in A. The amounts 2.7 and -2.7 become 2 and -2, and 0.5
    // becomes 0 but is still sent.
    const Case cases[] = {
        {115, 120, 2.7f, false, "stage:1 A:1 inner:2 A:3 stage:3", 2, 5, 10},
        {105, 140, -2.7f, false, "stage:1 A:2 stage:3", -2, 5, 40},
        {400, 400, 3.0f, false, "stage:2", 3, 400, 400},  // nothing under the pointer: the stage alone
        {115, 120, 0.5f, true, "stage:1 A:1 inner:2 A:3 stage:3", 0, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " by " + std::to_string(c.wheel));
        log.clear();
        later = 0;
        prevent = c.prevent;
        // The move and the wheel share one frame on purpose. If the wheel were handled before the
        // waiting move, it would go to the object under the old position.
        plat_push_mouse_motion(w->id, c.x, c.y, 0, 0);
        native::plat_push_mouse_wheel(w->id, 0, c.wheel);
        frame();
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(delta, c.delta);
        EXPECT_EQ(localX, c.localX);
        EXPECT_EQ(localY, c.localY);
        EXPECT_EQ(later, c.prevent ? 0 : 1);
        EXPECT_EQ(w->onMouseWheel->canceled, c.prevent);
        EXPECT_EQ(stage->mouseX_, c.x) << "the wheel comes after the pending move";
    }
}

TEST_F(StageInputTest, KeysGoToTheFocusAndTabMovesIt) {
    auto c = box(*stage, "C", 300, 100, 50, 50);
    // No tab index is set, so the order is the tree's: A, B, C.
    for (auto* s : {a.get(), b.get(), c.get()}) s->set_tabEnabled(true);
    EventLog log;
    log.watch(*stage, {"keyDown"}, "stage");
    key('x');
    EXPECT_EQ(log.take(), "keyDown@stage");  // no focus: the stage is the target
    EXPECT_FALSE(w->onKeyDown->canceled);

    EventLog focus;
    for (auto [s, n] : {std::pair{a.get(), "A"}, std::pair{b.get(), "B"}, std::pair{c.get(), "C"}})
        focus.watch(*s, {"keyFocusChange", "focusOut", "focusIn"}, n);
    // Key 9 is Tab. With no previous focus there is no object to ask about the change, so A hears
    // only focusIn.
    key(9);
    EXPECT_EQ(stage->get_focus().get(), a.get());
    EXPECT_EQ(focus.take(), "focusIn@A");
    // A Tab that moved the focus cancels the window's key signal, unlike the plain key above.
    EXPECT_TRUE(w->onKeyDown->canceled);
    rt::Ref<rt::Object> related;
    // The event is sent to the object about to lose the focus, and its related object is the one
    // that would receive it, here B.
    a->addEventListener("keyFocusChange", [&](events::Event& e) {
        related = static_cast<events::FocusEvent&>(e).relatedObject;
    });
    key(9);
    EXPECT_EQ(related.get(), b.get());
    EXPECT_EQ(focus.take(), "keyFocusChange@A focusOut@A focusIn@B");
    key(9);
    EXPECT_EQ(stage->get_focus().get(), c.get());
    // Tab on the last object goes round to the first. This is the one move here that leaves the
    // key signal uncancelled, as the check below shows.
    key(9);
    EXPECT_EQ(stage->get_focus().get(), a.get());  // wrapped
    EXPECT_FALSE(w->onKeyDown->canceled);
    // Going backwards from A, the first in the order, wraps to C, the last.
    key(9, 0x0001);  // Shift+Tab
    EXPECT_EQ(stage->get_focus().get(), c.get());

    // A prevented change keeps the focus.
    c->addEventListener("keyFocusChange", [](events::Event& e) { e.preventDefault(); });
    focus.take();
    // Without the prevention this Tab would wrap from C to A. The focus stays put, and the key is
    // cancelled although an ordinary wrap leaves it alone.
    key(9);
    EXPECT_EQ(stage->get_focus().get(), c.get());
    EXPECT_TRUE(w->onKeyDown->canceled);
}

TEST_F(StageInputTest, TabIndicesOrderTheTabAndLeaveOutUnindexedObjects) {
    auto c = box(*stage, "C", 300, 100, 50, 50);
    // Once indices are in use they set the order: C with 1, then A with 2. B is tab-enabled like
    // the others, but its -1 leaves it out.
    a->set_tabIndex(2);
    b->set_tabIndex(-1);
    c->set_tabIndex(1);
    for (auto* s : {a.get(), b.get(), c.get()}) s->set_tabEnabled(true);
    std::vector<DisplayObject*> order;
    // Three presses over an order of two also show the wrap: C, A, and C again.
    for (int i = 0; i < 3; ++i) {
        key(9);
        order.push_back(stage->get_focus().get());
    }
    EXPECT_EQ(order, (std::vector<DisplayObject*>{c.get(), a.get(), c.get()}));
}

// A focus outside the tab order: Tab looks for the next object of the order among the focus's later
// siblings, then its ancestors' later siblings; Shift+Tab among the earlier ones, stopping at an ancestor
// in the order whose children take no part. A focus that left the tree starts the order again.
TEST_F(StageInputTest, TabFromAFocusOutsideTheTabOrder) {
    struct Case {
        const char* name;
        bool nested;        // the focus Y sits inside S; otherwise S itself is the focus
        bool sInOrder;      // S is tab-enabled and keeps its children out of the order
        bool detached;      // S leaves the stage after taking the focus
        const char *tab, *shiftTab;
    };
    // The expected names follow from the siblings A, B, S, C. From S or from Y inside it, the next
    // in the order is C and the previous is B. When S itself is in the order, Shift+Tab from Y
    // stops at S. Once detached, both directions begin at A.
    const Case cases[] = {
        {"between two in the order", false, false, false, "C", "B"},
        {"inside a container between them", true, false, false, "C", "B"},
        {"inside an ordered container without tab children", true, true, false, "C", "S"},
        {"left the tree with its container", true, false, true, "A", "A"},
    };
    for (const Case& c : cases) {
        for (bool shift : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shift ? ", Shift+Tab" : ", Tab"));
            // In tree order: A, B, S, C; A, B and C take part in the order.
            auto holder = box(*stage, "holder", 0, 300, 10, 10);
            auto ta = box(*holder, "A", 0, 0, 5, 5);
            auto tb = box(*holder, "B", 10, 0, 5, 5);
            auto s = box(*holder, "S", 20, 0, 5, 5);
            auto tc = box(*holder, "C", 30, 0, 5, 5);
            auto y = box(*s, "Y", 0, 0, 5, 5);
            // This test does not enable the fixture's own A and B, which bear the same names as
            // two of these.
            for (auto* o : {ta.get(), tb.get(), tc.get()}) o->set_tabEnabled(true);
            if (c.sInOrder) {
                s->set_tabEnabled(true);
                // This keeps Y out of the order while S itself is in it.
                s->set_tabChildren(false);
            }
            rt::Ref<Sprite> focus = c.nested ? y : s;
            stage->set_focus(focus);
            // The removal has to come after the focus is set. Leaving the tree does not clear the
            // focus, which the next assertion confirms before Tab is tried.
            if (c.detached) holder->removeChild(s);
            ASSERT_EQ(stage->get_focus().get(), focus.get());
            rt::Ref<rt::Object> related;
            // A focus outside the order is still asked before it loses the focus, and the related
            // object must agree with where the focus ends up.
            focus->addEventListener("keyFocusChange", [&](events::Event& e) {
                related = static_cast<events::FocusEvent&>(e).relatedObject;
            });
            key(9, shift ? 0x0001 : 0);
            const char* want = shift ? c.shiftTab : c.tab;
            auto focused = rt::cast<DisplayObject>(stage->get_focus());
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->get_name().str(), want);
            ASSERT_TRUE(related);
            EXPECT_EQ(rt::cast<DisplayObject>(related)->get_name().str(), want);
            EXPECT_TRUE(w->onKeyDown->canceled) << "a move inside the order keeps the key from later listeners";
            // The focus is cleared by hand because removing the holder would not do it, and the
            // next round has to begin without one. Removing the holder then keeps its boxes out of
            // the next round's order.
            stage->set_focus(nullptr);
            stage->removeChild(holder);
        }
    }
}

TEST_F(StageInputTest, KeyEventsCarryDisplayCodesAndShiftedCharacters) {
    // The starting values of -1 match no expected code, so a first key that is not delivered
    // cannot pass.
    struct Seen {
        int32_t charCode = -1, keyCode = -1, location = -1;
        bool shift = false;
    } seen;
    stage->addEventListener("keyDown", [&](events::Event& e) {
        auto& k = static_cast<events::KeyboardEvent&>(e);
        seen = {static_cast<int32_t>(k.charCode), static_cast<int32_t>(k.keyCode), k.keyLocation, k.shiftKey};
    });
    struct Case {
        int32_t sym, mod, charCode, keyCode, location;
    };
    // The key code names the key and ignores Shift: '/' gives 191 either way, while its character
    // changes from 47 to 63, the question mark. The modifiers 1 and 2 are the left and right
    // Shift. 0x4000005D is SDL's keypad 5: it keeps its character 53 under Shift and reports
    // location 3, the numeric pad.
    const Case cases[] = {
        {'/', 0x0001, 63, 191, 0},  {'/', 0, 47, 191, 0},  {';', 0x0002, 58, 186, 0}, {'[', 0x0001, 123, 219, 0},
        {'=', 0x0001, 43, 187, 0},  {'2', 0x0001, 64, 50, 0}, {0x4000005D, 0x0001, 53, 101, 3},
        {'\\', 0x0001, 124, 220, 0},
    };
    for (const Case& c : cases) {
        key(c.sym, c.mod);
        EXPECT_EQ(seen.charCode, c.charCode) << c.sym;
        EXPECT_EQ(seen.keyCode, c.keyCode) << c.sym;
        EXPECT_EQ(seen.location, c.location) << c.sym;
        // The table uses no modifiers but the two Shift bits, so a nonzero value is enough to
        // expect the flag.
        EXPECT_EQ(seen.shift, c.mod != 0) << c.sym;
    }
}

TEST_F(StageInputTest, SpaceOnAFocusedButtonClicksBeforeKeyUp) {
    EventLog log;
    log.watch(*a, {"click", "keyUp"}, "A");
    a->set_buttonMode(true);
    a->focusRect = rt::Dynamic(true);
    stage->set_focus(a);
    // Only the release is pushed: the click comes from the key going up, needs no press before it,
    // and precedes the keyUp event.
    key(32, 0, false);
    EXPECT_EQ(log.take(), "click@A keyUp@A");
    // An unset focusRect turns the click off although A is still a focused button, and the keyUp
    // arrives as before.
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
    // Prevention cancels the window's text signal for later listeners. The display event itself is
    // still delivered, so the text grows to "hi!".
    prevent = true;
    native::plat_push_text_input(w->id, "!");
    frame();
    EXPECT_EQ(text, "hi!");
    EXPECT_TRUE(w->onTextInput->canceled);
}

TEST_F(StageInputTest, DragFollowsThePointerWithinItsBounds) {
    // The pointer has to be in place before the drag starts, since the drag keeps the distance
    // between the two. A at (100, 100) with the pointer at (110, 120) is 10 left and 20 above it,
    // so (115, 125) puts A at (105, 105).
    plat_push_mouse_motion(w->id, 110, 120, 0, 0);
    frame();
    a->startDrag();
    plat_push_mouse_motion(w->id, 115, 125, 0, 0);
    frame();
    EXPECT_EQ(a->get_x(), 105);
    EXPECT_EQ(a->get_y(), 105);
    // Over the dragged sprite its drop target is what lies beneath it.
    auto under = box(*stage, "under", 90, 90, 100, 100);
    // A new box goes on top of its siblings, so it has to be moved under A to lie beneath the
    // dragged sprite.
    stage->setChildIndex(under, 1);  // below A, above the root clip
    plat_push_mouse_motion(w->id, 116, 126, 0, 0);
    frame();
    EXPECT_EQ(a->dropTarget.get(), under.get());
    // Finding what lies beneath the dragged sprite must leave its mouseEnabled as it was.
    EXPECT_TRUE(a->mouseEnabled);

    // The negative width makes the limits run from 100 back to 50, and they have to be put in
    // order before clamping. A keeps 10 to the left of the pointer: 10 gives 0, raised to 50; 700
    // gives 690, lowered to 100; 80 gives 70, which is within the limits.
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
    // Kind 0 begins a touch, 1 ends it and 2 moves it. Positions are fractions of the window, so
    // 0.5 of 800 and 0.25 of 600 give (400, 150). As the first finger down, point 7 becomes the
    // primary one.
    native::plat_push_finger(0, 1, 7, 0.5f, 0.25f, 0, 0, 1);
    frame();
    EXPECT_EQ(stageX, 400);
    EXPECT_EQ(stageY, 150);
    EXPECT_TRUE(primary);
    log.take();
    // Point 8 taps A while point 7 is still down on the bare stage. Each ends where it began, so
    // both produce a tap, one on A and one on the stage.
    native::plat_push_finger(0, 1, 8, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 8, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 7, 0.5f, 0.25f, 0, 0, 1);
    frame();
    EXPECT_EQ(log.take(),
              "touchBegin@A touchBegin@stage touchOver@A touchOver@stage touchEnd@A touchEnd@stage touchTap@A "
              "touchTap@stage touchEnd@stage touchTap@stage");
    // Both points have ended, so no record may remain, and the end of point 7 also gives up the
    // primary place.
    EXPECT_TRUE(stage->touchData_.empty());
    EXPECT_FALSE(stage->primaryTouch_);

    // Begun on A and ended on B without a move between: B gets the end, there is no tap, and the
    // change from A to B is reported by touchOut and touchOver after the end.
    native::plat_push_finger(0, 1, 9, 120 / 800.f, 120 / 600.f, 0, 0, 1);
    native::plat_push_finger(1, 1, 9, 220 / 800.f, 120 / 600.f, 0, 0, 1);
    frame();
    EXPECT_EQ(log.take(),
              "touchBegin@A touchBegin@stage touchOver@A touchOver@stage touchEnd@B touchEnd@stage touchOut@A "
              "touchOut@stage touchOver@B touchOver@stage");
}

// A finger moving over A, to its sibling B, off both and up: moves along the chain under the finger,
// "touchOut" on the object it left and "touchOver" on the one it reached (both bubbling), and the
// roll events to listeners of their own, from the second event of the point on.
TEST_F(StageInputTest, TouchMovesSendOutOverAndRollEvents) {
    EventLog log;
    watchAll(log, {"touchBegin", "touchMove", "touchEnd", "touchTap", "touchOut", "touchOver"});
    // The roll events are watched on A and B alone.
    for (auto [s, n] : {std::pair{a.get(), "A"}, std::pair{b.get(), "B"}})
        log.watch(*s, {"touchRollOver", "touchRollOut"}, n);
    std::vector<std::pair<int32_t, bool>> points;
    stage->addEventListener("touchMove", [&](events::Event& e) {
        auto& t = static_cast<events::TouchEvent&>(e);
        points.push_back({t.touchPointID, t.isPrimaryTouchPoint});
    });
    // Turns window coordinates into the fractions SDL uses and runs a frame for each event, so
    // every call returns just what that one event caused.
    auto finger = [&](int32_t kind, double x, double y) {
        native::plat_push_finger(kind, 1, 4, static_cast<float>(x / 800), static_cast<float>(y / 600), 0, 0, 1);
        frame();
        return log.take();
    };
    EXPECT_EQ(finger(0, 120, 120), "touchBegin@A touchBegin@stage touchOver@A touchOver@stage");
    // The second event of the point, still on A, brings the roll-over that the begin left out,
    // without another touchOver.
    EXPECT_EQ(finger(2, 125, 120), "touchMove@A touchMove@stage touchRollOver@A");
    EXPECT_EQ(finger(2, 220, 120),
              "touchMove@B touchMove@stage touchOut@A touchOut@stage touchRollOut@A touchRollOver@B touchOver@B "
              "touchOver@stage");
    // Off both boxes the stage itself becomes the object under the finger, so it gets touchOver as
    // a target and not by bubbling.
    EXPECT_EQ(finger(2, 400, 400), "touchMove@stage touchOut@B touchOut@stage touchRollOut@B touchOver@stage");
    EXPECT_EQ(finger(1, 400, 400), "touchEnd@stage") << "begun on A, ended elsewhere: no tap";
    EXPECT_TRUE(stage->touchData_.empty());
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, bool>>(3, {4, true})));

    // A point whose first event is a move (the platform layer sends none such, its signal may) gets its
    // record there and keeps it until its end, which also rolls over B: the point has an over object.
    auto touch = rt::make<plat::ui::Touch>(210 / 800.0, 110 / 600.0, 9, 0, 0, 1, 1);
    // Dispatching the static signal directly bypasses SDL's queue, so no frame is needed before
    // the log is read.
    plat::ui::Touch::onMove->dispatch(touch);
    EXPECT_EQ(log.take(), "touchMove@B touchMove@stage touchOver@B touchOver@stage");
    EXPECT_EQ(stage->touchData_.size(), 1u);
    EXPECT_EQ(points.back(), (std::pair<int32_t, bool>{9, false})) << "no start made it primary";
    // No begin was recorded for this point, so its end brings no tap even though it lifts from the
    // object it was over.
    plat::ui::Touch::onEnd->dispatch(touch);
    EXPECT_EQ(log.take(), "touchEnd@B touchEnd@stage touchRollOver@B");
    EXPECT_TRUE(stage->touchData_.empty());
}

TEST_F(StageInputTest, TouchRecordsGoBackWhenTheWindowLosesFocus) {
    native::plat_push_finger(0, 1, 3, 0.1f, 0.1f, 0, 0, 1);
    frame();
    EXPECT_EQ(stage->touchData_.size(), 1u);
    // The finger is still down, so no end event has removed its record. The focus handler has to
    // drop both the record and the primary point.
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
    // The control's address is captured by value because the pointer variable ends with this call,
    // while the list of values belongs to the test and is shared by reference.
    auto watchAxis = [&](ui::GameInputDevice& device) {
        device.enabled = true;
        ui::GameInputControl* control = &device.axisControl_(2);
        control->addEventListener(events::Event::CHANGE,
                                  events::EventListener([&axis2, control](events::Event&) { axis2.push_back(control->value); }));
    };
    int32_t first = native::plat_joystick_attach_virtual(true, 0, 0, 0);
    int32_t second = native::plat_joystick_attach_virtual(true, 0, 0, 0);
    // A negative result means the virtual controller was not attached, and the rest of the test
    // needs both.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    frame();
    ASSERT_EQ(plat::ui::Gamepad::devices.size(), 2u);
    EXPECT_EQ(added, 2);  // the running stage handed over both connects
    EXPECT_EQ(ui::GameInput::numDevices, 2);
    // The count restarts here so that it holds only what opening the second window adds. Two means
    // the new stage announced each known controller once.
    added = 0;
    auto other = open(32, 32);
    EXPECT_EQ(added, 2);  // the new stage hands over the registry's two, once each
    auto pad = plat::ui::Gamepad::devices.begin()->second;
    watchAxis(*ui::GameInput::getDevice_(pad));
    // Both stages listen to the same controller, so one axis move sets the control twice and the
    // value 0.25 is recorded twice.
    pad->onAxisMove->dispatch(2, 0.25);
    EXPECT_EQ(axis2, (std::vector<double>{0.25, 0.25}));  // one per stage
    native::plat_joystick_detach_virtual(second);
    native::plat_joystick_detach_virtual(first);
    // The disconnects also arrive through the loop. Two stages hear of each one, and the registry
    // still has to end at exactly 0.
    frame();
    EXPECT_EQ(ui::GameInput::numDevices, 0);
}

}  // namespace
}  // namespace kite::display::testing
