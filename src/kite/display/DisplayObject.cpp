#include "kite/display/DisplayObject.h"

#include "kite/utils/_internal/Lib.h"

#include <algorithm>

#include "runtime/ClassBuilder.h"

namespace kite::display {

void DisplayObject::addEventListener(const rt::String& type, Listener listener) {
    listeners_.push_back({type, std::move(listener)});
}

void DisplayObject::removeEventListener(const rt::String& type, const Listener& listener) {
    for (size_t i = listeners_.size(); i-- > 0;)
        if (listeners_[i].type == type && listeners_[i].listener == listener)
            listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
}

bool DisplayObject::dispatchEvent(const rt::Ref<events::Event>& event) {
    rt::Ref<DisplayObject> keep(this);
    // Listeners may add or remove listeners: walk a copy of the matching entries.
    std::vector<Listener> calls;
    for (const Entry& e : listeners_)
        if (e.type == event->type) calls.push_back(e.listener);
    for (const Listener& l : calls)
        if (!l.expired()) l(event);
    return !event->isDefaultPrevented();
}

DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_) c->parent = nullptr;
}

rt::Ref<DisplayObject> DisplayObjectContainer::addChild(const rt::Ref<DisplayObject>& child) {
    if (!child) return child;
    if (child->parent) child->parent->removeChild(child);
    children_.push_back(child);
    child->parent = this;
    return child;
}

rt::Ref<DisplayObject> DisplayObjectContainer::removeChild(const rt::Ref<DisplayObject>& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return child;
    rt::Ref<DisplayObject> keep = child;
    children_.erase(it);
    keep->parent = nullptr;
    return keep;
}

rt::Ref<DisplayObject> DisplayObjectContainer::getChildAt(int32_t index) const {
    if (index < 0 || index >= get_numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

rt::Ref<MovieClip> rootClip() { return rt::cast<MovieClip>(utils::_internal::Lib::current); }

void MovieClip::registerClass() {
    utils::_internal::Lib::createMovieClip_ = [] { return rt::Ref<rt::Object>(rt::make<MovieClip>()); };
    rt::ClassBuilder<DisplayObject>("kite.display.DisplayObject");
    rt::ClassBuilder<DisplayObjectContainer>("kite.display.DisplayObjectContainer",
                                             rt::Registry::classOf<DisplayObject>());
    rt::ClassBuilder<MovieClip>("kite.display.MovieClip", rt::Registry::classOf<DisplayObjectContainer>())
        .constructor<>();
}

}  // namespace kite::display
