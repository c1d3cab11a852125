#pragma once
// Stand-ins for the display-level preloader and its default display. The preloader forwards progress
// to its display and, once started, lets the display finish ("complete", then "unload") before it
// reports completion once.
#include "kite/display/DisplayObjectContainer.h"
#include "plat/app/EventTypes.h"

namespace kite::display {

class Preloader : public rt::Object {
public:
    explicit Preloader(rt::Ref<DisplayObject> display = nullptr);

    rt::Ref<plat::app::Event_Void_Void> onComplete;
    bool complete = false;
    rt::Ref<DisplayObject> display;
    bool ready = false;

    void update(int32_t loaded, int32_t total);
    void start();

    static void registerClass();

private:
    void display_onUnload(events::Event& event);
};

class DefaultPreloader : public DisplayObjectContainer {
public:
    DefaultPreloader();

private:
    void this_onComplete(events::Event& event);
};

}  // namespace kite::display
