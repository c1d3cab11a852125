#pragma once
// A function run when a timeline arrives on one frame; the timeline hands it the clip it drives.
#include <cstdint>

#include "runtime/Callback.h"
#include "runtime/String.h"

namespace kite::display {

class MovieClip;

class FrameScript : public rt::Object {
public:
    // A script receives the clip the timeline drives (null once the clip is gone).
    using Script = rt::Callback<void(MovieClip*)>;

    explicit FrameScript(Script script = nullptr, int32_t frame = 0);

    int32_t frame = 0;  // 1-based
    Script script;

    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::display
