#pragma once
// A cursor over one type's listener list that stays correct while listeners are added and removed
// during the dispatch that walks it, and during dispatches nested inside it.
#include <vector>

#include "kite/events/_EventDispatcher/Listener.h"

namespace kite::events::_EventDispatcher {

using ListenerList = std::vector<rt::Ref<Listener>>;

class DispatchIterator : public rt::Object {
public:
    explicit DispatchIterator(ListenerList* list) : list_(list) {}

    bool active = false;
    int32_t index = 0;
    bool isCopy = false;

    const ListenerList& list() const { return *list_; }

    void start() { active = true; }
    void stop() { active = false; }
    bool hasNext() const { return index < static_cast<int32_t>(list_->size()); }
    // The listener at index (null past the end), and one step on.
    rt::Ref<Listener> next() {
        int32_t i = index++;
        return i >= 0 && i < static_cast<int32_t>(list_->size()) ? (*list_)[i] : nullptr;
    }
    Listener* nextListener_() {
        int32_t i = index++;
        return i >= 0 && i < static_cast<int32_t>(list_->size()) ? (*list_)[i].get() : nullptr;
    }
    // Moves a running cursor to a private copy, which a listener added meanwhile does not enter.
    void copy();
    // Keeps the cursor consistent with the removal of `listener` at listIndex of the live list.
    void remove(const Listener* listener, int32_t listIndex);
    void reset(ListenerList* list);

    static void registerClass();

private:
    ListenerList* list_;
    ListenerList copy_;
};

}  // namespace kite::events::_EventDispatcher
