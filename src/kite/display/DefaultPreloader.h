#pragma once
// The built-in preloader display: a thin bar centred in the window that fades in over a second after a
// short delay and fills from the left with the loaded fraction. Its colour is white on a dark background
// and black on a light one. On "complete" it holds the start, then unloads itself at once.
#include <cstdint>

#include "kite/display/Sprite.h"

namespace kite::display {

class Shape;

class DefaultPreloader : public Sprite {
public:
    DefaultPreloader();
    ~DefaultPreloader() override;

    int32_t endAnimation = 0;
    rt::Ref<Shape> outline;
    rt::Ref<Shape> progress;
    int32_t startAnimation = 0;

    // The background of the stage window's render context as 0xRRGGBB; 0 when there is none.
    int32_t getBackgroundColor();
    // The window's size, or the stage's when the window has none.
    float getHeight();
    float getWidth();
    void onInit();
    void onLoaded();
    void onUpdate(int32_t bytesLoaded, int32_t bytesTotal);

    void this_onAddedToStage(events::Event& event);
    void this_onComplete(events::Event& event);
    void this_onEnterFrame(events::Event& event);
    void this_onProgress(events::Event& event);

    static void registerClass();
};

}  // namespace kite::display
