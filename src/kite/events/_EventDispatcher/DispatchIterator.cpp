#include "kite/events/_EventDispatcher/DispatchIterator.h"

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
}

void Listener::registerClass() {
    rt::ClassBuilder<Listener>("kite.events._EventDispatcher.Listener")
        .field("priority", &Listener::priority)
        .field("useCapture", &Listener::useCapture);
}

}  // namespace kite::events::_EventDispatcher
