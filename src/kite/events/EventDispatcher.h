#pragma once
// Per event type, an ordered list of listeners (highest priority first, equal priorities in the order
// of adding) and the delivery of events to them. Listeners may add, remove and dispatch while a
// dispatch runs: each running walk keeps its place in the live list as entries come and go, and skips
// the listeners added after it started. The lists of the first two types sit inside the dispatcher
// itself, found by the identity of the type's string; more types go to a side table. An ordinary dispatch
// allocates nothing and, on the main thread, takes no reference: it borrows the dispatcher and each
// listener's object (rt::detail::Borrow).
#include <memory>
#include <vector>

#include "kite/events/Event.h"
#include "kite/events/IEventDispatcher.h"
#include "kite/events/_EventDispatcher/DispatchIterator.h"

namespace kite::events {

class EventDispatcher : public rt::Object, public IEventDispatcher {
public:
    struct Walk_;
    // One type's listeners. A slot stays where it is while a walk runs over it, also when its last
    // listener goes meanwhile (it is released when the last walk ends).
    struct TypeSlot {
        rt::String type;
        _EventDispatcher::ListenerList list;
        uint32_t captures = 0;   // how many listeners of `list` are of the capture phase
        bool used = false;
        Walk_* walks = nullptr;  // the walks running over `list`, innermost first
        bool walking() const noexcept { return walks != nullptr; }
    };

    // Events dispatched here name `target` as their target when it is given (held weakly).
    explicit EventDispatcher(IEventDispatcher* target = nullptr);
    ~EventDispatcher() override;

    void addEventListener(const rt::String& type, const EventListener& listener, bool useCapture = false,
                          int32_t priority = 0, bool useWeakReference = false) override;
    bool dispatchEvent(Event& event) override;
    bool hasEventListener(const rt::String& type) const override;
    void removeEventListener(const rt::String& type, const EventListener& listener, bool useCapture = false) override;
    bool willTrigger(const rt::String& type) const override { return hasEventListener(type); }
    // The same with a function value as the listener, as calls by name pass it: values that are the
    // same function (rt::sameFunction) are one listener. They go through the virtual add and remove.
    // A value that is neither null nor a function throws TypeError.
    void addFunctionListener_(const rt::String& type, const rt::Dynamic& listener, bool useCapture = false,
                              int32_t priority = 0, bool useWeakReference = false);
    void removeFunctionListener_(const rt::String& type, const rt::Dynamic& listener, bool useCapture = false);
    rt::String toString() const override;

    // Runs this object's listeners of the event's type for its phase; returns whether the default
    // action was not prevented.
    virtual bool dispatchEvent_(Event& event);
    // The same for a dispatch along a path that keeps this object borrowed and holds an
    // Event::DispatchScope_ of the event until its objects are no longer kept (the scope settles the
    // current target): no frame of its own.
    // `living` names (by rt::WeakRef::identity_) a target the caller keeps alive, whose liveness the
    // dispatch then need not check; null for none.
    bool dispatchBorrowed_(Event& event, const void* living) {
        TypeSlot* slot = find_(event.type);
        if (!slot || slot->list.empty()) return true;
        return dispatchBorrowed_(event, *slot, living);
    }
    // The same on the main thread under a frame of the caller's that stands for the whole dispatch: a
    // lone listener's call makes no frame of its own but points `calls` at what it runs (its bound
    // object, or a lambda's state; rt::Callback::callIn_), and `calls` lets go of that after the call,
    // freeing it when its last reference went meanwhile.
    bool dispatchBorrowedIn_(Event& event, const void* living, rt::detail::Borrow& calls) {
        TypeSlot* slot = find_(event.type);
        if (!slot || slot->list.empty()) return true;
        if (!living || event.target.identity_() != living) pointTarget_(event);
        event.currentTarget.borrow_(this);
        const bool capture = event.eventPhase == 1;
        if (slot->list.size() == 1) [[likely]] {
            // Every other listener the list may hold after this call was added during it and is passed
            // by, so the slot is not read after the call.
            _EventDispatcher::Listener* l = slot->list[0].get();
            if (l->useCapture == capture) {
                Event::ListenerScope_ call(event, this);
                l->callback.callIn_(calls.object, event);
            }
            calls.letGo_(&rt::detail::kNothingBorrowed);
        } else if ((capture ? slot->captures : slot->list.size() - slot->captures) != 0) {
            walk_(event, *slot, capture);
        }
        return !event.isDefaultPrevented();
    }
    // Points the event at this object (or the target it names) unless it has a living target.
    void pointTarget_(Event& event) {
        if (event.target.identity_() && event.target.get_()) [[likely]]
            return;
        pointTargetSlow_(event);
    }
    // Counts every addition and removal of a listener on any dispatcher, so that a walk planned over
    // many dispatchers can tell whether its plan still stands (main thread).
    static inline uint64_t listenerChanges_ = 0;
    // Whether a capture-phase listener of the type is registered on any dispatcher (main thread): a
    // dispatch along a path without one has no capture phase to run.
    static bool anyCaptureListener_(const rt::String& type) {
        return captureListeners_ != 0 && captureListenerOf_(type);
    }
    // Whether a capture-phase listener of any type is registered on any dispatcher (main thread).
    static bool captureListenersAnywhere_() noexcept { return captureListeners_ != 0; }
    // Inserts before the first listener of a strictly lower priority; returns the position.
    static size_t addListenerByPriority_(_EventDispatcher::ListenerList& list, rt::Ref<_EventDispatcher::Listener> listener);
    void removeAllListeners_();

    // The listeners of a type, or null when it has none; and how many types have listeners.
    const TypeSlot* listeners_(const rt::String& type) const;
    size_t listenedTypes_() const noexcept;

    rt::WeakRef<rt::Object> targetDispatcher_;

    static void registerClass();

private:
    // The capture-phase listeners of every dispatcher: in all, and per type (a few types at most).
    struct CaptureCount_ {
        rt::String type;
        size_t count;
    };
    static inline size_t captureListeners_ = 0;
    static std::vector<CaptureCount_>& captureCounts_();
    static bool captureListenerOf_(const rt::String& type);
    static void countCaptures_(const rt::String& type, size_t added, size_t removed);
    static rt::Ref<_EventDispatcher::Listener> newListener_(const EventListener& callback, bool useCapture,
                                                            int32_t priority);
    // Finds a type by the identity of its string (the same type constant on both sides, or the same
    // short text in place), else by its text.
    TypeSlot* find_(const rt::String& type) const {
        rt::String::Word id = type.identity();
        auto* self = const_cast<EventDispatcher*>(this);
        if (slots_[0].used && slots_[0].type.identity() == id) return &self->slots_[0];
        if (slots_[1].used && slots_[1].type.identity() == id) return &self->slots_[1];
        return findMore_(type);
    }
    TypeSlot* findMore_(const rt::String& type) const;
    bool dispatchBorrowed_(Event& event, TypeSlot& slot, const void* living);
    void pointTargetSlow_(Event& event);
    TypeSlot* findByText_(const rt::String& type) const;
    TypeSlot& addSlot_(const rt::String& type);
    // The removal of list position i, with every walk of the type kept in step.
    static void removeAt_(TypeSlot& slot, size_t i);
    // Drops listeners whose object is gone, through the same removal.
    static void dropDead_(TypeSlot& slot);
    // Gives back a slot without listeners once no walk runs over it.
    void releaseSlot_(TypeSlot& slot);
    // Calls the slot's listeners of the phase that were there when the walk started.
    void walk_(Event& event, TypeSlot& slot, bool capture);
    // The same for a slot of one listener.
    inline void callOnly_(Event& event, TypeSlot& slot, bool capture, bool onMain);
    struct WalkScope_;

    TypeSlot slots_[2];
    // The slots of further types; null while two suffice.
    std::unique_ptr<std::vector<std::unique_ptr<TypeSlot>>> moreSlots_;
    // Counts additions, so that a walk knows the listeners added after it started.
    uint64_t additions_ = 0;
};

}  // namespace kite::events
