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

    static void registerClass();
};

}  // namespace animation::_AnimationTimeline
