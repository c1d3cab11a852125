#include "kite/events/EventDispatcher.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "kite/events/Event.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::events {

using _EventDispatcher::Listener;
using _EventDispatcher::ListenerList;

EventDispatcher::EventDispatcher(IEventDispatcher* target) {
    if (auto* o = dynamic_cast<rt::Object*>(target)) targetDispatcher_ = rt::WeakRef<rt::Object>(o);
}

EventDispatcher::~EventDispatcher() {
    for (TypeSlot& s : slots_)
        if (s.captures) countCaptures_(s.type, 0, s.captures);
    if (moreSlots_)
        for (const auto& s : *moreSlots_)
            if (s->captures) countCaptures_(s->type, 0, s->captures);
}

std::vector<EventDispatcher::CaptureCount_>& EventDispatcher::captureCounts_() {
    static auto* counts = new std::vector<CaptureCount_>;  // never destroyed: dispatchers may outlive statics
    return *counts;
}

bool EventDispatcher::captureListenerOf_(const rt::String& type) {
    for (const CaptureCount_& c : captureCounts_())
        if (c.type.identity() == type.identity() || c.type == type) return true;
    return false;
}

void EventDispatcher::countCaptures_(const rt::String& type, size_t added, size_t removed) {
    captureListeners_ = captureListeners_ + added - removed;
    auto& counts = captureCounts_();
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i].type != type) continue;
        counts[i].count = counts[i].count + added - removed;
        if (counts[i].count == 0) counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    if (added > removed) counts.push_back({type, added - removed});
}

EventDispatcher::TypeSlot* EventDispatcher::findMore_(const rt::String& type) const {
    rt::String::Word id = type.identity();
    if (!moreSlots_ && !slots_[0].used && !slots_[1].used) return nullptr;  // no listener of any type
    if (moreSlots_) {
        for (const auto& s : *moreSlots_)
            if (s->type.identity() == id) return s.get();
    }
    return type.isNull() ? nullptr : findByText_(type);  // null matched null above, by identity
}

EventDispatcher::TypeSlot* EventDispatcher::findByText_(const rt::String& type) const {
    // Type names are short and few per object: the length filters, a comparison decides. The same
    // text in another string: the slot takes this one, so that the next lookup with it (an event
    // dispatched again, a type constant) matches by identity.
    const size_t n = type.view().size();
    auto take = [&](TypeSlot& s) {
        if (s.type.isNull() || s.type.view().size() != n || s.type != type) return false;
        s.type = type;
        return true;
    };
    auto* self = const_cast<EventDispatcher*>(this);
    for (TypeSlot& s : self->slots_)
        if (s.used && take(s)) return &s;
    if (moreSlots_) {
        for (const auto& s : *moreSlots_)
            if (take(*s)) return s.get();
    }
    return nullptr;
}

EventDispatcher::TypeSlot& EventDispatcher::addSlot_(const rt::String& type) {
    TypeSlot* slot = nullptr;
    for (TypeSlot& s : slots_) {
        if (!s.used) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        if (!moreSlots_) moreSlots_ = std::make_unique<std::vector<std::unique_ptr<TypeSlot>>>();
        moreSlots_->push_back(std::make_unique<TypeSlot>());
        slot = moreSlots_->back().get();
    }
    slot->type = type;
    slot->used = true;
    return *slot;
}

void EventDispatcher::releaseSlot_(TypeSlot& slot) {
    if (!slot.list.empty() || slot.walking()) return;
    for (TypeSlot& s : slots_) {
        if (&s == &slot) {
            s.type = rt::String();
            s.captures = 0;
            s.used = false;
            return;
        }
    }
    auto& more = *moreSlots_;
    for (size_t i = 0; i < more.size(); ++i) {
        if (more[i].get() == &slot) {
            more.erase(more.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (more.empty()) moreSlots_.reset();
}

const EventDispatcher::TypeSlot* EventDispatcher::listeners_(const rt::String& type) const {
    const TypeSlot* slot = find_(type);
    return slot && !slot->list.empty() ? slot : nullptr;
}

size_t EventDispatcher::listenedTypes_() const noexcept {
    size_t n = 0;
    for (const TypeSlot& s : slots_) n += s.used && !s.list.empty();
    if (moreSlots_)
        for (const auto& s : *moreSlots_) n += !s->list.empty();
    return n;
}

// One running walk over a type's listeners, on the stack of the dispatch that runs it. `next` is the
// position in the live list of the listener called next; the list's changes keep it in step.
struct EventDispatcher::Walk_ {
    size_t next = 0;
    uint64_t startedAt;  // listeners added later than this are passed by
    Walk_* outer;
};

void EventDispatcher::addEventListener(const rt::String& type, const EventListener& listener, bool useCapture,
                                       int32_t priority, bool) {
    if (!listener) return;
    TypeSlot* slot = find_(type);
    if (!slot) {
        slot = &addSlot_(type);
    } else {
        dropDead_(*slot);
        for (const rt::Ref<Listener>& l : slot->list)
            if (l->match(listener, useCapture)) return;
    }
    rt::Ref<Listener> l = newListener_(listener, useCapture, priority);
    l->addedAt_ = ++additions_;
    const size_t at = addListenerByPriority_(slot->list, std::move(l));
    ++listenerChanges_;
    slot->captures += useCapture;
    if (useCapture) countCaptures_(slot->type, 1, 0);
    for (Walk_* w = slot->walks; w; w = w->outer)
        if (at < w->next) ++w->next;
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

size_t EventDispatcher::addListenerByPriority_(ListenerList& list, rt::Ref<Listener> listener) {
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const rt::Ref<Listener>& l) { return l->priority < listener->priority; });
    return static_cast<size_t>(list.insert(at, std::move(listener)) - list.begin());
}

void EventDispatcher::removeAt_(TypeSlot& slot, size_t i) {
    ++listenerChanges_;
    if (slot.list[i]->useCapture) {
        --slot.captures;
        countCaptures_(slot.type, 0, 1);
    }
    for (Walk_* w = slot.walks; w; w = w->outer)
        if (i < w->next) --w->next;
    // The listener may be running: its call borrows what it runs, so it may go now.
    slot.list.erase(slot.list.begin() + static_cast<std::ptrdiff_t>(i));
}

void EventDispatcher::dropDead_(TypeSlot& slot) {
    for (size_t i = 0; i < slot.list.size();) {
        if (slot.list[i]->callback.expired()) removeAt_(slot, i);
        else ++i;
    }
}

void EventDispatcher::removeEventListener(const rt::String& type, const EventListener& listener, bool useCapture) {
    if (!listener) return;
    TypeSlot* slot = find_(type);
    if (!slot) return;
    dropDead_(*slot);
    for (size_t i = 0; i < slot->list.size(); ++i) {
        if (slot->list[i]->match(listener, useCapture)) {
            removeAt_(*slot, i);
            break;
        }
    }
    releaseSlot_(*slot);
}

bool EventDispatcher::hasEventListener(const rt::String& type) const { return listeners_(type) != nullptr; }

void EventDispatcher::removeAllListeners_() {
    // Slots that walks run over stay, emptied, until the walks end; the lists go as a whole.
    ++listenerChanges_;
    auto clear = [](TypeSlot& s) {
        ListenerList gone;
        gone.swap(s.list);
        if (s.captures) countCaptures_(s.type, 0, s.captures);
        s.captures = 0;
        for (Walk_* w = s.walks; w; w = w->outer) w->next = 0;
        return gone;  // freed by the caller once every slot is consistent
    };
    std::vector<ListenerList> gone;
    for (TypeSlot& s : slots_)
        if (s.used) gone.push_back(clear(s));
    if (moreSlots_)
        for (const auto& s : *moreSlots_) gone.push_back(clear(*s));
    for (TypeSlot& s : slots_)
        if (s.used) releaseSlot_(s);
    while (moreSlots_) {
        auto& more = *moreSlots_;
        size_t i = 0;
        while (i < more.size() && more[i]->walking()) ++i;
        if (i == more.size()) break;
        releaseSlot_(*more[i]);
    }
}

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

// Enters a walk into its slot and takes it out however the dispatch ends, a listener's exception
// included (which passes on unchanged). The slot goes when its last listener went during the walk.
struct EventDispatcher::WalkScope_ {
    WalkScope_(EventDispatcher& d, TypeSlot& s) noexcept : dispatcher(d), slot(s) {
        walk.startedAt = d.additions_;
        walk.outer = s.walks;
        s.walks = &walk;
    }
    ~WalkScope_() {
        slot.walks = walk.outer;
        if (slot.list.empty()) dispatcher.releaseSlot_(slot);
    }
    WalkScope_(const WalkScope_&) = delete;
    WalkScope_& operator=(const WalkScope_&) = delete;
    EventDispatcher& dispatcher;
    TypeSlot& slot;
    Walk_ walk;
};

namespace {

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

void EventDispatcher::pointTargetSlow_(Event& event) {
    if (!event.target.identity_() || (!event.target.get_() && event.target.identity_() != weakBlock_())) {
        if (targetDispatcher_.identity_()) event.target = targetDispatcher_;
        else event.target = rt::WeakRef<rt::Object>(this);
    }
}

void EventDispatcher::walk_(Event& event, TypeSlot& slot, bool capture) {
    const bool onMain = rt::detail::onMainThread();
    if (slot.list.size() == 1) {
        callOnly_(event, slot, capture, onMain);
        return;
    }
    WalkScope_ walking(*this, slot);
    Walk_& walk = walking.walk;
    ListenerList& list = slot.list;
    while (walk.next < list.size()) {
        // No reference is taken: the call borrows what it runs. A bound listener whose object is gone
        // does nothing when called.
        Listener* l = list[walk.next++].get();
        if (l->useCapture != capture || l->addedAt_ > walk.startedAt) continue;
        {
            Event::ListenerScope_ call(event, this);
            if (onMain) [[likely]] l->callback.callOnMain_(rt::detail::onMain, event);
            else l->callback.call_(event);
        }
        if (event.isCanceledNow_) break;
    }
}

void EventDispatcher::callOnly_(Event& event, TypeSlot& slot, bool capture, bool onMain) {
    // Every other listener the list may hold after this call was added during it and is passed by, so
    // no walk is kept and the slot is not read after the call.
    Listener* l = slot.list[0].get();
    if (l->useCapture != capture) return;
    Event::ListenerScope_ call(event, this);
    if (onMain) [[likely]] l->callback.callOnMain_(rt::detail::onMain, event);
    else l->callback.call_(event);
}

bool EventDispatcher::dispatchEvent_(Event& event) {
    TypeSlot* slot = find_(event.type);
    if (!slot || slot->list.empty()) return true;
    const bool capture = event.eventPhase == 1;
    // No listener of this phase (a bubbling listener passed in the capture phase, say): the event is
    // pointed here as the walk would point it, and nothing runs.
    const size_t matching = capture ? slot->captures : slot->list.size() - slot->captures;
    if (matching == 0) {
        pointTarget_(event);
        event.currentTarget.borrow_(this);
        // Outside any dispatch scope the borrow would outlive this call: it settles at once.
        if (event.dispatchDepth_ == 0) event.currentTarget.settle_();
        return !event.isDefaultPrevented();
    }
    // A listener may drop this dispatcher, and with it the slot: both stay until the walk is over. The
    // event's current target borrows this dispatcher meanwhile.
    rt::detail::Borrow keepThis(this);
    pointTarget_(event);
    Event::DispatchScope_ scope(event);
    event.currentTarget.borrow_(this);
    TurnGuard turn{event, this};
    walk_(event, *slot, capture);
    turn.done = true;
    return !event.isDefaultPrevented();
}

bool EventDispatcher::dispatchBorrowed_(Event& event, TypeSlot& slot, const void* living) {
    const bool capture = event.eventPhase == 1;
    if (!living || event.target.identity_() != living) pointTarget_(event);
    event.currentTarget.borrow_(this);
    const size_t n = slot.list.size();
    if ((capture ? slot.captures : n - slot.captures) == 0) return !event.isDefaultPrevented();
    if (n == 1) callOnly_(event, slot, capture, rt::detail::onMainThread());
    else walk_(event, slot, capture);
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
