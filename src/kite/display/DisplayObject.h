#pragma once
// Stand-ins for the display list, as small as the start-up needs: objects that dispatch events to
// listeners by type (no capture or bubbling), and containers with an ordered child list. The display
// framework replaces them.
#include <vector>

#include "kite/events/Event.h"
#include "runtime/Callback.h"

namespace kite::display {

class DisplayObjectContainer;

class DisplayObject : public rt::Object {
public:
    using Listener = rt::Callback<void(rt::Ref<events::Event>)>;

    DisplayObjectContainer* parent = nullptr;  // cleared by the parent

    void addEventListener(const rt::String& type, Listener listener);
    void removeEventListener(const rt::String& type, const Listener& listener);
    // Calls the listeners of the event's type in the order added; true unless the default was prevented.
    bool dispatchEvent(const rt::Ref<events::Event>& event);

private:
    struct Entry {
        rt::String type;
        Listener listener;
    };
    std::vector<Entry> listeners_;
};

class DisplayObjectContainer : public DisplayObject {
public:
    ~DisplayObjectContainer() override;
    rt::Ref<DisplayObject> addChild(const rt::Ref<DisplayObject>& child);
    rt::Ref<DisplayObject> removeChild(const rt::Ref<DisplayObject>& child);
    // The child at the index, or null outside the list.
    rt::Ref<DisplayObject> getChildAt(int32_t index) const;
    int32_t get_numChildren() const { return static_cast<int32_t>(children_.size()); }

private:
    std::vector<rt::Ref<DisplayObject>> children_;
};

class MovieClip : public DisplayObjectContainer {
public:
    static void registerClass();
};

// The application's root movie clip (the library's current clip), or null before there is one.
rt::Ref<MovieClip> rootClip();


}  // namespace kite::display
