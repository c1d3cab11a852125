/*
 * Exercises MovieClip and its Timeline: clip queries, access by name through reflection, the
 * per-frame walk over children, and the mouse-driven button mode. Most tests hand a timeline to
 * MovieClip::fromTimeline and then read the clip's current frame or playing state. The timeline
 * points back at its clip through scope_, and its frame callbacks record what ran and in which
 * order. The button tests share ButtonClip, whose stopped clip changes frame only through a
 * sendMouse event or a direct goto. They also look at the stage, because a press begun on the clip
 * can be ended by a release elsewhere.
 */
#include "kite/KiteTest.h"

#include "kite/display/Stage.h"
#include "kite/display/TimelineFixture.h"
#include "kite/events/MouseEvent.h"
#include "kite/display/SimpleButton.h"
#include "runtime/Anon.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::display {
namespace {

using testing_::makeTimeline;
using testing_::RecordingTimeline;

using MovieClipTest = KiteTest;

// Sends a fresh event straight to the target, with no hit testing. Pass capture when an ancestor
// such as the stage has to hear the event on its way down to the target.
void sendMouse(DisplayObject& target, const char* type, bool capture = false) {
    auto e = rt::make<events::MouseEvent>(rt::String(type));
    if (capture) target.dispatchWithCapture_(*e);
    else target.dispatchEvent(*e);
}

// ---- Clip queries

TEST_F(MovieClipTest, StaticClipAnswersOneFrame) {
    auto clip = rt::make<MovieClip>();
    EXPECT_EQ(clip->get_currentFrame(), 1);
    EXPECT_EQ(clip->get_totalFrames(), 1);
    EXPECT_EQ(clip->get_framesLoaded(), 1);
    EXPECT_FALSE(clip->get_isPlaying());
    EXPECT_TRUE(clip->get_currentLabel().isNull());
    EXPECT_TRUE(clip->get_currentFrameLabel().isNull());
    EXPECT_EQ(clip->get_currentLabels()->length(), 0);
    auto scene = clip->get_currentScene();
    ASSERT_TRUE(scene);
    // Compares pointers: repeated calls must return the same Scene object, not an equal one built
    // each time.
    EXPECT_EQ(scene.get(), clip->get_currentScene().get());
    EXPECT_EQ(scene->name, "");
    EXPECT_EQ(scene->numFrames, 1);
    ASSERT_TRUE(scene->labels);
    EXPECT_EQ(scene->labels->length(), 0);
    auto scenes = clip->get_scenes();
    ASSERT_EQ(scenes->length(), 1);
    EXPECT_EQ(scenes->items[0].as<Scene>().get(), scene.get());
    clip->gotoAndStop(rt::Dynamic(rt::String("none")));  // no timeline: nothing, not even an error
    clip->play();
    clip->nextFrame();
    EXPECT_EQ(clip->get_currentFrame(), 1);
    EXPECT_FALSE(clip->get_isPlaying());
}

TEST_F(MovieClipTest, ReturnedArraysAreCopiesButScenesKeepTheirLabels) {
    auto t = makeTimeline(5, std::nullopt, {{"a", 1}});
    auto clip = MovieClip::fromTimeline(t);
    // The push lands in the returned copy only, so the lengths read below stay at 1, both through
    // the clip and in the timeline's own scenes array.
    clip->get_currentLabels()->push(rt::Dynamic(rt::make<FrameLabel>(rt::String("x"), 2)));
    clip->get_scenes()->push(rt::Dynamic(rt::make<Scene>()));
    EXPECT_EQ(clip->get_currentLabels()->length(), 1);
    EXPECT_EQ(clip->get_scenes()->length(), 1);
    EXPECT_EQ(t->scenes->length(), 1);
    // A scene holds the very array it was made with.
    auto labels = rt::make<rt::Array>();
    auto scene = rt::make<Scene>(rt::String("s"), labels, 3);
    labels->push(rt::Dynamic(rt::make<FrameLabel>(rt::String("_over"), 3)));
    EXPECT_EQ(scene->labels.get(), labels.get());
    EXPECT_EQ(scene->labels->length(), 1);
    auto label = scene->labels->items[0].as<FrameLabel>();
    EXPECT_EQ(label->frame, 3);
    EXPECT_EQ(label->name, "_over");
}

TEST_F(MovieClipTest, ClassesAnswerByName) {
    auto t = rt::make<Timeline>();
    t->frameRate = 12.0;
    auto labels = rt::make<rt::Array>();
    labels->push(rt::Dynamic(rt::make<FrameLabel>(rt::String("go"), 3)));
    // This timeline is filled in by hand, so every value read back by name can be traced: one
    // scene of 4 frames gives totalFrames 4, and its label "go" sits on frame 3.
    t->scenes = rt::make<rt::Array>();
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), labels, 4)));
    auto mc = MovieClip::fromTimeline(t);
    rt::Dynamic m(mc);
    EXPECT_EQ(rt::Reflect::field(m, "totalFrames").toInt(), 4);
    // Nothing called play(): a clip made from a timeline of several frames starts out playing.
    EXPECT_TRUE(rt::Reflect::field(m, "isPlaying").toBool());
    rt::Dynamic go[] = {rt::Dynamic(rt::String("go"))};
    rt::Reflect::callMethod(rt::Reflect::field(m, "gotoAndStop"), go);
    EXPECT_EQ(rt::Reflect::field(m, "currentFrame").toInt(), 3);
    EXPECT_EQ(rt::Reflect::field(m, "currentFrameLabel").toString(), "go");
    rt::Dynamic tl(t);
    // 1000 ms / 12 frames per second is 83.33, kept as the whole number 83.
    EXPECT_EQ(rt::Reflect::field(tl, "__frameTime").toInt(), 83);
    EXPECT_EQ(rt::Reflect::field(tl, "frameRate").toNumber(), 12.0);
    EXPECT_EQ(rt::Reflect::field(tl, "__scope").asObject(), static_cast<rt::Object*>(mc.get()));
    EXPECT_EQ(rt::Reflect::field(tl, "__currentLabels").asArray()->length(), 1);
    // Frame scripts by name: an object keyed by frame, each script handed the clip.
    EXPECT_TRUE(rt::Reflect::field(tl, "__frameScripts").isNull());
    int scriptRuns = 0;
    auto onTwo = rt::make<rt::Function>([&](rt::Args a) {
        // Adds 1 only when the first argument is this very clip, so the count checks both that the
        // script ran and what it was given.
        scriptRuns += rt::arg(a, 0).as<MovieClip>() == mc;
        return rt::Dynamic();
    });
    // The frame number is a string key here, "2", while the goto below passes the integer 2; the
    // timeline has to match the two.
    auto byFrame = rt::make<rt::Anon>();
    byFrame->set(rt::String("2"), rt::Dynamic(onTwo));
    rt::Reflect::setField(tl, "__frameScripts", rt::Dynamic(byFrame));
    rt::Dynamic two[] = {rt::Dynamic(2)};
    rt::Reflect::callMethod(rt::Reflect::field(m, "gotoAndStop"), two);
    EXPECT_EQ(scriptRuns, 1);
    auto readBack = rt::Reflect::field(tl, "__frameScripts").as<rt::Anon>();
    ASSERT_TRUE(readBack);
    EXPECT_TRUE(readBack->has("2"));
    EXPECT_EQ(readBack->size(), 1);
    // Writing null by name drops the scripts altogether, leaving frameScripts_ unset rather than
    // an empty table.
    rt::Reflect::setField(tl, "__frameScripts", rt::Dynamic());
    EXPECT_FALSE(t->frameScripts_);
    // The tab walk by name is the clip's own: a disabled clip collects nothing.
    mc->set_tabEnabled(true);
    // Builds a new list on each call, so the length counts one walk only and earlier results do
    // not add up.
    auto tabbed = [&] {
        auto list = rt::make<rt::Array>();
        rt::Dynamic listArg[] = {rt::Dynamic(list)};
        rt::Reflect::callMethod(rt::Reflect::field(m, "__tabTest"), listArg);
        return list->length();
    };
    EXPECT_EQ(tabbed(), 1);
    mc->set_enabled(false);
    EXPECT_EQ(tabbed(), 0);
    // Made by name, with the arguments in the classes' own order.
    int runs = 0;
    auto fn = rt::make<rt::Function>([&](rt::Args a) {
        runs += rt::arg(a, 0).as<MovieClip>() == mc;
        return rt::Dynamic();
    });
    // The function comes first and the frame second; the label below takes its name first, then
    // its frame.
    rt::Dynamic scriptArgs[] = {rt::Dynamic(fn), rt::Dynamic(2)};
    auto script = rt::cast<FrameScript>(rt::Type::createInstance("kite.display.FrameScript", scriptArgs));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->frame, 2);
    script->script(mc.get());
    EXPECT_EQ(runs, 1);
    rt::Dynamic labelArgs[] = {rt::Dynamic(rt::String("_up")), rt::Dynamic(7)};
    auto label = rt::cast<FrameLabel>(rt::Type::createInstance("kite.display.FrameLabel", labelArgs));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame, 7);
    rt::Dynamic sceneArgs[] = {rt::Dynamic(rt::String("s")), rt::Dynamic(labels), rt::Dynamic(3)};
    auto scene = rt::cast<Scene>(rt::Type::createInstance("kite.display.Scene", sceneArgs));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->labels.get(), labels.get());
    EXPECT_TRUE(rt::cast<SimpleButton>(rt::Type::createInstance("kite.display.SimpleButton")));
    EXPECT_TRUE(rt::cast<Timeline>(rt::Type::createInstance("kite.display.Timeline")));
    EXPECT_EQ(t->toString(), "Timeline");
    EXPECT_EQ(rt::make<Scene>()->toString(), "Scene");
    EXPECT_EQ(rt::make<FrameScript>()->toString(), "FrameScript");
}

// The child is created by the timeline's callback on entering frame 2 and must still be stepped in
// the same call. If children were walked before the timeline, its seen list would be empty.
TEST_F(MovieClipTest, ClipAdvancesItsTimelineBeforeItsChildren) {
    struct Child : Sprite {
        std::vector<int32_t> seen;
        void enterFrame_(int32_t d) override { seen.push_back(d); }
    };
    auto t = makeTimeline(3);
    auto clip = MovieClip::fromTimeline(t);
    rt::Ref<Child> made;
    t->onEnterFrame = [&](int32_t frame) {
        if (frame != 2) return;
        made = rt::make<Child>();
        clip->addChild(made);
    };
    clip->enterFrame_(21);
    ASSERT_TRUE(made);
    // One entry of 21 shows the new child was stepped exactly once, with the same delta the clip
    // received.
    EXPECT_EQ(made->seen, std::vector<int32_t>{21});
}

// The container's frame walk steps clips of the exact class without a virtual call and reads ahead of
// the current child. A subclass keeps its own step, nested clips are reached, and a step that removes
// (and so frees) the children further on or adds one at the end is followed as the list stands.
TEST_F(MovieClipTest, FrameWalkStepsClipsInListOrderWhileTheListChanges) {
    std::vector<std::string> log;
    // Its "own" entry is missing from the log if the walk treats a subclass like a plain MovieClip
    // and bypasses the override.
    struct OwnStep : MovieClip {
        // A local struct cannot capture the test's variables, so the log is handed over as a
        // pointer.
        std::vector<std::string>* log = nullptr;
        void enterFrame_(int32_t d) override {
            log->push_back("own");
            MovieClip::enterFrame_(d);
        }
    };
    // Makes a clip that logs its name whenever its timeline enters a frame, then runs the optional
    // action. The name and action are copied into the callback because it outlives this call; the
    // log is held by reference.
    auto clip = [&](const std::string& name, std::function<void()> then = nullptr) {
        auto t = makeTimeline(3);
        t->onEnterFrame = [&log, name, then](int32_t) {
            log.push_back(name);
            if (then) then();
        };
        return MovieClip::fromTimeline(t);
    };
    auto root = rt::make<Sprite>();
    rt::WeakRef<MovieClip> removed;
    // Lets the list change during the first walk only, so the second walk must give the same log
    // from the already changed list.
    bool changed = false;
    for (int i = 0; i < 24; ++i) {
        std::string name = "c" + std::to_string(i);
        if (i == 5) {
            auto own = rt::make<OwnStep>();
            own->log = &log;
            root->addChild(own);
        } else if (i == 7) {
            auto holder = rt::make<Sprite>();
            holder->addChild(clip("nested"));
            root->addChild(holder);
        } else if (i == 9) {
            // A plain sprite has no timeline and logs nothing, which is why no "c9" is expected.
            root->addChild(rt::make<Sprite>());
        } else if (i == 2) {
            root->addChild(clip(name, [&] {
                if (changed) return;
                changed = true;
                // Runs while child 2 is being stepped. Of the 24 children, indexes 12 to 23 go and
                // 0 to 11 stay, so "late" lands at index 12 and is still reached in this walk.
                root->removeChildren(12);
                root->addChild(clip("late"));
            }));
        } else {
            auto c = clip(name);
            // Child 20 is among those removed. Only the weak reference outlives this block, so it
            // expires if the walk itself keeps no removed child alive.
            if (i == 20) removed = rt::WeakRef<MovieClip>(c.get());
            root->addChild(c);
        }
    }
    log.clear();
    root->enterFrame_(1);
    EXPECT_TRUE(removed.expired());
    const std::vector<std::string> expected{"c0", "c1", "c2", "c3", "c4", "own", "c6", "nested", "c8", "c10", "c11", "late"};
    EXPECT_EQ(log, expected);
    log.clear();
    root->enterFrame_(1);
    EXPECT_EQ(log, expected);
}

TEST_F(MovieClipTest, StopAllMovieClipsReachesNestedClips) {
    auto outer = MovieClip::fromTimeline(makeTimeline(3));
    auto inner = MovieClip::fromTimeline(makeTimeline(3));
    outer->addChild(inner);
    outer->stopAllMovieClips();
    EXPECT_FALSE(outer->get_isPlaying());
    EXPECT_FALSE(inner->get_isPlaying());
}

TEST_F(MovieClipTest, ReplacedTimelineNoLongerReachesTheClip) {
    auto first = makeTimeline(3);
    auto clip = MovieClip::fromTimeline(first);
    clip->attachTimeline(makeTimeline(2));
    EXPECT_EQ(first->scope_, nullptr);
    EXPECT_EQ(clip->get_totalFrames(), 2);
    // Without a timeline the clip falls back to the single frame of a static clip.
    clip->attachTimeline(nullptr);
    EXPECT_EQ(clip->get_totalFrames(), 1);
    auto kept = makeTimeline(3);
    { MovieClip::fromTimeline(kept); }
    EXPECT_EQ(kept->scope_, nullptr);  // the clip is gone, its timeline lives on
}

// ---- Button mode

struct ButtonClip {
    rt::Ref<Stage> stage = rt::make<Stage>(nullptr, 0);
    rt::Ref<RecordingTimeline> timeline;
    rt::Ref<MovieClip> clip;
    // A sibling of the clip, used as the target for releases that happen away from it.
    rt::Ref<Sprite> other = rt::make<Sprite>();

    explicit ButtonClip(std::vector<std::pair<const char*, int32_t>> labels) {
        timeline = makeTimeline(5, std::nullopt, std::move(labels));
        clip = MovieClip::fromTimeline(timeline);
        // Stopped so that playback cannot move the frame and every change can be put down to the
        // pointer.
        clip->stop();
        stage->addChild(clip);
        stage->addChild(other);
        clip->set_buttonMode(true);
    }
};

TEST_F(MovieClipTest, ButtonModeFollowsThePointer) {
    ButtonClip b({{"_up", 1}, {"_over", 2}});
    // Frame 4 carries no label, so the move to 2 can only come from the rollOver.
    b.clip->gotoAndStop(rt::Dynamic(4));
    sendMouse(*b.clip, "rollOver");
    EXPECT_EQ(b.clip->get_currentFrame(), 2);
    sendMouse(*b.clip, "mouseDown");  // no "_down": the frame stays
    EXPECT_EQ(b.clip->get_currentFrame(), 2);
    EXPECT_TRUE(b.clip->mouseIsDown_);
    sendMouse(*b.clip, "rollOut");  // pressed: still over
    EXPECT_EQ(b.clip->get_currentFrame(), 2);
    // The release targets the sibling, so it has to pass the stage in the capture phase to end the
    // press. Away from the clip it leads to "_up", frame 1.
    sendMouse(*b.other, "mouseUp", true);
    EXPECT_EQ(b.clip->get_currentFrame(), 1);
    EXPECT_FALSE(b.clip->mouseIsDown_);
    // The press has ended: a later release moves nothing.
    b.clip->gotoAndStop(rt::Dynamic(4));
    sendMouse(*b.other, "mouseUp", true);
    EXPECT_EQ(b.clip->get_currentFrame(), 4);
}

TEST_F(MovieClipTest, ButtonModeShowsDownAndReleaseOverTheClip) {
    ButtonClip b({{"_up", 1}, {"_over", 2}, {"_down", 3}});
    sendMouse(*b.clip, "mouseDown", true);
    EXPECT_EQ(b.clip->get_currentFrame(), 3);
    sendMouse(*b.clip, "mouseUp", true);
    // Released over the clip itself, the button goes to "_over" on frame 2, not to "_up".
    EXPECT_EQ(b.clip->get_currentFrame(), 2);
    EXPECT_FALSE(b.stage->hasEventListener("mouseUp"));
}

TEST_F(MovieClipTest, ReleaseOverTheBareStageEndsThePress) {
    ButtonClip b({{"_up", 1}, {"_over", 2}, {"_down", 3}});
    sendMouse(*b.clip, "mouseDown", true);
    EXPECT_EQ(b.clip->get_currentFrame(), 3);
    sendMouse(*b.stage, "mouseUp", true);  // the stage is the target: no capture phase
    EXPECT_EQ(b.clip->get_currentFrame(), 1);
    EXPECT_FALSE(b.clip->mouseIsDown_);
    // The stage must be left with no mouseUp listener once the press is over.
    EXPECT_FALSE(b.stage->hasEventListener("mouseUp"));
}

TEST_F(MovieClipTest, ButtonModeWithoutStateLabelsListensToNothing) {
    ButtonClip b({{"start", 1}});
    EXPECT_FALSE(b.clip->hasEventListener("rollOver"));
    EXPECT_FALSE(b.clip->hasEventListener("mouseDown"));
    // Switching button mode off must also work when no listeners were ever added.
    b.clip->set_buttonMode(false);
    // A single state label is enough to make the clip listen, for mouseDown and rollOut as well as
    // rollOver.
    ButtonClip with({{"_over", 2}});
    EXPECT_TRUE(with.clip->hasEventListener("rollOver"));
    with.clip->set_buttonMode(false);
    EXPECT_FALSE(with.clip->hasEventListener("rollOver"));
    EXPECT_FALSE(with.clip->hasEventListener("rollOut"));
    EXPECT_FALSE(with.clip->hasEventListener("mouseDown"));
}

TEST_F(MovieClipTest, DisabledClipIgnoresThePointerAndTheTabOrder) {
    ButtonClip b({{"_up", 1}, {"_over", 2}, {"_down", 3}});
    auto inner = rt::make<Sprite>();
    inner->set_tabEnabled(true);
    b.clip->addChild(inner);
    b.clip->set_tabEnabled(true);
    auto tabbed = [&] {
        std::vector<rt::Ref<InteractiveObject>> list;
        b.stage->tabTest_(list);
        int found = 0;
        // Counts just the clip and its child, whatever else the stage's walk collects; each
        // comparison adds 0 or 1.
        for (auto& o : list) found += o.get() == b.clip.get() || o.get() == inner.get();
        return found;
    };
    EXPECT_EQ(tabbed(), 2);
    b.clip->set_enabled(false);
    // Disabling the clip takes its tab-enabled child out of the order too, not just the clip.
    EXPECT_EQ(tabbed(), 0);
    // Frame 5 has no state label, so a reaction to any of the events below would show as a move to
    // frame 1, 2 or 3.
    b.clip->gotoAndStop(rt::Dynamic(5));
    for (const char* type : {"rollOver", "mouseDown", "rollOut"}) sendMouse(*b.clip, type);
    sendMouse(*b.clip, "mouseUp", true);
    EXPECT_EQ(b.clip->get_currentFrame(), 5);
    b.clip->gotoAndStop(rt::Dynamic(2));  // a direct goto still moves
    EXPECT_EQ(b.clip->get_currentFrame(), 2);
}

TEST_F(MovieClipTest, ClipDroppedWhilePressedIsNotKeptByTheStage) {
    // This stage outlives the block, so a strong reference kept by its press listener would keep
    // the clip alive past the end of it.
    auto stage = rt::make<Stage>(nullptr, 0);
    rt::WeakRef<MovieClip> weak;
    {
        ButtonClip b({{"_down", 1}});
        weak = rt::WeakRef<MovieClip>(b.clip.get());
        b.stage->removeChild(b.clip);
        stage->addChild(b.clip);
        sendMouse(*b.clip, "mouseDown", true);
        stage->removeChild(b.clip);
        // The clip was removed from both stages, so both clear out their removed children before
        // the weak reference is checked.
        stage->cleanupRemovedChildren_();
        b.stage->cleanupRemovedChildren_();
    }
    EXPECT_TRUE(weak.expired());
    sendMouse(*stage, "mouseUp", true);  // the dead clip's listener is skipped
}

}  // namespace
}  // namespace kite::display
