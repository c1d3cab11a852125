/*
 * Tests the update pass, bounds and hit testing of display objects. A pass carries transforms and
 * inherited state from parent to child; bounds walk the same tree and gather the drawings; a hit
 * test checks a point against them and, when given a stack, collects the path to what was hit.
 * Small rectangles at known places let the expected numbers be worked out by hand. Two long hit
 * tests check that quick routes, a cached box and a container's walk, do not change the answer.
 */
#include <cmath>
#include <functional>

#include "kite/KiteTest.h"
#include "kite/events/Event.h"

#include "kite/display/Graphics.h"
#include "kite/display/Shader.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/filters/BlurFilter.h"
#include "runtime/Boxed.h"
#include "runtime/Reflect.h"

namespace kite::display {
namespace {

using DisplayUpdateTest = KiteTest;
using DisplayBoundsTest = KiteTest;
using DisplayHitTest = KiteTest;

TEST_F(DisplayUpdateTest, WorldAndRenderTransformsFollowTheParentAndScroll) {
    auto parent = rt::make<Sprite>();
    auto child = rt::make<Shape>();
    parent->addChild(child);
    parent->set_x(100);
    parent->set_scaleX(2);
    child->set_x(10);
    // The child lands at 100 + 10 × 2 = 120: its offset is scaled by the parent before the
    // parent's own offset is added.
    parent->update_(false, true);
    EXPECT_EQ(child->worldTransform_.tx, 120);
    EXPECT_EQ(child->worldTransform_.a, 2);
    EXPECT_FALSE(child->transformDirty_ || child->worldTransformInvalid_);

    // Scrolling moves what is drawn, not where objects are. The parent's render offset drops to 0
    // and the child's becomes 0 + 10 × 2 = 20, while both world transforms keep their values.
    geom::Rectangle scroll(50, 0, 100, 100);
    parent->set_scrollRect(&scroll);
    parent->update_(false, true);
    EXPECT_EQ(parent->renderTransform_.tx, 0);  // 100 - 50 × 2
    EXPECT_EQ(child->renderTransform_.tx, 20);
    EXPECT_EQ(parent->worldTransform_.tx, 100);
    EXPECT_EQ(child->worldTransform_.tx, 120);
}

TEST_F(DisplayUpdateTest, MasksAndTheirChildrenAreNotRenderable) {
    auto target = rt::make<Sprite>();
    auto mask = rt::make<Sprite>();
    auto child = rt::make<Sprite>();
    auto grandchild = rt::make<Shape>();
    mask->addChild(child);
    child->addChild(grandchild);
    target->addChild(mask);
    target->set_mask(mask);
    target->update_(false, true);
    EXPECT_TRUE(target->renderable_);
    EXPECT_FALSE(mask->renderable_);
    // A mask and its direct children are not renderable, but the rule looks one level up only: the
    // grandchild's parent is not itself a mask, so its flag stays true.
    EXPECT_FALSE(child->renderable_);
    EXPECT_TRUE(grandchild->renderable_);

    auto hidden = rt::make<Sprite>();
    auto inside = rt::make<Shape>();
    hidden->addChild(inside);
    hidden->set_visible(false);
    hidden->update_(false, true);
    EXPECT_FALSE(hidden->renderable_);
    EXPECT_TRUE(inside->renderable_);  // only the object's own visibility counts
}

TEST_F(DisplayUpdateTest, MasksThatReachTheirTargetAgainAreUpdatedOnce) {
    auto ancestor = rt::make<Sprite>();  // masks its own grandchild
    auto middle = rt::make<Sprite>();
    auto target = rt::make<Shape>();
    ancestor->addChild(middle);
    middle->addChild(target);
    target->set_mask(ancestor);
    ancestor->set_x(5);
    ancestor->update_(false, true);
    EXPECT_EQ(target->worldTransform_.tx, 5);

    auto a = rt::make<Sprite>(), b = rt::make<Sprite>();  // each masks the other
    a->set_mask(b);
    b->set_mask(a);
    // b has no parent, so a pass started at a can reach it only as a's mask; its y shows that it
    // was visited.
    b->set_y(3);
    a->update_(false, true);
    EXPECT_EQ(b->worldTransform_.ty, 3);
    EXPECT_FALSE(a->updatingAsMask_ || b->updatingAsMask_);
}

TEST_F(DisplayUpdateTest, InheritedBlendModeShaderAndColour) {
    auto grand = rt::make<Sprite>();
    auto parent = rt::make<Sprite>();
    auto child = rt::make<Shape>();
    grand->addChild(parent);
    parent->addChild(child);
    parent->set_blendMode(BlendMode::MULTIPLY);
    // The shader goes on the grandparent to show how far it travels: one level, to parent. The
    // blend mode, set on parent, reaches a child that sets none.
    grand->set_shader(rt::make<Shader>());
    child->get_transform()->colorTransform_.redMultiplier = 0.5;
    grand->update_(false, true);
    EXPECT_EQ(child->worldBlendMode_, BlendMode::MULTIPLY);
    EXPECT_TRUE(parent->worldShader_);
    EXPECT_FALSE(child->worldShader_);  // the parent's own shader, which it has not
    EXPECT_EQ(child->worldColorTransform_.redMultiplier, 0.5);

    child->set_alpha(0.5);
    child->update_(true, false);  // transforms only: the inherited state stays
    EXPECT_EQ(child->worldAlpha_, 1);
}

TEST_F(DisplayUpdateTest, WorldTransformRefreshesTheChainOnDemand) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto parent = rt::make<Sprite>();
    auto child = rt::make<Shape>();
    stage->addChild(parent);
    parent->addChild(child);
    stage->update_(false, true);
    // No update follows this move, so localToGlobal has to refresh the outdated transforms itself:
    // 30 from the parent, 0 from the child and the point's 1 give 31.
    parent->set_x(30);
    EXPECT_EQ(child->localToGlobal(geom::Point(1, 0)).x, 31);
}

// A 100 × 50 rectangle in a container without a stage. The members are made before the constructor
// body runs, so it can draw and attach at once.
struct Drawn {
    rt::Ref<Sprite> parent = rt::make<Sprite>();
    rt::Ref<Shape> shape = rt::make<Shape>();
    Drawn() {
        shape->get_graphics().beginFill(0xFF0000);
        shape->get_graphics().drawRect(0, 0, 100, 50);
        parent->addChild(shape);
    }
};

TEST_F(DisplayBoundsTest, BoundsInOwnAndParentSpaceAndSizeSetters) {
    Drawn d;
    d.shape->set_x(10);
    d.shape->set_scaleX(2);
    // Width is measured in the parent's space, 100 × 2 = 200, while getBounds(nullptr) answers in
    // the shape's own space and leaves out its position and scale.
    EXPECT_EQ(d.shape->get_width(), 200);
    geom::Rectangle own = d.shape->getBounds(nullptr);
    EXPECT_EQ(own.x, 0);
    EXPECT_EQ(own.width, 100);
    EXPECT_EQ(own.height, 50);
    geom::Rectangle inParent = d.shape->getBounds(d.parent.get());
    EXPECT_EQ(inParent.x, 10);
    EXPECT_EQ(inParent.width, 200);
    EXPECT_EQ(inParent.height, 50);
    // The setter works from the unscaled width: 300 / 100 = 3. Going back to 100 gives 1, so the
    // current scale does not enter the result.
    d.shape->set_width(300);
    EXPECT_EQ(d.shape->get_scaleX(), 3);
    d.shape->set_width(100);
    EXPECT_EQ(d.shape->get_scaleX(), 1);

    auto empty = rt::make<Shape>();
    EXPECT_EQ(empty->get_width(), 0);
    // An empty shape has width 0, so dividing would give 0 / 0; the scale must stay 1 instead of
    // becoming NaN.
    empty->set_width(0);
    EXPECT_EQ(empty->get_scaleX(), 1);
}

TEST_F(DisplayBoundsTest, FilterExtensionsGrowTheRenderBounds) {
    Drawn d;
    d.shape->get_graphics().drawRect(0, 0, 100, 100);
    auto f4 = rt::make<filters::BlurFilter>(4, 4);
    auto f10 = rt::make<filters::BlurFilter>(10, 10);
    // Extensions do not add up: the largest on each side counts. With 4 and 10 the box starts at
    // -10 and measures 100 + 10 + 10 = 120, where a sum would give -14 and 128.
    d.shape->set_filters({f4, f10});
    geom::Rectangle r;
    d.shape->getFilterBounds_(r, geom::Matrix());
    EXPECT_EQ(r.x, -10);
    EXPECT_EQ(r.y, -10);
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(r.height, 120);

    geom::Rectangle scroll(0, 0, 40, 40);
    d.shape->set_scrollRect(&scroll);
    geom::Rectangle s;
    d.shape->getRenderBounds_(s, geom::Matrix());
    EXPECT_EQ(s.width, 40);
}

TEST_F(DisplayBoundsTest, MaskAndZeroScaleChildrenInContainerBounds) {
    auto box = rt::make<Sprite>();
    Drawn d;
    box->addChild(d.parent);
    auto m = rt::make<Shape>();
    // The mask stands apart from the 100 wide shape, so its share is easy to see: plain bounds
    // span 0 to 210, while render and filter bounds leave it out and end at 100.
    m->get_graphics().drawRect(200, 0, 10, 10);
    d.parent->addChild(m);
    d.parent->set_mask(m);
    geom::Rectangle b, r, f;
    d.parent->getBounds_(b, geom::Matrix());
    d.parent->getRenderBounds_(r, geom::Matrix());
    d.parent->getFilterBounds_(f, geom::Matrix());
    EXPECT_EQ(b.width, 210);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(f.width, 100);
    // A child scaled to zero height adds nothing, although it is still 100 wide, so the left edge
    // moves from 0 to the mask's 200.
    d.shape->set_scaleY(0);
    geom::Rectangle z;
    d.parent->getBounds_(z, geom::Matrix());
    EXPECT_EQ(z.x, 200);
}

// A square with a hole: the even-odd fill leaves the middle empty.
rt::Ref<Shape> ring() {
    // The hole runs from 25 to 75 both ways, so (50, 50) is inside the bounds but outside the
    // fill, and (10, 10) is inside both.
    auto s = rt::make<Shape>();
    s->get_graphics().beginFill(0);
    s->get_graphics().drawRect(0, 0, 100, 100);
    s->get_graphics().drawRect(25, 25, 50, 50);
    return s;
}

TEST_F(DisplayHitTest, ShapeFlagUsesTheFilledShape) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto r = ring();
    EXPECT_FALSE(r->hitTestPoint(50, 50));  // off stage
    stage->addChild(r);
    EXPECT_TRUE(r->hitTestPoint(50, 50, false));
    EXPECT_FALSE(r->hitTestPoint(50, 50, true));
    EXPECT_TRUE(r->hitTestPoint(10, 10, true));
    EXPECT_FALSE(r->hitTestPoint(150, 10, false));
}

TEST_F(DisplayHitTest, MasksAndObjectOverlap) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto a = ring(), b = ring();
    EXPECT_FALSE(a->hitTestObject(b.get()));  // neither has a parent
    stage->addChild(a);
    stage->addChild(b);
    EXPECT_TRUE(a->hitTestObject(b.get()));
    b->set_x(100);  // the two squares share an edge only
    EXPECT_FALSE(a->hitTestObject(b.get()));

    auto m = rt::make<Shape>();
    m->get_graphics().beginFill(0);
    m->get_graphics().drawRect(0, 0, 20, 20);
    // m is never added to the stage, yet it limits the hit to its 20 × 20 square.
    a->set_mask(m);
    EXPECT_TRUE(a->hitTestPoint(10, 10, true));
    EXPECT_FALSE(a->hitTestPoint(90, 90, true));  // drawn, but outside the mask
}

TEST_F(DisplayHitTest, ObjectsUnderPointListLowerFirst) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto holder = rt::make<Sprite>();
    stage->addChild(holder);
    auto lower = ring(), upper = ring();
    holder->addChild(lower);
    holder->addChild(upper);
    auto found = holder->getObjectsUnderPoint(geom::Point(10, 10));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].get(), lower.get());
    EXPECT_EQ(found[1].get(), upper.get());
    EXPECT_TRUE(holder->getObjectsUnderPoint(geom::Point(500, 500)).empty());
    holder->set_visible(false);
    EXPECT_TRUE(holder->getObjectsUnderPoint(geom::Point(10, 10)).empty());
}

TEST_F(DisplayHitTest, InteractiveStacks) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto sprite = rt::make<Sprite>();
    auto inner = rt::make<Sprite>();
    inner->get_graphics().drawRect(0, 0, 10, 10);
    sprite->addChild(inner);
    stage->addChild(sprite);
    std::vector<rt::Ref<DisplayObject>> stack;
    EXPECT_TRUE(sprite->hitTest_(5, 5, false, &stack, true, sprite.get()));
    ASSERT_EQ(stack.size(), 2u);  // outermost first
    EXPECT_EQ(stack[0].get(), sprite.get());
    EXPECT_EQ(stack[1].get(), inner.get());

    stack.clear();
    // The point still strikes the child, but with mouseChildren off the hit is credited to the
    // sprite, so the stack ends there.
    sprite->mouseChildren = false;
    EXPECT_TRUE(sprite->hitTest_(5, 5, false, &stack, true, sprite.get()));
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].get(), sprite.get());

    // With its children already shut out, a disabled sprite has nothing left to take an
    // interactive hit. The plain test ignores both switches.
    sprite->mouseEnabled = false;
    EXPECT_FALSE(sprite->hitTest_(5, 5, false, nullptr, true, sprite.get()));
    EXPECT_TRUE(sprite->hitTest_(5, 5, false, nullptr, false, sprite.get()));

    auto shape = ring();
    auto plain = rt::make<Sprite>();
    plain->addChild(shape);
    stage->addChild(plain);
    stack.clear();
    EXPECT_TRUE(plain->hitTest_(10, 10, false, &stack, true, plain.get()));
    ASSERT_EQ(stack.size(), 1u);  // a shape gives its container the hit, never itself
    EXPECT_EQ(stack[0].get(), plain.get());
}

TEST_F(DisplayHitTest, HitAreaServesOnlyAVisibleOwner) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto owner = rt::make<Sprite>();
    owner->get_graphics().drawRect(0, 0, 10, 10);
    auto area = rt::make<Sprite>();
    area->get_graphics().drawRect(100, 100, 10, 10);
    // The area is hidden and takes no mouse, so the owner's test must get past both and then
    // report the owner, not the area. mouseEnabled must read false again afterwards, whatever the
    // test does to it meanwhile.
    area->mouseEnabled = false;
    area->set_visible(false);
    owner->hitArea = area;
    stage->addChild(owner);
    stage->addChild(area);
    std::vector<rt::Ref<DisplayObject>> stack;
    EXPECT_TRUE(owner->hitTest_(105, 105, false, &stack, true, owner.get()));
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].get(), owner.get());
    EXPECT_FALSE(owner->hitTest_(5, 5, false, nullptr, true, owner.get()));  // own drawing ignored
    EXPECT_FALSE(area->mouseEnabled);
    owner->set_visible(false);
    EXPECT_FALSE(owner->hitTest_(105, 105, false, nullptr, true, owner.get()));
}

// A container's walk passes over sprites whose drawing surely misses without looking for a hit area
// while no sprite has one: a hit area must be found however it was given (in C++, by name, copied from
// another sprite), and not once taken away, whatever other sprites did with theirs meanwhile.
TEST_F(DisplayHitTest, HitAreasAreFoundByTheContainerWalk) {
    using Give = std::function<void(const rt::Ref<Sprite>& owner, const rt::Ref<Sprite>& area)>;
    // Writes the field through reflection, by name and with a dynamic value, instead of touching
    // the C++ member; a null value clears the area.
    auto byName = [](const rt::Ref<Sprite>& s, const rt::Ref<Sprite>& value) {
        rt::Reflect::setField(rt::Dynamic(rt::Ref<rt::Object>(s)), "hitArea", rt::Dynamic(rt::Ref<rt::Object>(value)));
    };
    struct Case {
        const char* what;
        Give give;
        bool found;
    };
    rt::Ref<Sprite> kept;  // a sprite holding a hit area while the owner is tested
    const Case cases[] = {
        {"in C++", [](auto& owner, auto& area) { owner->hitArea = area; }, true},
        {"by name", [&](auto& owner, auto& area) { byName(owner, area); }, true},
        {"by name, then cleared by name", [&](auto& owner, auto& area) { byName(owner, area); byName(owner, nullptr); }, false},
        {"in C++, then cleared in C++", [](auto& owner, auto& area) { owner->hitArea = area; owner->hitArea = nullptr; }, false},
        {"twice", [](auto& owner, auto& area) { owner->hitArea = area; owner->hitArea = area; }, true},
        {"copied from a sprite then dropped",
         [](auto& owner, auto& area) {
             // other dies when the lambda returns; its release of the area must leave the owner's
             // own hold untouched.
             auto other = rt::make<Sprite>();
             other->hitArea = area;
             owner->hitArea = other->hitArea;
         },
         true},
        {"after another sprite's area was dropped with it",
         [](auto& owner, auto& area) {
             // other goes away while it still has an area, so whatever tells the walk that some
             // sprite has one must stay right through a destructor too.
             auto other = rt::make<Sprite>();
             other->hitArea = rt::make<Sprite>();
             other = nullptr;
             owner->hitArea = area;
         },
         true},
        {"cleared while another sprite keeps one",
         [&](auto& owner, auto& area) {
             // kept stays alive through the checks, so some sprite still has an area and the walk
             // cannot lean on there being none; the owner's cleared one must still be gone.
             kept = rt::make<Sprite>();
             byName(kept, rt::make<Sprite>());
             owner->hitArea = area;
             byName(owner, nullptr);
         },
         false},
        {"given, while another sprite's area is cleared",
         [&](auto& owner, auto& area) {
             auto other = rt::make<Sprite>();
             other->hitArea = rt::make<Sprite>();
             owner->hitArea = area;
             byName(other, nullptr);
         },
         true},
    };
    for (const Case& c : cases) {
        auto stage = rt::make<Stage>(nullptr, 0);
        auto holder = rt::make<Sprite>();
        stage->addChild(holder);
        auto owner = rt::make<Sprite>();
        owner->get_graphics().drawRect(0, 0, 10, 10);
        // The owner sits at index 10 and the others draw from 500 to 510, away from both tested
        // points, so a hit can come only from the owner or its area.
        for (int i = 0; i < 50; ++i) {  // enough siblings above the owner for the walk to ask ahead
            holder->addChild(i == 10 ? owner : rt::make<Sprite>());
            if (i != 10) static_cast<Sprite*>(holder->children_.back().get())->get_graphics().drawRect(500, 500, 10, 10);
        }
        // The area hangs on the stage, outside the holder, so the holder's walk can reach it only
        // through the owner.
        auto area = rt::make<Sprite>();
        area->get_graphics().drawRect(100, 100, 10, 10);
        area->mouseEnabled = false;
        area->set_visible(false);
        stage->addChild(area);
        c.give(owner, area);
        EXPECT_EQ(rt::Reflect::field(rt::Dynamic(rt::Ref<rt::Object>(owner)), "hitArea").asObject(),
                  c.found ? area.get() : nullptr)
            << c.what;
        std::vector<rt::Ref<DisplayObject>> stack;
        EXPECT_EQ(holder->hitTest_(105, 105, false, &stack, true, holder.get()), c.found) << c.what;
        EXPECT_EQ(stack.size() == 2 && stack[1].get() == owner.get(), c.found) << c.what;
        // Asked again without a stack, since the answer must not depend on whether a path is
        // wanted.
        EXPECT_EQ(holder->hitTest_(105, 105, false, nullptr, true, holder.get()), c.found) << c.what;
        // Its own drawing counts only without a hit area.
        EXPECT_EQ(holder->hitTest_(5, 5, false, nullptr, true, holder.get()), !c.found) << c.what;
        // An area left over here would mean that some sprite has one when the next round begins,
        // and its case would no longer start from the state without any.
        owner->hitArea = nullptr;
        kept = nullptr;
    }
}

// Hit tests first check the point against the object's cached copy of the drawing's bounds; it must
// never change an answer, whatever changed since it was made: the matrix (also written by name, which
// marks nothing), the drawing (drawn on, cleared, its bounds written by name, or another drawing put in
// its place), and matrices that are singular, skewed far or at an edge.
TEST_F(DisplayHitTest, CachedBoxesNeverChangeTheAnswer) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto holder = rt::make<Sprite>();
    auto sprite = rt::make<Sprite>();
    auto shape = rt::make<Shape>();
    sprite->get_graphics().drawRect(0, 0, 10, 10);
    shape->get_graphics().drawRect(0, 0, 10, 10);
    holder->addChild(sprite);
    holder->addChild(shape);
    stage->addChild(holder);
    // Points inside, on corners, a hair past an edge and far off. NaN fails every ordered
    // comparison, so a box that rejects what lies outside and one that accepts what lies inside
    // would disagree on it; the drawing's own test settles which answer is expected.
    std::vector<std::pair<double, double>> points = {{5, 5},     {0, 0},       {10, 10},   {-1e-9, 5},  {5, 10 + 1e-9},
                                                     {25, 5},    {150, 150},   {-30, 40},  {1e6, -1e6}, {1e-300, 9.99},
                                                     {NAN, 5},   {5, INFINITY}};
    // Each object's answer against the drawing's own test under its render transform.
    auto agree = [&](const char* when) {
        for (DisplayObject* o : {static_cast<DisplayObject*>(sprite.get()), static_cast<DisplayObject*>(shape.get())})
            for (auto [x, y] : points)
                for (bool shapeFlag : {false, true}) {
                    // Asking the drawing directly goes round the object's cached box, which makes
                    // it the reference. An object without a drawing is expected to miss.
                    const geom::Matrix& m = o->getRenderTransform_();
                    bool expected = o->graphics_ && o->graphics_->hitTest_(x, y, shapeFlag, m);
                    EXPECT_EQ(o->hitTest_(x, y, shapeFlag, nullptr, false, o), expected)
                        << when << " at (" << x << ", " << y << ") shapeFlag " << shapeFlag;
                    EXPECT_EQ(o->hitTestMask_(x, y), o->graphics_ && o->graphics_->hitTest_(x, y, true, m)) << when;
                }
        // The container's walk, which decides some children without calling their tests, agrees too.
        for (auto [x, y] : points)
            for (bool shapeFlag : {false, true}) {
                // The holder draws nothing itself, so it must be hit exactly when one of the two
                // children is.
                bool any = false;
                for (DisplayObject* o : {static_cast<DisplayObject*>(sprite.get()), static_cast<DisplayObject*>(shape.get())})
                    any = any || (o->graphics_ && o->graphics_->hitTest_(x, y, shapeFlag, o->getRenderTransform_()));
                std::vector<rt::Ref<DisplayObject>> stack;
                EXPECT_EQ(holder->hitTest_(x, y, shapeFlag, nullptr, false, holder.get()), any) << when << " by the holder";
                EXPECT_EQ(holder->hitTest_(x, y, shapeFlag, &stack, true, holder.get()), any) << when << " by the holder";
            }
    };
    // The first run also lets the boxes be cached, so that later changes can meet one made before
    // them.
    agree("first");
    // agree alone would pass if both sides missed, so a known hit is checked outright as well.
    EXPECT_TRUE(sprite->hitTest_(5, 5, false, nullptr, false, sprite.get()));
    holder->set_x(20);
    agree("after a move");
    EXPECT_TRUE(sprite->hitTest_(25, 5, false, nullptr, false, sprite.get()));
    // A quarter turn, a collapse of x, a collapse of y, an extreme stretch, a nearly singular skew
    // (1 × (1 + 1e-12) - 1 × 1 is about 1e-12), a NaN, a scale whose determinant overflows to
    // infinity, and a mirrored one. The box must agree with the drawing even where no usable
    // inverse exists.
    for (auto& m : {geom::Matrix(0, 1, -1, 0, 3, 4), geom::Matrix(0, 0, 0, 1, 5, 5), geom::Matrix(1, 0, 0, 0, 5, 5),
                    geom::Matrix(1e-8, 0, 0, 1e8, 0, 0), geom::Matrix(1, 1, 1, 1 + 1e-12, 0, 0),
                    geom::Matrix(NAN, 0, 0, 1, 0, 0), geom::Matrix(1e300, 0, 0, 1e300, 0, 0), geom::Matrix(-2, 0, 0, -3, 40, 50)}) {
        sprite->renderTransform_ = shape->renderTransform_ = m;  // as a by-name write leaves it: nothing marked
        agree("under a written matrix");
    }
    // The holder stood at 20, so this is a real change and marks the tree; the pass then computes
    // the overwritten matrices anew. Setting an unchanged x would mark nothing.
    holder->set_x(0);
    stage->update_(false, true);
    sprite->get_graphics().drawRect(30, 0, 10, 10);  // the drawing grows
    shape->get_graphics().clear();
    agree("after drawing");
    EXPECT_TRUE(sprite->hitTest_(35, 5, false, nullptr, false, sprite.get()));
    // Nothing is drawn at 100 to 110: the hit there comes from the written bounds alone, and a box
    // kept from the earlier bounds would miss it.
    rt::Reflect::setField(rt::Dynamic(rt::Ref<Graphics>(sprite->graphics_)), "__bounds",
                          rt::Dynamic(rt::make<rt::Boxed<geom::Rectangle>>(geom::Rectangle(100, 100, 10, 10))));
    agree("after bounds written by name");
    EXPECT_TRUE(sprite->hitTest_(105, 105, false, nullptr, false, sprite.get()));
    auto other = rt::make<Shape>();
    other->get_graphics().drawRect(200, 0, 10, 10);
    // Both shapes now share one drawing. None of the common points lies in its 200 to 210 span,
    // hence the separate check at (205, 5).
    shape->graphics_ = other->graphics_;  // another drawing in its place
    agree("with another drawing");
    EXPECT_TRUE(shape->hitTest_(205, 5, false, nullptr, false, shape.get()));
}

TEST_F(DisplayHitTest, CoordinatesRoundTripAndMouse) {
    auto stage = rt::make<Stage>(nullptr, 0);
    auto parent = rt::make<Sprite>();
    auto o = rt::make<Shape>();
    stage->addChild(parent);
    parent->addChild(o);
    o->set_x(100);
    stage->mouseX_ = 130;
    EXPECT_EQ(o->get_mouseX(), 30);
    geom::Rectangle scroll(5, 0, 10, 10);
    // Scrolling by 5 draws the content 5 further left, so o starts at 95 and the pointer at 130 is
    // 35 into it.
    parent->set_scrollRect(&scroll);
    EXPECT_EQ(o->get_mouseX(), 35);
    o->set_rotation(30);
    o->set_scaleY(3);
    geom::Point p = o->globalToLocal(o->localToGlobal(geom::Point(7, -2)));
    EXPECT_NEAR(p.x, 7, 1e-12);
    EXPECT_NEAR(p.y, -2, 1e-12);
    // A scale of 0 leaves no inverse. The expected x is minus the render offset, which is 100 - 5
    // = 95, so the result is -95 rather than a division by zero.
    o->set_scaleX(0);
    geom::Point z = o->globalToLocal(geom::Point(1, 1));
    EXPECT_EQ(z.x, -o->renderTransform_.tx);

    auto detached = rt::make<Shape>();
    EXPECT_EQ(detached->get_mouseX(), 0);  // no stage anywhere: the pointer is at (0, 0)
}

}  // namespace
}  // namespace kite::display
