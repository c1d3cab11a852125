/*
 * Gives objects in the display tree their state, transforms, hit tests and event dispatch. Setters
 * change local values and mark the object and its render ancestors dirty; an update pass, or
 * getWorldTransform_ on demand, later turns local values into world and render values, parents
 * before children. Hit tests and coordinate conversions read those matrices through getters that
 * refresh them first. An event runs along a path of ancestors read before the first listener:
 * capture from the top down, then the target, then bubbling upwards. Listeners of broadcast types
 * also enter their object in a static registry, and the walk orders, scratch lists and counters
 * are likewise static and shared between objects.
 */
#include "kite/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "kite/display/Bitmap.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObjectContainer.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shader.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/display/Stage.h"
#include "kite/errors/TypeError.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/RenderEvent.h"
#include "kite/events/TouchEvent.h"
#include "kite/filters/BitmapFilter.h"
#include "kite/geom/Transform.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

// The references here are strong: an object listening for a broadcast type stays alive through
// this map until its last listener of that type is removed or the reset hook clears the map.
std::map<rt::String, std::vector<rt::Ref<DisplayObject>>> DisplayObject::broadcastEvents_;
// The walks over broadcast lists now in progress, oldest first. removeEventListener goes through
// them to correct their positions when it shortens a list.
std::vector<DisplayObject::BroadcastWalk*> DisplayObject::broadcastWalks_;
std::map<rt::String, DisplayObject::BroadcastPlan> DisplayObject::broadcastPlans_;

// Makes entries run parallel to list: entry i holds object i and, where a direct call is possible,
// the address of its one callback. The plan is reused while the listener counter and the list's
// length are unchanged, so a change to listeners that leaves the counter alone would leave stale
// addresses here.
void DisplayObject::BroadcastPlan::refresh(const rt::String& type, const std::vector<rt::Ref<DisplayObject>>& list) {
    if (made && madeAt == events::EventDispatcher::listenerChanges_ && entries.size() == list.size()) return;
    entries.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        DisplayObject* o = list[i].get();
        entries[i] = {o, nullptr};
        // The short cut needs exactly one listener, not a capture one, with a callback, on an
        // object that does not replace dispatch_. With two listeners, for example, call stays
        // null.
        const TypeSlot* slot = o->listeners_(type);
        if (slot && slot->list.size() == 1 && !slot->list[0]->useCapture && slot->list[0]->callback &&
            !(o->dispatchOverrides_ & overridesDispatch_))
            entries[i].call = slot->list[0]->callback.address_();
    }
    madeAt = events::EventDispatcher::listenerChanges_;
    made = true;
}

// Registers the walk by its address, so it must stay where it was constructed until the destructor
// takes it off the list.
DisplayObject::BroadcastWalk::BroadcastWalk(const std::vector<rt::Ref<DisplayObject>>* list, size_t next)
    : list(list), next(next) {
    broadcastWalks_.push_back(this);
}

DisplayObject::BroadcastWalk::~BroadcastWalk() {
    // Searched from the back because walks nest: the one that ends is normally the one begun last.
    for (size_t i = broadcastWalks_.size(); i-- > 0;)
        if (broadcastWalks_[i] == this) {
            broadcastWalks_.erase(broadcastWalks_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}
// When set, the next object to pass through constructed_ attaches itself to this stage and clears
// the pointer.
Stage* DisplayObject::initStage_ = nullptr;
int32_t DisplayObject::instanceCount_ = 0;
// Spare path vectors for dispatches along more than 24 objects. ScratchPath takes one out and puts
// it back empty with its capacity kept, so repeated deep dispatches need not allocate.
std::vector<std::vector<rt::detail::BorrowSpan::Entry>> DisplayObject::tempStack_;
std::vector<DisplayObject*> DisplayObject::ancestors_;

namespace {

// These types have a list of listening objects in broadcastEvents_. The add and remove methods
// both ask here, so a type entered in one is also taken out by the other.
bool isBroadcastType(const rt::String& type) {
    std::string_view t = type.view();
    return t == "activate" || t == "deactivate" || t == "enterFrame" || t == "exitFrame" ||
           t == "frameConstructed" || t == "render";
}

// A listener for one of these types makes the object own a RenderEvent; the same five names are
// tested one by one in removeEventListener and have to agree with this list.
bool isCustomRenderType(std::string_view t) {
    return t == "clearDOM" || t == "renderCairo" || t == "renderCanvas" || t == "renderDOM" || t == "renderOpenGL";
}

}  // namespace

// The counter is raised first, so the first object is named "instance1". It does not go down when
// objects die, so default names are not handed out twice between resets.
DisplayObject::DisplayObject() {
    ++instanceCount_;
    name_ = rt::String("instance" + std::to_string(instanceCount_));
}

// The transform, the drawing and the mask can outlive this object when others hold them, so their
// plain back pointers are cleared. The mask is released only if it still names this object as its
// target.
DisplayObject::~DisplayObject() {
    if (objectTransform_) objectTransform_->displayObject_ = nullptr;
    if (graphics_) graphics_->owner_ = nullptr;
    if (mask_ && mask_->maskTarget_ == this) {
        mask_->maskTarget_ = nullptr;
        mask_->isMask_ = false;
    }
}

// Has to run once the constructors are through: inside the DisplayObject constructor typeid would
// name DisplayObject for every subclass, and the flags below would be wrong.
void DisplayObject::constructed_() {
    EventDispatcher::constructed_();
    // Only these classes are known to keep the frame step that does nothing; any other, a subclass of
    // them included, may override it.
    const std::type_info& type = typeid(*this);
    ownFrameStep_ = type != typeid(DisplayObject) && type != typeid(InteractiveObject) &&
                    type != typeid(DisplayObjectContainer) && type != typeid(Sprite) && type != typeid(Shape) &&
                    type != typeid(Stage);
    // For these exact types the update pass calls DisplayObject::update_ and updateTransforms_
    // directly, without virtual dispatch. A class whose own versions must run cannot be in this
    // list.
    plainUpdate_ = type == typeid(DisplayObject) || type == typeid(InteractiveObject) ||
                   type == typeid(DisplayObjectContainer) || type == typeid(Sprite) || type == typeid(Shape) ||
                   type == typeid(MovieClip) || type == typeid(Bitmap);
    // Exact types again: a subclass of Sprite or Shape may test hits in its own way, so it keeps
    // the default kind.
    if (type == typeid(Sprite) || type == typeid(MovieClip)) hitKind_ = HitKind::Sprite;
    else if (type == typeid(Shape) || type == typeid(DisplayObject)) hitKind_ = HitKind::Drawing;
    if (!initStage_) return;
    Stage* s = initStage_;
    stage = s;
    // Cleared before addChild, so that another object constructed during that call does not attach
    // itself to the stage as well.
    initStage_ = nullptr;
    s->addChild(rt::Ref<DisplayObject>(this));
}

// ---- Walk orders

DisplayObject::WalkOrder_ DisplayObject::walkOrders_[walkOrderCount_];
// Receives the order of a walk from a root that has no recorded one; the cursor's destructor swaps
// it into walkOrders_ if the walk was long enough.
DisplayObject::WalkOrder_ DisplayObject::walkScratch_;
// Counts the orders stored so far; modulo walkOrderCount_ it picks the slot to replace, so the
// slots are reused in turn.
size_t DisplayObject::walkOrderNext_ = 0;
// The cursor of the updateTree_ call in progress, null outside one. Nested calls find it here and
// go on with the same walk.
DisplayObject::WalkCursor_* DisplayObject::walk_ = nullptr;

// Remembers the order in which a walk met its objects, so that the next walk from the same root
// can prefetch ahead. The recorded addresses are compared and prefetched but not dereferenced, so
// an outdated order costs speed and not correctness, even when its objects are gone.
class DisplayObject::WalkCursor_ {
public:
    // Follows the order last recorded from `root`, if there is one. A recording cursor writes this walk's
    // order in its place; a walk from a root without one writes the scratch order, which is kept when
    // the walk was long enough for the prefetches to matter.
    WalkCursor_(const DisplayObject* root, bool record) : record_(record) {
        auto key = reinterpret_cast<uintptr_t>(root);
        for (WalkOrder_& o : walkOrders_)
            if (o.root == key) {
                order_ = &o;
                return;
            }
        // No order is known for this root. Without recording, order_ stays null, which is harmless
        // because visit touches it only while on or record_ is set.
        on = false;
        if (!record) return;
        order_ = &walkScratch_;
        order_->root = key;
        order_->steps.clear();
    }
    // Finishes the recording. Steps beyond at_ are left from an earlier, longer walk and are cut
    // off. A scratch order is stored from 256 visits on, and the swap hands the replaced slot's
    // storage to the scratch vector for reuse.
    ~WalkCursor_() {
        if (!record_) return;
        std::vector<WalkStep_>& steps = order_->steps;
        if (steps.size() > at_) steps.resize(at_);
        if (order_ == &walkScratch_ && at_ >= keepFrom_)
            std::swap(walkOrders_[walkOrderNext_++ % walkOrderCount_], walkScratch_);
    }
    WalkCursor_(const WalkCursor_&) = delete;
    WalkCursor_& operator=(const WalkCursor_&) = delete;

    // Counts the object `o` the walk reached. While the order holds, asks for the first line of the
    // object some places ahead and for its child list's storage: what a walk along the pointers would
    // wait for one level at a time. Returns whether the order still holds.
    bool visit(const DisplayObject* o) noexcept {
        auto self = reinterpret_cast<uintptr_t>(o);
        if (on) {
            const std::vector<WalkStep_>& steps = order_->steps;
            if (at_ < steps.size() && steps[at_].object == self) {
                // At step 10 this asks for step 26. In the last 16 steps of the order nothing lies
                // far enough ahead, and nothing is prefetched.
                if (at_ + ahead_ < steps.size()) {
                    const WalkStep_& next = steps[at_ + ahead_];
                    // The object's recorded address plus the offset of children_ within an object,
                    // measured on o, gives the address of that field without reading the object.
                    prefetchLine_(reinterpret_cast<const void*>(next.object + fieldOffset(o, &o->children_)));
                    if (next.children) prefetchLine_(reinterpret_cast<const void*>(next.children));
                }
            } else {
                // One mismatch ends the prefetching for the rest of this walk, since positions no
                // longer correspond. Recording and counting go on.
                on = false;
            }
        }
        if (record_) {
            WalkStep_ step{self, o->children_.empty() ? 0 : reinterpret_cast<uintptr_t>(o->children_.data())};
            std::vector<WalkStep_>& steps = order_->steps;
            // Only the slot just compared is overwritten. The old steps ahead stay readable, so
            // one walk can follow the last order and record the new one in the same vector.
            if (at_ < steps.size()) steps[at_] = step;
            else steps.push_back(step);
        }
        ++at_;
        return on;
    }

    bool on = true;  // the walk so far followed the order

private:
    // The distance in steps between the object being visited and the one prefetched.
    static constexpr size_t ahead_ = 16;
    // The fewest visits a scratch order needs to be stored: a first walk of 255 objects is
    // dropped, one of 256 is kept.
    static constexpr size_t keepFrom_ = 256;
    WalkOrder_* order_ = nullptr;
    size_t at_ = 0;
    bool record_;
};

// ---- Dirty marking

DisplayObject* DisplayObject::renderParentOrParent_() const {
    // A render parent, when set, takes precedence over the tree parent. Render values and dirty
    // marks follow this link, while worldTransform_ follows parent alone.
    return renderParent_ ? renderParent_ : static_cast<DisplayObject*>(parent);
}

// Follows backwards the two ways an update arrives: from the parent and, for a mask, from the
// object it masks. True means that updating other would come to this object, or that the two are
// the same.
bool DisplayObject::updatedThrough_(const DisplayObject* other) const {
    if (this == other) return true;
    if (parent && static_cast<const DisplayObject*>(parent)->updatedThrough_(other)) return true;
    return maskTarget_ && maskTarget_->updatedThrough_(other);
}

// The early return relies on an invariant: when an object is marked, its chain of render ancestors
// has been marked too. Setting renderDirty_ directly, without the ancestors, would make later
// calls stop here and lose the redraw.
void DisplayObject::setRenderDirty_() {
    if (renderDirty_) return;
    renderDirty_ = true;
    setParentRenderDirty_();
}

void DisplayObject::setParentRenderDirty_() {
    // Stops at the first ancestor already marked, since those above it were marked along with it.
    // Many changes under one parent therefore climb the tree once.
    for (DisplayObject* p = renderParentOrParent_(); p && !p->renderDirty_; p = p->renderParentOrParent_())
        p->renderDirty_ = true;
}

// Marks the local matrix as changed, the world matrices of the whole subtree as stale and the
// ancestors for redrawing. The object's own renderDirty_ stays as it was: moving it does not alter
// its own drawing.
void DisplayObject::setTransformDirty_() {
    if (transformDirty_) return;
    transformDirty_ = true;
    setWorldTransformInvalid_();
    setParentRenderDirty_();
}

// An object already invalid has invalid descendants, so the walk can end here. Descendants get
// only this flag, not transformDirty_, as their local matrices have not changed.
void DisplayObject::setWorldTransformInvalid_() {
    if (worldTransformInvalid_) return;
    // A leaf is marked at once, which saves the cursor's search through the recorded orders.
    if (children_.empty()) {
        worldTransformInvalid_ = true;
        return;
    }
    WalkCursor_ cursor(this, false);
    invalidateAlong_(cursor);
}

// Marks this object and descends. It follows the order recorded by updateTree_ from the same root
// but does not write to it, as it may skip parts of the tree.
void DisplayObject::invalidateAlong_(WalkCursor_& cursor) {
    worldTransformInvalid_ = true;
    cursor.visit(this);
    // Runs no code of its own, so the list cannot change meanwhile.
    const ChildList& children = children_;
    size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        // Once the recorded order no longer fits, the children some places ahead are prefetched
        // from the list itself.
        if (!cursor.on && i + prefetchAhead_ < n) prefetchLinks_(children[i + prefetchAhead_].get());
        DisplayObject* c = children[i].get();
        // The subtree of an invalid child is invalid already. Leaving it out departs from a
        // recorded order that contains it, so the cursor may switch itself off at the next visit.
        if (c->worldTransformInvalid_) continue;
        if (!c->children_.empty()) {
            c->invalidateAlong_(cursor);
            continue;
        }
        c->worldTransformInvalid_ = true;
        cursor.visit(c);
    }
}

// ---- Properties

double DisplayObject::set_alpha(double value) {
    // Clamped to 0..1 before the comparison: 1.5 becomes 1, and setting it again on an opaque
    // object marks nothing. The clamped value is also what the caller gets back.
    if (value > 1) value = 1;
    if (value < 0) value = 0;
    if (value != alpha_) {
        // A cached raster still shows the alpha: the ancestors must redraw it.
        if (get_cacheAsBitmap()) setParentRenderDirty_();
        else setRenderDirty_();
    }
    alpha_ = value;
    return value;
}

std::optional<BlendMode> DisplayObject::set_blendMode(std::optional<BlendMode> value) {
    // A missing mode is stored as NORMAL, which update_ treats as taking over the render parent's
    // mode.
    if (!value) value = BlendMode::NORMAL;
    if (value != blendMode_) setRenderDirty_();
    blendMode_ = value;
    return value;
}

bool DisplayObject::set_cacheAsBitmap(bool value) {
    if (value != cacheAsBitmap_) setRenderDirty_();
    cacheAsBitmap_ = value;
    return value;
}

std::optional<geom::Matrix> DisplayObject::set_cacheAsBitmapMatrix(const geom::Matrix* value) {
    // Marked without a comparison, so setting an equal matrix still asks for a redraw. The matrix
    // is copied: a later change to the caller's own has no effect here.
    setRenderDirty_();
    cacheAsBitmapMatrix_ = value ? std::optional<geom::Matrix>(*value) : std::nullopt;
    return cacheAsBitmapMatrix_;
}

// Returned by value: adding to the result changes nothing on the object until it goes through
// set_filters.
DisplayObject::FilterList DisplayObject::get_filters() const { return filters_; }

// Stores clones, so editing a filter after passing it in has no effect until it is set again. A
// list holding nothing but missing filters counts as empty and clears the stored one. The return
// value is the caller's list, not the clones.
const DisplayObject::FilterList& DisplayObject::set_filters(const FilterList& value) {
    bool any = false;
    for (const auto& f : value) any = any || f;
    if (any) {
        FilterList clones;
        for (const auto& f : value) {
            if (!f) continue;  // the list never holds a missing filter
            rt::Ref<filters::BitmapFilter> c = f->clone();
            // A fresh clone has not been rendered for this object yet, so it starts dirty whatever
            // state the original was in.
            c->renderDirty_ = true;
            clones.push_back(std::move(c));
        }
        filters_ = std::move(clones);
        setRenderDirty_();
    } else if (!filters_.empty()) {
        filters_.clear();
        setRenderDirty_();
    }
    return value;
}

// The info comes from the root clip and not from this object, so staged objects share it. Off the
// stage the answer is null.
rt::Ref<rt::Object> DisplayObject::get_loaderInfo() const {
    if (!stage) return nullptr;
    rt::Ref<DisplayObject> root = rt::cast<DisplayObject>(utils::_internal::Lib::current);
    return root ? root->loaderInfo_ : nullptr;
}

rt::Ref<rt::Object> DisplayObject::get_root() const { return stage ? utils::_internal::Lib::current : nullptr; }

rt::Ref<DisplayObject> DisplayObject::set_mask(const rt::Ref<DisplayObject>& value) {
    if (value == mask_) return value;
    // The object itself, an ancestor, or anything whose update reaches this object would make the
    // update pass (which goes on to masks) run in a circle: ignored.
    if (value && updatedThrough_(value.get())) return mask_;
    // Gaining or losing a mask changes how this object is drawn, so both marks are set before the
    // links change. A request refused above leaves everything untouched.
    setTransformDirty_();
    setRenderDirty_();
    // The former mask becomes an ordinary object again: update_ has to compute its renderable_
    // anew, and it must be drawn if it is in the tree.
    if (rt::Ref<DisplayObject> old = mask_) {
        old->isMask_ = false;
        old->maskTarget_ = nullptr;
        old->setTransformDirty_();
        old->setRenderDirty_();
    }
    if (value) {
        // One mask serves one target: the previous target lets it go first.
        if (value->maskTarget_ && value->maskTarget_ != this) value->maskTarget_->set_mask(nullptr);
        value->isMask_ = true;
        value->maskTarget_ = this;
        // From now on the mask is also updated through its target, so its matrices count as stale
        // until then.
        value->setWorldTransformInvalid_();
    }
    if (cacheBitmap_ && cacheBitmap_->mask_ != value) cacheBitmap_->set_mask(value);
    mask_ = value;
    return value;
}

// Takes degrees, stores them as given and rebuilds the four matrix terms from sine, cosine and the
// stored scales, leaving tx and ty alone. With scaleX 2 and scaleY 1, 90 degrees gives a about 0,
// b = 2, c = -1 and d about 0. The cached sine and cosine serve the scale setters.
double DisplayObject::set_rotation(double value) {
    if (value == rotation_) return value;
    rotation_ = value;
    double radians = (std::numbers::pi / 180) * value;
    rotationSine_ = std::sin(radians);
    rotationCosine_ = std::cos(radians);
    transform_.a = rotationCosine_ * scaleX_;
    transform_.b = rotationSine_ * scaleX_;
    transform_.c = -rotationSine_ * scaleY_;
    transform_.d = rotationCosine_ * scaleY_;
    setTransformDirty_();
    return value;
}

double DisplayObject::set_scaleX(double value) {
    if (value == scaleX_) return value;
    scaleX_ = value;
    // With b at 0 the scale goes straight into a. Otherwise the x axis is rotated and both terms
    // carry the scale: at 30 degrees a value of 2 gives a about 1.732 and b about 1. The transform
    // is marked only if the matrix really changes.
    if (transform_.b == 0) {
        if (value != transform_.a) setTransformDirty_();
        transform_.a = value;
    } else {
        double a = rotationCosine_ * value, b = rotationSine_ * value;
        if (transform_.a != a || transform_.b != b) setTransformDirty_();
        transform_.a = a;
        transform_.b = b;
    }
    return value;
}

double DisplayObject::set_scaleY(double value) {
    if (value == scaleY_) return value;
    scaleY_ = value;
    // As for scaleX, but on the y axis, whose c term has the opposite sign: at 30 degrees a value
    // of 2 gives c about -1 and d about 1.732.
    if (transform_.c == 0) {
        if (value != transform_.d) setTransformDirty_();
        transform_.d = value;
    } else {
        double c = -rotationSine_ * value, d = rotationCosine_ * value;
        if (transform_.d != d || transform_.c != c) setTransformDirty_();
        transform_.c = c;
        transform_.d = d;
    }
    return value;
}

namespace {

// Stores a copy of value in field; false when nothing changed.
bool storeRectangle(std::optional<geom::Rectangle>& field, const geom::Rectangle* value) {
    if (!value && !field) return false;
    // An equal rectangle counts as no change, so setting the same one every frame causes no
    // redraw.
    if (value && field && field->equals(value)) return false;
    if (value) field = *value;
    else field.reset();
    return true;
}

}  // namespace

std::optional<geom::Rectangle> DisplayObject::set_scale9Grid(const geom::Rectangle* value) {
    // The grid affects how the drawing is stretched but no matrix, so a render mark is enough.
    if (storeRectangle(scale9Grid_, value)) setRenderDirty_();
    return value ? std::optional<geom::Rectangle>(*value) : std::nullopt;
}

std::optional<geom::Rectangle> DisplayObject::set_scrollRect(const geom::Rectangle* value) {
    // The rectangle's origin is folded into renderTransform_ by updateTransforms_, so a change
    // makes the transforms of the subtree stale.
    if (storeRectangle(scrollRect_, value)) setTransformDirty_();
    return value ? std::optional<geom::Rectangle>(*value) : std::nullopt;
}

const rt::Ref<Shader>& DisplayObject::set_shader(const rt::Ref<Shader>& value) {
    shader_ = value;
    // Marked even when the same shader is set again.
    setRenderDirty_();
    return shader_;
}

rt::Ref<geom::Transform> DisplayObject::get_transform() {
    // Created on first use. The Transform points back to this object with a plain pointer, which
    // the destructor clears.
    if (!objectTransform_) objectTransform_ = rt::make<geom::Transform>(this);
    return objectTransform_;
}

// Copies the matrix and colour values into this object's own Transform instead of adopting the one
// passed in, so a reference obtained earlier from get_transform stays valid and the two do not
// become linked.
rt::Ref<geom::Transform> DisplayObject::set_transform(const rt::Ref<geom::Transform>& value) {
    // Thrown before anything is changed, so a null argument leaves the object as it was.
    if (!value) errors::throwNew<errors::TypeError>("Parameter transform must be non-null.");
    if (!objectTransform_) objectTransform_ = rt::make<geom::Transform>(this);
    setTransformDirty_();
    std::optional<geom::Matrix> m = value->get_matrix();
    objectTransform_->set_matrix(m ? &*m : nullptr);
    geom::ColorTransform& own = objectTransform_->colorTransform_;
    const geom::ColorTransform& other = value->colorTransform_;
    // The alpha multiplier is looked at separately: if it is equal as well, the colours are the
    // same and the transform mark set above is enough.
    if (own.equals_(&other, true)) {
        if (own.alphaMultiplier == other.alphaMultiplier) return objectTransform_;
        if (get_cacheAsBitmap()) {
            // The cached raster is drawn at the new alpha: keep it and have the ancestors redraw.
            own.copyFrom_(other);
            setParentRenderDirty_();
            return objectTransform_;
        }
    }
    own.copyFrom_(other);
    setRenderDirty_();
    return objectTransform_;
}

bool DisplayObject::set_visible(bool value) {
    if (value != visible_) setRenderDirty_();
    visible_ = value;
    return value;
}

double DisplayObject::set_x(double value) {
    if (value != transform_.tx) setTransformDirty_();  // a NaN always differs
    transform_.tx = value;
    return value;
}

double DisplayObject::set_y(double value) {
    if (value != transform_.ty) setTransformDirty_();
    transform_.ty = value;
    return value;
}

// ---- Update pass

void DisplayObject::calculateAbsoluteTransform_(const geom::Matrix& l, const geom::Matrix& p, geom::Matrix& target) {
    // Applies l first and p second. With l moving by 10 in x and p scaling by 2 and moving by 5,
    // tx is 10 * 2 + 5 = 25. All six terms are computed before the target is written, so it may be
    // the same matrix as l or p.
    double a = l.a * p.a + l.b * p.c, b = l.a * p.b + l.b * p.d;
    double c = l.c * p.a + l.d * p.c, d = l.c * p.b + l.d * p.d;
    double tx = l.tx * p.a + l.ty * p.c + p.tx, ty = l.tx * p.b + l.ty * p.d + p.ty;
    target.setTo(a, b, c, d, tx, ty);
}

// Computes the world matrix from the parent and the render matrix from the render parent; both
// must be up to date already, as nothing here refreshes them. An override replaces the local
// matrix and is taken as it stands, without either parent.
void DisplayObject::updateTransforms_(const geom::Matrix* overrideTransform) {
    const geom::Matrix& local = overrideTransform ? *overrideTransform : transform_;
    DisplayObject* p = parent;
    if (!overrideTransform && p) calculateAbsoluteTransform_(local, p->worldTransform_, worldTransform_);
    else worldTransform_ = local;
    DisplayObject* r = renderParentOrParent_();
    if (!overrideTransform && r) calculateAbsoluteTransform_(local, r->renderTransform_, renderTransform_);
    else renderTransform_ = local;
    // Moves the content so that the rectangle's top left corner falls on the object's origin. With
    // the origin at (10, 20) and a scale of 2, tx drops by 20 and ty by 40. Only the render matrix
    // is shifted; worldTransform_ stays free of scrolling.
    if (scrollRect_) {
        double sx = -scrollRect_->x, sy = -scrollRect_->y;
        geom::Matrix& m = renderTransform_;
        m.tx += sx * m.a + sy * m.c;
        m.ty += sx * m.b + sy * m.d;
    }
}

// Derives this object's values from its render parent, which has to be updated first, then updates
// its mask. This base version does not visit children. With transformOnly the alpha, colour,
// blend, shader and grid values stay as they were.
void DisplayObject::update_(bool transformOnly, bool updateChildren) {
    DisplayObject* r = renderParentOrParent_();
    // A mask outside the tree has no parent to inherit from, so it takes its alpha and other world
    // values from the object it masks.
    if (!r && isMask_) r = maskTarget_;
    // A scale of 0 on either axis leaves nothing to draw. Masks and the direct render children of
    // masks are left out as well, since they shape another object instead of being drawn
    // themselves.
    renderable_ = visible_ && scaleX_ != 0 && scaleY_ != 0 && !isMask_ && (!r || !r->isMask_);
    if (plainUpdate_) DisplayObject::updateTransforms_(nullptr);
    else updateTransforms_(nullptr);
    // Cleared once the matrices are computed, so that getWorldTransform_ returns them at once.
    // renderDirty_ is left set, because a redraw is still due.
    transformDirty_ = false;
    worldTransformInvalid_ = false;
    if (!transformOnly) {
        if (r) {
            // Alpha multiplies down the tree: 0.5 inside a parent at 0.5 gives 0.25.
            worldAlpha_ = r->worldAlpha_ * alpha_;
            if (objectTransform_) {
                worldColorTransform_ = objectTransform_->colorTransform_;
                worldColorTransform_.combine_(r->worldColorTransform_);
            } else {
                worldColorTransform_ = r->worldColorTransform_;
            }
            // NORMAL means that the object has no mode of its own, so an ancestor's mode carries
            // down to it. Any other mode replaces the inherited one.
            if (!blendMode_ || blendMode_ == BlendMode::NORMAL) worldBlendMode_ = r->worldBlendMode_;
            else worldBlendMode_ = blendMode_;
            // The render parent's own shader and grid, not what it inherited. The shader is assigned
            // only when it changes: a reference assignment costs two atomic operations per object.
            const rt::Ref<Shader>& shader = shader_ ? shader_ : r->shader_;
            if (worldShader_ != shader) worldShader_ = shader;
            worldScale9Grid_ = scale9Grid_ ? scale9Grid_ : r->scale9Grid_;
        } else {
            worldAlpha_ = alpha_;
            if (objectTransform_) worldColorTransform_ = objectTransform_->colorTransform_;
            else worldColorTransform_.identity_();
            worldBlendMode_ = blendMode_;
            if (worldShader_ != shader_) worldShader_ = shader_;
            worldScale9Grid_ = scale9Grid_;
        }
    }
    // A mask that is an ancestor of its target, or masks that mask each other, reach this object again
    // from inside the mask's own update: that inner visit does not update the mask a second time.
    if (updateChildren && mask_ && !mask_->updatingAsMask_) {
        // Held by a reference of its own, because the mask's update may be an override that
        // changes mask_, and the flag must still be cleared on the same object.
        rt::Ref<DisplayObject> mask = mask_;
        mask->updatingAsMask_ = true;
        // Clears the flag also when the update throws; a flag left set would keep the mask from
        // being updated through its target again.
        struct Done {
            DisplayObject& mask;
            ~Done() { mask.updatingAsMask_ = false; }
        } done{*mask};
        mask->update_(transformOnly, true);
    }
}

void DisplayObject::updateTree_(bool transformOnly) {
    // An update_ override may come back here during a walk. It then continues with the outer
    // cursor, so the recorded order covers the whole tree from the outermost root.
    if (walk_) {
        updateTreeStep_(transformOnly);
        return;
    }
    WalkCursor_ cursor(this, true);
    walk_ = &cursor;
    // Declared after the cursor and so destroyed before it: walk_ is null by the time the cursor
    // ends.
    struct Done {
        ~Done() { walk_ = nullptr; }
    } done;
    updateTreeStep_(transformOnly);
}

void DisplayObject::updateTreeStep_(bool transformOnly) {
    // The cursor asks for the links of the objects ahead, so that a chain of single children is not a
    // chain of misses. The first children are asked for before this object's own work, which then
    // overlaps their misses; the walk asks for the later ones as it goes.
    walk_->visit(this);
    size_t first = std::min(children_.size(), prefetchAhead_);
    for (size_t i = 0; i < first; ++i) prefetchHot_(children_[i].get());
    DisplayObject::update_(transformOnly, true);
    // Each child is borrowed, not referenced: an update runs no listener, and a borrow costs no
    // atomic operation, where a reference costs two per child per frame.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (i + prefetchAhead_ < children_.size()) prefetchHot_(children_[i + prefetchAhead_].get());
        DisplayObject* c = children_[i].get();
        if (c->plainUpdate_ && c->children_.empty() && !c->mask_) {
            // A plain leaf without a mask calls out of its own update nowhere, so nothing can drop it
            // meanwhile and it needs no borrow.
            walk_->visit(c);
            c->DisplayObject::update_(transformOnly, true);
            continue;
        }
        rt::detail::Borrow keep(c);
        // A plain child is descended into here without a virtual call. Any other child gets its
        // own update_, which is then responsible for reaching that child's children.
        if (c->plainUpdate_) c->updateTreeStep_(transformOnly);
        else c->update_(transformOnly, true);
    }
}

// Returns the world matrix, refreshing it first if it is stale. The reference is to a member that
// later updates overwrite, so a caller that needs the value for longer takes a copy, as getBounds
// does.
const geom::Matrix& DisplayObject::getWorldTransform_() {
    if (!transformDirty_ && !worldTransformInvalid_) return worldTransform_;
    // Without a parent there is no chain to refresh, and the object is updated alone.
    if (!parent) {
        update_(true, false);
        return worldTransform_;
    }
    // The list is shared by every object; a nested refresh (an override of update_ asking for another
    // object's transform) appends after the outer one's entries and removes only its own.
    size_t base = ancestors_.size();
    DisplayObject* stageObject = stage;
    // Collects the object and its ancestors up to but not including the stage. Off the stage the
    // pointer is null and the loop runs to the top of the tree.
    for (DisplayObject* o = this; o; o = o->parent) {
        if (o == stageObject) break;
        ancestors_.push_back(o);
    }
    // From the top down, as each update reads its parent's matrices: for A containing B, the list
    // is B, A and the updates run A, B. Access goes by index because a nested refresh may grow the
    // vector and move its storage.
    for (size_t i = ancestors_.size(); i-- > base;) ancestors_[i]->update_(true, false);
    ancestors_.resize(base);
    return worldTransform_;
}

// Releases what was built for rendering. The drawing commands' owner, the transform and the other
// properties stay, so the object itself can go on being used.
void DisplayObject::cleanup_() {
    cairo_ = nullptr;
    if (graphics_) graphics_->cleanup_();
    if (cacheBitmap_) {
        cacheBitmap_->cleanup_();
        cacheBitmap_ = nullptr;
    }
    if (cacheBitmapData_) {
        cacheBitmapData_->dispose();
        cacheBitmapData_ = nullptr;
    }
}

// ---- Bounds, hit tests, coordinates

void DisplayObject::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    if (graphics_) graphics_->getBounds_(rect, matrix);
}

geom::Rectangle DisplayObject::getBounds(DisplayObject* target) {
    geom::Matrix m;
    // Maps this object's space to the target's: out through its world matrix, back through the
    // inverse of the target's. With the two at x = 110 and x = 100, both unscaled, the result
    // moves by 10. For a null target or the object itself the matrix stays the identity.
    if (target && target != this) {
        m = getWorldTransform_();
        // A copy, because invert works in place and would otherwise spoil the target's stored
        // matrix.
        geom::Matrix t = target->getWorldTransform_();
        t.invert();
        m.concat(t);
    }
    geom::Rectangle bounds;
    getBounds_(bounds, m);
    return bounds;
}

// Bounds after the object's own scale and rotation but without its position. This is why get_width
// reports 200 for a drawing 100 wide at scaleX 2.
void DisplayObject::getLocalBounds_(geom::Rectangle& rect) {
    getBounds_(rect, transform_);
    rect.x -= transform_.tx;
    rect.y -= transform_.ty;
}

double DisplayObject::get_width() {
    geom::Rectangle r;
    getLocalBounds_(r);
    return r.width;
}

double DisplayObject::get_height() {
    geom::Rectangle r;
    getLocalBounds_(r);
    return r.height;
}

double DisplayObject::set_width(double value) {
    geom::Rectangle r;
    // Measured with the identity matrix, so the current scale does not enter: a drawing 100 wide
    // set to 50 gets scaleX 0.5 whatever it was before. Equal values give 1 without dividing,
    // which also covers setting 0 on an empty object.
    getBounds_(r, geom::Matrix());
    set_scaleX(value != r.width ? value / r.width : 1);
    return value;
}

double DisplayObject::set_height(double value) {
    geom::Rectangle r;
    getBounds_(r, geom::Matrix());
    set_scaleY(value != r.height ? value / r.height : 1);
    return value;
}

// A scroll rectangle stands in for the content's bounds, whether the content is larger or smaller
// than it.
void DisplayObject::getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    if (!scrollRect_) {
        getBounds_(rect, matrix);
        return;
    }
    geom::Rectangle r;
    scrollRect_->transform_(r, matrix);
    rect.expand_(r.x, r.y, r.width, r.height);
}

// Grows the render bounds by the filters' reach. One filter reaching 4 on each side makes e (-4,
// -4) with size 8 by 8, so rect starts 4 earlier and becomes 8 larger in both directions.
void DisplayObject::getFilterBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    getRenderBounds_(rect, matrix);
    if (filters_.empty()) return;
    geom::Rectangle e;
    for (const auto& f : filters_)
        e.expand_(-f->leftExtension_, -f->topExtension_, f->leftExtension_ + f->rightExtension_,
                  f->topExtension_ + f->bottomExtension_);
    rect.width += e.width;
    rect.height += e.height;
    rect.x += e.x;
    rect.y += e.y;
}

bool DisplayObject::hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                             bool interactiveOnly, DisplayObject* hitObject) {
    // This test comes first because drawingMayHit_ reads the drawing without checking for null.
    if (!graphics_) return false;
    // Every check before the drawing's only returns false, and asks nothing with effects.
    if (!drawingMayHit_(x, y)) return false;
    // Visibility is asked of hitObject, which may differ from this object, while the mask state is
    // this object's own.
    if (!hitObject->visible_ || isMask_) return false;
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    if (!graphics_->hitTest_(x, y, shapeFlag, renderTransform_)) return false;
    // The base class is not interactive, so under interactiveOnly it reports the hit but leaves
    // the stack alone.
    if (stack && !interactiveOnly) stack->push_back(rt::Ref<DisplayObject>(hitObject));
    return true;
}

// Leaves out the checks on visibility and isMask_ that hitTest_ makes: a mask has isMask_ set and
// would otherwise never be hit.
bool DisplayObject::hitTestMask_(double x, double y) { return graphics_ && hitDrawing_(x, y, true); }

// A cheap test against the drawing's bounds, ahead of the exact one; graphics_ must not be null.
// It also refreshes the render matrix, which is why its callers may then use renderTransform_
// directly.
bool DisplayObject::drawingMayHit_(double x, double y) {
    const geom::Matrix& m = getRenderTransform_();
    HitBox& box = hitBox_;
    // The copied bounds hold for one drawing and one value of the epoch. The epoch is a single
    // counter for all drawings, so when it moves each object reloads its box at its next test.
    if (box.epoch != Graphics::boundsEpoch_ || box.graphics != graphics_.get()) {
        const std::optional<geom::Rectangle>& bounds = graphics_->bounds_;
        box.graphics = graphics_.get();
        box.epoch = Graphics::boundsEpoch_;
        box.empty = !bounds;
        if (bounds) box.bounds = *bounds;
    }
    if (box.empty) return false;
    // The point is mapped back into the drawing's own space instead of mapping the box forward, so
    // the test stays exact under rotation.
    return Graphics::inBounds_(box.bounds, m.transformInverseX_(x, y), m.transformInverseY_(x, y));
}

bool DisplayObject::hitDrawing_(double x, double y, bool shapeFlag) {
    return drawingMayHit_(x, y) && graphics_->hitTest_(x, y, shapeFlag, renderTransform_);
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) {
    return stage && hitTest_(x, y, shapeFlag, nullptr, false, this);
}

// Compares the two bounding rectangles in this object's space, so shapes whose boxes overlap count
// as a hit even where the drawings do not touch. An object without a parent hits nothing.
bool DisplayObject::hitTestObject(DisplayObject* obj) {
    if (!obj || !obj->parent || !parent) return false;
    geom::Rectangle a = getBounds(this), b = obj->getBounds(this);
    return a.intersects(b);
}

// Uses the render matrix, as globalToLocal does, so both include the shift of a scroll rectangle
// and undo each other.
geom::Point DisplayObject::localToGlobal(const geom::Point& point) {
    return getRenderTransform_().transformPoint(point);
}

geom::Point DisplayObject::globalToLocal(const geom::Point& pos) {
    geom::Point local;
    globalToLocal_(pos, local);
    return local;
}

namespace {

// The point (gx, gy) mapped through the inverse of m, one division; a singular m gives (-tx, -ty).
void inverseMap(const geom::Matrix& m, double gx, double gy, double& x, double& y) {
    // With a scale of 2 and tx = 10, a global x of 30 gives n = 4 and x = 2 * (30 - 10) / 4 = 10.
    double n = m.a * m.d - m.b * m.c;
    if (n == 0) {
        x = -m.tx;
        y = -m.ty;
        return;
    }
    double r = 1 / n;
    x = (m.c * (m.ty - gy) + m.d * (gx - m.tx)) * r;
    y = (m.a * (gy - m.ty) + m.b * (m.tx - gx)) * r;
}

}  // namespace

geom::Point& DisplayObject::globalToLocal_(const geom::Point& global, geom::Point& local) {
    double x, y;
    inverseMap(getRenderTransform_(), global.x, global.y, x, y);
    local.x = x;
    local.y = y;
    return local;
}

namespace {

// The pointer position of the object's stage, else of the root clip's stage, else (0, 0).
void mousePosition(const DisplayObject& o, double& x, double& y) {
    x = y = 0;
    Stage* s = o.stage;
    if (!s) {
        auto root = rt::cast<DisplayObject>(utils::_internal::Lib::current);
        if (root) s = root->stage;
    }
    if (s) {
        x = s->mouseX_;
        y = s->mouseY_;
    }
}

}  // namespace

// Both pointer coordinates are mapped even though one is returned, since under rotation the local
// x depends on both.
double DisplayObject::get_mouseX() {
    double mx, my, x, y;
    mousePosition(*this, mx, my);
    inverseMap(getRenderTransform_(), mx, my, x, y);
    return x;
}

double DisplayObject::get_mouseY() {
    double mx, my, x, y;
    mousePosition(*this, mx, my);
    inverseMap(getRenderTransform_(), mx, my, x, y);
    return y;
}

void DisplayObject::readGraphicsData_(rt::Array& graphicsData, bool) {
    if (graphics_) graphics_->readGraphicsData_(graphicsData);
}

// ---- Events

void DisplayObject::addEventListener(const rt::String& type, const events::EventListener& listener, bool useCapture,
                                     int32_t priority, bool useWeakReference) {
    // An object is listed once per type however many listeners it has. Entering it raises the
    // listener counter, which makes a broadcast plan built earlier refresh itself.
    if (isBroadcastType(type)) {
        auto& list = broadcastEvents_[type];
        bool listed = false;
        for (const auto& o : list) listed = listed || o.get() == this;
        if (!listed) {
            list.push_back(rt::Ref<DisplayObject>(this));
            ++listenerChanges_;
        }
    } else if (isCustomRenderType(type.view()) && !customRenderEvent_) {
        // One event object serves all five render types and is kept until none of them has a
        // listener.
        customRenderEvent_ = rt::make<events::RenderEvent>(rt::String(), false, false,
                                                          std::make_shared<geom::Matrix>(),
                                                          std::make_shared<geom::ColorTransform>());
        customRenderClear_ = true;
    }
    EventDispatcher::addEventListener(type, listener, useCapture, priority, useWeakReference);
}

void DisplayObject::removeEventListener(const rt::String& type, const events::EventListener& listener,
                                        bool useCapture) {
    rt::Ref<DisplayObject> keep(this);  // the registry may hold the last reference
    EventDispatcher::removeEventListener(type, listener, useCapture);
    if (isBroadcastType(type)) {
        // The object leaves the registry only with its last listener of the type.
        if (!hasEventListener(type)) {
            auto it = broadcastEvents_.find(type);
            if (it != broadcastEvents_.end()) {
                auto& list = it->second;
                for (size_t i = 0; i < list.size(); ++i) {
                    if (list[i].get() == this) {
                        // A walk now calling this object gets the list's reference before the
                        // entry is erased, so the object outlives the removal for as long as the
                        // walk keeps it.
                        for (BroadcastWalk* w : broadcastWalks_)
                            if (w->current == this && !w->kept) w->kept = list[i];
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        ++listenerChanges_;
                        // Erasing shifts later entries down by one. With next at 3 and entry 1
                        // removed, the object due next now sits at 2; without the correction the
                        // walk would skip it. An entry at or after next needs none.
                        for (BroadcastWalk* w : broadcastWalks_)
                            if (w->list == &list && i < w->next) --w->next;
                        break;
                    }
                }
            }
        }
    } else if (isCustomRenderType(type.view())) {
        if (!hasEventListener("clearDOM") && !hasEventListener("renderCairo") && !hasEventListener("renderCanvas") &&
            !hasEventListener("renderDOM") && !hasEventListener("renderOpenGL"))
            customRenderEvent_ = nullptr;
    }
}

bool DisplayObject::dispatchEvent(events::Event& event) {
    // Gives the event stage coordinates matching its local point on this object. The static_cast
    // relies on the localPoint_ tag being set to match the event's class.
    if (event.localPoint_ == events::Event::LocalPoint_::mouse) {
        auto& m = static_cast<events::MouseEvent&>(event);
        const geom::Matrix& t = getRenderTransform_();
        m.stageX = t.a * m.localX + t.c * m.localY + t.tx;
        m.stageY = t.b * m.localX + t.d * m.localY + t.ty;
    } else if (event.localPoint_ == events::Event::LocalPoint_::touch) {
        auto& te = static_cast<events::TouchEvent&>(event);
        const geom::Matrix& t = getRenderTransform_();
        te.stageX = t.a * te.localX + t.c * te.localY + t.tx;
        te.stageY = t.b * te.localX + t.d * te.localY + t.ty;
    }
    // The identities are compared first, so the weak reference is replaced only when the target
    // really differs.
    if (event.target.identity_() != weakBlock_()) event.target = rt::WeakRef<rt::Object>(this);
    return dispatchWithCapture_(event);
}

namespace {

// Keeps an object that may be null for the length of a call, as rt::detail::Borrow does.
struct BorrowIfAny {
    explicit BorrowIfAny(const rt::Object* o) noexcept {
        if (o) frame.emplace(o);
    }
    std::optional<rt::detail::Borrow> frame;
};

// An object and its ancestors, read once. A short path stays on the stack; a longer one takes a scratch
// vector from the pool and gives it back when the dispatch ends.
class ScratchPath {
public:
    using Entry = rt::detail::BorrowSpan::Entry;
    explicit ScratchPath(DisplayObject* from) {
        DisplayObject* o = from;
        // Up to 24 objects fit on the stack. A path of exactly 24 ends with o null and stays
        // there; the 25th object sends it to a vector.
        while (o && size_ < kShort) {
            short_[size_++].object = o;
            overrides_ |= o->dispatchOverrides_;
            o = o->parent;
        }
        if (!o) return;
        auto& pool = DisplayObject::tempStack_;
        // The vector is moved out of the pool, so a dispatch nested in a listener takes another
        // one and cannot overwrite this path.
        if (!pool.empty()) {
            long_ = std::move(pool.back());
            pool.pop_back();
        }
        long_.assign(short_, short_ + size_);
        for (; o; o = o->parent) {
            long_.push_back({o, false});
            overrides_ |= o->dispatchOverrides_;
        }
        // Taken after the last push_back, since growing the vector may move its storage.
        data_ = long_.data();
        size_ = long_.size();
        pooled_ = true;
    }
    ~ScratchPath() {
        if (!pooled_) return;
        long_.clear();
        DisplayObject::tempStack_.push_back(std::move(long_));
    }
    // Not copyable: data_ points into the object's own array for short paths, and a copy would
    // point into the original.
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    Entry* data() noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    // Whether an object of the path replaces dispatch_ (DisplayObject::dispatchOverrides_).
    bool overridesDispatch() const noexcept { return overrides_ & DisplayObject::overridesDispatch_; }

private:
    static constexpr size_t kShort = 24;
    Entry short_[kShort];
    Entry* data_ = short_;
    size_t size_ = 0;
    std::vector<Entry> long_;
    bool pooled_ = false;
    uint8_t overrides_ = 0;
};

DisplayObject* at(const rt::detail::BorrowSpan::Entry& e) { return static_cast<DisplayObject*>(e.object); }

}  // namespace

// The path (this object, its parent, and so on to the top) is read before any listener runs, and one
// frame borrows all of it until the whole dispatch is over: an object a listener drops stays until
// then, and the event's current target may borrow any of them. No reference is taken.
bool DisplayObject::dispatchWithCapture_(events::Event& event) {
    ScratchPath path(this);
    rt::detail::BorrowSpan keep(path.data(), path.size());
    // dispatchEvent has set the target already; this serves callers that come here directly with
    // an event that has none.
    if (!event.target.identity_()) event.target = rt::WeakRef<rt::Object>(this);
    // This object is kept: while the event names it as its target, no level checks that it lives.
    const void* living = event.target.get_() == this ? event.target.identity_() : nullptr;
    // Declared after the borrow: the current target settles while the path is still kept.
    events::Event::DispatchScope_ scope(event);
    // No object of the path replaces dispatch_ and no capture listener of any type exists: the capture
    // phase would run nothing (and nothing that could add one).
    const size_t from = path.overridesDispatch() || captureListenersAnywhere_() ? path.size() : 1;
    // Off the main thread there is no shared frame, so calls is null and each step borrows for
    // itself.
    if (!rt::detail::onMainThread()) [[unlikely]]
        return dispatchAlong_(event, path.data(), path.size(), from, living, nullptr);
    // On the main thread one more frame stands for the whole dispatch: it borrows what each lone
    // listener runs for its call, in place of a frame per call. It ends first, as it was made last.
    rt::detail::Borrow calls(&rt::detail::kNothingBorrowed, rt::detail::onMain);
    rt::detail::BorrowEnd end(calls);
    return dispatchAlong_(event, path.data(), path.size(), from, living, &calls);
}

bool DisplayObject::dispatchAlong_(events::Event& event, const rt::detail::BorrowSpan::Entry* path, size_t count,
                                   size_t captureFrom, const void* living, rt::detail::Borrow* calls) {
    if (count > 1) {
        // Every ancestor gets its turn, whatever the stop flags say. Where no capture listener of the
        // type exists anywhere, the base step has nothing to run: only replaced steps are called.
        event.eventPhase = 1;
        // Index 0 is the target and the last index the top, so this runs from the top down and
        // leaves the target out. A path of 3 visits 2 and then 1; captureFrom 1 starts at 0 and
        // visits nothing.
        for (size_t i = captureFrom - 1; i > 0; --i) {
            DisplayObject* o = at(path[i]);
            if (o->dispatchOverrides_ & overridesDispatch_) o->dispatch_(event);
            else if (!anyCaptureListener_(event.type)) continue;
            else if (calls) o->dispatchBorrowedIn_(event, living, *calls);
            else o->dispatchBorrowed_(event, living);
        }
    }
    event.eventPhase = 2;
    // A replaced dispatchEvent_ takes over both the target phase and the bubbling, so the loop
    // along the path is not entered.
    if (dispatchOverrides_ & overridesDispatchEvent_) return dispatchEvent_(event);
    return bubbleAlong_(event, path, count, living, calls);
}

// Does in a loop what dispatchEvent_ does by recursion: the target's listeners, then each parent's
// while the event bubbles. The result is the target's alone, or true if the event was cancelled
// there; what ancestors return is ignored.
bool DisplayObject::bubbleAlong_(events::Event& event, const rt::detail::BorrowSpan::Entry* path, size_t count,
                                 const void* living, rt::detail::Borrow* calls) {
    DisplayObject* o = this;
    bool result = true;
    for (size_t i = 0;; ++i) {
        // The parent as it stands before the listeners run, kept for the bubble phase.
        DisplayObject* p = event.bubbles ? static_cast<DisplayObject*>(o->parent) : nullptr;
        if (p && (i + 1 >= count || at(path[i + 1]) != p)) {
            // A listener moved an object of the path: from here on each level keeps the parent it read.
            const bool r = o->DisplayObject::dispatchEvent_(event);
            return i == 0 ? r : result;
        }
        const bool r = calls ? o->dispatchBorrowedIn_(event, living, *calls) : o->dispatchBorrowed_(event, living);
        if (i == 0) result = event.isCanceled_ ? true : r;
        // Ends on cancellation, at the top, for an event that does not bubble, and for an object
        // that is its own parent, which would loop forever.
        if (event.isCanceled_ || !p || p == o) break;
        event.eventPhase = 3;
        if (!event.target.identity_()) event.target = rt::WeakRef<rt::Object>(o);
        if (p->dispatchOverrides_ & overridesDispatchEvent_) {
            // A guarded step with no listener to run and nothing above it: the path ends here.
            if ((p->dispatchOverrides_ & guardsDispatchEvent_) && !p->parent && !p->listeners_(event.type)) break;
            // The replaced step carries the event further up by itself, so this loop must not go
            // on after it.
            p->dispatchEvent_(event);
            return result;
        }
        o = p;
    }
    // The end of the path: every object the current target may name is still borrowed.
    if (event.dispatchDepth_ == 1) event.currentTarget.settle_();
    return result;
}

// Runs this object's own listeners without bubbling. A cancelled event counts as true whatever the
// dispatcher returned.
bool DisplayObject::dispatch_(events::Event& event) {
    // No listener of the type: the dispatcher returns true at once.
    bool r = EventDispatcher::dispatchEvent_(event);
    return event.isCanceled_ ? true : r;
}

bool DisplayObject::dispatchEvent_(events::Event& event) {
    // The parent as it stands before the listeners run, kept for the bubble phase.
    DisplayObject* p = event.bubbles ? static_cast<DisplayObject*>(parent) : nullptr;
    BorrowIfAny keep(p);
    bool r = EventDispatcher::dispatchEvent_(event);
    // The parent's step takes the event on from there, and its result is dropped, so the caller
    // learns what happened at this level. The comparison with this guards against endless
    // recursion.
    if (!event.isCanceled_ && p && p != this) {
        event.eventPhase = 3;
        if (!event.target.identity_()) event.target = rt::WeakRef<rt::Object>(this);
        p->dispatchEvent_(event);
        return r;
    }
    // The end of the path. Under the event's outermost dispatch every object the current target may
    // name is still borrowed here (the capture frames and those of the bubble phase stand), so it
    // settles now, before they unwind.
    if (event.dispatchDepth_ == 1) event.currentTarget.settle_();
    return event.isCanceled_ ? true : r;
}

void DisplayObject::invalidate() { setRenderDirty_(); }

// ---- Tree hooks

void DisplayObject::dispatchChildren_(events::Event&) {}
// constructed_ lists the classes known to keep this empty step. One that gains its own version has
// to come off that list, or ownFrameStep_ will be wrong for it.
void DisplayObject::enterFrame_(int32_t) {}
void DisplayObject::stopAllMovieClips_() {}
bool DisplayObject::getInteractive_(std::vector<rt::Ref<DisplayObject>>*) { return false; }
rt::String DisplayObject::getCursor_() { return rt::String(); }
void DisplayObject::setStageReference_(Stage* s) { stage = s; }

// ---- Registration

void DisplayObject::registerClass() {
    rt::ClassBuilder<IBitmapDrawable>("kite.display.IBitmapDrawable").interface();
    // Names without underscores mostly go through the accessors and so set the dirty marks. The
    // "__" fields reach the members directly: writing one changes the value without marking
    // anything for update or redraw.
    rt::ClassBuilder<DisplayObject, events::EventDispatcher>("kite.display.DisplayObject")
        .constructor<>()
        .property("alpha", &DisplayObject::get_alpha, &DisplayObject::set_alpha, rt::accessors)
        .property("blendMode", &DisplayObject::get_blendMode, &DisplayObject::set_blendMode, rt::accessors)
        .property("cacheAsBitmap", &DisplayObject::get_cacheAsBitmap, &DisplayObject::set_cacheAsBitmap, rt::accessors)
        .property("cacheAsBitmapMatrix", &DisplayObject::get_cacheAsBitmapMatrix,
                  &DisplayObject::set_cacheAsBitmapMatrix, rt::accessors)
        .property(
            "filters",
            [](const DisplayObject& self) {
                // Each read builds a new array around the stored filters. Pushing to it changes
                // nothing until it is assigned back.
                auto a = rt::make<rt::Array>();
                for (const auto& f : self.filters_) a->push(rt::Dynamic(f));
                return a;
            },
            [](DisplayObject& self, const rt::Ref<rt::Array>& value) {
                FilterList list;
                // A null array gives an empty list and so clears the filters; elements that are
                // not filters are dropped.
                if (value)
                    for (const rt::Dynamic& d : value->items)
                        if (auto f = d.as<filters::BitmapFilter>()) list.push_back(f);
                self.set_filters(list);
                return value;
            },
            rt::accessors)
        .property("height", &DisplayObject::get_height, &DisplayObject::set_height, rt::accessors)
        .property("loaderInfo", &DisplayObject::get_loaderInfo, rt::accessors)
        .property("mask", &DisplayObject::get_mask, &DisplayObject::set_mask, rt::accessors)
        .property("mouseX", &DisplayObject::get_mouseX, rt::accessors)
        .property("mouseY", &DisplayObject::get_mouseY, rt::accessors)
        .property("name", &DisplayObject::get_name, &DisplayObject::set_name, rt::accessors)
        .field("opaqueBackground", &DisplayObject::opaqueBackground)
        .property("parent", &DisplayObject::parent, rt::listed)
        .property("root", &DisplayObject::get_root, rt::accessors)
        .property("rotation", &DisplayObject::get_rotation, &DisplayObject::set_rotation, rt::accessors)
        .property("scale9Grid", &DisplayObject::get_scale9Grid, &DisplayObject::set_scale9Grid, rt::accessors)
        .property("scaleX", &DisplayObject::get_scaleX, &DisplayObject::set_scaleX, rt::accessors)
        .property("scaleY", &DisplayObject::get_scaleY, &DisplayObject::set_scaleY, rt::accessors)
        .property("scrollRect", &DisplayObject::get_scrollRect, &DisplayObject::set_scrollRect, rt::accessors)
        .property("shader", &DisplayObject::get_shader, &DisplayObject::set_shader, rt::accessors)
        .property("stage", &DisplayObject::stage, rt::listed)
        .property("transform", &DisplayObject::get_transform, &DisplayObject::set_transform, rt::accessors)
        .property("visible", &DisplayObject::get_visible, &DisplayObject::set_visible, rt::accessors)
        .property("width", &DisplayObject::get_width, &DisplayObject::set_width, rt::accessors)
        .property("x", &DisplayObject::get_x, &DisplayObject::set_x, rt::accessors)
        .property("y", &DisplayObject::get_y, &DisplayObject::set_y, rt::accessors)
        .field("__alpha", &DisplayObject::alpha_)
        .field("__blendMode", &DisplayObject::blendMode_)
        .field("__cacheAsBitmap", &DisplayObject::cacheAsBitmap_)
        .field("__cacheAsBitmapMatrix", &DisplayObject::cacheAsBitmapMatrix_)
        .field("__cacheBitmap", &DisplayObject::cacheBitmap_)
        .field("__cacheBitmapBackground", &DisplayObject::cacheBitmapBackground_)
        .field("__cacheBitmapColorTransform", &DisplayObject::cacheBitmapColorTransform_)
        .field("__cacheBitmapData", &DisplayObject::cacheBitmapData_)
        .field("__cacheBitmapData2", &DisplayObject::cacheBitmapData2_)
        .field("__cacheBitmapData3", &DisplayObject::cacheBitmapData3_)
        .field("__cacheBitmapMatrix", &DisplayObject::cacheBitmapMatrix_)
        .field("__cacheBitmapRenderer", &DisplayObject::cacheBitmapRenderer_)
        .field("__cairo", &DisplayObject::cairo_)
        .field("__customRenderClear", &DisplayObject::customRenderClear_)
        .field("__customRenderEvent", &DisplayObject::customRenderEvent_)
        .field("__drawableType", &DisplayObject::drawableType_)
        .field("__graphics", &DisplayObject::graphics_)
        .field("__interactive", &DisplayObject::interactive_)
        .field("__isCacheBitmapRender", &DisplayObject::isCacheBitmapRender_)
        .field("__isMask", &DisplayObject::isMask_)
        .field("__loaderInfo", &DisplayObject::loaderInfo_)
        .field("__mask", &DisplayObject::mask_)
        .property("__maskTarget", &DisplayObject::maskTarget_)
        .field("__name", &DisplayObject::name_)
        .field("__objectTransform", &DisplayObject::objectTransform_)
        .field("__renderable", &DisplayObject::renderable_)
        .field("__renderDirty", &DisplayObject::renderDirty_)
        .property("__renderParent", &DisplayObject::renderParent_)
        .field("__renderTransform", &DisplayObject::renderTransform_)
        .field("__renderTransformCache", &DisplayObject::renderTransformCache_)
        .field("__renderTransformChanged", &DisplayObject::renderTransformChanged_)
        .field("__rotation", &DisplayObject::rotation_)
        .field("__rotationCosine", &DisplayObject::rotationCosine_)
        .field("__rotationSine", &DisplayObject::rotationSine_)
        .field("__scale9Grid", &DisplayObject::scale9Grid_)
        .field("__scaleX", &DisplayObject::scaleX_)
        .field("__scaleY", &DisplayObject::scaleY_)
        .field("__scrollRect", &DisplayObject::scrollRect_)
        .field("__shader", &DisplayObject::shader_)
        .field("__tempPoint", &DisplayObject::tempPoint_)
        .field("__transform", &DisplayObject::transform_)
        .field("__transformDirty", &DisplayObject::transformDirty_)
        .field("__visible", &DisplayObject::visible_)
        .field("__worldAlpha", &DisplayObject::worldAlpha_)
        .field("__worldAlphaChanged", &DisplayObject::worldAlphaChanged_)
        .field("__worldBlendMode", &DisplayObject::worldBlendMode_)
        .field("__worldClip", &DisplayObject::worldClip_)
        .field("__worldClipChanged", &DisplayObject::worldClipChanged_)
        .field("__worldColorTransform", &DisplayObject::worldColorTransform_)
        .field("__worldShader", &DisplayObject::worldShader_)
        .field("__worldScale9Grid", &DisplayObject::worldScale9Grid_)
        .field("__worldTransform", &DisplayObject::worldTransform_)
        .field("__worldVisible", &DisplayObject::worldVisible_)
        .field("__worldVisibleChanged", &DisplayObject::worldVisibleChanged_)
        .field("__worldTransformInvalid", &DisplayObject::worldTransformInvalid_)
        .field("__worldZ", &DisplayObject::worldZ_)
        .method("getBounds", &DisplayObject::getBounds)
        .method("getRect", &DisplayObject::getRect)
        .method("hitTestObject", &DisplayObject::hitTestObject)
        .method("hitTestPoint", &DisplayObject::hitTestPoint, rt::defaults(false))
        .method("localToGlobal", &DisplayObject::localToGlobal)
        .method("globalToLocal", &DisplayObject::globalToLocal)
        .method("invalidate", &DisplayObject::invalidate)
        .method("__cleanup", &DisplayObject::cleanup_)
        .method("__dispatch", &DisplayObject::dispatch_)
        .method("__dispatchWithCapture", &DisplayObject::dispatchWithCapture_)
        .method("__dispatchChildren", &DisplayObject::dispatchChildren_)
        .method("__enterFrame", &DisplayObject::enterFrame_)
        .method("__getBounds", &DisplayObject::getBounds_)
        .method("__getCursor", &DisplayObject::getCursor_)
        .method("__getFilterBounds", &DisplayObject::getFilterBounds_)
        .method("__getInteractive", &DisplayObject::getInteractive_)
        .method("__getLocalBounds", &DisplayObject::getLocalBounds_)
        .method("__getRenderBounds", &DisplayObject::getRenderBounds_)
        .method("__getRenderTransform", &DisplayObject::getRenderTransform_)
        .method("__getWorldTransform", &DisplayObject::getWorldTransform_)
        .method("__globalToLocal", &DisplayObject::globalToLocal_)
        .method("__hitTest",  // by name, the hit object must be given
                [](DisplayObject& self, double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                   bool interactiveOnly, DisplayObject& hitObject) {
                    return self.hitTest_(x, y, shapeFlag, stack, interactiveOnly, &hitObject);
                })
        .method("__hitTestMask", &DisplayObject::hitTestMask_)
        .method("__readGraphicsData", &DisplayObject::readGraphicsData_)
        .method("__setParentRenderDirty", &DisplayObject::setParentRenderDirty_)
        .method("__setRenderDirty", &DisplayObject::setRenderDirty_)
        .method("__setStageReference", &DisplayObject::setStageReference_)
        .method("__setTransformDirty", &DisplayObject::setTransformDirty_)
        .method("__setWorldTransformInvalid", &DisplayObject::setWorldTransformInvalid_)
        .method("__stopAllMovieClips", &DisplayObject::stopAllMovieClips_)
        .method("__update", &DisplayObject::update_)
        .method("__updateTransforms", &DisplayObject::updateTransforms_)
        .staticField("__initStage", &DisplayObject::initStage_)
        .staticField("__instanceCount", &DisplayObject::instanceCount_)
        .staticProperty("__broadcastEvents", &broadcastEvents_)
        .staticMethod("__calculateAbsoluteTransform", &DisplayObject::calculateAbsoluteTransform_);
    // Puts the statics back to their starting state, so that the next object is "instance1" again.
    // The walk orders are cleared as well, since a new object may be given an address recorded for
    // an old one.
    rt::Registry::addResetHook([] {
        broadcastEvents_.clear();
        broadcastPlans_.clear();
        initStage_ = nullptr;
        instanceCount_ = 0;
        tempStack_.clear();
        ancestors_.clear();
        for (WalkOrder_& o : walkOrders_) o = WalkOrder_();
        walkScratch_ = WalkOrder_();
        walkOrderNext_ = 0;
    });
}

}  // namespace kite::display
