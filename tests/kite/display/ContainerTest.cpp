#include <functional>
#include <utility>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/display/Tilemap.h"
#include "kite/display/Tileset.h"
#include "kite/errors/ArgumentError.h"
#include "kite/errors/RangeError.h"
#include "kite/errors/TypeError.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using ContainerTest = KiteTest;

// The thrown value: an error's "Name id message", or the bare text.
template <class F>
std::string thrown(F f) {
    try {
        f();
    } catch (const rt::Thrown& t) {
        if (auto e = t.value().as<errors::Error>())
            return e->name.str() + " " + std::to_string(e->errorID) + " " + e->message.str();
        return "text " + t.value().toString().str();
    }
    return "nothing";
}

TEST_F(ContainerTest, AddingRefusals) {
    auto c = rt::make<Sprite>();
    auto parent = rt::make<Sprite>();
    parent->addChild(c);
    auto stage = rt::make<Stage>(nullptr, 0);
    auto a = rt::make<Shape>(), b = rt::make<Shape>(), d = rt::make<Shape>();
    c->addChild(a);
    c->addChild(b);
    c->addChild(d);
    auto masked = rt::make<Sprite>();  // masks c: holding c's parent, it would update itself through c
    c->set_mask(masked);
    struct Case { std::function<void()> call; std::string expected; } cases[] = {
        {[&] { c->addChild(nullptr); }, "TypeError 2007 Error #2007: Parameter child must be non-null."},
        {[&] { c->addChild(stage); }, "ArgumentError 3783 Error #3783: A Stage object cannot be added as the child of another object."},
        {[&] { c->addChildAt(rt::make<Shape>(), 4); }, "text Invalid index position 4"},
        {[&] { c->addChildAt(rt::make<Shape>(), -1); }, "text Invalid index position -1"},
        {[&] { c->addChild(c); }, "ArgumentError 0 Parameter child must not be this container or one of its ancestors."},
        {[&] { c->addChild(parent); }, "ArgumentError 0 Parameter child must not be this container or one of its ancestors."},
        {[&] { masked->addChild(parent); }, "ArgumentError 0 Parameter child must not be this container or one of its ancestors."},
        {[&] { c->removeChildren(2, 1); }, "RangeError 0 The supplied index is out of bounds."},
    };
    for (const Case& k : cases) EXPECT_EQ(thrown(k.call), k.expected);
    EXPECT_EQ(c->get_numChildren(), 3);  // nothing changed
    EXPECT_EQ(c->parent, parent.get());
    c->removeChildren(5);
    EXPECT_EQ(c->get_numChildren(), 3);
}

TEST_F(ContainerTest, MoveOnOneStageAnnouncesRemovalThenAddition) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto from = rt::make<Sprite>(), to = rt::make<Sprite>();
    stage->addChild(from);
    stage->addChild(to);
    auto o = rt::make<Shape>();
    from->addChild(o);
    std::string log;
    for (const char* type : {"added", "addedToStage", "removed", "removedFromStage"})
        o->addEventListener(type, [&](events::Event& e) { log += e.type.str() + (o->parent ? "+ " : "- "); });
    to->addChild(o);
    EXPECT_EQ(log, "removed+ removedFromStage+ added+ addedToStage+ ");
}

TEST_F(ContainerTest, SubtreeHearsAddedToStageInPreOrder) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto top = rt::make<Sprite>(), mid = rt::make<Sprite>();
    auto leaf1 = rt::make<Shape>(), leaf2 = rt::make<Shape>();
    top->addChild(mid);
    mid->addChild(leaf1);
    top->addChild(leaf2);
    std::vector<DisplayObject*> seen;
    int added = 0;
    stage->addEventListener("addedToStage", [&](events::Event& e) { seen.push_back(dynamic_cast<DisplayObject*>(e.get_target().get())); }, true);
    stage->addEventListener("added", [&](events::Event&) { ++added; });
    stage->addChild(top);
    std::vector<DisplayObject*> expected{top.get(), mid.get(), leaf1.get(), leaf2.get()};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(leaf1->stage, stage.get());
}

TEST_F(ContainerTest, RemovingTheFocusedChildClearsFocusFirst) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto parent = rt::make<Sprite>();
    auto child = rt::make<Sprite>();
    stage->addChild(parent);
    parent->addChild(child);
    stage->set_focus(child);
    bool focusedAtRemoval = true;
    child->addEventListener("removedFromStage", [&](events::Event&) { focusedAtRemoval = bool(stage->get_focus()); });
    parent->removeChild(child);
    EXPECT_FALSE(focusedAtRemoval);
    EXPECT_EQ(child->stage, nullptr);

    auto inner = rt::make<Sprite>();
    parent->addChild(child);
    child->addChild(inner);
    stage->set_focus(inner);
    parent->removeChild(child);  // a focused descendant keeps the focus
    EXPECT_EQ(stage->get_focus().get(), inner.get());
}

// Decision: a "removed" listener that moves the child elsewhere leaves it in one list, on its new stage,
// whether the child is being removed or taken by another container.
TEST_F(ContainerTest, ReparentingRemovedListenerLeavesOneParent) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto from = rt::make<Sprite>(), to = rt::make<Sprite>(), third = rt::make<Sprite>();
    stage->addChild(from);
    stage->addChild(to);
    stage->addChild(third);
    auto o = rt::make<Shape>();
    from->addChild(o);
    DisplayObjectContainer* dest = to.get();
    o->addEventListener("removed", [&](events::Event&) {
        if (auto* d = std::exchange(dest, nullptr)) d->addChild(o);
    });
    from->removeChild(o);
    EXPECT_EQ(o->parent, to.get());
    EXPECT_EQ(o->stage, stage.get());
    EXPECT_EQ(from->get_numChildren(), 0);
    EXPECT_EQ(to->getChildIndex(o.get()), 0);

    dest = from.get();
    third->addChild(o);
    EXPECT_EQ(o->parent, from.get());
    EXPECT_EQ(from->get_numChildren() + to->get_numChildren() + third->get_numChildren(), 1);
}

TEST_F(ContainerTest, ReorderingMarksAndRemovedChildrenAreListedOnce) {
    auto c = rt::make<Sprite>();
    auto a = rt::make<Shape>(), b = rt::make<Shape>();
    c->addChild(a);
    c->addChild(b);
    c->renderDirty_ = false;
    c->setChildIndex(a, 1);
    EXPECT_TRUE(c->renderDirty_);
    EXPECT_EQ(c->getChildAt(1).get(), a.get());
    c->renderDirty_ = false;
    c->setChildIndex(a, 2);  // already on top
    EXPECT_FALSE(c->renderDirty_);
    c->addChildAt(a, 1);  // its own index: nothing
    EXPECT_FALSE(c->renderDirty_);
    c->setChildIndex(nullptr, 0);
    c->swapChildrenAt(0, 5);
    c->swapChildren(a, nullptr);
    EXPECT_EQ(c->getChildAt(0).get(), b.get());

    auto stage = rt::make<Stage>(nullptr, 0);
    stage->addChild(c);
    c->removeChild(a);
    c->addChild(a);
    c->removeChild(a);
    EXPECT_EQ(c->removedChildren_.size(), 1u);
    c->cleanupRemovedChildren_();
    EXPECT_TRUE(c->removedChildren_.empty());
}

// Off the stage nothing is sure to draw a container again: what it removes is not kept for a draw, so
// content loaded again and again into an off-stage container goes as soon as nobody holds it. A
// container leaving the stage lets go of what it listed likewise.
TEST_F(ContainerTest, RemovedChildrenAreKeptOnlyOnTheStage) {
    auto c = rt::make<Sprite>();
    rt::WeakRef<Shape> gone;
    for (int load = 0; load < 3; ++load) {
        auto content = rt::make<Shape>();
        content->get_graphics().beginFill(0xFF0000);
        content->get_graphics().drawRect(0, 0, 10, 10);
        c->removeChildren();
        c->addChild(content);
        if (load == 1) gone = rt::WeakRef<Shape>(content.get());
    }
    c->removeChildren();
    EXPECT_TRUE(c->removedChildren_.empty());
    EXPECT_TRUE(gone.expired());

    auto stage = rt::make<Stage>(nullptr, 0);
    stage->addChild(c);
    auto child = rt::make<Shape>();
    c->addChild(child);
    c->removeChild(child);
    ASSERT_EQ(c->removedChildren_.size(), 1u);  // for the renderer's next draw
    stage->removeChild(c);
    EXPECT_TRUE(c->removedChildren_.empty());
    gone = rt::WeakRef<Shape>(child.get());
    child = nullptr;
    EXPECT_TRUE(gone.expired());
}

TEST_F(ContainerTest, LookupsAndEnumerationHooks) {
    auto c = rt::make<Sprite>();
    auto a = rt::make<Shape>(), b = rt::make<Shape>();
    a->set_name("twin");
    b->set_name("twin");
    c->addChild(a);
    c->addChild(b);
    EXPECT_EQ(c->getChildByName("twin").get(), a.get());
    EXPECT_EQ(c->getChildIndex(rt::make<Shape>().get()), -1);
    EXPECT_TRUE(c->contains(c.get()));
    EXPECT_FALSE(c->contains(nullptr));
    EXPECT_EQ(c->childName_(1), "twin");
    EXPECT_FALSE(c->childAt_(2));
}

// The frame walk skips subtrees that hold no object with a frame step of its own; the counts that
// decide it must follow every move, or an object with a step would miss frames.
TEST_F(ContainerTest, FrameWalkReachesEveryFrameStepAfterMoves) {
    EXPECT_TRUE(rt::make<MovieClip>()->ownFrameStep_);
    EXPECT_TRUE(rt::make<Bitmap>()->ownFrameStep_);
    EXPECT_TRUE(rt::make<Tilemap>(1, 1)->ownFrameStep_);
    EXPECT_FALSE(rt::make<Sprite>()->hasFrameStep_() || rt::make<Shape>()->hasFrameStep_());

    struct Step : Sprite {  // a subclass may override the step: it counts as having one
        std::vector<int32_t> seen;
        std::function<void()> onStep;
        void enterFrame_(int32_t d) override {
            seen.push_back(d);
            if (onStep) onStep();
        }
    };
    auto root = rt::make<Sprite>(), a = rt::make<Sprite>(), b = rt::make<Sprite>(), later = rt::make<Sprite>();
    root->addChild(a);
    a->addChild(b);
    root->addChild(later);
    auto step = rt::make<Step>();
    b->addChild(step);
    EXPECT_TRUE(root->hasFrameStep_() && a->hasFrameStep_() && !later->hasFrameStep_());
    root->enterFrame_(1);

    a->removeChild(b);  // the step leaves with b's subtree
    EXPECT_FALSE(root->hasFrameStep_() || a->hasFrameStep_());
    root->enterFrame_(2);
    later->addChild(b);
    // One added during the walk, past the current position, hears the same frame.
    auto added = rt::make<Step>();
    step->onStep = [&] {
        if (!added->parent) root->addChild(added);
    };
    root->enterFrame_(3);
    b->removeChild(step);
    root->removeChild(added);
    EXPECT_FALSE(root->hasFrameStep_() || later->hasFrameStep_());
    root->enterFrame_(4);
    EXPECT_EQ(step->seen, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(added->seen, std::vector<int32_t>{3});
}

// A by-name write of the child list keeps what the membership operations keep: parent and stage links
// and the frame-step counts follow the new list, and bad lists change nothing.
TEST_F(ContainerTest, ChildListWrittenByNameKeepsLinksAndCounts) {
    struct Step : Sprite {
        int32_t frames = 0;
        void enterFrame_(int32_t) override { ++frames; }
    };
    auto stage = rt::make<Stage>(nullptr, 0);
    auto root = rt::make<Sprite>(), other = rt::make<Sprite>(), a = rt::make<Sprite>();
    auto step = rt::make<Step>(), oldStep = rt::make<Step>();
    auto c = rt::make<Shape>();
    stage->addChild(root);
    root->addChild(a);
    a->addChild(oldStep);
    other->addChild(step);
    auto write = [&](std::vector<rt::Ref<DisplayObject>> list) {
        auto array = rt::make<rt::Array>();
        for (auto& o : list) array->push(rt::Dynamic(o));
        rt::Reflect::setField(rt::Dynamic(root), "__children", rt::Dynamic(array));
    };
    write({step, c});
    EXPECT_TRUE(!a->parent && !a->stage && !oldStep->stage);
    EXPECT_EQ(root->removedChildren_, DisplayObjectContainer::ChildList{a});
    EXPECT_TRUE(step->parent == root.get() && step->stage == stage.get() && c->parent == root.get() &&
                c->stage == stage.get());
    EXPECT_EQ(other->get_numChildren(), 0);
    EXPECT_FALSE(other->hasFrameStep_());
    stage->enterFrame_(1);
    EXPECT_EQ(step->frames, 1);
    EXPECT_EQ(oldStep->frames, 0);
    EXPECT_TRUE(step->transformDirty_ && root->renderDirty_);

    // A child of this list that leaves it is no longer counted.
    write({c});
    EXPECT_FALSE(step->parent || step->stage);
    EXPECT_FALSE(root->hasFrameStep_());
    stage->enterFrame_(2);
    EXPECT_EQ(step->frames, 1);

    std::vector<std::vector<rt::Ref<DisplayObject>>> bads = {{c, c}, {c, stage}, {c, root}, {c, nullptr}};
    for (const auto& bad : bads)
        EXPECT_NE(thrown([&] { write(bad); }), "nothing");
    EXPECT_EQ(root->children_, DisplayObjectContainer::ChildList{c});
    EXPECT_NE(thrown([&] { rt::Reflect::setField(rt::Dynamic(root), "__children", rt::Dynamic(1)); }), "nothing");
    rt::Reflect::setField(rt::Dynamic(root), "__children", rt::Dynamic());
    EXPECT_TRUE(root->children_.empty() && !c->parent);
}

}  // namespace
}  // namespace kite::display
