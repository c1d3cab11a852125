#pragma once
// Placeholder for the player's document class: a movie clip whose set-up does nothing yet. The player
// replaces it with its scenes.
#include "kite/display/MovieClip.h"

namespace player {

class Main : public kite::display::MovieClip {
public:
    // The player's own construction, run once the document sits in its container.
    virtual void construct_() {}

    static void registerClass();
};

}  // namespace player
