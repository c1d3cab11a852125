#pragma once
// Stand-in for the movie clip: a sprite with no timeline yet. The movie-clip work replaces it.
#include "kite/display/Sprite.h"

namespace kite::display {

class MovieClip : public Sprite {
public:
    static void registerClass();
};

// The application's root movie clip (the library's current clip), or null before there is one.
rt::Ref<MovieClip> rootClip();

}  // namespace kite::display
