/*
 * Connects a display object to a timeline and answers for it. Playback calls and frame queries go
 * straight to the attached timeline; without one the calls do nothing and the queries describe a
 * single stopped frame. Each frame step runs the timeline first and the children after it. Button
 * mode adds mouse listeners that stop the timeline on a state label, using flags read from the
 * labels when the mode is switched on. The clip owns its timeline by reference, while the timeline
 * points back through a plain scope_ pointer that this code must clear.
 */
#include "kite/display/MovieClip.h"

#include "kite/display/FrameLabel.h"
#include "kite/display/Scene.h"
#include "kite/display/Stage.h"
#include "kite/display/Timeline.h"
#include "kite/events/Event.h"
#include "kite/events/MouseEvent.h"
#include "kite/utils/_internal/Lib.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Function.h"

namespace kite::display {

rt::Ref<MovieClip> rootClip() { return rt::cast<MovieClip>(utils::_internal::Lib::current); }

MovieClip::MovieClip() = default;

// Others may still hold the timeline, and scope_ does not own the clip, so it is cleared here or
// it would dangle. The test leaves it alone when the timeline has since been attached to another
// clip.
MovieClip::~MovieClip() {
    if (timeline_ && timeline_->scope_ == this) timeline_->scope_ = nullptr;
}

// ---- Attachment

rt::Ref<MovieClip> MovieClip::fromTimeline(const rt::Ref<Timeline>& timeline) {
    auto clip = rt::make<MovieClip>();
    clip->attachTimeline(timeline);
    return clip;
}

void MovieClip::attachTimeline(const rt::Ref<Timeline>& timeline) {
    // The old timeline keeps its state but no longer reaches this clip.
    if (timeline_ && timeline_ != timeline && timeline_->scope_ == this) timeline_->scope_ = nullptr;
    // Stored before the timeline is bound and started, so code that runs from either call already
    // finds it on the clip. Attaching the same timeline again binds and plays it again.
    timeline_ = timeline;
    if (!timeline) return;
    timeline->attachMovieClip_(this);
    timeline->play_();
}

void MovieClip::addFrameScript(int32_t index, const rt::Callback<void()>& method) {
    if (rt::Ref<Timeline> t = timeline_) t->addFrameScript_(index, method);
}

// ---- Playback

void MovieClip::play() {
    // The local reference keeps the timeline alive through the call, even if code run from it
    // attaches another one and replaces timeline_. The other playback methods hold it the same
    // way.
    if (rt::Ref<Timeline> t = timeline_) t->play_();
}

void MovieClip::stop() {
    if (rt::Ref<Timeline> t = timeline_) t->stop_();
}

void MovieClip::gotoAndPlay(const rt::Dynamic& frame, const rt::String& scene) {
    if (rt::Ref<Timeline> t = timeline_) t->gotoAndPlay_(frame, scene);
}

void MovieClip::gotoAndStop(const rt::Dynamic& frame, const rt::String& scene) {
    if (rt::Ref<Timeline> t = timeline_) t->gotoAndStop_(frame, scene);
}

void MovieClip::nextFrame() {
    if (rt::Ref<Timeline> t = timeline_) t->nextFrame_();
}

void MovieClip::prevFrame() {
    if (rt::Ref<Timeline> t = timeline_) t->prevFrame_();
}

// ---- Queries

int32_t MovieClip::get_currentFrame() const { return timeline_ ? timeline_->currentFrame_ : 1; }

// A null string stands for both a clip without a timeline and a timeline whose current frame has
// no label set.
rt::String MovieClip::get_currentFrameLabel() const {
    return timeline_ ? timeline_->currentFrameLabel_.get() : rt::String();
}

rt::String MovieClip::get_currentLabel() const { return timeline_ ? timeline_->currentLabel_.get() : rt::String(); }

// The array is filled afresh on each call, so a caller may reorder or empty it without touching
// the timeline's own list.
rt::Ref<rt::Array> MovieClip::get_currentLabels() const {
    auto labels = rt::make<rt::Array>();
    if (timeline_) {
        labels->items.reserve(timeline_->currentLabels_.size());
        for (const auto& l : timeline_->currentLabels_) labels->push(rt::Dynamic(l));
    }
    return labels;
}

rt::Ref<Scene> MovieClip::get_currentScene() {
    if (timeline_) return timeline_->currentScene_;
    // Kept after the first read, so repeated reads of a static clip return the same scene object:
    // no name, no labels, one frame.
    if (!scene_) scene_ = rt::make<Scene>(rt::String(""), rt::make<rt::Array>(), 1);
    return scene_;
}

int32_t MovieClip::get_framesLoaded() const { return timeline_ ? timeline_->framesLoaded_ : 1; }

bool MovieClip::get_isPlaying() const { return timeline_ && timeline_->isPlaying_; }

rt::Ref<rt::Array> MovieClip::get_scenes() {
    auto scenes = rt::make<rt::Array>();
    if (!timeline_) {
        // Goes through get_currentScene so that the array holds the same object that currentScene
        // returns.
        scenes->push(rt::Dynamic(get_currentScene()));
    } else if (timeline_->scenes) {
        // The items are copied into the new array; a timeline whose scenes are null gives an empty
        // one.
        scenes->items = timeline_->scenes->items;
    }
    return scenes;
}

int32_t MovieClip::get_totalFrames() const { return timeline_ ? timeline_->totalFrames_ : 1; }

// ---- Overrides

void MovieClip::enterFrame_(int32_t deltaTime) {
    if (timeline_) timeline_->enterFrame_(deltaTime);  // which keeps itself alive while it runs
    // Children the timeline added just now get the same elapsed time in this pass.
    DisplayObjectContainer::enterFrame_(deltaTime);
}

// Calls the container's step and not this class's own enterFrame_, which would advance the
// timeline a second time in the same frame.
void MovieClip::enterFrameSlow_(int32_t deltaTime) {
    if (timeline_) timeline_->enterFrameSlow_(deltaTime);
    DisplayObjectContainer::enterFrame_(deltaTime);
}

void MovieClip::stopAllMovieClips_() {
    // The children are stopped first and the clip's own timeline last.
    DisplayObjectContainer::stopAllMovieClips_();
    if (timeline_) timeline_->stop_();
}

void MovieClip::tabTest_(std::vector<rt::Ref<InteractiveObject>>& stack) {
    if (!enabled_) return;  // a disabled clip keeps its whole subtree out of the tab order
    DisplayObjectContainer::tabTest_(stack);
}

// ---- Button mode

bool MovieClip::set_buttonMode(bool value) {
    // Setting the same value again changes nothing, so listeners are not added twice. It also
    // means the labels are not read again: after attaching a new timeline, button mode has to go
    // off and on to pick up its labels.
    if (value == buttonMode_) return value;
    if (value) {
        // Cleared first, so labels found on an earlier timeline do not linger.
        hasDown_ = hasOver_ = hasUp_ = false;
        if (timeline_) {
            for (const auto& label : timeline_->currentLabels_) {
                if (label->name.isNull()) continue;
                if (label->name == "_down") hasDown_ = true;
                else if (label->name == "_over") hasOver_ = true;
                else if (label->name == "_up") hasUp_ = true;
            }
        }
        // A clip with none of the three labels has no state to show and gets no listeners, though
        // buttonMode_ still becomes true below.
        if (hasDown_ || hasOver_ || hasUp_) {
            addEventListener("rollOver", rt::bind(this, &MovieClip::onRollOver_));
            addEventListener("rollOut", rt::bind(this, &MovieClip::onRollOut_));
            addEventListener("mouseDown", rt::bind(this, &MovieClip::onMouseDown_));
        }
    } else {
        // Removal works by binding the same object and method again, which has to match the
        // listener that was added. It runs even when no label was found and nothing was added.
        removeEventListener("rollOver", rt::bind(this, &MovieClip::onRollOver_));
        removeEventListener("rollOut", rt::bind(this, &MovieClip::onRollOut_));
        removeEventListener("mouseDown", rt::bind(this, &MovieClip::onMouseDown_));
    }
    buttonMode_ = value;
    return value;
}

void MovieClip::gotoButtonState_(const char* label) {
    if (rt::Ref<Timeline> t = timeline_) t->gotoAndStop_(rt::Dynamic(rt::String(label)));
}

// A missing "_over" label leaves the clip on the frame it shows.
void MovieClip::onRollOver_(events::Event&) {
    if (enabled_ && hasOver_) gotoButtonState_("_over");
}

void MovieClip::onRollOut_(events::Event&) {
    if (!enabled_) return;
    // Leaving while the button is held keeps the "_over" look, because the press is still in
    // progress; onMouseUp_ settles the final frame. When not pressed, or without an "_over" label,
    // the clip goes to "_up".
    if (mouseIsDown_ && hasOver_) gotoButtonState_("_over");
    else if (hasUp_) gotoButtonState_("_up");
}

void MovieClip::onMouseDown_(events::Event&) {
    if (enabled_ && hasDown_) gotoButtonState_("_down");
    // Set even for a disabled clip or one without "_down", so that the press is tracked until its
    // release whatever frame is shown.
    mouseIsDown_ = true;
    if (stage) {
        // The release may come over another object (capture phase on the stage) or over the bare
        // stage, which has no capture phase (the stage is the target): listen for both, and whichever
        // runs first removes both.
        stage->addEventListener("mouseUp", rt::bind(this, &MovieClip::onMouseUp_), true);
        stage->addEventListener("mouseUp", rt::bind(this, &MovieClip::onMouseUp_), false);
    }
}

void MovieClip::onMouseUp_(events::Event& event) {
    mouseIsDown_ = false;
    if (stage) {
        stage->removeEventListener("mouseUp", rt::bind(this, &MovieClip::onMouseUp_), true);
        stage->removeEventListener("mouseUp", rt::bind(this, &MovieClip::onMouseUp_), false);
    }
    // The press is already closed above, so turning button mode off or disabling the clip in
    // mid-press still clears the flag and the stage listeners; just the frame change is skipped.
    if (!buttonMode_ || !enabled_) return;
    // A release whose target is the clip itself returns to "_over", and a release elsewhere goes
    // to "_up". The cast gives both sides the same base pointer type for the comparison.
    if (event.get_target().get() == static_cast<rt::Object*>(this) && hasOver_) gotoButtonState_("_over");
    else if (hasUp_) gotoButtonState_("_up");
}

// ---- Registration

void MovieClip::registerClass() {
    // The root clip Lib makes is a movie clip; a reset keeps that.
    auto install = [] { utils::_internal::Lib::createMovieClip_ = [] { return rt::Ref<rt::Object>(rt::make<MovieClip>()); }; };
    install();
    rt::Registry::addResetHook(install);
    rt::ClassBuilder<MovieClip, Sprite>("kite.display.MovieClip")
        .constructor<>()
        .staticMethod("fromTimeline", &MovieClip::fromTimeline)
        .field("__enabled", &MovieClip::enabled_)
        .field("__hasDown", &MovieClip::hasDown_)
        .field("__hasOver", &MovieClip::hasOver_)
        .field("__hasUp", &MovieClip::hasUp_)
        .field("__mouseIsDown", &MovieClip::mouseIsDown_)
        .field("__scene", &MovieClip::scene_)
        .field("__timeline", &MovieClip::timeline_)
        .property("currentFrame", &MovieClip::get_currentFrame, rt::accessors)
        .property("currentFrameLabel", &MovieClip::get_currentFrameLabel, rt::accessors)
        .property("currentLabel", &MovieClip::get_currentLabel, rt::accessors)
        .property("currentLabels", &MovieClip::get_currentLabels, rt::accessors)
        .property("currentScene", &MovieClip::get_currentScene, rt::accessors)
        .property("enabled", &MovieClip::get_enabled, &MovieClip::set_enabled, rt::accessors)
        .property("framesLoaded", &MovieClip::get_framesLoaded, rt::accessors)
        .property("isPlaying", &MovieClip::get_isPlaying, rt::accessors)
        .property("scenes", &MovieClip::get_scenes, rt::accessors)
        .property("totalFrames", &MovieClip::get_totalFrames, rt::accessors)
        .method("attachTimeline", &MovieClip::attachTimeline)
        .method("addFrameScript",
                [](MovieClip& self, int32_t index, const rt::Ref<rt::Function>& method) {
                    // Registered callers pass a function object, which is converted here to the
                    // callback form the native method takes.
                    self.addFrameScript(index, Timeline::frameScriptOf_(method));
                })
        .method("play", &MovieClip::play)
        .method("stop", &MovieClip::stop)
        .method("gotoAndPlay", &MovieClip::gotoAndPlay, rt::defaults(rt::String()))
        .method("gotoAndStop", &MovieClip::gotoAndStop, rt::defaults(rt::String()))
        .method("nextFrame", &MovieClip::nextFrame)
        .method("prevFrame", &MovieClip::prevFrame)
        .method("nextScene", &MovieClip::nextScene)
        .method("prevScene", &MovieClip::prevScene)
        .method("set_buttonMode", &MovieClip::set_buttonMode)
        .method("__onMouseDown", &MovieClip::onMouseDown_)
        .method("__onMouseUp", &MovieClip::onMouseUp_)
        .method("__onRollOut", &MovieClip::onRollOut_)
        .method("__onRollOver", &MovieClip::onRollOver_);
}

}  // namespace kite::display
