#include "kite/display/DisplayObjectContainer.h"

#include <algorithm>
#include <string>

#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/display/Timeline.h"
#include "kite/errors/ArgumentError.h"
#include "kite/errors/RangeError.h"
#include "kite/errors/TypeError.h"
#include "kite/events/Event.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::display {

namespace {

constexpr size_t kPrefetchAhead = DisplayObject::prefetchAhead_;

// A hit test that a box decides does little per child, so it asks further ahead than the update pass
// for the memory to arrive in time.
constexpr size_t kHitAhead = 4 * kPrefetchAhead;

// Asks for the child a hit test walking down from index i reaches kHitAhead steps later, and, while
// any sprite has a hit area, for the hit area field of the sprite half as far ahead, whose first line
// has arrived by then.
void prefetchHitTest(const DisplayObjectContainer::ChildList& children, size_t i) {
    if (i >= kHitAhead) DisplayObject::prefetchHit_(children[i - kHitAhead].get());
    if (i >= kHitAhead / 2 && Sprite::anyHitArea_()) {
        const DisplayObject* c = children[i - kHitAhead / 2].get();
        if (c->hitKind_ == DisplayObject::HitKind::Sprite) DisplayObject::prefetchLine_(&static_cast<const Sprite*>(c)->hitArea);
    }
}

// A child's answers to the hit test walk, without a virtual call where its exact class is known (each
// known class keeps the answer of the class named here).
bool interactiveOf(DisplayObject* c) {
    switch (c->hitKind_) {
        case DisplayObject::HitKind::Sprite: return true;
        case DisplayObject::HitKind::Drawing: return false;
        default: return c->getInteractive_(nullptr);
    }
}

// Whether the child's hit test surely returns false, decided by reads alone: a sprite or drawing
// without children whose drawing is missing, or whose up-to-date bounds copy does not hold the point
// under a render transform that needs no refresh, and, for a sprite, without a hit area. Such a test
// has no effect either, so the walk skips it; anything else is left to the test itself.
bool surelyMisses(const DisplayObject* c, double x, double y) {
    if (c->hitKind_ == DisplayObject::HitKind::Other || !c->children_.empty()) return false;
    if (const Graphics* g = c->graphics_.get()) {
        const DisplayObject::HitBox& box = c->hitBox_;
        if (c->transformDirty_ || c->worldTransformInvalid_ || box.graphics != g ||
            box.epoch != Graphics::boundsEpoch_)
            return false;
        const geom::Matrix& m = c->renderTransform_;
        if (!box.empty && Graphics::inBounds_(box.bounds, m.transformInverseX_(x, y), m.transformInverseY_(x, y)))
            return false;
    }
    return c->hitKind_ == DisplayObject::HitKind::Drawing || !Sprite::anyHitArea_() ||
           !static_cast<const Sprite*>(c)->hitArea;
}

bool hitTestOf(DisplayObject* c, double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
               bool interactiveOnly) {
    switch (c->hitKind_) {
        case DisplayObject::HitKind::Sprite:
            return static_cast<Sprite*>(c)->Sprite::hitTest_(x, y, shapeFlag, stack, interactiveOnly, c);
        case DisplayObject::HitKind::Drawing:
            return c->DisplayObject::hitTest_(x, y, shapeFlag, stack, interactiveOnly, c);
        default: return c->hitTest_(x, y, shapeFlag, stack, interactiveOnly, c);
    }
}

// The child as a movie clip of that exact class, or null: among the classes a hit test knows as
// sprites (exactly Sprite and MovieClip, see DisplayObject::constructed_), only the clip has a frame
// step. The frame walk steps such a clip without a virtual call, which would read one more line.
MovieClip* plainClip(DisplayObject* c) {
    return c->ownFrameStep_ && c->hitKind_ == DisplayObject::HitKind::Sprite ? static_cast<MovieClip*>(c) : nullptr;
}

// How far ahead the frame walk asks for a child's first hot line. A plain clip's step then reads the
// line of its timeline pointer and the timeline's playback line, each found through the one before:
// they are asked for at half and a quarter of the distance, when the line before has arrived.
constexpr size_t kFrameAhead = 2 * kPrefetchAhead;

void prefetchFrameWalk(const DisplayObjectContainer::ChildList& children, size_t i) {
    const size_t n = children.size();
    if (i + kFrameAhead < n) DisplayObject::prefetchLinks_(children[i + kFrameAhead].get());
    if (i + kFrameAhead / 2 < n)
        if (const MovieClip* m = plainClip(children[i + kFrameAhead / 2].get()))
            DisplayObject::prefetchLine_(&m->timeline_);
    if (i + kFrameAhead / 4 < n)
        if (const MovieClip* m = plainClip(children[i + kFrameAhead / 4].get()))
            if (const Timeline* t = m->timeline_.get()) DisplayObject::prefetchLine_(&t->frameRate);
}

template <class E>
[[noreturn]] void throwWithId(const char* message, int32_t id) {
    auto e = rt::make<E>(rt::String(message));
    e->errorID = id;
    errors::throwError(e);
}

}  // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_)
        if (c->parent == this) c->parent = nullptr;
}

// ---- Membership

rt::Ref<DisplayObject> DisplayObjectContainer::addChild(const rt::Ref<DisplayObject>& child) {
    return addChildAt(child, get_numChildren());
}

rt::Ref<DisplayObject> DisplayObjectContainer::addChildAt(const rt::Ref<DisplayObject>& child, int32_t index) {
    if (!child) throwWithId<errors::TypeError>("Error #2007: Parameter child must be non-null.", 2007);
    if (child->stage == child.get())
        throwWithId<errors::ArgumentError>("Error #3783: A Stage object cannot be added as the child of another object.",
                                           3783);
    if (index > get_numChildren() || index < 0)
        rt::throwValue(rt::Dynamic(rt::String("Invalid index position " + std::to_string(index))));
    // A child that holds this container, or whose update reaches it through masks, would make a cycle
    // that the passes walk for ever.
    if (updatedThrough_(child.get()))
        throwWithId<errors::ArgumentError>("Parameter child must not be this container or one of its ancestors.", 0);
    rt::Ref<DisplayObjectContainer> keep(this);
    if (child->parent == this) {
        auto at = static_cast<size_t>(index);
        if (at < children_.size() && children_[at] == child) return child;
        children_.erase(std::find(children_.begin(), children_.end(), child));
        children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(at, children_.size())), child);
        setRenderDirty_();
        return child;
    }
    if (child->parent) {
        rt::Ref<DisplayObjectContainer>(child->parent)->removeChild(child);
        // A listener of the removal that placed the child somewhere, or put this container under it,
        // has the last word: adding it here too would list it twice or close a cycle.
        if (child->parent || updatedThrough_(child.get())) return child;
    }
    // Listeners of the removal may have changed this list meanwhile.
    auto at = std::min(static_cast<size_t>(index), children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->parent = this;
    if (child->hasFrameStep_()) countFrameStep_(1);
    bool addedToStage = stage && !child->stage;
    if (addedToStage) child->setStageReference_(stage);
    child->setTransformDirty_();
    child->setRenderDirty_();
    setRenderDirty_();
    auto added = rt::make<events::Event>(events::Event::ADDED, true, false);
    added->target = rt::WeakRef<rt::Object>(child.get());
    child->dispatchWithCapture_(*added);
    if (addedToStage) {
        auto onStage = rt::make<events::Event>(events::Event::ADDED_TO_STAGE, false, false);
        child->dispatchWithCapture_(*onStage);
        child->dispatchChildren_(*onStage);
    }
    return child;
}

rt::Ref<DisplayObject> DisplayObjectContainer::removeChild(const rt::Ref<DisplayObject>& child) {
    if (!child || child->parent != this) return child;
    rt::Ref<DisplayObjectContainer> keep(this);
    child->setTransformDirty_();
    child->setRenderDirty_();
    setRenderDirty_();
    auto removed = rt::make<events::Event>(events::Event::REMOVED, true, false);
    child->dispatchWithCapture_(*removed);
    // A listener that moved the child elsewhere has removed it already.
    if (child->parent != this) return child;
    if (stage) {
        if (child->stage && stage->get_focus().get() == child.get()) stage->set_focus(nullptr);
        auto offStage = rt::make<events::Event>(events::Event::REMOVED_FROM_STAGE, false, false);
        child->dispatchWithCapture_(*offStage);
        child->dispatchChildren_(*offStage);
        if (child->parent != this) return child;
    }
    detachChild_(child);
    return child;
}

void DisplayObjectContainer::detachChild_(const rt::Ref<DisplayObject>& child) {
    if (stage) child->setStageReference_(nullptr);
    child->parent = nullptr;
    children_.erase(std::find(children_.begin(), children_.end(), child));
    if (child->hasFrameStep_()) countFrameStep_(-1);
    // A renderer lets go of a removed child's resources when it next draws this container; only a
    // container on a stage is sure to be drawn again. Off the stage the child lets go of them now, so
    // that the list keeps nothing alive (content loaded again and again into an off-stage loader).
    if (stage) {
        if (std::find(removedChildren_.begin(), removedChildren_.end(), child) == removedChildren_.end())
            removedChildren_.push_back(child);
    } else if (!child->stage) {
        child->cleanup_();
    }
    child->setTransformDirty_();
}

void DisplayObjectContainer::setChildren_(const ChildList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const rt::Ref<DisplayObject>& child = list[i];
        if (!child) throwWithId<errors::TypeError>("Error #2007: Parameter child must be non-null.", 2007);
        if (child->stage == child.get())
            throwWithId<errors::ArgumentError>(
                "Error #3783: A Stage object cannot be added as the child of another object.", 3783);
        if (updatedThrough_(child.get()))
            throwWithId<errors::ArgumentError>("Parameter child must not be this container or one of its ancestors.",
                                               0);
        if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), child) !=
            list.begin() + static_cast<std::ptrdiff_t>(i))
            throwWithId<errors::ArgumentError>("Parameter child must not be listed twice.", 0);
    }
    rt::Ref<DisplayObjectContainer> keep(this);
    ChildList old = children_;
    // Those that leave, as a removal leaves them (stage, parent, counts, clean-up), with no event.
    for (const auto& child : old)
        if (child->parent == this && std::find(list.begin(), list.end(), child) == list.end()) detachChild_(child);
    // Those of another container leave it first.
    for (const auto& child : list)
        if (child->parent && child->parent != this) rt::Ref<DisplayObjectContainer>(child->parent)->detachChild_(child);
    bool had = hasFrameStep_();
    children_ = list;
    int32_t counted = 0;
    for (const auto& child : children_) {
        if (child->hasFrameStep_()) ++counted;
        if (child->parent == this) continue;
        child->parent = this;
        if (stage && !child->stage) child->setStageReference_(stage);
        child->setTransformDirty_();
        child->setRenderDirty_();
    }
    frameStepChildren_ = counted;
    if (parent && had != hasFrameStep_()) parent->countFrameStep_(had ? -1 : 1);
    setRenderDirty_();
}

rt::Ref<DisplayObject> DisplayObjectContainer::removeChildAt(int32_t index) {
    if (index < 0 || index >= get_numChildren()) return nullptr;
    // A copy: removeChild erases the list entry, which a reference into the list would follow.
    rt::Ref<DisplayObject> child = children_[static_cast<size_t>(index)];
    return removeChild(child);
}

void DisplayObjectContainer::removeChildren(int32_t beginIndex, int32_t endIndex) {
    if (endIndex == 0x7FFFFFFF) {
        endIndex = get_numChildren() - 1;
        if (endIndex < 0) return;
    }
    if (beginIndex > get_numChildren() - 1) return;
    if (endIndex < beginIndex || beginIndex < 0 || endIndex > get_numChildren())
        errors::throwNew<errors::RangeError>("The supplied index is out of bounds.");
    int64_t count = static_cast<int64_t>(endIndex) - beginIndex + 1;
    for (int64_t i = 0; i < count; ++i) removeChildAt(beginIndex);
}

void DisplayObjectContainer::setChildIndex(const rt::Ref<DisplayObject>& child, int32_t index) {
    if (!child || index < 0 || index > get_numChildren() || child->parent != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    size_t from = static_cast<size_t>(it - children_.begin());
    rt::Ref<DisplayObject> keep = child;
    children_.erase(it);
    size_t to = std::min(static_cast<size_t>(index), children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(to), keep);
    if (to != from) setRenderDirty_();
}

void DisplayObjectContainer::swapChildren(const rt::Ref<DisplayObject>& child1, const rt::Ref<DisplayObject>& child2) {
    if (!child1 || !child2 || child1->parent != this || child2->parent != this) return;
    auto i1 = std::find(children_.begin(), children_.end(), child1);
    auto i2 = std::find(children_.begin(), children_.end(), child2);
    std::iter_swap(i1, i2);
    setRenderDirty_();
}

void DisplayObjectContainer::swapChildrenAt(int32_t index1, int32_t index2) {
    int32_t n = get_numChildren();
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) return;
    std::swap(children_[static_cast<size_t>(index1)], children_[static_cast<size_t>(index2)]);
    setRenderDirty_();
}

rt::Ref<DisplayObject> DisplayObjectContainer::getChildAt(int32_t index) const {
    if (index < 0 || index >= get_numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

rt::Ref<DisplayObject> DisplayObjectContainer::getChildByName(const rt::String& name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

int32_t DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int32_t>(i);
    return -1;
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    for (const DisplayObject* o = child; o; o = o->parent)
        if (o == this) return true;
    return false;
}

bool DisplayObjectContainer::set_tabChildren(bool value) {
    if (value != tabChildren_) {
        tabChildren_ = value;
        auto e = rt::make<events::Event>(events::Event::TAB_CHILDREN_CHANGE, true, false);
        dispatchEvent(*e);
    }
    return tabChildren_;
}

rt::Ref<rt::Object> DisplayObjectContainer::childAt_(int32_t index) const { return getChildAt(index); }

rt::Ref<rt::Object> DisplayObjectContainer::childByName_(const rt::String& name) const { return getChildByName(name); }

rt::String DisplayObjectContainer::childName_(int32_t index) const {
    rt::Ref<DisplayObject> c = getChildAt(index);
    return c ? c->name_ : rt::String();
}

void DisplayObjectContainer::setStageReference_(Stage* s) {
    stage = s;
    // Off the stage nothing draws this container soon: the children removed meanwhile let go now.
    if (!s && !removedChildren_.empty()) cleanupRemovedChildren_();
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        c->setStageReference_(s);
    }
}

void DisplayObjectContainer::dispatchChildren_(events::Event& event) {
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        event.target = rt::WeakRef<rt::Object>(c.get());
        if (!c->dispatchWithCapture_(event)) return;
        c->dispatchChildren_(event);
    }
}

void DisplayObjectContainer::cleanupRemovedChildren_() {
    for (size_t i = 0; i < removedChildren_.size(); ++i) {
        rt::Ref<DisplayObject> c = removedChildren_[i];
        if (!c->stage) c->cleanup_();
    }
    removedChildren_.clear();
}

void DisplayObjectContainer::cleanup_() {
    DisplayObject::cleanup_();
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        c->cleanup_();
    }
    cleanupRemovedChildren_();
}

// ---- Recursive passes

void DisplayObjectContainer::update_(bool transformOnly, bool updateChildren) {
    if (updateChildren) updateTree_(transformOnly);
    else DisplayObject::update_(transformOnly, false);
}

void DisplayObjectContainer::countFrameStep_(int32_t delta) {
    for (DisplayObjectContainer* c = this; c; c = c->parent) {
        bool had = c->hasFrameStep_();
        c->frameStepChildren_ += delta;
        if (c->hasFrameStep_() == had) return;
    }
}

void DisplayObjectContainer::enterFrame_(int32_t deltaTime) {
    // A subtree without a frame step runs no code in this pass, so nothing in it can change meanwhile:
    // skipping it is the same as walking it.
    if (frameStepChildren_ == 0) return;
    // Each child is borrowed, not referenced: a frame script that drops it leaves it alive until its
    // visit returns, as a reference would, without two atomic operations per object per frame.
    for (size_t i = 0; i < children_.size(); ++i) {
        prefetchFrameWalk(children_, i);
        DisplayObject* c = children_[i].get();
        if (!c->hasFrameStep_()) continue;
        MovieClip* m = plainClip(c);
        bool slow = false;
        if (m && m->frameStepChildren_ == 0) {
            // A clip whose children have no frame step and whose timeline's step is quiet runs no code
            // here: it needs no borrow, and its own walk over the children would return at once.
            Timeline* t = m->timeline_.get();
            if (!t || t->quietStep_(deltaTime)) continue;
            slow = true;
        }
        rt::detail::Borrow keep(c);
        if (slow) m->enterFrameSlow_(deltaTime);
        else if (m) m->MovieClip::enterFrame_(deltaTime);
        else c->enterFrame_(deltaTime);
    }
}

void DisplayObjectContainer::stopAllMovieClips_() {
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        c->stopAllMovieClips_();
    }
}

void DisplayObjectContainer::readGraphicsData_(rt::Array& graphicsData, bool recurse) {
    DisplayObject::readGraphicsData_(graphicsData, recurse);
    if (!recurse) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        c->readGraphicsData_(graphicsData, recurse);
    }
}

void DisplayObjectContainer::tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack) {
    InteractiveObject::tabTest_(stack);
    if (!tabChildren_) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        rt::Ref<DisplayObject> c = children_[i];
        if (c->getInteractive_(nullptr)) static_cast<InteractiveObject*>(c.get())->tabTest_(stack);
    }
}

// ---- Bounds

void DisplayObjectContainer::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    DisplayObject::getBounds_(rect, matrix);
    geom::Matrix m;
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        if (c->scaleX_ == 0 || c->scaleY_ == 0) continue;
        calculateAbsoluteTransform_(c->transform_, matrix, m);
        c->getBounds_(rect, m);
    }
}

void DisplayObjectContainer::getFilterBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    DisplayObject::getFilterBounds_(rect, matrix);
    if (scrollRect_) return;
    geom::Matrix m;
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        if (c->scaleX_ == 0 || c->scaleY_ == 0 || c->isMask_) continue;
        calculateAbsoluteTransform_(c->transform_, matrix, m);
        geom::Rectangle r;
        c->getFilterBounds_(r, m);
        rect.expand_(r.x, r.y, r.width, r.height);
    }
}

void DisplayObjectContainer::getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    if (scrollRect_) {
        DisplayObject::getRenderBounds_(rect, matrix);
        return;
    }
    DisplayObject::getBounds_(rect, matrix);
    geom::Matrix m;
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        if (c->scaleX_ == 0 || c->scaleY_ == 0 || c->isMask_) continue;
        calculateAbsoluteTransform_(c->transform_, matrix, m);
        c->getRenderBounds_(rect, m);
    }
}

// ---- Hit tests

bool DisplayObjectContainer::scrollRectContains_(double x, double y) {
    geom::Point p(x, y);
    getRenderTransform_().transformInversePoint_(p);
    return scrollRect_->containsPoint(p);
}

bool DisplayObjectContainer::hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                                      bool interactiveOnly, DisplayObject* hitObject) {
    if (!hitObject->get_visible() || isMask_ || (interactiveOnly && !mouseEnabled && !mouseChildren)) return false;
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    if (scrollRect_ && !scrollRectContains_(x, y)) return false;
    if (children_.empty()) return false;  // what every branch below gives without children
    // This container and each child tried are borrowed, not referenced: two atomic operations less per
    // object, and an object dropped meanwhile still lives until its test returns.
    rt::detail::Borrow keep(this);
    if (!interactiveOnly) {
        bool hit = false;
        for (size_t i = children_.size(); i-- > 0;) {
            if (i >= children_.size()) continue;
            prefetchHitTest(children_, i);
            DisplayObject* c = children_[i].get();
            if (surelyMisses(c, x, y)) continue;
            rt::detail::Borrow keepChild(c);
            if (hitTestOf(c, x, y, shapeFlag, stack, false)) {
                if (!stack) return true;
                hit = true;
            }
        }
        return hit;
    }
    if (stack && mouseChildren) {
        size_t length = stack->size();
        bool hit = false;
        for (size_t i = children_.size(); i-- > 0;) {
            if (i >= children_.size()) continue;
            prefetchHitTest(children_, i);
            DisplayObject* c = children_[i].get();
            if (surelyMisses(c, x, y)) continue;
            rt::detail::Borrow keepChild(c);
            bool interactive = interactiveOf(c);
            if (!interactive && !(mouseEnabled && !hit)) continue;
            if (hitTestOf(c, x, y, shapeFlag, stack, true)) {
                hit = true;
                if (interactive && stack->size() > length) break;
            }
        }
        if (!hit) return false;
        stack->insert(stack->begin() + static_cast<std::ptrdiff_t>(std::min(length, stack->size())),
                      rt::Ref<DisplayObject>(hitObject));
        return true;
    }
    for (size_t i = children_.size(); i-- > 0;) {
        if (i >= children_.size()) continue;
        prefetchHitTest(children_, i);
        DisplayObject* c = children_[i].get();
        if (surelyMisses(c, x, y)) continue;
        rt::detail::Borrow keepChild(c);
        if (hitTestOf(c, x, y, shapeFlag, nullptr, true)) {
            if (stack) stack->push_back(rt::Ref<DisplayObject>(hitObject));
            return true;
        }
    }
    return false;
}

bool DisplayObjectContainer::hitTestMask_(double x, double y) {
    for (size_t i = children_.size(); i-- > 0;)
        if (children_[i]->hitTestMask_(x, y)) return true;
    return false;
}

std::vector<rt::Ref<DisplayObject>> DisplayObjectContainer::getObjectsUnderPoint(const geom::Point& point) {
    std::vector<rt::Ref<DisplayObject>> stack;
    hitTest_(point.x, point.y, false, &stack, false, this);
    std::reverse(stack.begin(), stack.end());
    return stack;
}

void DisplayObjectContainer::registerClass() {
    rt::ClassBuilder<DisplayObjectContainer, InteractiveObject>("kite.display.DisplayObjectContainer")
        .constructor<>()
        .field("mouseChildren", &DisplayObjectContainer::mouseChildren)
        .property("numChildren", &DisplayObjectContainer::get_numChildren, rt::accessors)
        .property("tabChildren", &DisplayObjectContainer::get_tabChildren, &DisplayObjectContainer::set_tabChildren,
                  rt::accessors)
        .property("__children", &DisplayObject::children_,
                  [](DisplayObjectContainer& self, const rt::Dynamic& value) {
                      // Null is the absent list; anything else that is not an array is refused.
                      ChildList list;
                      if (!value.isNull()) {
                          auto array = value.as<rt::Array>();
                          if (!array) errors::throwNew<errors::TypeError>("Parameter __children must be an array.");
                          for (const rt::Dynamic& item : array->items) list.push_back(item.as<DisplayObject>());
                      }
                      self.setChildren_(list);
                  })
        .property("__removedChildren", &DisplayObjectContainer::removedChildren_)
        .field("__tabChildren", &DisplayObjectContainer::tabChildren_)
        .method("addChild", &DisplayObjectContainer::addChild)
        .method("addChildAt", &DisplayObjectContainer::addChildAt)
        .method("removeChild", &DisplayObjectContainer::removeChild)
        .method("removeChildAt", &DisplayObjectContainer::removeChildAt)
        .method("setChildIndex", &DisplayObjectContainer::setChildIndex)
        .method("removeChildren", &DisplayObjectContainer::removeChildren, rt::defaults(0, 0x7FFFFFFF))
        .method("swapChildren", &DisplayObjectContainer::swapChildren)
        .method("swapChildrenAt", &DisplayObjectContainer::swapChildrenAt)
        .method("getChildAt", &DisplayObjectContainer::getChildAt)
        .method("getChildByName", &DisplayObjectContainer::getChildByName)
        .method("getChildIndex", &DisplayObjectContainer::getChildIndex)
        .method("contains", &DisplayObjectContainer::contains)
        .method("resolve", &DisplayObjectContainer::resolve)
        .method("getObjectsUnderPoint", &DisplayObjectContainer::getObjectsUnderPoint)
        .method("areInaccessibleObjectsUnderPoint", &DisplayObjectContainer::areInaccessibleObjectsUnderPoint)
        .method("stopAllMovieClips", &DisplayObjectContainer::stopAllMovieClips)
        .method("__cleanupRemovedChildren", &DisplayObjectContainer::cleanupRemovedChildren_);
}

}  // namespace kite::display
