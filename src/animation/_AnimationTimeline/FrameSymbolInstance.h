#pragma once
// One display object a timeline created, with the create record it came from.
#include "runtime/Object.h"

namespace kite::display {
class DisplayObject;
}

namespace animation::_AnimationTimeline {

class FrameSymbolInstance : public rt::Object {
public:
    FrameSymbolInstance(int32_t initFrame, int32_t initFrameObjectID, int32_t characterID, int32_t depth,
                        rt::Ref<kite::display::DisplayObject> displayObject, int32_t clipDepth);
    ~FrameSymbolInstance() override;

    int32_t characterID;
    int32_t clipDepth;
    int32_t depth;
    rt::Ref<kite::display::DisplayObject> displayObject;
    int32_t initFrame;
    int32_t initFrameObjectID;
    // The build that last took this instance onto its frame: an instance mapped under several ids is
    // taken once. Only the timeline reads it.
    uint32_t takenInBuild_ = 0;

    static void registerClass();
};

}  // namespace animation::_AnimationTimeline
