#pragma once
// A timeline that records what reaches it: the frames handed to enterFrame and the scripts run, in one
// log, so a test can read the order of frames against scripts.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kite/display/FrameLabel.h"
#include "kite/display/FrameScript.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/display/Timeline.h"

namespace kite::display::testing_ {

struct RecordingTimeline : Timeline {
    std::vector<std::string> log;
    int attached = 0;
    std::function<void(int32_t)> onEnterFrame;  // optional extra work inside enterFrame

    void attachMovieClip(MovieClip*) override { ++attached; }
    void enterFrame(int32_t frame) override {
        log.push_back("enter " + std::to_string(frame));
        if (onEnterFrame) onEnterFrame(frame);
    }
    // Adds a script on a 1-based frame that logs "script <frame>" and then runs `then`.
    void script(int32_t frame, std::function<void()> then = nullptr) {
        if (!scripts) scripts = rt::make<rt::Array>();
        scripts->push(rt::Dynamic(rt::make<FrameScript>(
            [this, frame, then](MovieClip*) {
                log.push_back("script " + std::to_string(frame));
                if (then) then();
            },
            frame)));
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// A timeline of one scene of `frames` frames with the labels given as (name, frame).
inline rt::Ref<RecordingTimeline> makeTimeline(int32_t frames, std::optional<double> rate = std::nullopt,
                                               std::vector<std::pair<const char*, int32_t>> labels = {}) {
    auto t = rt::make<RecordingTimeline>();
    t->frameRate = rate;
    auto list = rt::make<rt::Array>();
    for (auto& [name, frame] : labels) list->push(rt::Dynamic(rt::make<FrameLabel>(rt::String(name), frame)));
    t->scenes = rt::make<rt::Array>();
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), list, frames)));
    return t;
}

}  // namespace kite::display::testing_
