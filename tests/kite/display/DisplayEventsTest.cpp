#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/events/MouseEvent.h"

namespace kite::display {
namespace {

using DisplayEventsTest = KiteTest;

struct Tree {
    rt::Ref<Stage> stage = rt::make<Stage>(nullptr, 0);
    rt::Ref<Sprite> parent = rt::make<Sprite>();
    rt::Ref<Sprite> target = rt::make<Sprite>();
    Tree() {
        stage->addChild(parent);
        parent->addChild(target);
    }
};

TEST_F(DisplayEventsTest, CaptureTargetBubbleOrder) {
    Tree t;
    std::string log;
    auto note = [&](const char* who) {
        return [&log, who](events::Event& e) { log += std::string(who) + std::to_string(e.eventPhase) + " "; };
    };
    t.stage->addEventListener("click", note("stage"), true);
    t.parent->addEventListener("click", note("parent"), true);
    t.target->addEventListener("click", note("target"));
    t.parent->addEventListener("click", note("bubble"));
    auto e = rt::make<events::Event>("click", true);
    EXPECT_TRUE(t.target->dispatchEvent(*e));
    EXPECT_EQ(log, "stage1 parent1 target2 bubble3 ");

    // Stopping in the stage's capture still reaches the parent's capture and the target.
    log.clear();
    t.stage->addEventListener("tap", [&](events::Event& ev) { ev.stopPropagation(); log += "stage "; }, true);
    t.parent->addEventListener("tap", note("parent"), true);
    t.target->addEventListener("tap", note("target"));
    t.parent->addEventListener("tap", note("bubble"));
    auto tap = rt::make<events::Event>("tap", true);
    t.target->dispatchEvent(*tap);
    EXPECT_EQ(log, "stage parent1 target2 ");
}

TEST_F(DisplayEventsTest, StopAtTargetEndsBubblingAndReportsTrue) {
    Tree t;
    bool bubbled = false;
    t.target->addEventListener("x", [](events::Event& e) {
        e.stopPropagation();
        e.preventDefault();
    });
    t.parent->addEventListener("x", [&](events::Event&) { bubbled = true; });
    auto e = rt::make<events::Event>("x", true, true);
    EXPECT_TRUE(t.target->dispatchEvent(*e));
    EXPECT_FALSE(bubbled);
}

TEST_F(DisplayEventsTest, BubblingSurvivesRemovalFromTheParent) {
    Tree t;
    bool bubbled = false;
    t.target->addEventListener("x", [&](events::Event&) { t.parent->removeChild(t.target); });
    t.parent->addEventListener("x", [&](events::Event&) { bubbled = true; });
    auto e = rt::make<events::Event>("x", true);
    t.target->dispatchEvent(*e);
    EXPECT_TRUE(bubbled);
}

// The stage's capture listener takes the parent off the stage and clears the stage's removed list, which
// held its last references: the parent still gets its capture call, then goes with the capture phase,
// so the target's bubbling finds no parent.
TEST_F(DisplayEventsTest, AnAncestorDroppedDuringCaptureLivesUntilTheCapturePhaseEnds) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto target = rt::make<Sprite>();
    std::string log;
    {
        auto parent = rt::make<Sprite>();
        stage->addChild(parent);
        parent->addChild(target);
        parent->addEventListener("x", [&](events::Event& e) { log += "parent" + std::to_string(e.eventPhase) + " "; }, true);
        parent->addEventListener("x", [&](events::Event& e) { log += "parent" + std::to_string(e.eventPhase) + " "; });
    }
    stage->addEventListener("x", [&](events::Event&) {
        stage->removeChildAt(0);
        stage->cleanupRemovedChildren_();
        log += "stage ";
    }, true);
    auto e = rt::make<events::Event>("x", true);
    target->dispatchEvent(*e);
    EXPECT_EQ(log, "stage parent1 ");
    EXPECT_EQ(target->parent, nullptr);  // the parent is gone
}

TEST_F(DisplayEventsTest, MouseEventStageCoordinatesFromTheRenderTransform) {
    Tree t;
    t.target->set_x(100);
    t.target->set_y(50);
    auto e = rt::make<events::MouseEvent>("click", true, false, 5, 7);
    t.target->dispatchEvent(*e);
    EXPECT_EQ(e->stageX, 105);
    EXPECT_EQ(e->stageY, 57);
    EXPECT_EQ(e->get_target().get(), t.target.get());
}

TEST_F(DisplayEventsTest, BroadcastRegistryListsAnObjectOncePerType) {
    auto o = rt::make<Shape>();
    auto count = [] {
        auto it = DisplayObject::broadcastEvents_.find("enterFrame");
        return it == DisplayObject::broadcastEvents_.end() ? size_t(0) : it->second.size();
    };
    events::EventListener a = [](events::Event&) {}, b = [](events::Event&) {};
    o->addEventListener("enterFrame", a);
    o->addEventListener("enterFrame", b, true);  // capture counts too
    EXPECT_EQ(count(), 1u);
    o->removeEventListener("enterFrame", a);
    EXPECT_EQ(count(), 1u);
    o->removeEventListener("enterFrame", b, true);
    EXPECT_EQ(count(), 0u);

    o->addEventListener("renderCairo", a);
    o->addEventListener("renderOpenGL", b);
    EXPECT_TRUE(o->customRenderEvent_);
    o->removeEventListener("renderCairo", a);
    EXPECT_TRUE(o->customRenderEvent_);
    o->removeEventListener("renderOpenGL", b);
    EXPECT_FALSE(o->customRenderEvent_);
    EXPECT_TRUE(o->customRenderClear_);
}

}  // namespace
}  // namespace kite::display
