/*
 * Stores what a create record said about a display object and exposes it to the registry. The
 * timeline uses characterID and depth to find an instance it can share, and clipDepth to tell
 * masks from ordinary children.
 */
#include "animation/_AnimationTimeline/FrameSymbolInstance.h"

#include "kite/display/DisplayObject.h"
#include "runtime/ClassBuilder.h"

namespace animation::_AnimationTimeline {

// The display object is moved into the member, so the parameter is empty afterwards.
FrameSymbolInstance::FrameSymbolInstance(int32_t initFrame, int32_t initFrameObjectID, int32_t characterID,
                                         int32_t depth, rt::Ref<kite::display::DisplayObject> displayObject,
                                         int32_t clipDepth)
    : characterID(characterID), clipDepth(clipDepth), depth(depth), displayObject(std::move(displayObject)),
      initFrame(initFrame), initFrameObjectID(initFrameObjectID) {}

FrameSymbolInstance::~FrameSymbolInstance() = default;

// takenInBuild_ is not registered, as it is bookkeeping of the timeline.
void FrameSymbolInstance::registerClass() {
    using F = FrameSymbolInstance;
    rt::ClassBuilder<F>("animation._AnimationTimeline.FrameSymbolInstance")
        .constructor<int32_t, int32_t, int32_t, int32_t, rt::Ref<kite::display::DisplayObject>, int32_t>()
        .field("characterID", &F::characterID)
        .field("clipDepth", &F::clipDepth)
        .field("depth", &F::depth)
        .field("displayObject", &F::displayObject)
        .field("initFrame", &F::initFrame)
        .field("initFrameObjectID", &F::initFrameObjectID);
}

}  // namespace animation::_AnimationTimeline
