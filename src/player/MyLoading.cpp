/*
 * Plays the loading clip in two phases steered by loadingF. loadingStart parks it on frame 1 and
 * attaches the enterFrame handler, which does nothing but trace while the flag is set. loadingNext
 * clears the flag and plays from frame 3, after which the handler switches the clip's children by
 * frame number and calls loadingStop near the end. That call detaches the handler, so a further
 * run has to begin with loadingStart.
 */
#include "player/MyLoading.h"

#include <string>

#include "kite/display/MovieClip.h"
#include "kite/events/Event.h"
#include "kite/utils/Assets.h"
#include "player/_internal/Trace.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace player {


namespace {

void traceLoading(int line, std::string_view message) { _internal::trace("Source/MyLoading.cpp", line, message); }

}  // namespace

rt::Ref<kite::display::MovieClip> MyLoading::movieClipChild_(kite::display::DisplayObjectContainer* parent, int32_t index,
                                              const char* what) {
    rt::Ref<kite::display::MovieClip> clip;
    // A null parent, an index out of range and a child of another type all leave clip null, so one
    // check below reports all three.
    if (parent && index >= 0 && index < parent->get_numChildren()) clip = rt::cast<kite::display::MovieClip>(parent->getChildAt(index));
    if (!clip)
        rt::throwValue(rt::Dynamic(rt::String(std::string("Invalid loading library: ") + what +
                                              " is missing or not a movie clip")));
    return clip;
}

rt::Ref<kite::display::MovieClip> MyLoading::animation_() {
    rt::Ref<kite::display::MovieClip> root = kite::utils::Assets::getMovieClip(rt::String("loading:"));
    return movieClipChild_(root.get(), 0, "child 0 of its root clip");
}

MyLoading::MyLoading() {
    // Both clips are looked up before anything is stopped or added, so a bad library throws before
    // the sprite has children.
    rt::Ref<kite::display::MovieClip> animation = animation_();
    rt::Ref<kite::display::MovieClip> inner = movieClipChild_(animation.get(), 0, "child 0 of the loading clip");
    loading = animation;
    loading->stop();
    inner->stop();
    addChild(loading);
}

void MyLoading::loadingStart() {
    traceLoading(36, "loadingStart");
    loadingF = true;
    loading->gotoAndStop(rt::Dynamic(1));
    loading->addEventListener("enterFrame", rt::bind(this, &MyLoading::onEnterFrame_loading));
}

void MyLoading::loadingNext() {
    traceLoading(42, "loadingNext");
    // Cleared before playing starts; while it is true the handler returns early and would never
    // stop the clip.
    loadingF = false;
    loading->gotoAndPlay(rt::Dynamic(3));
}

void MyLoading::loadingStop() {
    traceLoading(53, "loadingStop");
    if (loading->hasEventListener("enterFrame"))
        loading->removeEventListener("enterFrame", rt::bind(this, &MyLoading::onEnterFrame_loading));
    traceLoading(58, "totals:" + std::to_string(loading->get_totalFrames()));
    // With 20 frames the clip rests on 19, the same frame on which the handler calls this method.
    loading->gotoAndStop(rt::Dynamic(loading->get_totalFrames() - 1));
}

void MyLoading::onEnterFrame_loading(kite::events::Event&) {
    int32_t current = loading->get_currentFrame();
    traceLoading(66, "current:" + std::to_string(current));
    if (loadingF) return;
    // A child that the animation lacks is skipped.
    auto child = [this](int32_t index) {
        return index < loading->get_numChildren() ? loading->getChildAt(index) : nullptr;
    };
    // The end is tested first, so in a clip of 9 frames frame 8 stops the animation and leaves its
    // children unswitched.
    if (loading->get_totalFrames() == current + 1) {
        loadingStop();
    } else if (current == 8) {
        // Undoes the hiding done on frame 5: child 1 shows again, and child 2 gives way to it.
        if (auto c = child(1)) c->set_visible(true);
        if (auto c = child(2)) c->set_visible(false);
    } else if (current == 5) {
        if (auto c = child(1)) c->set_visible(false);
    }
}

void MyLoading::registerClass() {
    rt::ClassBuilder<MyLoading, kite::display::Sprite>("MyLoading")
        .constructor<>()
        .field("loadingF", &MyLoading::loadingF)
        .field("loading", &MyLoading::loading)
        .method("loadingStart", &MyLoading::loadingStart)
        .method("loadingNext", &MyLoading::loadingNext)
        .method("loadingStop", &MyLoading::loadingStop)
        .method("onEnterFrame_loading", &MyLoading::onEnterFrame_loading);
}

}  // namespace player
