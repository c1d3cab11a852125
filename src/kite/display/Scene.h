#pragma once
// A named run of frames of a timeline with its labels. The label array is kept as given (shared, not
// copied), so labels added to it later belong to the scene.
#include <cstdint>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace kite::display {

class Scene : public rt::Object {
public:
    Scene(rt::String name = rt::String(), rt::Ref<rt::Array> labels = nullptr, int32_t numFrames = 0);

    rt::Ref<rt::Array> labels;  // of FrameLabel, in ascending frame order; may be null
    rt::String name;
    int32_t numFrames = 0;

    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::display
