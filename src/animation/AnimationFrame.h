#pragma once
// One frame of a sprite symbol: its labels, the changes it makes to the children in order, and a frame
// script (a function; exported script text is carried but never run).
#include <optional>
#include <vector>

#include "animation/AnimationFrameObject.h"
#include "runtime/Function.h"

namespace animation {

class AnimationFrame : public rt::Object {
public:
    std::optional<std::vector<rt::String>> labels;
    std::optional<std::vector<rt::Ref<AnimationFrameObject>>> objects;
    rt::Ref<rt::Function> script;
    rt::String scriptSource;

    static void registerClass();
};

}  // namespace animation
