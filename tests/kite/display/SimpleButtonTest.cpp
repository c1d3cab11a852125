/*
 * Checks how a button picks its shown state and answers for it, by sending mouse events straight
 * to the button and comparing object pointers, with no window or real pointer. The shown state is
 * one of the stored state objects, so attaching it (render parent, stage, transform) and releasing
 * it when another takes over is checked along with the choice itself. The hit-test state is
 * attached as well but never becomes the shown one here. Tests that read positions call update_
 * after moving the button and before querying it.
 */
#include "kite/KiteTest.h"

#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/display/SimpleButton.h"
#include "kite/display/Stage.h"
#include "kite/events/MouseEvent.h"
#include "kite/media/SoundTransform.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace kite::display {
namespace {

using SimpleButtonTest = KiteTest;

// The filled square has its corner at the local origin, so square(10) covers 0 to 10 on both axes;
// the hit and bounds numbers below rely on this.
rt::Ref<Shape> square(double size) {
    auto s = rt::make<Shape>();
    s->get_graphics().beginFill(0xFF0000);
    s->get_graphics().drawRect(0, 0, size, size);
    return s;
}

// The event bubbles, cannot be cancelled and carries local position 0, 0. Tests vary just the type
// and buttonDown, which tells whether the mouse button is already held.
void pointer(SimpleButton& b, const char* type, bool buttonDown = false) {
    auto e = rt::make<events::MouseEvent>(rt::String(type), true, false, 0, 0, nullptr, false, false, false, buttonDown);
    b.dispatchEvent(*e);
}

// The shapes must be declared before the button, because members initialize in declaration order
// and the button takes all four. They look alike but are separate objects, so a pointer comparison
// tells which state is shown.
struct Button {
    rt::Ref<Shape> up = square(10), over = square(10), down = square(10), hit = square(10);
    rt::Ref<SimpleButton> button = rt::make<SimpleButton>(up, over, down, hit);
    DisplayObject* shown() const { return button->currentState_.get(); }
};

TEST_F(SimpleButtonTest, EmptyButtonHitsNothingAndHasNoBounds) {
    auto b = rt::make<SimpleButton>();
    ASSERT_TRUE(b->get_upState());
    ASSERT_TRUE(b->get_hitTestState());
    // A button made without states gets two separate objects for up and hit test, while over and
    // down stay null.
    EXPECT_NE(b->get_upState().get(), b->get_hitTestState().get());
    EXPECT_EQ(b->currentState_.get(), b->get_upState().get());
    EXPECT_FALSE(b->get_overState());
    EXPECT_FALSE(b->get_downState());
    b->update_(false, true);
    for (bool interactive : {false, true}) EXPECT_FALSE(b->hitTest_(0, 0, false, nullptr, interactive, b.get()));
    geom::Rectangle r = b->getBounds(b.get());
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(b->drawableType_, 6);
    EXPECT_EQ(b->get_upState()->renderParent_, b.get());
    EXPECT_EQ(b->get_hitTestState()->renderParent_, b.get());
}

// Steps run in order on a fresh button per case, so an expectation depends on the steps before it.
// In "enter held", mouseOver with the button down leaves up shown and sets ignoreEvent_; mouseDown
// shows down with the flag still set; mouseUp shows over and clears it. In "leave held", mouseOut
// clears it instead, so the next mouseOver shows over.
TEST_F(SimpleButtonTest, PointerEventsSwitchTheShownState) {
    struct Step {
        const char* event;
        bool buttonDown;
        int shown;  // 0 up, 1 over, 2 down
        bool ignore;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"hover", {{"mouseOver", false, 1, false}, {"mouseOut", false, 0, false}}},
        {"press", {{"mouseOver", false, 1, false}, {"mouseDown", false, 2, false}, {"mouseUp", false, 1, false}}},
        {"enter held", {{"mouseOver", true, 0, true}, {"mouseDown", false, 2, true}, {"mouseUp", false, 1, false}}},
        {"leave held", {{"mouseOver", true, 0, true}, {"mouseOut", false, 0, false}, {"mouseOver", false, 1, false}}},
        {"out while down", {{"mouseDown", false, 2, false}, {"mouseOut", false, 0, false}}},
    };
    for (const Case& c : cases) {
        Button b;
        // The order must match the indexes in Step::shown.
        DisplayObject* states[] = {b.up.get(), b.over.get(), b.down.get()};
        for (const Step& s : c.steps) {
            pointer(*b.button, s.event, s.buttonDown);
            EXPECT_EQ(b.shown(), states[s.shown]) << c.name << ": " << s.event;
            EXPECT_EQ(b.button->ignoreEvent_, s.ignore) << c.name << ": " << s.event;
        }
    }
}

// While ignoreEvent_ is set after entering with the button held, the cursor is null; mouseUp
// brings it back. Turning off useHandCursor also gives null.
TEST_F(SimpleButtonTest, CursorAndSuppressionWhenEnteringHeld) {
    Button b;
    EXPECT_EQ(b.button->getCursor_(), "button");
    pointer(*b.button, "mouseOver", true);
    EXPECT_TRUE(b.button->getCursor_().isNull());
    pointer(*b.button, "mouseUp");
    EXPECT_EQ(b.button->getCursor_(), "button");
    b.button->useHandCursor = false;
    EXPECT_TRUE(b.button->getCursor_().isNull());
}

TEST_F(SimpleButtonTest, DisabledButtonShowsOnlyItsUpState) {
    Button b;
    b.button->enabled = false;
    EXPECT_TRUE(b.button->getCursor_().isNull());
    for (const char* type : {"mouseOver", "mouseDown"}) {
        pointer(*b.button, type);
        EXPECT_EQ(b.shown(), b.up.get()) << type;
    }
    // Down is forced in first; otherwise up would already be shown and the mouseUp check would
    // pass even if the event did nothing.
    b.button->set_currentState_(b.down);
    pointer(*b.button, "mouseUp");
    EXPECT_EQ(b.shown(), b.up.get());
}

// A null over state falls back to up, on mouseOver and again on mouseUp. A null down state has no
// such fallback: nothing is shown, and up loses its render parent until it returns.
TEST_F(SimpleButtonTest, MissingStatesShowNothingOrTheUpState) {
    auto up = square(5);
    auto b = rt::make<SimpleButton>(up, nullptr, nullptr, square(5));
    pointer(*b, "mouseOver");
    EXPECT_EQ(b->currentState_.get(), up.get());
    pointer(*b, "mouseDown");
    EXPECT_FALSE(b->currentState_);
    EXPECT_EQ(up->renderParent_, nullptr);
    pointer(*b, "mouseUp");
    EXPECT_EQ(b->currentState_.get(), up.get());
    pointer(*b, "mouseUp");  // showing the shown state keeps it in place
    EXPECT_EQ(b->currentState_.get(), up.get());
    EXPECT_EQ(up->renderParent_, b.get());
}

TEST_F(SimpleButtonTest, StateSettersReplaceTheShownStateOnlyWhenItIsShown) {
    Button b;
    auto up2 = square(3);
    b.button->set_upState(up2);
    EXPECT_EQ(b.shown(), up2.get());
    EXPECT_EQ(b.up->renderParent_, nullptr);
    pointer(*b.button, "mouseOver");
    // Over is shown now, so up3 is merely stored and appears at the next mouseOut.
    auto up3 = square(3);
    b.button->set_upState(up3);
    EXPECT_EQ(b.shown(), b.over.get());
    pointer(*b.button, "mouseOut");
    EXPECT_EQ(b.shown(), up3.get());
    pointer(*b.button, "mouseDown");
    auto down2 = square(3);
    b.button->set_downState(down2);
    EXPECT_EQ(b.shown(), down2.get());
}

TEST_F(SimpleButtonTest, ShownStateLeavesItsContainer) {
    Button b;
    auto holder = rt::make<Sprite>();
    auto child = square(4);
    holder->addChild(child);
    b.button->set_overState(child);
    EXPECT_EQ(child->parent, holder.get());  // stored only
    pointer(*b.button, "mouseOver");
    EXPECT_EQ(b.shown(), child.get());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(holder->get_numChildren(), 0);
}

// A button drawn inside itself would form a cycle, so the setters keep their old value when given
// the button or its parent, and the button stays in that parent.
TEST_F(SimpleButtonTest, ButtonOrItsAncestorIsNoState) {
    Button b;
    auto parent = rt::make<Sprite>();
    parent->addChild(b.button);
    auto self = rt::Ref<DisplayObject>(b.button.get());
    b.button->set_upState(self);
    b.button->set_overState(parent);
    b.button->set_hitTestState(parent);
    b.button->set_currentState_(parent);
    EXPECT_EQ(b.button->get_upState().get(), b.up.get());
    EXPECT_EQ(b.button->get_overState().get(), b.over.get());
    EXPECT_EQ(b.button->get_hitTestState().get(), b.hit.get());
    EXPECT_EQ(b.shown(), b.up.get());
    EXPECT_EQ(b.button->parent, parent.get());
    b.button->update_(false, true);  // ends
}

TEST_F(SimpleButtonTest, HitsComeFromTheHitTestStateAndReportTheButton) {
    auto outer = rt::make<Sprite>();
    Button b;
    outer->addChild(b.button);
    b.button->set_x(100);
    b.button->update_(false, true);
    // The stack already holds the button, so a leftover second entry for the hit would show as
    // size 2.
    std::vector<rt::Ref<DisplayObject>> stack{rt::Ref<DisplayObject>(b.button.get())};
    EXPECT_TRUE(b.button->hitTest_(105, 5, false, &stack, false, b.button.get()));
    ASSERT_EQ(stack.size(), 1u);  // the hit area's entry became the button, then collapsed
    EXPECT_EQ(stack[0].get(), b.button.get());
    // With the button at x 100, 105 is local 5, inside the 10-wide hit square, while 5 is local
    // -95, outside it.
    EXPECT_FALSE(b.button->hitTest_(5, 5, false, &stack, false, b.button.get()));
    b.button->mouseEnabled = false;
    EXPECT_FALSE(b.button->hitTest_(105, 5, false, nullptr, true, b.button.get()));
    // Without a hit area, the shown state answers, and only interactive queries report true.
    b.button->mouseEnabled = true;
    b.button->set_hitTestState(nullptr);
    EXPECT_EQ(b.hit->renderParent_, nullptr);
    b.button->update_(false, true);
    EXPECT_FALSE(b.button->hitTest_(105, 5, false, nullptr, false, b.button.get()));
    EXPECT_TRUE(b.button->hitTest_(105, 5, false, nullptr, true, b.button.get()));
    EXPECT_TRUE(b.button->hitTestMask_(105, 5));
    geom::Rectangle r = b.button->getBounds(outer.get());
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.width, 10);
}

TEST_F(SimpleButtonTest, StatesFollowTheButtonsStageAndTransform) {
    auto stage = rt::make<Stage>(nullptr, 0);
    Button b;
    auto clip = rt::make<MovieClip>();
    b.button->set_overState(clip);
    stage->addChild(b.button);
    EXPECT_EQ(b.up->stage, stage.get());
    EXPECT_EQ(b.hit->stage, stage.get());
    // The clip has taken this shape's place as over state, so the shape gets no stage.
    EXPECT_EQ(b.over->stage, nullptr);
    b.button->set_y(7);
    b.button->update_(false, true);
    // The shape's own y is 0; the 7 comes from the button.
    EXPECT_EQ(b.up->getRenderTransform_().ty, 7);
    stage->removeChild(b.button);
    EXPECT_EQ(b.up->stage, nullptr);
}

TEST_F(SimpleButtonTest, TabEnabledWithoutAnEventAndTheHookRunsOnce) {
    int hooks = 0;
    rt::Ref<rt::Object> seen;
    // The hook is static and captures locals by reference, so it must not outlive this test. The
    // first construction uses it up and clears it, which is why b2 does not raise the count.
    SimpleButton::constructor_ = rt::make<rt::Function>([&](rt::Args a) {
        ++hooks;
        seen = rt::Ref<rt::Object>(a[0].asObject());
        return rt::Dynamic();
    });
    auto b = rt::make<SimpleButton>();
    auto b2 = rt::make<SimpleButton>();
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(seen.get(), static_cast<rt::Object*>(b.get()));
    EXPECT_TRUE(b2->get_tabEnabled());
    EXPECT_FALSE(SimpleButton::constructor_);
    // By name, the current-state setter keeps its own spelling.
    rt::Dynamic none[] = {rt::Dynamic()};
    rt::Reflect::callMethod(rt::Reflect::field(rt::Dynamic(b2), "set___currentState"), none);
    EXPECT_FALSE(b2->currentState_);
}

// The getter returns a new object per call, so changing its volume leaves the button at 1. The
// setter returns its argument, but the stored transform keeps volume and pan without the 0.7 set
// on leftToRight. Null restores volume 1.
TEST_F(SimpleButtonTest, SoundTransformIsCopiedBothWays) {
    auto b = rt::make<SimpleButton>();
    auto st = b->get_soundTransform();
    EXPECT_EQ(st->volume, 1);
    EXPECT_EQ(st->pan, 0);
    st->volume = 0.5;
    EXPECT_EQ(b->get_soundTransform()->volume, 1);
    EXPECT_NE(b->get_soundTransform().get(), b->get_soundTransform().get());
    auto mine = rt::make<media::SoundTransform>(0.25, -1);
    mine->leftToRight = 0.7;
    EXPECT_EQ(b->set_soundTransform(mine).get(), mine.get());
    EXPECT_EQ(b->get_soundTransform()->volume, 0.25);
    EXPECT_EQ(b->get_soundTransform()->pan, -1);
    EXPECT_EQ(b->get_soundTransform()->leftToRight, 0);
    b->set_soundTransform(nullptr);
    EXPECT_EQ(b->get_soundTransform()->volume, 1);
}

}  // namespace
}  // namespace kite::display
