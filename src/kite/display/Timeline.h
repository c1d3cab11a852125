#pragma once
// The frame sequencer behind a movie clip: playback state, elapsed milliseconds turned into frames at
// the timeline's own rate, frame scripts run in frame order, the current labels, and label lookup for
// the goto family. A symbol runtime derives from it and rebuilds the clip's content for a frame through
// the three protocol operations (attachMovieClip, enterFrame, initializeSprite), empty here.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/FrameScript.h"
#include "kite/display/_internal/FrameLabelList.h"
#include "kite/display/_internal/FrameScriptMap.h"
#include "runtime/Array.h"
#include "runtime/Dynamic.h"

namespace rt {
class Function;
}

namespace kite::display {

class FrameLabel;
class MovieClip;
class Scene;
class Sprite;

class Timeline : public rt::Object {
public:
    using ScriptMap = _internal::FrameScriptMap<FrameScript::Script>;

    Timeline();
    ~Timeline() override;
    void constructed_() override;

    // Playback state. All that a frame cycle of a playing clip reads shares one cache line, the first
    // one after the object's header: a pass over many clips is bound by the lines it touches.
    // Set by the symbol runtime before a clip is attached: frames per second; absent, one frame per
    // frame cycle.
    alignas(64) std::optional<double> frameRate;
    int32_t currentFrame_ = 1;
    int32_t lastFrameScriptEval_ = -1;
    int32_t lastFrameUpdate_ = -1;
    int32_t timeElapsed_ = 0;
    int32_t frameTime_ = 0;  // milliseconds per frame, fixed when play starts
    int32_t totalFrames_ = 1;
    bool isPlaying_ = false;
    // Whether the exact class is this one, whose enterFrame does nothing: a new frame then makes no
    // virtual call (set once construction is over).
    bool plainSymbol_ = false;
    // The quiet run, planned by each label walk: the frames after quietFrom_ up to quietTo_ have no
    // script and the same two labels as quietFrom_, so playing forward within it only moves the
    // counters (and calls enterFrame). It holds while the tally of timeline edits stands at
    // quietEdits_, the current frame was evaluated (quietScripted_: when the walk found scripts) and
    // no label walk came since.
    bool quietScripted_ = false;
    int32_t quietFrom_ = 1;
    int32_t quietTo_ = 0;
    uint64_t quietEdits_ = 0;

    std::optional<ScriptMap> frameScripts_;  // by 1-based frame
    rt::Ref<rt::Array> scenes;        // of Scene, or null
    rt::Ref<rt::Array> scripts;       // of FrameScript, or null

    // The timeline's own writes of these two count no edit; writes from outside do.
    FrameLabelName currentFrameLabel_;  // the label on the current frame, or null
    FrameLabelName currentLabel_;       // the last label on or before the current frame, or null
    _internal::FrameLabelList currentLabels_;  // every scene's labels, scene by scene
    rt::Ref<Scene> currentScene_;
    int32_t framesLoaded_ = 1;
    // Frames whose scripts are running now, innermost last.
    std::vector<int32_t> runningScripts_;
    MovieClip* scope_ = nullptr;  // the clip driven; cleared by the clip when it lets go
    // The frames of currentLabels_ as last read, with the list's change count and the label frame-write
    // tally at that reading: while both stand, the label walk of each new frame reads these instead of
    // every label object. Ascending frames (the usual case) are searched from the last answer.
    std::vector<int32_t> labelFrames_;
    uint64_t labelListChanges_ = 0;
    size_t labelsEnd_ = 0;  // the first label beyond the frame at the last walk
    // The frames of the labels just before and at labelsEnd_ (beyond the int32 range where there is
    // none): a frame in [labelsLow_, labelsHigh_) has the same walk end, found without reading the list.
    int64_t labelsLow_ = 1;
    int64_t labelsHigh_ = 0;
    bool labelsAscending_ = true;
    uint64_t labelFramesRead_ = 0;
    // The labels the two label fields were last taken from (an index into currentLabels_, or ~0 for
    // none) and the characters they were given: while the labels stand unchanged (the tally above
    // counts name writes too) and the fields still hold those names, a new frame with the same two
    // labels reads no label object.
    size_t labelBefore_ = ~size_t(0);
    size_t labelOn_ = ~size_t(0);
    rt::String::Word labelGiven_ = 0;
    rt::String::Word frameLabelGiven_ = 0;

    // ---- The symbol-runtime protocol (empty here)
    // Prepares the clip's content once it is attached; may already show frame 1.
    virtual void attachMovieClip(MovieClip* movieClip);
    // Brings the clip's display list to `frame` (1 .. totalFrames); a repeated frame changes nothing.
    virtual void enterFrame(int32_t frame);
    // Gives a plain sprite the content of the first frame, keeping no state for it.
    virtual void initializeSprite(Sprite* sprite);

    // ---- What a movie clip forwards
    void attachMovieClip_(MovieClip* movieClip);
    // A zero-based frame index; a null method removes that frame's script.
    void addFrameScript_(int32_t index, const rt::Callback<void()>& method);
    // A frame cycle's step: the quiet step where it applies, else the whole one.
    void enterFrame_(int32_t deltaTime) {
        if (!quietStep_(deltaTime)) enterFrameSlow_(deltaTime);
    }
    // The step of a frame cycle that calls nothing: a stopped clip whose frame is shown, a cycle that
    // reaches no new frame, or, on a plain timeline, a step forward within the quiet run. True when it
    // took the step; false, having changed nothing, where enterFrameSlow_ must take it. The frame walk
    // calls it inline, before it borrows the clip.
    bool quietStep_(int32_t deltaTime);
    // The whole step of a frame cycle: the next frame, its scripts, labels and the symbol's update.
    void enterFrameSlow_(int32_t deltaTime);
    void play_();
    void stop_() { isPlaying_ = false; }
    // `frame`: an integer frame number or a label name; `scene` is accepted and ignored.
    void gotoAndPlay_(const rt::Dynamic& frame, const rt::String& scene = rt::String());
    void gotoAndStop_(const rt::Dynamic& frame, const rt::String& scene = rt::String());
    void nextFrame_();
    void prevFrame_();
    void nextScene_() {}
    void prevScene_() {}

    // ---- The timeline's own steps
    // The frame that `deltaTime` more milliseconds lead to; carries the remainder.
    int32_t getNextFrame_(int32_t deltaTime);
    // The frame and the time left over that getNextFrame_ gives for a cycle of at most one step that
    // does not wrap, without writing either; false for any other cycle.
    bool nextFrameQuick_(int32_t deltaTime, int32_t& next, int32_t& elapsed) const;
    // Whether playing forward from the current frame to `next` stays within the planned quiet run.
    bool inQuietRun_(int32_t next) const {
        return next > currentFrame_ && next <= quietTo_ && currentFrame_ >= quietFrom_ &&
               (lastFrameScriptEval_ == currentFrame_ || !quietScripted_) &&
               quietEdits_ == _internal::TimelineEdits::count();
    }
    // Runs the scripts from the current frame up to `advanceToFrame`; false when a script moved the
    // timeline or playing stopped.
    bool evaluateFrameScripts_(int32_t advanceToFrame);
    int32_t resolveFrameReference_(const rt::Dynamic& frame);
    void updateFrameLabel_();
    // Plans the quiet run from `frame`, whose label walk just ended (`onLabel`: a label is on it).
    void planQuietRun_(int32_t frame, bool onLabel);
    // Reads every label's frame into labelFrames_.
    void readLabelFrames_();
    void goto_(int32_t frame);
    // Hands the current frame to enterFrame when it differs from the last one handed.
    void updateSymbol_(int32_t frame);

    rt::String toString() const override;

    // A script for a frame that calls `method` without arguments; null for null.
    static rt::Callback<void()> frameScriptOf_(const rt::Ref<rt::Function>& method);

    static void registerClass();

private:
    // A label's name into one of the two label fields, counting no edit.
    static void assignName_(FrameLabelName& field, const FrameLabel* label);
};

inline bool Timeline::nextFrameQuick_(int32_t deltaTime, int32_t& next, int32_t& elapsed) const {
    int64_t frame = int64_t(currentFrame_) + 1;
    elapsed = timeElapsed_;
    if (frameRate && frameTime_ > 0) {
        elapsed = static_cast<int32_t>(static_cast<uint32_t>(int64_t{timeElapsed_} + deltaTime));
        if (elapsed < 0 || elapsed >= int64_t{frameTime_} * 2) return false;
        if (elapsed >= frameTime_) elapsed -= frameTime_;
        else --frame;
        if (frame < 1) return false;
    }
    if (frame > totalFrames_) return false;
    next = static_cast<int32_t>(frame);
    return true;
}

inline bool Timeline::quietStep_(int32_t deltaTime) {
    if (!isPlaying_ || totalFrames_ < 1) return currentFrame_ == lastFrameUpdate_;
    int32_t next, elapsed;
    if (!nextFrameQuick_(deltaTime, next, elapsed)) return false;
    if (next != lastFrameScriptEval_) {
        if (next == currentFrame_) {
            // No new frame, on a timeline that had no scripts at the plan and saw no edit since (making a
            // script map is one): the whole step would only find the frame already shown.
            if (quietScripted_ || currentFrame_ != lastFrameUpdate_ ||
                quietEdits_ != _internal::TimelineEdits::count())
                return false;
        } else {
            // Within the quiet run the script walk would only move the counters, the label walk would
            // find the labels it holds, and a plain timeline has no symbol to update.
            if (!plainSymbol_ || !inQuietRun_(next)) return false;
            if (quietScripted_) lastFrameScriptEval_ = next;
            currentFrame_ = lastFrameUpdate_ = next;
        }
    }
    timeElapsed_ = elapsed;
    return true;
}

}  // namespace kite::display
