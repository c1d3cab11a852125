#pragma once
// A sprite whose content changes over time under a timeline. The clip keeps no frame data itself: it
// forwards playback and frame queries to its timeline (fixed answers without one), advances the
// timeline before its children each frame, and in button mode shows the frames labelled "_up",
// "_over" and "_down" as the pointer moves and presses.
#include <cstdint>

#include "kite/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Callback.h"
#include "runtime/Dynamic.h"

namespace kite::events {
class Event;
}

namespace kite::display {

class Scene;
class Timeline;

class MovieClip : public Sprite {
public:
    MovieClip();
    ~MovieClip() override;

    bool enabled_ = true;
    bool hasDown_ = false;  // labels seen when button mode was last switched on
    bool hasOver_ = false;
    bool hasUp_ = false;
    bool mouseIsDown_ = false;
    rt::Ref<Scene> scene_;  // the answer of currentScene without a timeline, made on first read
    rt::Ref<Timeline> timeline_;

    // A new clip with the timeline attached as by attachTimeline.
    static rt::Ref<MovieClip> fromTimeline(const rt::Ref<Timeline>& timeline);
    // Makes this clip the timeline's and starts it; null leaves a static clip.
    void attachTimeline(const rt::Ref<Timeline>& timeline);
    // A zero-based frame index; a null method removes that frame's script.
    void addFrameScript(int32_t index, const rt::Callback<void()>& method);

    // ---- Playback (nothing without a timeline)
    void play();
    void stop();
    // `frame`: a 1-based frame number or a label name; `scene` is accepted and ignored.
    void gotoAndPlay(const rt::Dynamic& frame, const rt::String& scene = rt::String());
    void gotoAndStop(const rt::Dynamic& frame, const rt::String& scene = rt::String());
    void nextFrame();
    void prevFrame();
    void nextScene() {}
    void prevScene() {}

    // ---- Queries
    int32_t get_currentFrame() const;
    rt::String get_currentFrameLabel() const;
    rt::String get_currentLabel() const;
    // A new array of the timeline's labels (the same label objects).
    rt::Ref<rt::Array> get_currentLabels() const;
    rt::Ref<Scene> get_currentScene();
    bool get_enabled() const { return enabled_; }
    bool set_enabled(bool value) { return enabled_ = value; }
    int32_t get_framesLoaded() const;
    bool get_isPlaying() const;
    // A new array of the timeline's scenes, or of the one scene of a static clip.
    rt::Ref<rt::Array> get_scenes();
    int32_t get_totalFrames() const;

    // ---- Overrides
    void enterFrame_(int32_t deltaTime) override;
    // The frame step after the timeline's quiet step declined it: the timeline's whole step, then the
    // children's.
    void enterFrameSlow_(int32_t deltaTime);
    void stopAllMovieClips_() override;
    void tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack) override;
    bool set_buttonMode(bool value) override;

    // ---- Button mode
    void onMouseDown_(events::Event& event);
    void onMouseUp_(events::Event& event);
    void onRollOut_(events::Event& event);
    void onRollOver_(events::Event& event);

    static void registerClass();

private:
    // Stops on the frame of a button-state label, when a timeline is attached.
    void gotoButtonState_(const char* label);
};

// The application's root movie clip (the library's current clip), or null before there is one.
rt::Ref<MovieClip> rootClip();

}  // namespace kite::display
