#pragma once
// Stand-in for the display framework's library statics: the display-level application and the root
// movie clip. The display framework replaces it.
#include "runtime/Object.h"

namespace kite::display {
class Application;
class MovieClip;
}  // namespace kite::display

namespace kite {

class Lib {
public:
    static display::Application* application;  // the first display-level application; cleared by it
    static rt::Ref<display::MovieClip> current;   // the root movie clip
    static void reset_();
};

}  // namespace kite
