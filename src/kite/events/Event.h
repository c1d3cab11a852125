#pragma once
// The base of every display event: its type name, the bubbling and cancel flags, the phase and the
// targets of the dispatch, and the three flags that listeners set to stop it or cancel its default.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "runtime/Dynamic.h"

namespace kite::events {

// An event's current target. A dispatch points it at each object on the event's path without touching
// a reference count: it borrows the object, which the dispatch keeps alive while that object's
// listeners run. It becomes a weak reference when it is copied, when its object is released during the
// dispatch, and when the outermost dispatch of the event ends (Event::DispatchScope_), so that it never
// outlives its object. Read and written like the weak reference it stands for.
class CurrentTargetRef {
public:
    CurrentTargetRef() noexcept = default;
    CurrentTargetRef(std::nullptr_t) noexcept {}
    CurrentTargetRef(const rt::WeakRef<rt::Object>& w) : weak_(w) {}
    CurrentTargetRef(const CurrentTargetRef& o) : weak_(o.weak()) {}
    CurrentTargetRef& operator=(const CurrentTargetRef& o) {
        if (this != &o) {
            weak_ = o.weak();
            borrowed_ = nullptr;
        }
        return *this;
    }

    // A strong reference to the object, or null when it died.
    rt::Ref<rt::Object> lock() const { return borrowed_ ? rt::Ref<rt::Object>(borrowed_) : weak_.lock(); }
    // The object without a reference (see rt::WeakRef::get_), or null when it died.
    rt::Object* get_() const noexcept { return borrowed_ ? borrowed_ : weak_.get_(); }
    bool expired() const noexcept { return !borrowed_ && weak_.expired(); }
    rt::WeakRef<rt::Object> weak() const { return borrowed_ ? rt::WeakRef<rt::Object>(borrowed_) : weak_; }

    // For dispatchers: points at an object the dispatch keeps alive, and whether it points at o so.
    void borrow_(rt::Object* o) noexcept { borrowed_ = o; }
    bool borrows_(const rt::Object* o) const noexcept { return borrowed_ == o; }
    // Turns the borrowed pointer into a weak reference (none when the weak one names the object already).
    void settle_() {
        if (!borrowed_) return;
        rt::Object* o = std::exchange(borrowed_, nullptr);
        if (weak_.identity_() != o->weakBlock_()) weak_ = rt::WeakRef<rt::Object>(o);
    }

private:
    rt::Object* borrowed_ = nullptr;
    rt::WeakRef<rt::Object> weak_;
};

class Event : public rt::Object {
public:
    static const rt::String ACTIVATE, ADDED, ADDED_TO_STAGE, CANCEL, CHANGE, CLEAR, CLOSE, COMPLETE, CONNECT,
        CONTEXT3D_CREATE, COPY, CUT, DEACTIVATE, ENTER_FRAME, EXIT_FRAME, FRAME_CONSTRUCTED, FRAME_LABEL,
        FULLSCREEN, ID3, INIT, MOUSE_LEAVE, OPEN, PASTE, REMOVED, REMOVED_FROM_STAGE, RENDER, RESIZE, SCROLL,
        SELECT, SELECT_ALL, SOUND_COMPLETE, TAB_CHILDREN_CHANGE, TAB_ENABLED_CHANGE, TAB_INDEX_CHANGE,
        TEXTURE_READY, UNLOAD;

    explicit Event(rt::String type, bool bubbles = false, bool cancelable = false);

    bool bubbles;
    bool cancelable;
    // Who dispatches and who listens: both held weakly, so that an object's own event makes no cycle.
    CurrentTargetRef currentTarget;
    int32_t eventPhase = 2;  // 1 capturing, 2 at the target, 3 bubbling
    rt::WeakRef<rt::Object> target;
    rt::String type;
    bool isCanceled_ = false;
    bool isCanceledNow_ = false;
    bool preventDefault_ = false;
    // The dispatch frames of this event that stand outside its listeners (a listener's own dispatch
    // counts afresh): the last to end settles the current target.
    uint32_t dispatchDepth_ = 0;
    // Which of the events with a local point this is (a display object works out their stage point
    // when it dispatches them), told without a cast.
    enum class LocalPoint_ : uint8_t { none, mouse, touch };
    LocalPoint_ localPoint_ = LocalPoint_::none;

    struct DispatchScope_ {
        explicit DispatchScope_(Event& e) noexcept : event(e) { ++e.dispatchDepth_; }
        ~DispatchScope_() {
            if (--event.dispatchDepth_ == 0) event.currentTarget.settle_();
        }
        DispatchScope_(const DispatchScope_&) = delete;
        DispatchScope_& operator=(const DispatchScope_&) = delete;
        Event& event;
    };
    // Around a listener's call: the listener's own dispatches of the event count afresh, and the
    // current target is the dispatching object again when it returns.
    struct ListenerScope_ {
        ListenerScope_(Event& e, rt::Object* at) noexcept : event(e), at(at), depth(e.dispatchDepth_) {
            e.dispatchDepth_ = 0;
        }
        ~ListenerScope_() {
            event.dispatchDepth_ = depth;
            event.currentTarget.borrow_(at);
        }
        ListenerScope_(const ListenerScope_&) = delete;
        ListenerScope_& operator=(const ListenerScope_&) = delete;
        Event& event;
        rt::Object* at;
        uint32_t depth;
    };

    rt::Ref<rt::Object> get_target() const { return target.lock(); }
    void set_target(const rt::Ref<rt::Object>& t) { target = rt::WeakRef<rt::Object>(t.get()); }
    rt::Ref<rt::Object> get_currentTarget() const { return currentTarget.lock(); }
    void set_currentTarget(const rt::Ref<rt::Object>& t) { currentTarget = rt::WeakRef<rt::Object>(t.get()); }

    virtual rt::Ref<Event> clone() const;
    virtual void init_();

    // The string form for className and those of the names that are not null, in order.
    rt::String formatToString(const rt::String& className, const rt::String& p1 = {}, const rt::String& p2 = {},
                              const rt::String& p3 = {}, const rt::String& p4 = {},
                              const rt::String& p5 = {}) const;
    bool isDefaultPrevented() const { return preventDefault_; }
    void preventDefault() {
        if (cancelable) preventDefault_ = true;
    }
    void stopImmediatePropagation() {
        isCanceled_ = true;
        isCanceledNow_ = true;
    }
    void stopPropagation() { isCanceled_ = true; }
    rt::String toString() const override;

    // "[" className, then " name=value" for each name, the value read as a stored field by name (a
    // name that is no field reads null; strings in double quotes), then "]".
    rt::String formatToString_(std::string_view className, std::initializer_list<std::string_view> parameters) const;
    rt::String formatToString_(std::string_view className, const std::vector<rt::String>& parameters) const;

    // The stored field of that name through the class's reflection table; null when there is none.
    rt::Dynamic storedField_(std::string_view name) const;

    static void registerClass();

protected:
    // What every clone copies besides the constructor's values.
    void copyDispatchState_(Event& to) const;
};

}  // namespace kite::events
