/*
 * Tests what display object setters store and which dirty flags they raise on the object and its
 * ancestors. Only the init stage test builds a stage, since stored values and marks do not depend
 * on one. Flags are usually lowered by hand or by an update pass first, so one that is up
 * afterwards comes from the setter under test. The mask tests also follow the link back from a
 * mask to its target.
 */
#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include <cmath>

#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/errors/TypeError.h"
#include "kite/filters/BlurFilter.h"
#include "kite/geom/Transform.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using DisplayPropertiesTest = KiteTest;

// The count is shared by the classes, so the expected numbers hold only if no display object has
// been counted before these two.
TEST_F(DisplayPropertiesTest, NamesCountFromOneAcrossClasses) {
    auto a = rt::make<Shape>();
    auto b = rt::make<Sprite>();
    EXPECT_EQ(a->get_name(), "instance1");
    EXPECT_EQ(b->get_name(), "instance2");
}

TEST_F(DisplayPropertiesTest, AlphaClampsAndMarksOnlyChanges) {
    auto parent = rt::make<Sprite>();
    auto o = rt::make<Shape>();
    parent->addChild(o);
    o->renderDirty_ = parent->renderDirty_ = false;
    // The cases build on each other, as each starts from the alpha the last one left. 1.5 is
    // clamped to the initial 1 and marks nothing, while -1 becomes 0 and does: the mark follows
    // the stored value, not the one passed in.
    struct Case { double in, stored; bool marks; } cases[] = {{1.5, 1, false}, {-1, 0, true}, {0, 0, false}, {0.5, 0.5, true}};
    for (const Case& c : cases) {
        o->renderDirty_ = false;
        EXPECT_EQ(o->set_alpha(c.in), c.stored);
        EXPECT_EQ(o->get_alpha(), c.stored);
        EXPECT_EQ(o->renderDirty_, c.marks) << c.in;
    }
}

TEST_F(DisplayPropertiesTest, RotationKeepsItsValueAndSetsTheMatrix) {
    auto o = rt::make<Shape>();
    o->set_scaleY(3);
    // At 90 degrees c is -sine × scaleY, so -1 × 3 = -3. The cosine needs a tolerance because pi
    // has no exact double.
    o->set_rotation(90);
    EXPECT_EQ(o->rotationSine_, 1);
    EXPECT_NEAR(o->rotationCosine_, 0, 1e-15);
    EXPECT_EQ(o->transform_.c, -3);
    // 450 is 90 plus a full turn and must be read back unreduced.
    o->set_rotation(450);
    EXPECT_EQ(o->get_rotation(), 450);
}

TEST_F(DisplayPropertiesTest, PositionMarksTransformOnceAndNotOwnRender) {
    auto grand = rt::make<Sprite>();
    auto parent = rt::make<Sprite>();
    auto o = rt::make<Shape>();
    grand->addChild(parent);
    parent->addChild(o);
    o->update_(false, true);
    o->renderDirty_ = parent->renderDirty_ = grand->renderDirty_ = false;
    o->set_x(5);
    EXPECT_TRUE(o->transformDirty_);
    EXPECT_TRUE(o->worldTransformInvalid_);
    EXPECT_FALSE(o->renderDirty_);
    EXPECT_TRUE(parent->renderDirty_ && grand->renderDirty_);
    parent->renderDirty_ = grand->renderDirty_ = false;
    o->set_x(5);
    EXPECT_FALSE(parent->renderDirty_);
    o->set_x(std::nan(""));  // a NaN always differs
    // A NaN is stored by now, so the second write compares NaN with NaN, finds a difference and
    // marks again.
    o->transformDirty_ = false;
    o->set_x(std::nan(""));
    EXPECT_TRUE(o->transformDirty_);
}

TEST_F(DisplayPropertiesTest, FiltersStoreFlaggedClones) {
    auto o = rt::make<Shape>();
    auto f = rt::make<filters::BlurFilter>(4, 0);
    o->set_filters({f});
    ASSERT_EQ(o->get_filters().size(), 1u);
    EXPECT_NE(o->get_filters()[0].get(), f.get());
    EXPECT_TRUE(o->get_filters()[0]->renderDirty_);
    EXPECT_EQ(o->get_filters()[0]->leftExtension_, 4);
    // Nothing here sets cacheAsBitmap: having filters is enough to make it read true.
    EXPECT_TRUE(o->get_cacheAsBitmap());
    o->renderDirty_ = false;
    o->set_filters({});
    EXPECT_TRUE(o->renderDirty_);
    EXPECT_TRUE(o->get_filters().empty());
    o->renderDirty_ = false;
    o->set_filters({});
    EXPECT_FALSE(o->renderDirty_);
}

TEST_F(DisplayPropertiesTest, NullTransformThrowsTypeError) {
    auto o = rt::make<Shape>();
    try {
        o->set_transform(nullptr);
        FAIL();
    } catch (const rt::Thrown& t) {
        auto e = t.value().as<errors::TypeError>();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message, "Parameter transform must be non-null.");
    }
}

TEST_F(DisplayPropertiesTest, ScrollRectIsCopiedAndComparedBeforeMarking) {
    auto o = rt::make<Shape>();
    geom::Rectangle r(1, 2, 3, 4);
    o->set_scrollRect(&r);
    // The setter was given a pointer to a local, so it must keep its own copy: changing r here
    // must not reach the object.
    r.x = 99;
    EXPECT_EQ(o->get_scrollRect()->x, 1);
    o->transformDirty_ = false;
    geom::Rectangle same(1, 2, 3, 4);
    o->set_scrollRect(&same);
    EXPECT_FALSE(o->transformDirty_);
}

TEST_F(DisplayPropertiesTest, MaskFlagsAndRestores) {
    auto o = rt::make<Sprite>();
    auto m = rt::make<Shape>();
    o->set_mask(m);
    EXPECT_TRUE(m->isMask_);
    EXPECT_EQ(m->maskTarget_, o.get());
    // A released mask becomes drawable again, so both flags must come back up; they are lowered
    // here to show that.
    m->transformDirty_ = m->renderDirty_ = false;
    o->set_mask(nullptr);
    EXPECT_FALSE(m->isMask_);
    EXPECT_EQ(m->maskTarget_, nullptr);
    EXPECT_TRUE(m->transformDirty_ && m->renderDirty_);
}

// Decisions: a mask can never be the object itself, an ancestor or an object masked through it, and
// serves one target.
TEST_F(DisplayPropertiesTest, SelfOrAncestorMaskIsIgnoredAndAMaskServesOneTarget) {
    auto parent = rt::make<Sprite>();
    auto o = rt::make<Sprite>();
    parent->addChild(o);
    o->set_mask(o);
    EXPECT_FALSE(o->get_mask());
    EXPECT_FALSE(o->isMask_);
    o->set_mask(parent);
    EXPECT_FALSE(o->get_mask());
    auto m = rt::make<Shape>();
    auto other = rt::make<Sprite>();
    o->set_mask(m);
    // Handing m to a second object takes it from the first, which keeps both directions of the
    // link in step: the mask's target and the target's mask.
    other->set_mask(m);
    EXPECT_FALSE(o->get_mask());
    EXPECT_EQ(other->get_mask().get(), m.get());
    EXPECT_EQ(m->maskTarget_, other.get());

    // Masks that would mask each other would send the update pass round for ever.
    auto a = rt::make<Sprite>(), b = rt::make<Sprite>();
    a->set_mask(b);
    b->set_mask(a);
    EXPECT_FALSE(b->get_mask());
    EXPECT_FALSE(a->isMask_);
}

// Decision: with a cached raster an alpha change reaches the ancestors, and the transform keeps a new
// alpha multiplier.
TEST_F(DisplayPropertiesTest, CachedAlphaChangesMarkTheAncestors) {
    auto parent = rt::make<Sprite>();
    auto o = rt::make<Shape>();
    parent->addChild(o);
    o->set_cacheAsBitmap(true);
    o->renderDirty_ = parent->renderDirty_ = false;
    o->set_alpha(0.5);
    EXPECT_EQ(o->get_alpha(), 0.5);
    EXPECT_TRUE(parent->renderDirty_);
    EXPECT_FALSE(o->renderDirty_);

    auto source = rt::make<Shape>();
    auto t = source->get_transform();
    t->colorTransform_.alphaMultiplier = 0.25;
    parent->renderDirty_ = false;
    // Source and o have the same matrix, so the alpha multiplier is the one difference the setter
    // can find, and it must still mark the parent.
    o->set_transform(t);
    EXPECT_EQ(o->get_transform()->colorTransform_.alphaMultiplier, 0.25);
    EXPECT_TRUE(parent->renderDirty_);
    EXPECT_FALSE(o->renderDirty_);
}

TEST_F(DisplayPropertiesTest, ObjectMadeForTheInitStageHearsAddedOnly) {
    auto stage = rt::make<Stage>(nullptr, 0);
    std::string log;
    // The listeners are registered for the capture phase, as the events are aimed at the child and
    // the stage hears them on the way down.
    stage->addEventListener("added", [&](events::Event& e) { log += e.type.str() + " "; }, true);
    stage->addEventListener("addedToStage", [&](events::Event& e) { log += e.type.str() + " "; }, true);
    DisplayObject::initStage_ = stage.get();
    // The constructor takes up initStage_: it adds the object as the last child and clears the
    // pointer, so later objects are not attached as well.
    auto o = rt::make<Shape>();
    EXPECT_EQ(DisplayObject::initStage_, nullptr);
    EXPECT_EQ(o->parent, stage.get());
    EXPECT_EQ(stage->getChildAt(stage->get_numChildren() - 1).get(), o.get());
    EXPECT_EQ(log, "added ");
}

TEST_F(DisplayPropertiesTest, RootAndLoaderInfoNeedAStage) {
    auto o = rt::make<Shape>();
    EXPECT_FALSE(o->get_root());
    EXPECT_FALSE(o->get_loaderInfo());
}

}  // namespace
}  // namespace kite::display
