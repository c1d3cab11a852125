#include "kite/events/_EventDispatcher/DispatchIterator.h"

#include "kite/events/Event.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::events::_EventDispatcher {

void DispatchIterator::copy() {
    if (isCopy) return;
    copy_ = *list_;
    list_ = &copy_;
    isCopy = true;
}

void DispatchIterator::remove(const Listener* listener, int32_t listIndex) {
    if (!active) return;
    if (!isCopy) {
        // The live list shrinks by itself; only a removal behind the cursor shifts what comes next.
        if (listIndex < index) --index;
        return;
    }
    // A copy still holds the removed listener: take it out when its turn has not come yet.
    for (size_t i = static_cast<size_t>(index < 0 ? 0 : index); i < copy_.size(); ++i) {
        if (copy_[i].get() == listener) {
            copy_.erase(copy_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void DispatchIterator::reset(ListenerList* list) {
    list_ = list;
    copy_.clear();
    isCopy = false;
    index = 0;
}

void DispatchIterator::registerClass() {
    rt::ClassBuilder<DispatchIterator>("kite.events._EventDispatcher.DispatchIterator")
        .field("active", &DispatchIterator::active)
        .field("index", &DispatchIterator::index)
        .field("isCopy", &DispatchIterator::isCopy)
        .method("start", &DispatchIterator::start)
        .method("stop", &DispatchIterator::stop)
        .method("next", &DispatchIterator::next)
        .method("copy", &DispatchIterator::copy)
        .method("hasNext", &DispatchIterator::hasNext)
        .method("remove", &DispatchIterator::remove)
        // The walked list (the live one or the cursor's copy), as an array of the listener records.
        .property("list", &DispatchIterator::list, rt::listed);
}

void Listener::registerClass() {
    using _internal::FunctionListener;
    // By name the callback is a function value: the one it was made from, or a function calling a
    // callback that code registered.
    rt::ClassBuilder<Listener>("kite.events._EventDispatcher.Listener")
        .factory([](const rt::Dynamic& fn, bool useCapture, int32_t priority) {
            rt::Ref<FunctionListener> f = FunctionListener::of(fn, true);
            auto l = rt::make<Listener>(f ? f->callback : EventListener(), useCapture, priority);
            l->function_ = f;
            return l;
        })
        .property("callback", [](Listener& l) {
            if (l.function_) return l.function_->function;
            if (!l.callback) return rt::Dynamic();
            EventListener cb = l.callback;
            return rt::Dynamic(rt::make<rt::Function>([cb](rt::Args a) {
                if (rt::Ref<Event> e = rt::arg(a, 0).as<Event>()) cb(*e);
                return rt::Dynamic();
            }));
        }, rt::listed)
        .field("priority", &Listener::priority)
        .field("useCapture", &Listener::useCapture)
        .method("match", [](Listener& l, const rt::Dynamic& fn, bool useCapture) {
            return l.function_ && rt::sameFunction(l.function_->function, fn) && l.useCapture == useCapture;
        });
}

}  // namespace kite::events::_EventDispatcher
