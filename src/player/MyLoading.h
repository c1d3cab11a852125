#pragma once
// The loading animation: child 0 of the "loading" library's root clip. It waits on frame 1 while the
// main library loads, then plays out from frame 3, hides and shows the animation's children 1 and 2 on
// frames 5 and 8, and stops on its next-to-last frame.
#include "kite/display/Sprite.h"

namespace kite::display {
class MovieClip;
}
namespace kite::events {
class Event;
}

namespace player {

class MyLoading : public kite::display::Sprite {
public:
    // Throws "Invalid loading library: ..." when the loading library's root clip has no movie clip as
    // its child 0, or that clip none as its own child 0.
    MyLoading();

    bool loadingF = false;  // true from loadingStart to loadingNext
    rt::Ref<kite::display::MovieClip> loading;

    void loadingStart();
    void loadingNext();
    void loadingStop();
    void onEnterFrame_loading(kite::events::Event& event);

    // Child `index` of `parent` as a movie clip, else the loading library's error naming `what`.
    static rt::Ref<kite::display::MovieClip> movieClipChild_(kite::display::DisplayObjectContainer* parent,
                                                             int32_t index, const char* what);
    // The animation of the loading library: child 0 of its root clip.
    static rt::Ref<kite::display::MovieClip> animation_();

    static void registerClass();
};

}  // namespace player
