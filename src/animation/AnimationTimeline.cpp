/*
 * Builds a sprite symbol's children and keeps them matched to the current frame. The constructor
 * turns the symbol's frames into labels and scripts; init then creates one instance per distinct
 * symbol and depth, and enterFrame replays records over those instances. Each build goes in a
 * fixed order: records, depth sort, placing, masking, removal, then the sprite's named fields. The
 * maps from frame-object ids to instances, lastUpdated_ and previousFrame_ carry state from one
 * build to the next, so enterFrame does nothing until init has set the sprite.
 */
#include "animation/AnimationTimeline.h"

#include <algorithm>

#include "animation/AnimationFrame.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/_internal/BuildPath.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/FrameLabel.h"
#include "kite/display/FrameScript.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/display/Shape.h"
#include "kite/display/Sprite.h"
#include "kite/filters/BlurFilter.h"
#include "kite/filters/ColorMatrixFilter.h"
#include "kite/filters/DropShadowFilter.h"
#include "kite/filters/GlowFilter.h"
#include "kite/geom/Transform.h"
#include "runtime/ClassBuilder.h"

namespace animation {

namespace {

using kite::display::DisplayObject;
using kite::display::Sprite;

// Exact comparison is enough here: the answer decides whether updateDisplayObject_ has to write an
// identity transform, and a near miss just gets written.
bool isIdentity(const kite::geom::ColorTransform& c) {
    return c.redMultiplier == 1 && c.greenMultiplier == 1 && c.blueMultiplier == 1 && c.alphaMultiplier == 1 &&
           c.redOffset == 0 && c.greenOffset == 0 && c.blueOffset == 0 && c.alphaOffset == 0;
}

// Parameters are read by position and converted to the type each constructor argument takes, so
// the indices must stay in step with the order in the record. A kind without a case gives null,
// which updateDisplayObject_ leaves out of the filter list.
rt::Ref<kite::filters::BitmapFilter> filterOf(const core::FilterType& f) {
    auto n = [&](std::size_t i) { return f.param(i).toNumber(); };
    auto in = [&](std::size_t i) { return rt::conv::wrapInt32(f.param(i)); };
    auto b = [&](std::size_t i) { return f.param(i).toBool(); };
    switch (f.kind) {
        case core::FilterType::BlurFilter: return rt::make<kite::filters::BlurFilter>(n(0), n(1), in(2));
        case core::FilterType::ColorMatrixFilter: {
            // The filter gets a new Array built from the record's items, not the record's own
            // Array; a parameter that is no array gives a null matrix.
            rt::Array* a = f.param(0).asArray();
            return rt::make<kite::filters::ColorMatrixFilter>(a ? rt::make<rt::Array>(a->items) : nullptr);
        }
        case core::FilterType::DropShadowFilter:
            return rt::make<kite::filters::DropShadowFilter>(n(0), n(1), in(2), n(3), n(4), n(5), n(6), in(7), b(8),
                                                             b(9), b(10));
        case core::FilterType::GlowFilter:
            return rt::make<kite::filters::GlowFilter>(in(0), n(1), n(2), n(3), n(4), in(5), b(6), b(7));
    }
    return nullptr;
}

// Framework classes keep their own state: a child named "mask" or "x" writes no field of theirs.
bool isFrameworkClass(const rt::ClassInfo* c) {
    // The trailing dot matters: a user class in a package such as "kitefly" does not count as a
    // framework class.
    std::string_view n = c->name.view();
    return n.starts_with("kite.") || n.starts_with("plat.") || n.starts_with("animation.") || n.starts_with("rt.");
}

}  // namespace

// A null library gives frame rate 0, and a null symbol gives one scene of zero frames. Frame
// numbers start at 1 while the frames vector starts at 0, hence the i + 1 for labels and scripts:
// the entry at index 4 belongs to frame 5.
AnimationTimeline::AnimationTimeline(AnimationLibrary* library, AnimationSpriteSymbol* symbol)
    : library_(library), symbol_(symbol) {
    frameRate = library ? library->frameRate : 0;
    auto labels = rt::make<rt::Array>();
    scripts = rt::make<rt::Array>();
    int32_t count = symbol ? static_cast<int32_t>(symbol->frames.size()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const AnimationFrame& frame = *symbol->frames[i];
        if (frame.labels)
            for (const rt::String& label : *frame.labels)
                labels->push(rt::Dynamic(rt::make<kite::display::FrameLabel>(label, i + 1)));
        if (frame.script) {
            // The lambda captures its own reference to the function, so the script stays callable
            // for as long as the FrameScript holds it.
            rt::Ref<rt::Function> fn = frame.script;
            kite::display::FrameScript::Script script(
                [fn](kite::display::MovieClip* clip) { fn->call({rt::Dynamic(clip)}); });
            scripts->push(rt::Dynamic(rt::make<kite::display::FrameScript>(script, i + 1)));
        }
    }
    scenes = rt::make<rt::Array>();
    scenes->push(rt::Dynamic(rt::make<kite::display::Scene>(rt::String(""), labels, count)));
}

AnimationTimeline::~AnimationTimeline() = default;

// A movie clip keeps the state that init builds, because later enterFrame calls go on from it;
// initializeSprite throws the same state away.
void AnimationTimeline::attachMovieClip(kite::display::MovieClip* movieClip) { init(movieClip); }

// Builds frame 1 into a plain sprite, then forgets the sprite. The children stay in its display
// list, and the timeline is again as before init, so it can fill another sprite with new children.
// A timeline already initialised is left alone, since clearing it would cut its clip off from its
// instances.
void AnimationTimeline::initializeSprite(Sprite* sprite) {
    if (activeInstances_) return;
    init(sprite);
    previousFrame_ = -1;
    activeInstances_.reset();
    activeInstancesByFrameObjectID_.clear();
    currentInstancesByFrameObjectID_.clear();
    instanceFields_.clear();
    lastUpdated_.clear();
    maskCopies_.clear();  // the sprite keeps them with the rest of frame 1
    // With no sprite, enterFrame and updateInstanceFields_ return at once until the next init.
    sprite_ = nullptr;
}

// Runs once: a filled activeInstances_ or a missing symbol makes it return. It walks all frames in
// order but makes objects for create records (type 0) alone, then lets enterFrame put the right
// ones on frame 1. The sprite must not be null, as its class is looked up below.
void AnimationTimeline::init(Sprite* sprite) {
    if (activeInstances_ || !symbol_) return;
    sprite_ = sprite;
    instanceFields_.clear();
    previousFrame_ = -1;
    activeInstances_.emplace();
    activeInstancesByFrameObjectID_.clear();
    currentInstancesByFrameObjectID_.clear();
    lastUpdated_.clear();

    // Puts this symbol on the build path while its children are created, and BuildPath::allows is
    // asked before each child. The scope must therefore span the whole loop.
    _internal::BuildPath::Scope building(symbol_->id);
    auto* scene = scenes ? dynamic_cast<kite::display::Scene*>(scenes->get(0).asObject()) : nullptr;
    int32_t frames = std::min<int32_t>(scene ? scene->numFrames : 0, static_cast<int32_t>(symbol_->frames.size()));
    for (int32_t f = 1; f <= frames; ++f) {
        rt::Ref<AnimationFrame> frame = symbol_->frames[f - 1];
        if (!frame->objects) continue;
        for (const rt::Ref<AnimationFrameObject>& o : *frame->objects) {
            // An id that already has an instance is not created again, so a later create record
            // with the same id brings back the same object.
            if (o->type != 0 || activeInstancesByFrameObjectID_.count(o->id)) continue;
            rt::Ref<Instance> reused;
            for (const rt::Ref<Instance>& i : *activeInstances_) {
                // Records with different ids share one instance when symbol and depth agree. If id
                // 4 and id 9 both create symbol 12 at depth 3, one object is made and both ids map
                // to it; enterFrame then has to guard against taking it twice.
                if (i->displayObject && i->characterID == o->symbol && i->depth == o->depth) {
                    reused = i;
                    break;
                }
            }
            if (reused) {
                activeInstancesByFrameObjectID_[o->id] = reused;
                continue;
            }
            rt::Ref<AnimationSymbol> childSymbol = library_ ? library_->symbol(o->symbol) : nullptr;
            // A record skipped here, or one whose symbol makes no object, leaves its id unmapped,
            // and enterFrame passes over all records of that id.
            if (!childSymbol || !_internal::BuildPath::allows(o->symbol)) continue;
            rt::Ref<DisplayObject> child = childSymbol->createObject_(library_.get());
            if (!child) continue;
            auto instance = rt::make<Instance>(f, o->id, o->symbol, o->depth, child, o->clipDepth);
            activeInstancesByFrameObjectID_[o->id] = instance;
            activeInstances_->push_back(instance);
            // The create record is applied at once and noted in lastUpdated_, so the frame 1 build
            // below does not apply the same record a second time.
            updateDisplayObject_(child.get(), *o, false);
        }
    }
    // Named children go only into fields that user classes declare.
    for (const rt::ClassInfo* c = rt::Registry::classOf(*sprite); c && !isFrameworkClass(c); c = c->base)
        for (const rt::PropertyInfo& p : c->properties)
            if (p.isField && p.set) instanceFields_.push_back(p.name);
    enterFrame(1);
}

// Going forward replays just the frames in between; going back starts again from frame 1, since
// records describe changes and cannot be undone. Asking for the frame already built does nothing.
void AnimationTimeline::enterFrame(int32_t frame) {
    if (!symbol_ || !sprite_ || frame == previousFrame_) return;
    const auto& frames = symbol_->frames;
    int32_t count = static_cast<int32_t>(frames.size());
    // Index of the first frame to replay. From frame 3 to frame 5 it is 3, so indices 3 and 4
    // (frames 4 and 5) are applied. From frame 5 to frame 2 it is 0, so indices 0 and 1 are
    // applied to an emptied set.
    int32_t start = frame <= previousFrame_ ? 0 : std::max(previousFrame_, 0);
    // A clip whose objects all stand on frame 1 has nothing to do when it loops back there.
    if (frame == 1 && previousFrame_ > 1 && count > 0 && frames[0]->objects) {
        bool onlyFirst = true;
        for (int32_t i = 1; i < count && onlyFirst; ++i) onlyFirst = !frames[i]->objects;
        if (onlyFirst) {
            previousFrame_ = 1;
            return;
        }
    }
    if (start < 1) currentInstancesByFrameObjectID_.clear();
    // Holds a reference to this timeline until the build ends, so that losing the last outside
    // reference meanwhile cannot destroy it under the code below.
    rt::Ref<AnimationTimeline> keep(this);
    // Applying records calls no user code, so the records and instances are read in place.
    for (int32_t i = start; i < std::min(frame, count); ++i) {
        const AnimationFrame& record = *frames[i];
        if (!record.objects) continue;
        for (const rt::Ref<AnimationFrameObject>& o : *record.objects) {
            auto it = activeInstancesByFrameObjectID_.find(o->id);
            if (it == activeInstancesByFrameObjectID_.end()) continue;
            switch (o->type) {
                case 0:
                    // Creating only puts the prepared instance on the frame. A remove record
                    // likewise takes the id off the frame and leaves the instance in
                    // activeInstances_, ready for a later create.
                    currentInstancesByFrameObjectID_[o->id] = it->second;
                    applyRecord_(*it->second, *o, true);
                    break;
                case 1: applyRecord_(*it->second, *o, false); break;
                case 2: currentInstancesByFrameObjectID_.erase(o->id); break;
                default: break;
            }
        }
    }
    std::vector<Instance*> current;
    std::vector<Instance*> masks;
    current.reserve(currentInstancesByFrameObjectID_.size());
    // Instances start with takenInBuild_ at 0 and the first build is number 1, so a mark equal to
    // the current number means the instance was already taken under another id in this same build.
    const uint32_t build = ++build_;
    for (const auto& [id, instance] : currentInstancesByFrameObjectID_) {
        if (instance->takenInBuild_ == build) continue;
        instance->takenInBuild_ = build;
        current.push_back(instance.get());
        // The masks stay in frame-object id order, not depth order; placeChildren_ relies on that
        // order when clip ranges overlap.
        if (instance->clipDepth > 0) masks.push_back(instance.get());
    }
    // The child order on the sprite follows from this sort. Being stable, it keeps instances of
    // equal depth in id order, so the result is the same on each replay.
    std::stable_sort(current.begin(), current.end(),
                     [](const Instance* a, const Instance* b) { return a->depth < b->depth; });
    std::size_t placed = placeChildren_(current, masks);
    if (sprite_->get_scale9Grid()) {
        // The sprite's own drawing becomes that of the lowest child if it is a Shape. Clearing
        // first leaves the drawing empty when there is no such child.
        kite::display::Graphics& g = sprite_->get_graphics();
        g.clear();
        if (!current.empty())
            if (auto* shape = dynamic_cast<kite::display::Shape*>(current.front()->displayObject.get()))
                g.copyFrom(shape->get_graphics());
    } else {
        removeStale_(placed);
    }
    // Fields are filled by searching the sprite's children by name, so this has to come after
    // placing and removing.
    updateInstanceFields_();
    previousFrame_ = frame;
}

// Extra instances of a mask must receive each record the mask receives, or they would stay behind
// when the mask moves and clip their objects in the wrong place.
void AnimationTimeline::applyRecord_(const Instance& instance, const AnimationFrameObject& o, bool reset) {
    updateDisplayObject_(instance.displayObject.get(), o, reset);
    if (instance.clipDepth <= 0 || maskCopies_.empty()) return;
    auto copies = maskCopies_.find(&instance);
    if (copies == maskCopies_.end()) return;
    for (const rt::Ref<DisplayObject>& copy : copies->second) updateDisplayObject_(copy.get(), o, reset);
}

// Gives the sorted instances child indices from 0 up, touching only those not yet in position.
// Each object is assigned to the first mask that covers its depth, and an object no mask covers
// loses the mask it may have had.
std::size_t AnimationTimeline::placeChildren_(const std::vector<Instance*>& current, const std::vector<Instance*>& masks) {
    // The objects each mask covers, lowest depth first.
    std::vector<std::vector<DisplayObject*>> targets(masks.size());
    std::size_t n = 0;
    for (Instance* instance : current) {
        rt::Ref<DisplayObject> child = instance->displayObject;
        if (!child) continue;
        int32_t depth = instance->depth;
        const auto& children = sprite_->children_;
        if (!(n < children.size() && children[n] == child)) sprite_->addChildAt(child, static_cast<int32_t>(n));
        ++n;
        if (masks.empty()) continue;
        // The range excludes the mask's own depth and includes clipDepth: a mask at depth 2 with
        // clipDepth 5 covers depths 3, 4 and 5. When several masks cover a depth, the one with the
        // lowest frame-object id wins.
        std::size_t m = 0;
        while (m < masks.size() && !(masks[m]->depth < depth && depth <= masks[m]->clipDepth)) ++m;
        if (m < masks.size()) targets[m].push_back(child.get());
        else if (child->get_mask()) child->set_mask(nullptr);
    }
    return n + maskTargets_(masks, targets, n);
}

// The argument at is the child index right after the timeline's own children. With five of those
// and one mask over three objects, the first object gets the mask itself and two extras go to
// indices 5 and 6; the result 2 makes removeStale_ start at index 7.
std::size_t AnimationTimeline::maskTargets_(const std::vector<Instance*>& masks,
                                            const std::vector<std::vector<DisplayObject*>>& targets, std::size_t at) {
    // Extras of masks that left the frame, or that cover fewer objects than before, go first.
    for (auto it = maskCopies_.begin(); it != maskCopies_.end();) {
        auto m = std::find(masks.begin(), masks.end(), it->first);
        // The mask itself serves one object, so extras number one fewer than the targets: three
        // targets keep two, while one or none keeps zero. Taking the maximum with 1 first stops
        // the unsigned subtraction from wrapping.
        std::size_t keep = m == masks.end() ? 0 : std::max<std::size_t>(targets[m - masks.begin()].size(), 1) - 1;
        std::vector<rt::Ref<DisplayObject>>& copies = it->second;
        while (copies.size() > keep) {
            // This reference keeps the copy alive through dropMaskCopy_, after its entry has left
            // the vector.
            rt::Ref<DisplayObject> copy = copies.back();
            copies.pop_back();
            dropMaskCopy_(*copy);
        }
        it = copies.empty() ? maskCopies_.erase(it) : std::next(it);
    }
    std::size_t placed = 0;
    for (std::size_t m = 0; m < masks.size(); ++m) {
        for (std::size_t k = 0; k < targets[m].size(); ++k) {
            rt::Ref<DisplayObject> mask = masks[m]->displayObject;
            if (k > 0) {
                std::vector<rt::Ref<DisplayObject>>& copies = maskCopies_[masks[m]];
                // Copies are taken in order, so at most one is missing here: target k uses
                // copies[k - 1], and the earlier targets have already filled the places before it.
                if (copies.size() < k) {
                    rt::Ref<DisplayObject> copy = makeMaskCopy_(*masks[m]);
                    if (!copy) break;
                    copies.push_back(copy);
                }
                mask = copies[k - 1];
                int32_t index = static_cast<int32_t>(at + placed++);
                if (!(index < sprite_->get_numChildren() && sprite_->getChildAt(index) == mask))
                    sprite_->addChildAt(mask, index);
            }
            targets[m][k]->set_mask(mask);
        }
    }
    return placed;
}

// Makes a second object of the mask's symbol and brings it to the mask's present state, because
// the records that led there are not replayed for it. Returns null when the symbol is not found,
// the build path refuses it, or it makes no object.
rt::Ref<DisplayObject> AnimationTimeline::makeMaskCopy_(const Instance& mask) {
    DisplayObject* original = mask.displayObject.get();
    rt::Ref<AnimationSymbol> symbol = library_ ? library_->symbol(mask.characterID) : nullptr;
    if (!original || !symbol) return nullptr;
    // Creating the copy happens outside init, so this symbol has to be put on the build path again
    // for the check that follows.
    _internal::BuildPath::Scope building(symbol_->id);
    if (!_internal::BuildPath::allows(mask.characterID)) return nullptr;
    rt::Ref<DisplayObject> copy = symbol->createObject_(library_.get());
    if (!copy) return nullptr;
    // The copy starts where the records brought the mask, and gets every record the mask gets from here.
    copy->set_name(original->get_name());
    copy->set_transform(original->get_transform());
    copy->set_filters(original->get_filters());
    copy->set_visible(original->get_visible());
    copy->set_blendMode(original->get_blendMode());
    copy->set_cacheAsBitmap(original->cacheAsBitmap_);
    auto last = lastUpdated_.find(original);
    // The copy takes over the mask's last record as well, so a record that updateDisplayObject_
    // would skip for the mask is skipped for the copy too.
    if (last != lastUpdated_.end()) lastUpdated_[copy.get()] = last->second;
    return copy;
}

// Unlinks the copy from the object it masks before taking it off the sprite. Its lastUpdated_
// entry must go as well: the key is a bare address, and a later object at the same address would
// otherwise inherit the old record.
void AnimationTimeline::dropMaskCopy_(DisplayObject& copy) {
    if (copy.maskTarget_) copy.maskTarget_->set_mask(nullptr);
    if (copy.parent == sprite_) sprite_->removeChild(rt::Ref<DisplayObject>(&copy));
    lastUpdated_.erase(&copy);
}

// Goes through the children from index count up, past everything the current build placed. The
// index moves on only when a child stays, because removal shifts the next child into the same
// place.
void AnimationTimeline::removeStale_(std::size_t count) {
    int32_t i = static_cast<int32_t>(count);
    while (i < sprite_->get_numChildren()) {
        rt::Ref<DisplayObject> child = sprite_->getChildAt(i);
        bool owned = false, mask = false;
        for (const rt::Ref<Instance>& instance : *activeInstances_) {
            if (instance->displayObject != child) continue;
            owned = true;
            mask = mask || instance->clipDepth > 0;
            // The instance is kept for later frames, so a clip is sent back to its first frame now
            // and starts from there when it is placed again.
            if (auto clip = rt::cast<kite::display::MovieClip>(child)) clip->gotoAndPlay(rt::Dynamic(1));
        }
        // A mask leaving the frame leaves what it masked unmasked.
        if (mask && child->maskTarget_) child->maskTarget_->set_mask(nullptr);
        // Children other code added stay, above the timeline's own.
        if (owned) sprite_->removeChild(child);
        else ++i;
    }
}

// Most properties change only when the record has them. Filters are the exception: they are set
// each time, so a record without filters clears them. With reset, a missing colour transform
// becomes identity; without it, an update that only moves a tinted object leaves the tint.
void AnimationTimeline::updateDisplayObject_(DisplayObject* object, const AnimationFrameObject& o, bool reset) {
    if (!object) return;
    auto [last, added] = lastUpdated_.try_emplace(object);
    // The same record applied twice in a row is skipped, which leaves alone whatever other code
    // changed on the object in between.
    if (!added && last->second.get() == &o) return;
    if (!o.name.isNull()) object->set_name(o.name);
    rt::Ref<kite::geom::Transform> transform = object->get_transform();
    if (o.matrix) transform->set_matrix(&*o.matrix);
    // A replay from frame 1 meets objects that still carry the tint of a later frame; their create
    // records remove it here.
    if (o.colorTransform) {
        transform->set_colorTransform(&*o.colorTransform);
    } else if (reset && !isIdentity(transform->get_colorTransform())) {
        kite::geom::ColorTransform identity;
        transform->set_colorTransform(&identity);
    }
    object->set_transform(transform);
    kite::display::DisplayObject::FilterList filters;
    if (o.filters)
        for (const core::FilterType& f : *o.filters)
            if (auto filter = filterOf(f)) filters.push_back(filter);
    object->set_filters(filters);
    if (!o.visible.isNull()) object->set_visible(o.visible.toBool());
    if (o.blendMode) object->set_blendMode(o.blendMode);
    if (!o.cacheAsBitmap.isNull()) object->set_cacheAsBitmap(o.cacheAsBitmap.toBool());
    // No setter above calls out or touches the map, so the entry found first is still the one.
    last->second = rt::Ref<AnimationFrameObject>(const_cast<AnimationFrameObject*>(&o));
}

// For each collected field the first child of that name in index order is written. Extra mask
// instances share their mask's name but stand after it, so the mask itself is found first. A field
// without a matching child keeps its value.
void AnimationTimeline::updateInstanceFields_() {
    if (!sprite_ || instanceFields_.empty()) return;
    const rt::ClassInfo* info = rt::Registry::classOf(*sprite_);
    for (const rt::String& field : instanceFields_) {
        const rt::PropertyInfo* p = info ? info->findProperty(field.view()) : nullptr;
        if (!p || !p->set) continue;
        for (int32_t i = 0; i < sprite_->get_numChildren(); ++i) {
            rt::Ref<DisplayObject> child = sprite_->getChildAt(i);
            if (!child || child->get_name() != field) continue;
            // Only a field whose type takes the child keeps it; another gets its old value back.
            rt::Dynamic before = p->get(*sprite_);
            p->set(*sprite_, rt::Dynamic(child));
            // Reading the field back shows whether its type accepted the child.
            if (p->get(*sprite_).asObject() != child.get()) p->set(*sprite_, before);
            break;
        }
    }
}

// The parent's timeline is asked first, about its instances and then its extra mask instances. The
// object's own timeline answers only if that finds nothing.
std::string AnimationTimeline::describeSource_(const DisplayObject& object) {
    auto timelineOf = [](const DisplayObject* o) -> const AnimationTimeline* {
        auto* clip = dynamic_cast<const kite::display::MovieClip*>(o);
        return clip ? dynamic_cast<const AnimationTimeline*>(clip->timeline_.get()) : nullptr;
    };
    auto symbol = [](int32_t id) { return "symbol " + std::to_string(id); };
    if (const AnimationTimeline* parent = timelineOf(object.parent); parent && parent->activeInstances_) {
        for (const rt::Ref<Instance>& instance : *parent->activeInstances_)
            if (instance->displayObject.get() == &object) return symbol(instance->characterID);
        for (const auto& [mask, copies] : parent->maskCopies_)
            for (const auto& copy : copies)
                if (copy.get() == &object) return symbol(mask->characterID);
    }
    if (const AnimationTimeline* own = timelineOf(&object); own && own->symbol_) return symbol(own->symbol_->id);
    return {};
}

void AnimationTimeline::registerClass() {
    // Hands the renderer the function that names objects, so the renderer needs no knowledge of
    // this class.
    kite::display::DisplayObjectRenderer::describeSource_ = &describeSource_;
    using T = AnimationTimeline;
    rt::ClassBuilder<T, kite::display::Timeline>("animation.AnimationTimeline")
        .factory([](AnimationLibrary* library, AnimationSpriteSymbol* symbol) { return rt::make<T>(library, symbol); })
        .field("__library", &T::library_)
        .field("__previousFrame", &T::previousFrame_)
        .field("__symbol", &T::symbol_)
        .method("init", [](T& t, Sprite* sprite) {
            // A null sprite is stopped here because init dereferences its argument.
            if (sprite) t.init(sprite);
        })
        .method("__updateInstanceFields", &T::updateInstanceFields_)
        .method("__sortDepths", [](T&, Instance* a, Instance* b) {
            // Compares instead of subtracting, so depths far apart cannot overflow; a null on
            // either side counts as equal.
            return a && b ? (a->depth < b->depth ? -1 : b->depth < a->depth ? 1 : 0) : 0;
        });
}

}  // namespace animation
