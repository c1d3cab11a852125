#include "kite/events/EventDispatcher.h"

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "kite/events/Event.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

using _EventDispatcher::DispatchIterator;
using _EventDispatcher::Listener;
using _EventDispatcher::ListenerList;

EventDispatcher::EventDispatcher(IEventDispatcher* target) {
    if (auto* o = dynamic_cast<rt::Object*>(target)) targetDispatcher_ = rt::WeakRef<rt::Object>(o);
}

uint64_t EventDispatcher::typeHash_(std::string_view type) noexcept {
    // Type names are short: the length and the first and last (up to) eight bytes, mixed. Only a
    // filter before the full comparison, so a collision costs a comparison, never a wrong match.
    const size_t n = type.size();
    const char* p = type.data();
    uint64_t a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x, b = y;
    } else if (n > 0) {
        a = static_cast<uint8_t>(p[0]) | static_cast<uint64_t>(static_cast<uint8_t>(p[n / 2])) << 8 |
            static_cast<uint64_t>(static_cast<uint8_t>(p[n - 1])) << 16;
    }
    uint64_t h = (a ^ n) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ b) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

EventDispatcher::TypeEntry* EventDispatcher::find_(const rt::String& type) const {
    if (!eventMap_) return nullptr;
    const char* text = type.view().data();
    for (const rt::Ref<TypeEntry>& e : *eventMap_)
        if (e->type.view().data() == text) return e.get();
    if (!text) return nullptr;  // null matched null above, by address
    // Type names are short and few per object: the length filters, a comparison decides.
    const size_t n = type.view().size();
    for (const rt::Ref<TypeEntry>& e : *eventMap_) {
        if (e->type.view().size() == n && e->type == type) {
            // The same text in another string: the entry takes this one, so that the next lookup with
            // it (an event dispatched again, a type constant) matches by address.
            e->type = type;
            return e.get();
        }
    }
    return nullptr;
}

void EventDispatcher::addEventListener(const rt::String& type, const EventListener& listener, bool useCapture,
                                       int32_t priority, bool) {
    if (!listener) return;
    if (!eventMap_) eventMap_ = std::make_unique<EventMap>();
    TypeEntry* entry = find_(type);
    if (!entry) {
        auto e = rt::make<TypeEntry>();
        e->type = type;
        e->hash = typeHash_(type.view());
        e->list.push_back(newListener_(listener, useCapture, priority));
        e->iterators.push_back(rt::make<DispatchIterator>(&e->list));
        eventMap_->push_back(std::move(e));
        return;
    }
    dropDead_(*entry);
    for (const rt::Ref<Listener>& l : entry->list)
        if (l->match(listener, useCapture)) return;
    // Running dispatches walk on over their own copy, which the new listener does not enter.
    for (const auto& c : entry->iterators)
        if (c->active) c->copy();
    addListenerByPriority_(entry->list, newListener_(listener, useCapture, priority));
}

rt::Ref<Listener> EventDispatcher::newListener_(const EventListener& callback, bool useCapture, int32_t priority) {
    auto l = rt::make<Listener>(callback, useCapture, priority);
    l->function_ = _internal::FunctionListener::adding(callback);
    return l;
}

void EventDispatcher::addFunctionListener_(const rt::String& type, const rt::Dynamic& listener, bool useCapture,
                                           int32_t priority, bool useWeakReference) {
    rt::Ref<_internal::FunctionListener> f = _internal::FunctionListener::of(listener, true);
    if (!f) return;
    _internal::FunctionListener::AddScope scope(f.get());
    addEventListener(type, f->callback, useCapture, priority, useWeakReference);
}

void EventDispatcher::removeFunctionListener_(const rt::String& type, const rt::Dynamic& listener, bool useCapture) {
    // No living FunctionListener of the function: it is registered nowhere.
    rt::Ref<_internal::FunctionListener> f = _internal::FunctionListener::of(listener, false);
    if (f) removeEventListener(type, f->callback, useCapture);
}

void EventDispatcher::addListenerByPriority_(ListenerList& list, rt::Ref<Listener> listener) {
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const rt::Ref<Listener>& l) { return l->priority < listener->priority; });
    list.insert(at, std::move(listener));
}

void EventDispatcher::removeAt_(TypeEntry& entry, size_t i) {
    const Listener* l = entry.list[i].get();
    bool walking = false;
    for (const auto& c : entry.iterators) {
        walking = walking || c->active;
        c->remove(l, static_cast<int32_t>(i));
    }
    if (walking) entry.removed.push_back(entry.list[i]);
    entry.list.erase(entry.list.begin() + static_cast<std::ptrdiff_t>(i));
}

void EventDispatcher::dropDead_(TypeEntry& entry) {
    for (size_t i = 0; i < entry.list.size();) {
        if (entry.list[i]->callback.expired()) removeAt_(entry, i);
        else ++i;
    }
}

void EventDispatcher::eraseEntry_(const TypeEntry* entry) {
    auto& m = *eventMap_;
    m.erase(std::find_if(m.begin(), m.end(), [&](const rt::Ref<TypeEntry>& e) { return e.get() == entry; }));
    if (m.empty()) eventMap_.reset();
}

void EventDispatcher::removeEventListener(const rt::String& type, const EventListener& listener, bool useCapture) {
    if (!eventMap_ || !listener) return;
    TypeEntry* entry = find_(type);
    if (!entry) return;
    dropDead_(*entry);
    for (size_t i = 0; i < entry->list.size(); ++i) {
        if (entry->list[i]->match(listener, useCapture)) {
            removeAt_(*entry, i);
            break;
        }
    }
    if (entry->list.empty()) eraseEntry_(entry);
}

bool EventDispatcher::hasEventListener(const rt::String& type) const { return find_(type) != nullptr; }

void EventDispatcher::removeAllListeners_() { eventMap_.reset(); }

namespace {

// Points a weak reference at an object, leaving it alone when it already names that object.
void pointAt(rt::WeakRef<rt::Object>& ref, const rt::WeakRef<rt::Object>& to) {
    if (ref.identity_() != to.identity_()) ref = to;
}
void pointAt(rt::WeakRef<rt::Object>& ref, rt::Object* to) {
    if (ref.identity_() != to->weakBlock_()) ref = rt::WeakRef<rt::Object>(to);
}

}  // namespace

bool EventDispatcher::dispatchEvent(Event& event) {
    if (targetDispatcher_.identity_()) pointAt(event.target, targetDispatcher_);
    else pointAt(event.target, this);
    return dispatchEvent_(event);
}

namespace {

// Ends a walk however it ends, a listener's exception included: cursor 0 stops and goes back to the
// live list; a nested cursor leaves the type's cursors. The exception itself passes on unchanged.
struct WalkGuard {
    EventDispatcher::TypeEntry& entry;
    DispatchIterator* cursor;
    ~WalkGuard() {
        cursor->stop();
        auto& cs = entry.iterators;
        if (!cs.empty() && cs[0].get() == cursor) {
            cursor->reset(&entry.list);
        } else {
            for (size_t i = cs.size(); i-- > 1;) {
                if (cs[i].get() == cursor) {
                    cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        bool walking = false;
        for (const auto& c : cs) walking = walking || c->active;
        if (!walking && !entry.removed.empty()) entry.removed.clear();
    }
};

// Ends one object's turn in a dispatch. A turn that ends by an exception turns the borrowed current
// target into a weak reference while its object is still borrowed, as the outer frames that would
// settle it unwind meanwhile.
struct TurnGuard {
    Event& event;
    rt::Object* at;
    bool done = false;
    ~TurnGuard() {
        if (!done && event.currentTarget.borrows_(at)) event.currentTarget.settle_();
    }
};

}  // namespace

bool EventDispatcher::dispatchEvent_(Event& event) {
    TypeEntry* entry = find_(event.type);
    if (!entry) return true;
    const bool capture = event.eventPhase == 1;
    // No listener of this phase (a bubbling listener passed in the capture phase, say): the event is
    // pointed here as the walk would point it, and nothing runs. Any listener might run otherwise, so
    // the walk below takes over at the first one that matches.
    bool matching = false;
    for (const rt::Ref<Listener>& l : entry->list) {
        if (l->useCapture == capture) {
            matching = true;
            break;
        }
    }
    if (!matching) {
        if (!event.target.identity_() || (!event.target.get_() && event.target.identity_() != weakBlock_())) {
            if (targetDispatcher_.identity_()) event.target = targetDispatcher_;
            else event.target = rt::WeakRef<rt::Object>(this);
        }
        event.currentTarget.borrow_(this);
        // Outside any dispatch scope the borrow would outlive this call: it settles at once.
        if (event.dispatchDepth_ == 0) event.currentTarget.settle_();
        return !event.isDefaultPrevented();
    }
    const bool onMain = rt::detail::onMainThread();
    // A listener may drop this dispatcher, or remove the type's last listener: both stay until the walk
    // is over. The event's current target borrows this dispatcher meanwhile.
    rt::detail::Borrow keepThis(this);
    rt::detail::Borrow keep(entry);
    if (!event.target.identity_() || (!event.target.get_() && event.target.identity_() != weakBlock_())) {
        if (targetDispatcher_.identity_()) event.target = targetDispatcher_;
        else event.target = rt::WeakRef<rt::Object>(this);
    }
    Event::DispatchScope_ scope(event);
    event.currentTarget.borrow_(this);
    TurnGuard turn{event, this};

    rt::Ref<DispatchIterator> nested;
    DispatchIterator* cursor = entry->iterators[0].get();
    if (cursor->active) {  // a dispatch of this type on this object is running further out
        nested = rt::make<DispatchIterator>(&entry->list);
        entry->iterators.push_back(nested);
        cursor = nested.get();
    }
    WalkGuard guard{*entry, cursor};
    cursor->start();
    while (cursor->hasNext()) {
        // No reference is taken: a listener removed meanwhile waits in entry->removed. A bound
        // listener whose object is gone does nothing when called.
        Listener* l = cursor->nextListener_();
        if (!l || l->useCapture != capture) continue;
        {
            Event::ListenerScope_ call(event, this);
            if (onMain) [[likely]] l->callback.callOnMain_(rt::detail::onMain, event);
            else l->callback.call_(event);
        }
        if (event.isCanceledNow_) break;
    }
    turn.done = true;
    return !event.isDefaultPrevented();
}

rt::String EventDispatcher::toString() const {
    const rt::ClassInfo* cls = classInfo_();
    std::string name;
    if (cls) {
        name = cls->shortName().str();
    } else {  // a class that registered no name: its C++ name
        int status = 0;
        char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
        name = d ? d : typeid(*this).name();
        std::free(d);
        size_t sep = name.rfind("::");
        if (sep != std::string::npos) name.erase(0, sep + 2);
    }
    return rt::String(std::string_view("[object " + name + "]"));
}

void EventDispatcher::registerClass() {
    rt::ClassBuilder<IEventDispatcher>("kite.events.IEventDispatcher").interface();
    rt::ClassBuilder<EventDispatcher>("kite.events.EventDispatcher")
        .constructor<IEventDispatcher*>()
        .method("__removeAllListeners", &EventDispatcher::removeAllListeners_)
        .method("hasEventListener", &EventDispatcher::hasEventListener)
        .method("willTrigger", &EventDispatcher::willTrigger)
        .method("toString", &EventDispatcher::toString)
        // By name a listener is a function value; code passes typed callbacks.
        .method("addEventListener", &EventDispatcher::addFunctionListener_, rt::wrapInts)
        .method("removeEventListener", &EventDispatcher::removeFunctionListener_)
        // By name a missing event dispatches nothing and reports true.
        .method("dispatchEvent", [](EventDispatcher& self, const rt::Ref<Event>& e) { return e ? self.dispatchEvent(*e) : true; })
        .method("__dispatchEvent", [](EventDispatcher& self, const rt::Ref<Event>& e) { return e ? self.dispatchEvent_(*e) : true; })
        // By name a list is an array of listener records, ordered by the same rule.
        .staticMethod("__addListenerByPriority", [](rt::Array* list, const rt::Ref<Listener>& l) {
            if (!list || !l) return;
            auto at = std::find_if(list->items.begin(), list->items.end(), [&](const rt::Dynamic& d) {
                rt::Ref<Listener> other = d.as<Listener>();
                return other && other->priority < l->priority;
            });
            list->items.insert(at, rt::Dynamic(l));
        });
    rt::Registry::addResetHook(_internal::FunctionListener::reset_);
    _EventDispatcher::Listener::registerClass();
    _EventDispatcher::DispatchIterator::registerClass();
}

}  // namespace kite::events
