#include "kite/display/Timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "kite/display/FrameLabel.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/errors/ArgumentError.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Function.h"
#include "runtime/Number.h"
#include "runtime/Thrown.h"

namespace kite::display {

namespace {

// A 64-bit frame number brought into the int32 range (the goto clamps it further).
int32_t toFrame(int64_t frame) {
    return static_cast<int32_t>(std::clamp<int64_t>(frame, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The very same string again is left alone.
void Timeline::assignName_(FrameLabelName& field, const FrameLabel* label) {
    if (!label) {
        if (!field.isNull()) field.value_ = rt::String();
    } else if (field.get().identity() != label->name.get().identity()) {
        field.value_ = label->name;
    }
}

Timeline::Timeline() = default;
Timeline::~Timeline() = default;

void Timeline::constructed_() {
    rt::Object::constructed_();
    plainSymbol_ = typeid(*this) == typeid(Timeline);
}

void Timeline::attachMovieClip(MovieClip*) {}
void Timeline::enterFrame(int32_t) {}
void Timeline::initializeSprite(Sprite*) {}

// ---- Attaching

void Timeline::attachMovieClip_(MovieClip* movieClip) {
    rt::Ref<Timeline> keep(this);
    scope_ = movieClip;
    int64_t total = 0;
    if (scenes && scenes->length() > 0) {
        for (size_t i = 0; i < scenes->items.size(); ++i) {
            rt::Ref<Scene> scene = scenes->items[i].as<Scene>();
            if (!scene) continue;
            total += scene->numFrames;
            if (!scene->labels) continue;
            // The labels are appended to those already held: attaching twice lists them twice.
            for (const rt::Dynamic& d : scene->labels->items)
                if (rt::Ref<FrameLabel> label = d.as<FrameLabel>()) currentLabels_.push_back(std::move(label));
        }
        currentScene_ = scenes->items[0].as<Scene>();
    }
    totalFrames_ = framesLoaded_ = toFrame(total);
    if (scripts && scripts->length() > 0) {
        frameScripts_.emplace();
        for (size_t i = 0; i < scripts->items.size(); ++i) {
            rt::Ref<FrameScript> fs = scripts->items[i].as<FrameScript>();
            if (!fs || !fs->script) continue;  // nothing to run
            auto [it, added] = frameScripts_->try_emplace(fs->frame, fs->script);
            if (!added)  // several scripts of one frame run in list order
                it->second = [first = it->second, then = fs->script](MovieClip* clip) {
                    first(clip);
                    then(clip);
                };
        }
    }
    attachMovieClip(movieClip);
}

void Timeline::addFrameScript_(int32_t index, const rt::Callback<void()>& method) {
    // No frame number lies past the int32 range, so the last index names no frame.
    if (index < 0 || index == std::numeric_limits<int32_t>::max()) return;
    int32_t frame = index + 1;
    if (!method) {
        if (frameScripts_) frameScripts_->erase(frame);
        return;
    }
    if (!frameScripts_) frameScripts_.emplace();
    (*frameScripts_)[frame] = [method](MovieClip*) { method(); };
}

// ---- Playing

void Timeline::play_() {
    if (isPlaying_ || totalFrames_ < 2) return;
    isPlaying_ = true;
    if (frameRate) {
        // A rate that is not a positive number gives no frame time: one frame per cycle, as without a
        // rate. A frame time that truncates to 0 (rates over 1000) is held at 1 ms.
        double rate = *frameRate;
        frameTime_ = std::isfinite(rate) && rate > 0 ? std::max(1, rt::num::truncToInt32(1000.0 / rate)) : 0;
        timeElapsed_ = 0;
    }
}

int32_t Timeline::getNextFrame_(int32_t deltaTime) {
    if (!frameRate || frameTime_ <= 0) {
        int64_t next = int64_t(currentFrame_) + 1;
        return next > totalFrames_ ? 1 : toFrame(next);
    }
    // The sum wraps to 32 bits; the steps are the floor of the quotient. In integers: a quotient of
    // numbers under 2^31 by a divisor up to 2^20 lies at least 2^-20 from an integer unless it is one,
    // farther than a double's rounding there, so this matches the floating-point definition; larger
    // frame times (rates under about 0.001 fps) take that definition as it stands.
    timeElapsed_ = static_cast<int32_t>(static_cast<uint32_t>(int64_t{timeElapsed_} + deltaTime));
    int64_t steps;
    if (timeElapsed_ >= 0 && timeElapsed_ < int64_t{frameTime_} * 2) {
        // The usual cycle, shorter than two frames: at most one step, found without a division.
        steps = timeElapsed_ >= frameTime_ ? 1 : 0;
        if (steps) timeElapsed_ -= frameTime_;
    } else {
        if (frameTime_ <= (1 << 20)) {
            steps = timeElapsed_ / frameTime_;
            if (timeElapsed_ % frameTime_ != 0 && timeElapsed_ < 0) --steps;
        } else {
            steps = rt::num::truncToInt32(std::floor(double(timeElapsed_) / double(frameTime_)));
        }
        timeElapsed_ %= frameTime_;  // C++'s remainder takes the sign of the dividend
    }
    int64_t next = int64_t(currentFrame_) + steps;
    if (next < 1) next = 1;
    if (next > totalFrames_ && totalFrames_ > 0) next = (next - 1) % totalFrames_ + 1;
    return toFrame(next);
}

void Timeline::enterFrameSlow_(int32_t deltaTime) {
    // A timeline without frames (reachable only through reflection) does not advance.
    if (isPlaying_ && totalFrames_ >= 1) {
        int32_t next = getNextFrame_(deltaTime);
        if (next == lastFrameScriptEval_) return;
        if (inQuietRun_(next)) {
            // Within the quiet run the script walk would only move the counters and the label walk
            // would find the labels it holds: what is left is the symbol's update.
            if (quietScripted_) lastFrameScriptEval_ = next;
            currentFrame_ = next;
            if (next == lastFrameUpdate_) return;
            if (!plainSymbol_) {
                rt::detail::Borrow keep(this);
                enterFrame(next);
            }
            lastFrameUpdate_ = currentFrame_;  // as enterFrame left it
            return;
        }
        rt::detail::Borrow keep(this);  // scripts and the symbol runtime run from here on
        if (frameScripts_) {
            if (next < currentFrame_) {  // wrapped: finish the pass to the last frame first
                if (!evaluateFrameScripts_(totalFrames_)) return;
                currentFrame_ = 1;
            }
            if (!evaluateFrameScripts_(next)) return;
        } else {
            currentFrame_ = next;
        }
        updateSymbol_(currentFrame_);
        return;
    }
    if (currentFrame_ == lastFrameUpdate_) return;
    rt::detail::Borrow keep(this);
    updateSymbol_(currentFrame_);
}

bool Timeline::evaluateFrameScripts_(int32_t advanceToFrame) {
    if (!frameScripts_) return true;
    const int64_t last = advanceToFrame;
    for (int64_t f = currentFrame_; f <= last;) {
        const auto frame = static_cast<int32_t>(f);
        if (f != lastFrameScriptEval_) {
            lastFrameScriptEval_ = currentFrame_ = frame;
            if (frameScripts_ && frameScripts_->count(frame)) {
                if (currentFrame_ != lastFrameUpdate_) {
                    updateFrameLabel_();
                    if (!plainSymbol_) enterFrame(frame);
                    lastFrameUpdate_ = currentFrame_;
                }
                // Looked up again: enterFrame may have changed the scripts.
                if (const FrameScript::Script* found = frameScripts_ ? frameScripts_->find(frame) : nullptr) {
                    // A script that went (through others, maybe) to its own frame is not run again
                    // inside itself: that would recurse without end.
                    bool running = std::find(runningScripts_.begin(), runningScripts_.end(), frame) !=
                                   runningScripts_.end();
                    if (!running) {
                        runningScripts_.push_back(frame);
                        struct Done {
                            std::vector<int32_t>& running;
                            ~Done() { running.pop_back(); }
                        } done{runningScripts_};
                        // The call borrows the script's state and reads nothing of *found once it
                        // starts: the script may replace or remove itself meanwhile.
                        (*found)(scope_);
                    }
                }
                if (currentFrame_ != f) return false;
            }
            if (!isPlaying_) return false;
        }
        // Frames before the next scripted one only move the two counters: pass them in one step, so a
        // long jump costs one lookup, not one per frame. (Only a skipped first frame can come here
        // stopped, and then the next frame must stop the walk.)
        if (isPlaying_ && frameScripts_) {
            int64_t nextScripted = std::min<int64_t>(frameScripts_->nextAfter(frame, last + 1), last + 1);
            if (nextScripted - 1 > f) {
                lastFrameScriptEval_ = currentFrame_ = static_cast<int32_t>(nextScripted - 1);
                f = nextScripted;
                continue;
            }
        }
        ++f;
    }
    return true;
}

// ---- Going to a frame

void Timeline::goto_(int32_t frame) {
    rt::Ref<Timeline> keep(this);
    // A timeline without frames shows frame 1, as it does before any goto.
    if (frame > totalFrames_) frame = totalFrames_ >= 1 ? totalFrames_ : 1;
    if (frame < 1) frame = 1;
    lastFrameScriptEval_ = -1;  // the target's script runs even on the current frame
    currentFrame_ = frame;
    updateSymbol_(frame);
    evaluateFrameScripts_(currentFrame_);
}

void Timeline::updateSymbol_(int32_t frame) {
    if (currentFrame_ == lastFrameUpdate_) return;
    updateFrameLabel_();
    if (!plainSymbol_) enterFrame(frame);
    lastFrameUpdate_ = currentFrame_;  // as enterFrame left it
}

void Timeline::gotoAndPlay_(const rt::Dynamic& frame, const rt::String&) {
    play_();
    goto_(resolveFrameReference_(frame));
}

void Timeline::gotoAndStop_(const rt::Dynamic& frame, const rt::String&) {
    isPlaying_ = false;
    goto_(resolveFrameReference_(frame));
}

void Timeline::nextFrame_() {
    isPlaying_ = false;
    goto_(toFrame(int64_t(currentFrame_) + 1));
}

void Timeline::prevFrame_() {
    isPlaying_ = false;
    goto_(toFrame(int64_t(currentFrame_) - 1));
}

int32_t Timeline::resolveFrameReference_(const rt::Dynamic& frame) {
    if (frame.isInt()) return frame.asInt();
    if (frame.isDouble()) {  // an integral number, as a number read by name may arrive
        double d = frame.asDouble();
        if (d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
            return rt::num::truncToInt32(d);
    }
    if (frame.isString()) {
        rt::String name = frame.asString();
        for (const rt::Ref<FrameLabel>& label : currentLabels_)
            if (label->name.get() == name) return label->frame;
        errors::throwNew<errors::ArgumentError>(
            rt::String("Error #2109: Frame label " + name.str() + " not found in scene."));
    }
    rt::throwValue(rt::Dynamic(rt::String("Invalid type for frame null")));
}

void Timeline::updateFrameLabel_() {
    // The last label on or before the frame, and the last one on it, at the labels' frames of now (a
    // label's frame may change after attaching: any such write moves the tally and the frames are read
    // again). The walk ends at the first label beyond the frame: labels come in ascending frame order,
    // as the symbol runtime makes them. It compares frames only; the two names are taken at the end,
    // and only from labels other than last time's or after a label or a label field changed.
    const size_t n = currentLabels_.size();
    bool reread = labelFrames_.size() != n || labelListChanges_ != currentLabels_.changes() ||
                  labelFramesRead_ != _internal::TimelineEdits::labelWrites();
    if (reread) readLabelFrames_();
    const int32_t frame = currentFrame_;
    const int32_t* frames = labelFrames_.data();
    constexpr size_t none = ~size_t(0);
    size_t before = none, on = none;
    if (labelsAscending_) {
        // The walk's end is the first label beyond the frame; the labels on the frame come just before it.
        size_t end = labelsEnd_;
        if (frame < labelsLow_ || frame >= labelsHigh_) {
            auto fits = [&](size_t k) { return (k == 0 || frames[k - 1] <= frame) && (k == n || frames[k] > frame); };
            end = std::min(end, n);
            if (!fits(end)) end = end < n && fits(end + 1) ? end + 1 : size_t(std::upper_bound(frames, frames + n, frame) - frames);
            labelsEnd_ = end;
            labelsLow_ = end > 0 ? frames[end - 1] : std::numeric_limits<int64_t>::min();
            labelsHigh_ = end < n ? frames[end] : std::numeric_limits<int64_t>::max();
        }
        if (end > 0) {
            before = end - 1;
            if (labelsLow_ == frame) on = before;
        }
    } else {
        for (size_t i = 0; i < n && frames[i] <= frame; ++i) {
            before = i;
            if (frames[i] == frame) on = i;
        }
    }
    // Each field is taken apart: leaving a labelled frame changes only the frame label.
    if (reread || before != labelBefore_ || currentLabel_.get().identity() != labelGiven_) {
        assignName_(currentLabel_, before == none ? nullptr : currentLabels_[before].get());
        labelBefore_ = before;
        labelGiven_ = currentLabel_.get().identity();
    }
    if (reread || on != labelOn_ || currentFrameLabel_.get().identity() != frameLabelGiven_) {
        assignName_(currentFrameLabel_, on == none ? nullptr : currentLabels_[on].get());
        labelOn_ = on;
        frameLabelGiven_ = currentFrameLabel_.get().identity();
    }
    planQuietRun_(frame, on != none);
}

void Timeline::planQuietRun_(int32_t frame, bool onLabel) {
    // The frames after `frame` up to the next label keep both label fields as they are now, unless
    // `frame` has a label (leaving it clears the frame label) or the labels are out of order (the walk
    // has no window then); the run also ends before the next scripted frame.
    int64_t last = frame;
    if (!onLabel && labelsAscending_) {
        last = labelsHigh_ - 1;
        if (frameScripts_) last = std::min(last, frameScripts_->nextAfter(frame, last + 1) - 1);
    }
    quietFrom_ = frame;
    quietTo_ = toFrame(last);
    quietScripted_ = frameScripts_.has_value();
    quietEdits_ = _internal::TimelineEdits::count();
}

void Timeline::readLabelFrames_() {
    labelFramesRead_ = _internal::TimelineEdits::labelWrites();
    labelListChanges_ = currentLabels_.changes();
    labelFrames_.resize(currentLabels_.size());
    for (size_t i = 0; i < currentLabels_.size(); ++i) labelFrames_[i] = currentLabels_[i]->frame;
    labelsAscending_ = std::is_sorted(labelFrames_.begin(), labelFrames_.end());
    labelsLow_ = 1;
    labelsHigh_ = 0;
}

rt::Callback<void()> Timeline::frameScriptOf_(const rt::Ref<rt::Function>& method) {
    if (!method) return nullptr;
    return [method] { method->call({}); };
}

rt::String Timeline::toString() const { return rt::String("Timeline"); }

void Timeline::registerClass() {
    auto labelsToArray = [](Timeline& self) {
        auto a = rt::make<rt::Array>();
        for (const auto& l : self.currentLabels_) a->push(rt::Dynamic(l));
        return a;
    };
    auto labelsFromArray = [](Timeline& self, const rt::Ref<rt::Array>& a) {
        self.currentLabels_.clear();
        if (!a) return;
        for (const rt::Dynamic& d : a->items)
            if (rt::Ref<FrameLabel> l = d.as<FrameLabel>()) self.currentLabels_.push_back(std::move(l));
    };
    // By name the scripts are an object keyed by frame number ("3"), each a function of the clip; null
    // when there are none.
    auto scriptsToObject = [](Timeline& self) {
        if (!self.frameScripts_) return rt::Dynamic();
        auto o = rt::make<rt::Anon>();
        for (const auto& [frame, script] : *self.frameScripts_)
            o->set(rt::String(std::to_string(frame)), rt::toDynamic(script));
        return rt::Dynamic(o);
    };
    auto scriptsFromObject = [](Timeline& self, const rt::Dynamic& value) {
        auto* o = dynamic_cast<rt::Anon*>(value.asObject());
        if (!o) {
            self.frameScripts_.reset();
            return;
        }
        ScriptMap map;
        for (const rt::Anon::Field& f : o->fields())
            if (FrameScript::Script script = rt::fromDynamic<FrameScript::Script>(f.value))
                map[rt::conv::saturateInt32(rt::Dynamic(f.name))] = std::move(script);
        self.frameScripts_ = std::move(map);
    };
    rt::ClassBuilder<Timeline>("kite.display.Timeline")
        .constructor<>()
        .field("frameRate", &Timeline::frameRate)
        .field("scenes", &Timeline::scenes)
        .field("scripts", &Timeline::scripts)
        .field("__currentFrame", &Timeline::currentFrame_)
        .property(
            "__currentFrameLabel", [](const Timeline& self) { return self.currentFrameLabel_.get(); },
            [](Timeline& self, const rt::String& value) { self.currentFrameLabel_ = value; }, rt::listed)
        .property(
            "__currentLabel", [](const Timeline& self) { return self.currentLabel_.get(); },
            [](Timeline& self, const rt::String& value) { self.currentLabel_ = value; }, rt::listed)
        .property("__currentLabels", labelsToArray, labelsFromArray, rt::listed)
        .field("__currentScene", &Timeline::currentScene_)
        .property("__frameScripts", scriptsToObject, scriptsFromObject, rt::listed)
        .field("__framesLoaded", &Timeline::framesLoaded_)
        .field("__frameTime", &Timeline::frameTime_)
        .field("__isPlaying", &Timeline::isPlaying_)
        .field("__lastFrameScriptEval", &Timeline::lastFrameScriptEval_)
        .field("__lastFrameUpdate", &Timeline::lastFrameUpdate_)
        .field("__scope", &Timeline::scope_)
        .field("__timeElapsed", &Timeline::timeElapsed_)
        .field("__totalFrames", &Timeline::totalFrames_)
        .method("attachMovieClip", &Timeline::attachMovieClip)
        .method("enterFrame", &Timeline::enterFrame)
        .method("initializeSprite", &Timeline::initializeSprite)
        .method("__attachMovieClip", &Timeline::attachMovieClip_)
        .method("__addFrameScript",
                [](Timeline& self, int32_t index, const rt::Ref<rt::Function>& method) {
                    self.addFrameScript_(index, frameScriptOf_(method));
                })
        .method("__enterFrame", &Timeline::enterFrame_)
        .method("__play", &Timeline::play_)
        .method("__stop", &Timeline::stop_)
        .method("__gotoAndPlay", &Timeline::gotoAndPlay_, rt::defaults(rt::String()))
        .method("__gotoAndStop", &Timeline::gotoAndStop_, rt::defaults(rt::String()))
        .method("__nextFrame", &Timeline::nextFrame_)
        .method("__prevFrame", &Timeline::prevFrame_)
        .method("__nextScene", &Timeline::nextScene_)
        .method("__prevScene", &Timeline::prevScene_)
        .method("__getNextFrame", &Timeline::getNextFrame_)
        .method("__evaluateFrameScripts", &Timeline::evaluateFrameScripts_)
        .method("__resolveFrameReference", &Timeline::resolveFrameReference_)
        .method("__updateFrameLabel", &Timeline::updateFrameLabel_)
        .method("__goto", &Timeline::goto_)
        .method("__updateSymbol", &Timeline::updateSymbol_)
        .method("toString", &Timeline::toString);
}

}  // namespace kite::display
