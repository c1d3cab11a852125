#pragma once
// The base of every node of the display tree: its properties with their dirty marking, the update of
// world and render transforms, bounds, hit tests, coordinate conversion, and events that travel along
// the tree (capture, target, bubble) or are broadcast to every object listening for them.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "kite/display/BlendMode.h"
#include "kite/display/IBitmapDrawable.h"
#include "kite/events/EventDispatcher.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Rectangle.h"
#include "kite/geom/Transform.h"
#include "kite/geom/TransformHost.h"
#include "runtime/_internal/Slabs.h"

namespace rt {
class Array;
}
namespace plat::graphics::cairo {
class Cairo;
}
namespace kite::events {
class RenderEvent;
}
namespace kite::filters {
class BitmapFilter;
}

namespace kite::display {

class Bitmap;
class BitmapData;
class DisplayObjectContainer;
class Graphics;
class Shader;
class Stage;

// Aligned to a cache line, so that the hot fields below fall on the lines their order plans for.
class alignas(64) DisplayObject : public events::EventDispatcher, public geom::TransformHost, public IBitmapDrawable {
public:
    using FilterList = std::vector<rt::Ref<filters::BitmapFilter>>;

    DisplayObject();
    ~DisplayObject() override;
    // Display objects live in slabs: a tree made in order is walked in memory order.
    static void* operator new(size_t size, std::align_val_t) { return rt::detail::newPooled(size); }
    static void operator delete(void* p, size_t size, std::align_val_t) noexcept { rt::detail::deletePooled(p, size); }
    // Joins the stage that __initStage names, once the object is finished.
    void constructed_() override;

    using ChildList = std::vector<rt::Ref<DisplayObject>>;

    // What the update pass, the invalidation walk and the hit tests read comes first, right after the
    // transform host's matrix and scales, in as few cache lines as it fits: a pass over many objects is
    // bound by the number of lines it touches. The line of the child list holds all that the
    // invalidation walk and the frame walk read and the flags the hit tests check first; the next one
    // what a dispatch along the tree reads; the update pass reads everything up to the render
    // transform's values; the hit tests read the drawing, the render transform and the box after it.
    ChildList children_;  // filled by containers only; index 0 at the bottom
    bool worldTransformInvalid_ = false;
    bool transformDirty_ = false;
    // What the object's exact class is known to do in a hit test, so that a container's walk calls it
    // without a virtual call (set once construction is over).
    enum class HitKind : uint8_t { Other, Sprite, Drawing };
    HitKind hitKind_ = HitKind::Other;
    // Whether this object's own enterFrame_ may do work: false only for the classes known to keep the
    // default (set once construction is over). Containers count the children whose subtree holds an
    // object with a step, and the frame walk skips the subtrees that hold none.
    bool ownFrameStep_ = true;
    int32_t frameStepChildren_ = 0;
    bool visible_ = true;
    bool isMask_ = false;
    // Whether the object's class is known to keep the update and transform refresh of display objects
    // and containers (set once construction is over): the update pass then runs them without a virtual
    // call, which would read one more cache line of every object.
    bool plainUpdate_ = false;
    // Which dispatch steps the object's class replaces (its constructor sets the bits): a dispatch
    // along the tree calls those through their virtuals and runs the base steps in place. The third
    // bit marks a replaced dispatchEvent_ that runs the base one under a guard (the stage's), which a
    // bubble may pass by where it has no listener of the type and no parent.
    enum DispatchOverride_ : uint8_t { overridesDispatch_ = 1, overridesDispatchEvent_ = 2, guardsDispatchEvent_ = 4 };
    uint8_t dispatchOverrides_ = 0;
    bool renderable_ = false;
    bool updatingAsMask_ = false;  // its update runs for the object it masks, further out
    DisplayObjectContainer* parent = nullptr;  // written by the containers
    DisplayObject* renderParent_ = nullptr;    // cleared by the object that set it
    rt::Ref<DisplayObject> mask_;
    rt::Ref<geom::Transform> objectTransform_;
    double alpha_ = 1;
    double worldAlpha_ = 1;
    std::optional<BlendMode> blendMode_ = BlendMode::NORMAL;
    std::optional<BlendMode> worldBlendMode_ = BlendMode::NORMAL;
    rt::Ref<Shader> shader_;
    rt::Ref<Shader> worldShader_;
    geom::ColorTransform worldColorTransform_;
    std::optional<geom::Rectangle> scrollRect_;
    std::optional<geom::Rectangle> scale9Grid_;
    std::optional<geom::Rectangle> worldScale9Grid_;
    geom::Matrix worldTransform_;
    rt::Ref<Graphics> graphics_;
    geom::Matrix renderTransform_;
    // The drawing's bounds in its own space, copied beside the render transform for the hit tests, so
    // that an object a test passes is decided by its own cache lines without reaching into the drawing.
    // A stage point is mapped into that space through the inverse render transform with the drawing's
    // own arithmetic (Graphics::inBounds_), so a point outside the copy is one the drawing's test
    // rejects. The copy depends on no transform: it holds while the drawing is the one it was made
    // from and no bounds changed anywhere since (Graphics::boundsEpoch_).
    struct HitBox {
        geom::Rectangle bounds;
        const Graphics* graphics = nullptr;
        uint64_t epoch = 0;  // never made
        bool empty = true;   // the drawing has no bounds: nothing hits
    };
    HitBox hitBox_;
    Stage* stage = nullptr;                 // written by setStageReference_
    DisplayObject* maskTarget_ = nullptr;  // cleared by the target when it drops the mask

    std::optional<int32_t> opaqueBackground;

    bool cacheAsBitmap_ = false;
    std::optional<geom::Matrix> cacheAsBitmapMatrix_;
    // Renderer state: the renderers fill and read these.
    rt::Ref<Bitmap> cacheBitmap_;
    std::optional<int32_t> cacheBitmapBackground_;
    std::optional<geom::ColorTransform> cacheBitmapColorTransform_;
    rt::Ref<BitmapData> cacheBitmapData_;
    rt::Ref<BitmapData> cacheBitmapData2_;
    rt::Ref<BitmapData> cacheBitmapData3_;
    std::optional<geom::Matrix> cacheBitmapMatrix_;
    bool cacheBitmapOwed_ = false;  // a cache redraw skipped while the world alpha was 0
    bool rasterRefused_ = false;    // a raster of it was too large to make, and that was logged
    rt::Ref<rt::Object> cacheBitmapRenderer_;
    rt::Ref<plat::graphics::cairo::Cairo> cairo_;
    bool customRenderClear_ = false;
    rt::Ref<events::RenderEvent> customRenderEvent_;
    int32_t drawableType_ = 1;
    FilterList filters_;  // private clones; empty when there are none
    bool interactive_ = false;
    bool isCacheBitmapRender_ = false;
    rt::Ref<rt::Object> loaderInfo_;
    rt::String name_;
    std::optional<geom::Matrix> renderTransformCache_;
    bool renderTransformChanged_ = false;
    std::optional<geom::Point> tempPoint_;
    bool worldAlphaChanged_ = false;
    std::optional<geom::Rectangle> worldClip_;
    bool worldClipChanged_ = false;
    bool worldVisible_ = true;
    bool worldVisibleChanged_ = false;
    int32_t worldZ_ = 0;

    // Listeners of the broadcast types by type, each object once, in the order of registering. The
    // registry keeps its objects alive while they listen.
    static std::map<rt::String, std::vector<rt::Ref<DisplayObject>>> broadcastEvents_;
    // A running walk over one broadcast list. While it lives, removing an entry before `next` moves
    // `next` back one, so an object leaving the list makes none behind it miss its turn. The object
    // whose turn it is (`current`) is kept alive by the list; when its entry goes during the turn, the
    // walk takes over the list's reference (`kept`) until the turn is over.
    struct BroadcastWalk {
        BroadcastWalk(const std::vector<rt::Ref<DisplayObject>>* list, size_t next);
        ~BroadcastWalk();
        BroadcastWalk(const BroadcastWalk&) = delete;
        BroadcastWalk& operator=(const BroadcastWalk&) = delete;
        const std::vector<rt::Ref<DisplayObject>>* list;
        size_t next;
        DisplayObject* current = nullptr;
        rt::Ref<DisplayObject> kept;
    };
    static std::vector<BroadcastWalk*> broadcastWalks_;
    // Beside each broadcast list, position for position, what a walk over it needs, worked out before
    // the walk: the object, and its listener of the type when it has exactly one that the walk may call
    // directly (of the target phase, on an object whose class keeps the base dispatch_). The plan
    // stands while no listener was added or removed anywhere (EventDispatcher::listenerChanges_); a
    // walk gives an object whose entry does not stand the whole dispatch. The walk also reads the plan
    // ahead, to ask the memory system for the next objects early.
    struct BroadcastPlan {
        struct Entry {
            DisplayObject* object;
            const void* call;  // its listener's callable (rt::Callback::address_), or null
        };
        std::vector<Entry> entries;
        uint64_t madeAt = 0;
        bool made = false;
        // Makes the plan again when the list or any listener changed since it was made.
        void refresh(const rt::String& type, const std::vector<rt::Ref<DisplayObject>>& list);
    };
    static std::map<rt::String, BroadcastPlan> broadcastPlans_;
    // When set, the next display object made joins this stage.
    static Stage* initStage_;
    static int32_t instanceCount_;
    // Scratch paths (an object and its ancestors) of the capture phase, reused.
    static std::vector<std::vector<rt::detail::BorrowSpan::Entry>> tempStack_;

    // Asks the memory system for the fields of `o` that the update pass reads (the transform host's
    // matrix and scales and the hot fields above up to the render transform), so that a walk over many
    // children overlaps the cache misses of the next ones with the work on this one.
    static void prefetchHot_(const DisplayObject* o) noexcept { prefetchHotAt_(o, reinterpret_cast<uintptr_t>(o)); }
    // The same lines of the display object at `address`, found by their places in `like`, any live one
    // (they are the same in every display object); nothing is read at `address`.
    static void prefetchHotAt_(const DisplayObject* like, uintptr_t address) noexcept {
        prefetchRange_(address + fieldOffset(like, &like->transform_),
                       address + fieldOffset(like, &like->renderTransform_.ty + 1));
    }
    static uintptr_t fieldOffset(const DisplayObject* o, const void* field) noexcept {
        return reinterpret_cast<uintptr_t>(field) - reinterpret_cast<uintptr_t>(o);
    }
    // How many children ahead a walk asks for the memory it will read.
    static constexpr size_t prefetchAhead_ = 8;
    // Only the first hot line: what the invalidation walk reads.
    static void prefetchLinks_(const DisplayObject* o) noexcept { prefetchLine_(&o->children_); }
    // What a hit test that the box decides reads: the first hot line, the drawing, the render transform
    // and the box.
    static void prefetchHit_(const DisplayObject* o) noexcept {
        prefetchLine_(&o->children_);
        prefetchRange_(&o->graphics_, &o->hitBox_ + 1);
    }
    static void prefetchRange_(const void* begin, const void* end) noexcept {
        prefetchRange_(reinterpret_cast<uintptr_t>(begin), reinterpret_cast<uintptr_t>(end));
    }
    static void prefetchRange_(uintptr_t begin, uintptr_t end) noexcept {
        for (uintptr_t p = begin & ~uintptr_t(63); p < end; p += 64) prefetchLine_(reinterpret_cast<const void*>(p));
    }
    // One cache line. The compiler's own prefetch may be dropped as dead code where nothing after it
    // reads what it computed (GCC does so in some of the walks); this one always stays.
    static void prefetchLine_(const void* p) noexcept {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
        __builtin_prefetch(p);
#endif
    }

    // ---- Properties
    double get_alpha() const { return alpha_; }
    double set_alpha(double value) override;
    std::optional<BlendMode> get_blendMode() const { return blendMode_; }
    std::optional<BlendMode> set_blendMode(std::optional<BlendMode> value);
    bool get_cacheAsBitmap() const { return !filters_.empty() || cacheAsBitmap_; }
    bool set_cacheAsBitmap(bool value);
    std::optional<geom::Matrix> get_cacheAsBitmapMatrix() const { return cacheAsBitmapMatrix_; }
    std::optional<geom::Matrix> set_cacheAsBitmapMatrix(const geom::Matrix* value);
    // A new list holding the stored clones.
    FilterList get_filters() const;
    const FilterList& set_filters(const FilterList& value);
    virtual double get_height();
    virtual double set_height(double value);
    rt::Ref<rt::Object> get_loaderInfo() const;
    const rt::Ref<DisplayObject>& get_mask() const { return mask_; }
    rt::Ref<DisplayObject> set_mask(const rt::Ref<DisplayObject>& value);
    virtual double get_mouseX();
    virtual double get_mouseY();
    const rt::String& get_name() const { return name_; }
    const rt::String& set_name(const rt::String& value) { return name_ = value; }
    rt::Ref<rt::Object> get_root() const;
    double get_rotation() const { return rotation_; }
    virtual double set_rotation(double value);
    std::optional<geom::Rectangle> get_scale9Grid() const { return scale9Grid_; }
    std::optional<geom::Rectangle> set_scale9Grid(const geom::Rectangle* value);
    double get_scaleX() const { return scaleX_; }
    virtual double set_scaleX(double value);
    double get_scaleY() const { return scaleY_; }
    virtual double set_scaleY(double value);
    std::optional<geom::Rectangle> get_scrollRect() const { return scrollRect_; }
    std::optional<geom::Rectangle> set_scrollRect(const geom::Rectangle* value);
    const rt::Ref<Shader>& get_shader() const { return shader_; }
    const rt::Ref<Shader>& set_shader(const rt::Ref<Shader>& value);
    rt::Ref<geom::Transform> get_transform();
    virtual rt::Ref<geom::Transform> set_transform(const rt::Ref<geom::Transform>& value);
    bool get_visible() const { return visible_; }
    bool set_visible(bool value);
    virtual double get_width();
    virtual double set_width(double value);
    virtual double get_x() { return transform_.tx; }
    virtual double set_x(double value);
    virtual double get_y() { return transform_.ty; }
    virtual double set_y(double value);

    // ---- Dirty marking
    void setRenderDirty_();
    void setParentRenderDirty_() override;
    void setTransformDirty_() override;
    // Raises the flag of this object and of every descendant (a container's children follow their
    // parent's world transform), stopping at objects already marked.
    void setWorldTransformInvalid_();
    // The render parent: renderParent_, else parent.
    DisplayObject* renderParentOrParent_() const;
    // Whether an update of `other` reaches this object: `other` is this object, or found going up
    // through parents and mask targets (an update passes to children and to masks).
    bool updatedThrough_(const DisplayObject* other) const;

    // ---- Update pass and transforms
    void update_(bool transformOnly, bool updateChildren) override;
    // The update of the pass over a subtree, update_(transformOnly, true) without a virtual call where
    // the class is known to keep the update of display objects and containers.
    void updateTree_(bool transformOnly);
    void updateTransforms_(const geom::Matrix* overrideTransform) override;
    const geom::Matrix& getWorldTransform_() final;
    // Inline and without a virtual call: the hit tests ask it of every object they pass.
    const geom::Matrix& getRenderTransform_() {
        if (transformDirty_ || worldTransformInvalid_) getWorldTransform_();
        return renderTransform_;
    }
    static void calculateAbsoluteTransform_(const geom::Matrix& local, const geom::Matrix& parentTransform,
                                            geom::Matrix& target);
    virtual void cleanup_();

    // ---- Bounds, hit tests, coordinates
    geom::Rectangle getBounds(DisplayObject* targetCoordinateSpace);
    geom::Rectangle getRect(DisplayObject* targetCoordinateSpace) { return getBounds(targetCoordinateSpace); }
    bool hitTestObject(DisplayObject* obj);
    bool hitTestPoint(double x, double y, bool shapeFlag = false);
    virtual geom::Point localToGlobal(const geom::Point& point);
    geom::Point globalToLocal(const geom::Point& pos);
    virtual geom::Point& globalToLocal_(const geom::Point& global, geom::Point& local);
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    void getLocalBounds_(geom::Rectangle& rect);
    virtual void getRenderBounds_(geom::Rectangle& rect, const geom::Matrix& matrix);
    virtual void getFilterBounds_(geom::Rectangle& rect, const geom::Matrix& matrix);
    virtual bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack,
                          bool interactiveOnly, DisplayObject* hitObject);
    virtual bool hitTestMask_(double x, double y);
    // Whether the drawing may hold the stage point: false only when it surely does not. Needs graphics_.
    bool drawingMayHit_(double x, double y);
    // The drawing's hit test under the render transform, the box first. Needs graphics_.
    bool hitDrawing_(double x, double y, bool shapeFlag);
    virtual void readGraphicsData_(rt::Array& graphicsData, bool recurse);

    // ---- Events
    void addEventListener(const rt::String& type, const events::EventListener& listener, bool useCapture = false,
                          int32_t priority = 0, bool useWeakReference = false) override;
    void removeEventListener(const rt::String& type, const events::EventListener& listener,
                             bool useCapture = false) override;
    bool dispatchEvent(events::Event& event) override;
    // Target and bubble phases from this object. A class that overrides it sets
    // overridesDispatchEvent_ in dispatchOverrides_.
    bool dispatchEvent_(events::Event& event) override;
    // This object's own listeners only. A class that overrides it sets overridesDispatch_.
    virtual bool dispatch_(events::Event& event);
    // All three phases with this object as target.
    bool dispatchWithCapture_(events::Event& event);
    // The three phases along path[0], this object, and its ancestors, while a frame borrows the path
    // (each entry's successor its parent when the dispatch started); `living` as for dispatchBorrowed_.
    // The capture phase visits path[captureFrom - 1] down to path[1] (count, or 1 where it has nothing
    // to run). On the main thread `calls` is the dispatch's frame for what lone listeners run
    // (dispatchBorrowedIn_); null elsewhere.
    bool dispatchAlong_(events::Event& event, const rt::detail::BorrowSpan::Entry* path, size_t count,
                        size_t captureFrom, const void* living, rt::detail::Borrow* calls);
    // The target and bubble phases of the same.
    bool bubbleAlong_(events::Event& event, const rt::detail::BorrowSpan::Entry* path, size_t count,
                      const void* living, rt::detail::Borrow* calls);
    virtual void invalidate();

    // ---- Tree hooks
    virtual void dispatchChildren_(events::Event& event);
    virtual void enterFrame_(int32_t deltaTime);
    // Whether an enterFrame_ pass over this subtree does anything.
    bool hasFrameStep_() const { return ownFrameStep_ || frameStepChildren_ > 0; }
    virtual void stopAllMovieClips_();
    virtual bool getInteractive_(std::vector<rt::Ref<DisplayObject>>* stack);
    // The cursor name this object asks for; null for none.
    virtual rt::String getCursor_();
    virtual void setStageReference_(Stage* stage);

    static void registerClass();

private:
    // Ancestors of the last world-transform refresh, reused.
    static std::vector<DisplayObject*> ancestors_;

    // The order in which the last update passes over a few subtrees reached their objects, each with its
    // child list's storage. A later pass, or an invalidation walk, over the same subtree asks the memory
    // system for the objects several places ahead in that order, which no walk along the pointers can
    // find in time (a chain of single children is a chain of dependent misses). The entries are only
    // addresses to prefetch: a walk compares each object it reaches with its entry and stops asking
    // ahead at the first difference; nothing is ever read through an entry.
    struct WalkStep_ {
        uintptr_t object;
        uintptr_t children;  // the child list's storage, or 0
    };
    struct WalkOrder_ {
        uintptr_t root = 0;
        std::vector<WalkStep_> steps;
    };
    class WalkCursor_;
    static constexpr size_t walkOrderCount_ = 4;
    static WalkOrder_ walkOrders_[walkOrderCount_];
    static WalkOrder_ walkScratch_;  // a pass from a root without an order records here first
    static size_t walkOrderNext_;
    static WalkCursor_* walk_;  // the running update pass's
    // The subtree's update pass, with walk_ set.
    void updateTreeStep_(bool transformOnly);
    // setWorldTransformInvalid_ on an object not yet marked, along the order of the cursor.
    void invalidateAlong_(WalkCursor_& cursor);
};

}  // namespace kite::display
