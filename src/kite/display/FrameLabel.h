#pragma once
// A name placed on one frame of a timeline. Timelines resolve goto labels through it and movie clips
// find their button states ("_up", "_over", "_down") by it; it dispatches nothing by itself.
#include <cstdint>

#include "kite/events/EventDispatcher.h"

namespace kite::display {

class FrameLabel : public events::EventDispatcher {
public:
    explicit FrameLabel(rt::String name = rt::String(), int32_t frame = 0);

    int32_t frame = 0;  // 1-based
    rt::String name;

    static void registerClass();
};

}  // namespace kite::display
