/*
 * Checks what makes display objects interactive: tab settings and their events, button mode and
 * cursor, the chain of parents, and a sprite's construction hook, class binding, graphics and
 * dragging. The tests work on real sprites and shapes, some of them on a stage, and read internal
 * members directly. Some change static state, namely the construction hook, the stage for new
 * objects and the log's switch for throwing, so the order of steps inside them matters.
 */
#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include <sstream>

#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/errors/RangeError.h"
#include "kite/utils/AssetLibrary.h"
#include "plat/utils/Log.h"
#include "runtime/Function.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using InteractiveSpriteTest = KiteTest;

TEST_F(InteractiveSpriteTest, TabSettingsAnnounceChanges) {
    auto o = rt::make<Sprite>();
    int enabled = 0, index = 0;
    o->addEventListener("tabEnabledChange", [&](events::Event&) { ++enabled; });
    o->addEventListener("tabIndexChange", [&](events::Event&) { ++index; });
    EXPECT_FALSE(o->get_tabEnabled());
    o->set_tabEnabled(false);  // unset differs from false
    // Repeating the same value is no change, so the count stays at 1.
    o->set_tabEnabled(false);
    EXPECT_EQ(enabled, 1);
    // -1 is what an unset index already reads as, so setting it sends no event.
    o->set_tabIndex(-1);
    EXPECT_EQ(index, 0);
    try {
        o->set_tabIndex(-2);
        FAIL();
    } catch (const rt::Thrown& t) {
        auto e = t.value().as<errors::RangeError>();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message, "Parameter tabIndex must be a non-negative number; got -2");
    }
    // The refused value must not have been stored before the error was thrown.
    EXPECT_EQ(o->get_tabIndex(), -1);
    o->set_tabIndex(3);
    EXPECT_EQ(index, 1);
}

TEST_F(InteractiveSpriteTest, ButtonModeDrivesTabAndCursor) {
    auto s = rt::make<Sprite>();
    EXPECT_TRUE(s->getCursor_().isNull());
    s->set_buttonMode(true);
    // Tab focus was never set on this sprite, so button mode supplies the answer.
    EXPECT_TRUE(s->get_tabEnabled());
    EXPECT_EQ(s->getCursor_(), "button");
    s->useHandCursor = false;
    EXPECT_TRUE(s->getCursor_().isNull());
    // An explicit setting wins over the one that button mode implies.
    s->set_tabEnabled(false);
    EXPECT_FALSE(s->get_tabEnabled());
    s->mouseEnabled = false;
    s->set_tabEnabled(true);
    // Being enabled for tabbing is not enough: with the mouse disabled, the sprite takes no focus
    // from it.
    EXPECT_FALSE(s->allowMouseFocus_());
}

TEST_F(InteractiveSpriteTest, SoftKeyboardRequestWarnsOnce) {
    auto o = rt::make<Sprite>();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(o->requestSoftKeyboard());
    EXPECT_FALSE(o->requestSoftKeyboard());
    std::string out = testing::internal::GetCapturedStdout();
    size_t first = out.find("requestSoftKeyboard is not implemented");
    // Fatal, because the next search starts at first + 1, and for npos that wraps round to 0.
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("requestSoftKeyboard is not implemented", first + 1), std::string::npos);
}

TEST_F(InteractiveSpriteTest, InteractiveChainAndTabOrder) {
    auto top = rt::make<Sprite>(), mid = rt::make<Sprite>(), leaf = rt::make<Sprite>();
    top->addChild(mid);
    mid->addChild(leaf);
    mid->addChild(rt::make<Shape>());
    // A null list asks just whether the object is interactive, without collecting the chain.
    EXPECT_TRUE(leaf->getInteractive_(nullptr));
    std::vector<rt::Ref<DisplayObject>> chain;
    leaf->getInteractive_(&chain);
    ASSERT_EQ(chain.size(), 3u);
    // The chain runs from the object upwards: leaf, mid, top.
    EXPECT_EQ(chain[2].get(), top.get());
    EXPECT_FALSE(rt::make<Shape>()->getInteractive_(nullptr));

    top->set_tabEnabled(true);
    leaf->set_tabEnabled(true);
    std::vector<rt::Ref<InteractiveObject>> order;
    top->tabTest_(order);
    // The middle sprite is not enabled itself but is still walked through, so top and leaf are
    // both found.
    EXPECT_EQ(order.size(), 2u);
    order.clear();
    top->set_tabChildren(false);
    top->tabTest_(order);
    // Turning off tabChildren stops the descent but does not exclude top itself.
    EXPECT_EQ(order.size(), 1u);
}

TEST_F(InteractiveSpriteTest, ConstructionHookRunsForTheFirstSpriteOnly) {
    int runs = 0;
    // The hook refers to a local counter, so it must be gone before the test ends; the last check
    // confirms that the first sprite used it up.
    Sprite::constructor_ = rt::make<rt::Function>([&](rt::Args a) {
        if (a.size() == 1 && a[0].as<Sprite>()) ++runs;
        return rt::Dynamic();
    });
    rt::make<Sprite>();
    rt::make<Sprite>();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Sprite::constructor_);
}

TEST_F(InteractiveSpriteTest, FailedBindLogsOrThrowsAndLeavesTheStage) {
    auto library = rt::make<utils::AssetLibrary>();
    auto s = rt::make<Sprite>();
    // The switch is global, so its value is saved here and put back at the end.
    bool throwErrors = plat::utils::Log::throwErrors;
    plat::utils::Log::throwErrors = false;
    testing::internal::CaptureStdout();
    s->bind_(library, "X");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[kite.display.Sprite] ERROR: Cannot bind class name \"X\""), std::string::npos) << out;

    plat::utils::Log::throwErrors = true;
    auto stage = rt::make<Stage>(nullptr, 0);
    int before = stage->get_numChildren();
    // Binding from inside the hook makes the error surface while the sprite is still being
    // constructed.
    Sprite::constructor_ = rt::make<rt::Function>([library](rt::Args a) {
        a[0].as<Sprite>()->bind_(library, "X");
        return rt::Dynamic();
    });
    DisplayObject::initStage_ = stage.get();
    testing::internal::CaptureStdout();
    EXPECT_THROW(rt::make<Sprite>(), rt::Thrown);
    testing::internal::GetCapturedStdout();
    // The failed sprite must not stay behind as a child of the stage it was being built for.
    EXPECT_EQ(stage->get_numChildren(), before);
    plat::utils::Log::throwErrors = throwErrors;
}

TEST_F(InteractiveSpriteTest, GraphicsIsMadeOnceAndDragNeedsAStage) {
    auto s = rt::make<Sprite>();
    // The graphics object is made on first request, so a sprite that never draws does without one.
    EXPECT_FALSE(s->graphics_);
    Graphics* g = &s->get_graphics();
    EXPECT_EQ(&s->get_graphics(), g);
    auto stage = rt::make<Stage>(nullptr, 0);
    s->startDrag();
    // A stage exists, but the sprite is not on it, so the call has no effect.
    EXPECT_FALSE(stage->dragObject_);
    stage->addChild(s);
    s->startDrag();
    EXPECT_EQ(stage->dragObject_.get(), s.get());
    s->stopDrag();
    EXPECT_FALSE(stage->dragObject_);
    EXPECT_EQ(rt::make<Shape>()->drawableType_, 3);
    EXPECT_EQ(s->drawableType_, 4);
}

}  // namespace
}  // namespace kite::display
