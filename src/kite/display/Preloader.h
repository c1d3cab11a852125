#pragma once
// The display side of start-up preloading. The platform preloader's progress and completion become
// "progress" and "complete" events on an optional preloader display (normally the default progress bar)
// and updates of the main loader info; once loading is done and the display has let go ("unload"),
// `onComplete` fires, once, and the program starts.
#include <cstdint>

#include "plat/app/EventTypes.h"
#include "runtime/Object.h"

namespace kite::events {
class Event;
}

namespace kite::display {

class Sprite;

class Preloader : public rt::Object {
public:
    explicit Preloader(rt::Ref<Sprite> display = nullptr);
    ~Preloader() override;

    rt::Ref<plat::app::Event_Void_Void> onComplete;
    bool complete = false;
    rt::Ref<Sprite> display;
    bool ready = false;

    // Updates the main loader info, then sends the display a bubbling, cancelable "progress".
    void update(int32_t loaded, int32_t total);
    // Completes the main loader info and lets the display finish; fires `onComplete` once the display
    // is gone.
    void start();
    // The display's "unload": takes it off the root clip, clears the stage focus, fires `onComplete`
    // when started.
    void display_onUnload(events::Event& event);

    static void registerClass();
};

}  // namespace kite::display
