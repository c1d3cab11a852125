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
    rt::ClassBuilder<DispatchIterator> b("kite.events._EventDispatcher.DispatchIterator");
    b.field("active", &DispatchIterator::active)
        .field("index", &DispatchIterator::index)
        .field("isCopy", &DispatchIterator::isCopy)
        .method("start", &DispatchIterator::start)
        .method("stop", &DispatchIterator::stop)
        .method("next", &DispatchIterator::next)
        .method("copy", &DispatchIterator::copy);
    b.method("hasNext", &DispatchIterator::hasNext);
    // The walked list (the live one or the cursor's copy), as an array of the listener records.
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("list"),
        [](rt::Object& o) {
            auto out = rt::make<rt::Array>();
            for (const auto& l : static_cast<DispatchIterator&>(o).list()) out->push(rt::Dynamic(l));
            return rt::Dynamic(out);
        },
        {}, true});
    b.method("remove", [](rt::Object& o, rt::Args a) {
        static_cast<DispatchIterator&>(o).remove(rt::arg(a, 0).as<Listener>().get(), rt::arg(a, 1).toInt());
        return rt::Dynamic();
    });
}

void Listener::registerClass() {
    using _internal::FunctionListener;
    rt::ClassBuilder<Listener> b("kite.events._EventDispatcher.Listener");
    // By name the callback is a function value: the one it was made from, or a function calling a
    // callback that code registered.
    b.factory([](rt::Args a) -> rt::Ref<rt::Object> {
        rt::Ref<FunctionListener> f = FunctionListener::of(rt::arg(a, 0), true);
        auto l = rt::make<Listener>(f ? f->callback : EventListener(), rt::arg(a, 1).toBool(), rt::arg(a, 2).toInt());
        l->function_ = f;
        return l;
    });
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("callback"),
        [](rt::Object& o) {
            auto& l = static_cast<Listener&>(o);
            if (l.function_) return l.function_->function;
            if (!l.callback) return rt::Dynamic();
            EventListener cb = l.callback;
            return rt::Dynamic(rt::make<rt::Function>([cb](rt::Args a) {
                if (rt::Ref<Event> e = rt::arg(a, 0).as<Event>()) cb(*e);
                return rt::Dynamic();
            }));
        },
        {}, true});
    b.field("priority", &Listener::priority).field("useCapture", &Listener::useCapture);
    b.method("match", [](rt::Object& o, rt::Args a) {
        auto& l = static_cast<Listener&>(o);
        return rt::Dynamic(l.function_ && rt::sameFunction(l.function_->function, rt::arg(a, 0)) &&
                           l.useCapture == rt::arg(a, 1).toBool());
    });
}

}  // namespace kite::events::_EventDispatcher
