#pragma once
// Per event type, an ordered list of listeners (highest priority first, equal priorities in the order
// of adding) and the delivery of events to them. Listeners may add, remove and dispatch while a
// dispatch runs: each type's cursors keep every walk correct. An ordinary dispatch allocates nothing and,
// on the main thread, takes no reference: it borrows the type's entry and each listener's object
// (rt::detail::Borrow).
#include <memory>
#include <vector>

#include "kite/events/IEventDispatcher.h"
#include "kite/events/_EventDispatcher/DispatchIterator.h"

namespace kite::events {

class EventDispatcher : public rt::Object, public IEventDispatcher {
public:
    // One type's listeners and the cursors over them (cursor 0 is the reusable one); kept alive by a
    // running dispatch even when the type's last listener goes meanwhile.
    struct TypeEntry : rt::Object {
        rt::String type;
        uint64_t hash = 0;  // typeHash_(type)
        _EventDispatcher::ListenerList list;
        std::vector<rt::Ref<_EventDispatcher::DispatchIterator>> iterators;
        // Listeners removed while a dispatch of the type runs, kept until it ends: the walk then
        // needs no reference of its own to the listener it calls.
        _EventDispatcher::ListenerList removed;
    };
    using EventMap = std::vector<rt::Ref<TypeEntry>>;

    // Events dispatched here name `target` as their target when it is given (held weakly).
    explicit EventDispatcher(IEventDispatcher* target = nullptr);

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
    static void addListenerByPriority_(_EventDispatcher::ListenerList& list, rt::Ref<_EventDispatcher::Listener> listener);
    void removeAllListeners_();

    // The listeners by type, with their cursors; null when there are none.
    std::unique_ptr<EventMap> eventMap_;
    rt::WeakRef<rt::Object> targetDispatcher_;

    static void registerClass();

private:
    static rt::Ref<_EventDispatcher::Listener> newListener_(const EventListener& callback, bool useCapture,
                                                            int32_t priority);
    // Finds a type by the address of its text (the same type constant on both sides), else by its text.
    TypeEntry* find_(const rt::String& type) const;
    static uint64_t typeHash_(std::string_view type) noexcept;
    // The removal of list position i, with every cursor of the type kept consistent.
    static void removeAt_(TypeEntry& entry, size_t i);
    // Drops listeners whose object is gone, through the same removal.
    static void dropDead_(TypeEntry& entry);
    void eraseEntry_(const TypeEntry* entry);
};

}  // namespace kite::events
