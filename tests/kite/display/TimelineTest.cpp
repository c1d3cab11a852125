/*
 * Plays movie clips on small timelines and compares the frames entered and scripts run, in order,
 * with an expected log. Attaching a timeline of several frames starts the clip; from then on each
 * enterFrame_ turns elapsed time into frames, stops on the way at frames with scripts, and brings
 * the labels up to date. Gotos run scripts and update labels too, and may be called from inside a
 * script. Clip and timeline share their counters, which several tests set directly to reach a
 * state quickly. Since take() empties the log, it is often called just before the step under test
 * to drop what the setup left.
 */
#include "kite/KiteTest.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "kite/display/Sprite.h"
#include "kite/display/TimelineFixture.h"
#include "kite/errors/ArgumentError.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace kite::display {
namespace {

using testing_::makeTimeline;
using testing_::RecordingTimeline;
using Log = std::vector<std::string>;

using TimelineTest = KiteTest;

// The braced list stays alive until the call returns, so the arguments can be passed as a pointer
// and a count into it.
rt::Dynamic timelineCall(const rt::Dynamic& o, std::string_view name, std::initializer_list<rt::Dynamic> args) {
    return rt::Reflect::callMethod(rt::Reflect::field(o, name), rt::Args(args.begin(), args.size()));
}

// ---- Timing

TEST_F(TimelineTest, OneFrameTimelineNeverPlaysAndShowsFrameOneOnce) {
    auto t = makeTimeline(1, 30.0);
    auto clip = MovieClip::fromTimeline(t);
    EXPECT_EQ(t->attached, 1);
    // With a single frame there is nowhere to go, so neither attaching nor gotoAndPlay sets the
    // clip playing.
    EXPECT_FALSE(clip->get_isPlaying());
    clip->gotoAndPlay(rt::Dynamic(1));
    EXPECT_FALSE(clip->get_isPlaying());
    t->take();
    t->lastFrameUpdate_ = -1;  // as after attaching
    // The first cycle finds no frame shown yet and enters frame 1; the other two find it already
    // shown, so three cycles log one entry.
    for (int i = 0; i < 3; ++i) clip->enterFrame_(100);
    EXPECT_EQ(t->take(), (Log{"enter 1"}));
}

TEST_F(TimelineTest, WithoutRateEveryCycleIsOneFrame) {
    auto t = makeTimeline(3);
    auto clip = MovieClip::fromTimeline(t);
    // Without a rate the elapsed time is ignored, even when it is 0 or negative: four cycles make
    // four steps, from 1 to 2, 3, 1 and 2.
    for (int32_t d : {0, 1000, -5, 7}) clip->enterFrame_(d);
    EXPECT_EQ(t->take(), (Log{"enter 2", "enter 3", "enter 1", "enter 2"}));
}

TEST_F(TimelineTest, ElapsedTimeBecomesFramesAtTheTimelinesRate) {
    struct Case {
        int32_t frame, carried, delta, nextFrame, nextCarried;
    } cases[] = {
        {1, 0, 16, 1, 16},    // not yet a frame
        {1, 16, 17, 2, 0},    // 33 ms: one frame
        {9, 0, 100, 2, 1},    // three frames, past the end and round
        {1, 0, 1000, 1, 10},  // thirty frames: three times round
        {5, 0, -40, 3, -7},   // a negative time steps back (floor), the remainder keeps its sign
        {2, 0, -1000, 1, -10},
    };
    for (const Case& c : cases) {
        auto t = makeTimeline(10, 30.0);
        auto clip = MovieClip::fromTimeline(t);
        // 1000 / 30 is 33.3 ms, cut to 33, and the cases above count in these whole milliseconds.
        EXPECT_EQ(t->frameTime_, 33);
        t->currentFrame_ = c.frame;
        t->timeElapsed_ = c.carried;
        // From frame 9, 100 ms hold three times 33 with 1 left, and 9 + 3 = 12 wraps to 2. For -40
        // the count is floor(-40 / 33) = -2, so 5 becomes 3, while the remainder is the truncating
        // one, -7. For -1000 the count is -31, and the clip is held at frame 1.
        clip->enterFrame_(c.delta);
        EXPECT_EQ(clip->get_currentFrame(), c.nextFrame) << c.frame << " + " << c.delta;
        EXPECT_EQ(t->timeElapsed_, c.nextCarried) << c.frame << " + " << c.delta;
    }
}

TEST_F(TimelineTest, FrameTimeIsTruncatedAndFixedWhenPlayStarts) {
    struct Case {
        double rate;
        int32_t frameTime;
    } cases[] = {{24, 41}, {60, 16}, {1000, 1}, {2000, 1}, {1e-9, std::numeric_limits<int32_t>::max()}};
    // The frame time is 1000 / rate without its fraction, kept between 1 and the int32 maximum: 24
    // gives 41.67 and so 41, 2000 gives 0.5 and is raised to 1, and 1e-9 would give 10^12. The
    // lower bound matters because elapsed time is divided by this value.
    for (const Case& c : cases) {
        auto t = makeTimeline(10, c.rate);
        MovieClip::fromTimeline(t);
        EXPECT_EQ(t->frameTime_, c.frameTime) << c.rate;
    }
    auto t = makeTimeline(10, 30.0);
    auto clip = MovieClip::fromTimeline(t);
    t->frameRate = 10.0;  // read again only at the next start
    EXPECT_EQ(t->frameTime_, 33);
    // Stopping and starting again reads the new rate, and 1000 / 10 gives 100.
    clip->stop();
    clip->play();
    EXPECT_EQ(t->frameTime_, 100);
}

TEST_F(TimelineTest, RatesWithoutAFrameTimeAdvanceOneFramePerCycle) {
    // None of these rates yields a usable time per frame, so each is treated like a missing rate
    // and even the largest delta moves one frame.
    for (double rate : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto t = makeTimeline(4, rate);
        auto clip = MovieClip::fromTimeline(t);
        for (int32_t d : {5, 5000, std::numeric_limits<int32_t>::max()}) clip->enterFrame_(d);
        EXPECT_EQ(t->take(), (Log{"enter 2", "enter 3", "enter 4"})) << rate;
    }
}

TEST_F(TimelineTest, HugeElapsedTimesWrapInsteadOfOverflowing) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    auto t = makeTimeline(10, 2000.0);  // 1 ms per frame
    auto clip = MovieClip::fromTimeline(t);
    t->timeElapsed_ = 5;
    // 5 + (2^31 - 1) wraps to -2147483644. Stepping back that far ends at frame 1 instead of
    // wrapping round from the end, and the remainder by 1 ms is 0.
    clip->enterFrame_(kMax);  // the sum wraps to a large negative time
    EXPECT_EQ(t->timeElapsed_, 0);
    EXPECT_EQ(clip->get_currentFrame(), 1);
    t->currentFrame_ = 9;
    clip->enterFrame_(kMax);  // 9 + (2^31 - 1) steps, past the int32 range before wrapping into 1..10
    // The expected frame is worked out in 64 bits: 9 + 2147483647 - 1 = 2147483655, whose
    // remainder by 10 is 5, giving frame 6.
    EXPECT_EQ(clip->get_currentFrame(), static_cast<int32_t>((int64_t(9) + kMax - 1) % 10 + 1));
}

TEST_F(TimelineTest, TimelineWithoutFramesDoesNotAdvance) {
    auto t = makeTimeline(5, 30.0);
    auto clip = MovieClip::fromTimeline(t);
    t->totalFrames_ = 0;  // reachable only through reflection
    // Wrapping takes a remainder by the number of frames, so a count of 0 has to be caught before
    // that division.
    clip->enterFrame_(1000);
    EXPECT_EQ(clip->get_currentFrame(), 1);
    for (int32_t frame : {5, 0, -3}) {  // nor does a goto take it past the frames it has
        clip->gotoAndStop(rt::Dynamic(frame));
        EXPECT_EQ(clip->get_currentFrame(), 1);
    }
}

// ---- Frame scripts

TEST_F(TimelineTest, ScriptsRunInFrameOrderBetweenTheFramesTheyNeed) {
    auto t = makeTimeline(10, 1000.0);  // 1 ms per frame
    t->script(3);
    t->script(5);
    auto clip = MovieClip::fromTimeline(t);
    clip->gotoAndPlay(rt::Dynamic(2));
    t->take();
    // Four milliseconds lead from frame 2 to 6. The walk enters the scripted frames 3 and 5 and
    // the target, each before its script; frame 4 has no script and is passed over.
    clip->enterFrame_(4);
    EXPECT_EQ(t->take(), (Log{"enter 3", "script 3", "enter 5", "script 5", "enter 6"}));
    EXPECT_EQ(clip->get_currentFrame(), 6);
}

TEST_F(TimelineTest, ScriptsAtTheEndRunBeforeTheWrap) {
    auto t = makeTimeline(4, 1000.0);
    t->script(4);
    t->script(1);
    auto clip = MovieClip::fromTimeline(t);
    clip->gotoAndPlay(rt::Dynamic(3));
    t->take();
    clip->enterFrame_(3);  // 3 -> 6, wrapped to 2
    // The old round is finished before the new one begins, so the script of frame 4 runs ahead of
    // that of frame 1, and the target, frame 2, comes last.
    EXPECT_EQ(t->take(), (Log{"enter 4", "script 4", "enter 1", "script 1", "enter 2"}));
}

TEST_F(TimelineTest, ScriptThatStopsKeepsItsFrame) {
    auto t = makeTimeline(6);
    // The scripts have to be listed before the clip exists, so they capture this pointer by
    // reference and it is filled in after attaching.
    MovieClip* scope = nullptr;
    t->script(4, [&] { scope->stop(); });
    auto clip = MovieClip::fromTimeline(t);
    scope = clip.get();
    // Three of the six cycles move the clip, from 1 to 4; the stop made by the script holds it
    // there for the other three.
    for (int i = 0; i < 6; ++i) clip->enterFrame_(0);
    EXPECT_EQ(t->take(), (Log{"enter 2", "enter 3", "enter 4", "script 4"}));
    EXPECT_EQ(clip->get_currentFrame(), 4);
    EXPECT_FALSE(clip->get_isPlaying());
}

TEST_F(TimelineTest, ScriptThatGoesElsewhereEndsTheWalk) {
    auto t = makeTimeline(6, 1000.0);
    MovieClip* scope = nullptr;
    t->script(1);
    t->script(2, [&] { scope->gotoAndStop(rt::Dynamic(1)); });
    t->script(3);
    auto clip = MovieClip::fromTimeline(t);
    scope = clip.get();
    // A first cycle of 0 ms gets frame 1 out of the way, so the log taken next starts with the
    // walk itself.
    clip->enterFrame_(0);
    t->take();
    clip->enterFrame_(2);  // 1 -> 3
    // The walk was heading for 3, but the script on 2 goes to 1. That goto enters frame 1 and runs
    // its script at once, inside the script on 2, and the rest of the walk is given up, so script
    // 3 does not run.
    EXPECT_EQ(t->take(), (Log{"enter 2", "script 2", "enter 1", "script 1"}));
    EXPECT_EQ(clip->get_currentFrame(), 1);
    // The goto also stopped the clip, so 50 ms more change nothing.
    clip->enterFrame_(50);
    EXPECT_TRUE(t->take().empty());
}

TEST_F(TimelineTest, GotoTheCurrentFrameRerunsItsScriptOnly) {
    auto t = makeTimeline(6);
    t->script(3);
    auto clip = MovieClip::fromTimeline(t);
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(t->take(), (Log{"enter 3", "script 3"}));
    // Frame 3 is already on show and is not entered a second time, yet the goto counts as an
    // arrival and runs its script again.
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(t->take(), (Log{"script 3"}));
}

TEST_F(TimelineTest, ScriptsGoingBackToTheirOwnFrameAreNotRunAgainInsideThemselves) {
    auto t = makeTimeline(6);
    MovieClip* scope = nullptr;
    // A script that is still running is not started again by a goto to its own frame; without that
    // rule this one would call itself without end.
    t->script(2, [&] { scope->gotoAndStop(rt::Dynamic(2)); });  // to its own frame
    t->script(4, [&] { scope->gotoAndStop(rt::Dynamic(5)); });  // 4 and 5 send each other back
    t->script(5, [&] { scope->gotoAndStop(rt::Dynamic(4)); });
    auto clip = MovieClip::fromTimeline(t);
    scope = clip.get();
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(t->take(), (Log{"enter 2", "script 2"}));
    clip->gotoAndStop(rt::Dynamic(4));
    // Script 4 goes to 5, and script 5 goes back to 4. Frame 4 is entered a second time, but its
    // script is still running further up the call stack, so the chain ends there.
    EXPECT_EQ(t->take(), (Log{"enter 4", "script 4", "enter 5", "script 5", "enter 4"}));
    EXPECT_EQ(clip->get_currentFrame(), 4);
    clip->gotoAndStop(rt::Dynamic(2));  // nothing is left marked as running
    EXPECT_EQ(t->take(), (Log{"enter 2", "script 2"}));
}

TEST_F(TimelineTest, ScriptsOfOneFrameRunInListOrder) {
    auto t = makeTimeline(3);
    std::string order;
    // The list is filled by hand because script() wraps what it is given in a logging function and
    // so cannot make an entry without one. The empty entry sits before "c" to show that it does
    // not cut off the scripts behind it.
    t->scripts = rt::make<rt::Array>();
    t->scripts->push(rt::Dynamic(rt::make<FrameScript>([&](MovieClip*) { order += "a"; }, 2)));
    t->scripts->push(rt::Dynamic(rt::make<FrameScript>([&](MovieClip*) { order += "b"; }, 2)));
    t->scripts->push(rt::Dynamic(rt::make<FrameScript>(nullptr, 2)));  // nothing to run
    t->scripts->push(rt::Dynamic(rt::make<FrameScript>([&](MovieClip*) { order += "c"; }, 2)));
    auto clip = MovieClip::fromTimeline(t);
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(order, "abc");
}

TEST_F(TimelineTest, AddFrameScriptTakesZeroBasedIndices) {
    auto t = makeTimeline(3);
    auto clip = MovieClip::fromTimeline(t);
    int runs = 0;
    // Index -1 would mean frame 0, so it is dropped before the map of scripts is even created.
    clip->addFrameScript(-1, [&] { ++runs; });
    EXPECT_FALSE(t->frameScripts_.has_value());
    clip->addFrameScript(0, [&] { ++runs; });
    // Frame numbers are the index plus one, which would overflow for the largest int32. That index
    // is dropped as well, leaving one script, stored under frame 1 for index 0.
    clip->addFrameScript(std::numeric_limits<int32_t>::max(), [&] { ++runs; });
    ASSERT_TRUE(t->frameScripts_.has_value());
    EXPECT_EQ(t->frameScripts_->size(), 1u);
    EXPECT_EQ(t->frameScripts_->count(1), 1u);
    clip->gotoAndStop(rt::Dynamic(1));
    EXPECT_EQ(runs, 1);
    // A null function erases the entry instead of storing an empty one.
    clip->addFrameScript(0, nullptr);
    EXPECT_TRUE(t->frameScripts_->empty());
    // By name, a function value is the script and null removes it.
    auto f = rt::make<rt::Function>([&](rt::Args) {
        runs += 10;
        return rt::Dynamic();
    });
    // Index 1 is frame 2, so the goto there adds 10 to the single run so far and gives 11.
    timelineCall(rt::Dynamic(clip), "addFrameScript", {rt::Dynamic(1), rt::Dynamic(f)});
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(runs, 11);
    timelineCall(rt::Dynamic(clip), "addFrameScript", {rt::Dynamic(1), rt::Dynamic()});
    EXPECT_TRUE(t->frameScripts_->empty());
    // A running script may remove itself and add others (moving the stored scripts): its own state
    // lives until it returns.
    std::string seen;
    // Forty characters are more than the usual std::string keeps inside itself, so the captured
    // word lives on the heap and reading it after the closure was destroyed would be likely to
    // show.
    clip->addFrameScript(2, [&, word = std::string(40, 'w')] {
        clip->addFrameScript(2, nullptr);
        for (int32_t i = 0; i < 2; ++i) clip->addFrameScript(i, [&] { ++runs; });
        seen = word;
    });
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(seen, std::string(40, 'w'));
    // Frame 3 lost its script and frames 1 and 2 gained one each. Those two have not run, since
    // the clip stayed on 3, so the count of runs is still 11.
    EXPECT_EQ(t->frameScripts_->size(), 2u);
    EXPECT_EQ(runs, 11);
}

TEST_F(TimelineTest, ThrowingScriptLeavesItsFrameBehindIt) {
    auto t = makeTimeline(4);
    t->script(2, [] { rt::throwValue(rt::Dynamic(rt::String("boom"))); });
    auto clip = MovieClip::fromTimeline(t);
    EXPECT_THROW(clip->enterFrame_(0), rt::Thrown);
    // Frame 2 is recorded as shown and its scripts as done before the exception leaves, so the
    // next cycle goes on to 3 instead of throwing at 2 again.
    EXPECT_EQ(clip->get_currentFrame(), 2);
    EXPECT_EQ(t->lastFrameScriptEval_, 2);
    t->take();
    clip->enterFrame_(0);
    EXPECT_EQ(t->take(), (Log{"enter 3"}));
}

// ---- Gotos and labels

TEST_F(TimelineTest, GotosClampToTheFrames) {
    auto t = makeTimeline(8);
    auto clip = MovieClip::fromTimeline(t);
    struct Case {
        rt::Dynamic frame;
        int32_t shown;
    } cases[] = {{rt::Dynamic(0), 1}, {rt::Dynamic(-5), 1}, {rt::Dynamic(9), 8}, {rt::Dynamic(4.0), 4},
                 {rt::Dynamic(std::numeric_limits<int32_t>::max()), 8}};
    // Numbers outside 1 to 8 go to the nearer end. A double is accepted when it is whole, as 4.0
    // is here.
    for (const Case& c : cases) {
        clip->gotoAndStop(c.frame);
        EXPECT_EQ(clip->get_currentFrame(), c.shown) << c.frame.toString().str();
    }
    clip->gotoAndPlay(rt::Dynamic(8));
    // nextFrame stops a playing clip even at the last frame, where it has nowhere to move.
    clip->nextFrame();
    EXPECT_EQ(clip->get_currentFrame(), 8);
    EXPECT_FALSE(clip->get_isPlaying());
    clip->gotoAndStop(rt::Dynamic(1));
    clip->prevFrame();
    EXPECT_EQ(clip->get_currentFrame(), 1);
    clip->nextFrame();
    EXPECT_EQ(clip->get_currentFrame(), 2);
    clip->play();
    // With a single scene there is no other to go to, and unlike the frame steps these calls leave
    // the clip playing.
    clip->nextScene();
    clip->prevScene();
    EXPECT_EQ(clip->get_currentFrame(), 2);
    EXPECT_TRUE(clip->get_isPlaying());
}

TEST_F(TimelineTest, LabelsFollowTheCurrentFrame) {
    auto t = makeTimeline(8, std::nullopt, {{"intro", 1}, {"middle", 5}});
    auto clip = MovieClip::fromTimeline(t);
    struct Case {
        int32_t frame;
        const char* label;
        const char* frameLabel;
    } cases[] = {{1, "intro", "intro"}, {3, "intro", nullptr}, {5, "middle", "middle"}, {8, "middle", nullptr}};
    // The current label is the one last passed, at or before the frame, while the frame label
    // exists on the label's exact frame: 3 is still in "intro" but has no label of its own.
    for (const Case& c : cases) {
        clip->gotoAndStop(rt::Dynamic(c.frame));
        EXPECT_EQ(clip->get_currentLabel(), rt::String(c.label)) << c.frame;
        EXPECT_EQ(clip->get_currentFrameLabel().isNull(), c.frameLabel == nullptr) << c.frame;
        if (c.frameLabel) {
            EXPECT_EQ(clip->get_currentFrameLabel(), c.frameLabel);
        }
    }
    clip->gotoAndStop(rt::Dynamic(rt::String("middle")));
    EXPECT_EQ(clip->get_currentFrame(), 5);
    // A label added to the list later counts from the next frame on.
    t->currentLabels_.push_back(rt::make<FrameLabel>(rt::String("late"), 7));
    clip->gotoAndStop(rt::Dynamic(7));
    EXPECT_EQ(clip->get_currentFrameLabel(), "late");
    // A label moved in place, in C++ or by name, is read where it is now.
    t->currentLabels_[1]->frame = 6;
    clip->gotoAndStop(rt::Dynamic(5));
    EXPECT_EQ(clip->get_currentLabel(), "intro");
    EXPECT_TRUE(clip->get_currentFrameLabel().isNull());
    clip->gotoAndStop(rt::Dynamic(6));
    EXPECT_EQ(clip->get_currentFrameLabel(), "middle");
    rt::Reflect::setField(rt::Dynamic(t->currentLabels_[0]), "frame", rt::Dynamic(2));
    clip->gotoAndStop(rt::Dynamic(1));
    // The first label now sits on frame 2, so frame 1 lies before all of them and has no current
    // label.
    EXPECT_TRUE(clip->get_currentLabel().isNull());
    // A label renamed in C++ or by name is seen on the next frame under the same label, and a label
    // field written meanwhile is given the label's name again.
    clip->gotoAndStop(rt::Dynamic(3));
    t->currentLabels_[0]->name = rt::String("opening");
    clip->gotoAndStop(rt::Dynamic(4));
    EXPECT_EQ(clip->get_currentLabel(), "opening");
    rt::Reflect::setField(rt::Dynamic(t->currentLabels_[0]), "name", rt::Dynamic(rt::String("start")));
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(clip->get_currentLabel(), "start");
    t->currentLabel_ = rt::String("other");
    clip->gotoAndStop(rt::Dynamic(4));
    EXPECT_EQ(clip->get_currentLabel(), "start");
    // A list refilled to the same length is read anew.
    t->currentLabels_.clear();
    // The list held three labels and gets three again, so comparing lengths would not reveal the
    // change.
    for (int32_t f : {1, 3, 4}) t->currentLabels_.push_back(rt::make<FrameLabel>(rt::String("new" + std::to_string(f)), f));
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(clip->get_currentFrameLabel(), "new3");
}

TEST_F(TimelineTest, LabelsOutOfOrderEndTheWalkAtTheFirstLabelBeyond) {
    auto t = makeTimeline(8, std::nullopt, {{"five", 5}, {"three", 3}, {"five again", 5}});
    auto clip = MovieClip::fromTimeline(t);
    struct Case {
        int32_t frame;
        const char* label;
        const char* frameLabel;
    } cases[] = {{4, nullptr, nullptr}, {5, "five again", "five again"}, {6, "five again", nullptr}};
    // The labels are read in list order up to the first one past the frame. On 4 the walk ends at
    // "five" and never reaches "three"; on 5 all three are passed and the last one wins; on 6 that
    // label still holds, but none sits on the frame itself.
    for (const Case& c : cases) {
        clip->gotoAndStop(rt::Dynamic(c.frame));
        EXPECT_EQ(clip->get_currentLabel(), rt::String(c.label)) << c.frame;
        EXPECT_EQ(clip->get_currentFrameLabel(), rt::String(c.frameLabel)) << c.frame;
    }
    t->currentLabels_.pop_back();
    clip->gotoAndStop(rt::Dynamic(5));
    // The two answers can now differ: "three" was passed last and is the current label, while
    // "five" is the one sitting on frame 5.
    EXPECT_EQ(clip->get_currentLabel(), "three");
    EXPECT_EQ(clip->get_currentFrameLabel(), "five");
}

// Writes a field through the by-name setter of the timeline class (the recording one registers none).
void setByName(Timeline& t, std::string_view name, const rt::Dynamic& value) {
    rt::Registry::classOf<Timeline>()->findProperty(name)->set(t, value);
}

// Frames that need no work are passed by moving the counters only; whatever changes the work of a
// coming frame, here or in a label, is seen on the next frame played, with or without a symbol.
TEST_F(TimelineTest, EditsWhilePlayingAreSeenOnTheNextFrame) {
    using Edit = std::function<void(RecordingTimeline&)>;
    struct Case {
        const char* what;
        Edit edit;  // made on frame 3, which needed no work
        int cycles;
        int32_t frame;
        Log log;
        const char* label;
        const char* frameLabel;
    } cases[] = {
        {"script added", [](RecordingTimeline& t) { t.addFrameScript_(4, [&t] { t.log.push_back("added"); }); },
         2, 5, {"enter 4", "enter 5", "added"}, "one", nullptr},
        {"scripts replaced",
         [](RecordingTimeline& t) {
             // This puts an empty map in place of the old one, so the script on frame 1 goes as
             // well.
             t.frameScripts_.emplace();
             (*t.frameScripts_)[4] = [&t](MovieClip*) { t.log.push_back("new"); };
         },
         1, 4, {"enter 4", "new"}, "one", nullptr},
        {"label moved", [](RecordingTimeline& t) { t.currentLabels_[1]->frame = 5; }, 2, 5, {"enter 4", "enter 5"},
         "two", "two"},
        {"labels refilled",
         [](RecordingTimeline& t) {
             // The old list had its next label on 8, so a span of frames without work could reach
             // up to there. The new one puts "mid" on 4, the very next frame, which must not be
             // passed over on the strength of the old list.
             t.currentLabels_.clear();
             const std::pair<const char*, int32_t> labels[] = {{"one", 1}, {"mid", 4}, {"two", 8}};
             for (auto [name, frame] : labels) t.currentLabels_.push_back(rt::make<FrameLabel>(rt::String(name), frame));
         },
         1, 4, {"enter 4"}, "mid", "mid"},
        {"label renamed", [](RecordingTimeline& t) { t.currentLabels_[0]->name = rt::String("first"); }, 1, 4,
         {"enter 4"}, "first", nullptr},
        {"label field written", [](RecordingTimeline& t) { t.currentLabel_ = rt::String("other"); }, 1, 4,
         {"enter 4"}, "one", nullptr},
        {"frame label written by name",
         [](RecordingTimeline& t) {
             setByName(t, "__currentFrameLabel", rt::Dynamic(rt::String("x")));
         },
         1, 4, {"enter 4"}, "one", nullptr},
        {"frame moved back by name",
         [](RecordingTimeline& t) {
             // The frame now disagrees with what was last shown and evaluated. Frame 1 is
             // therefore entered and its script run before the clip steps on to 2, all in one
             // cycle.
             setByName(t, "__currentFrame", rt::Dynamic(1));
         },
         1, 2, {"enter 1", "script 1", "enter 2"}, "one", nullptr},
    };
    // Both kinds of timeline get the same edits, and frames and labels must come out alike.
    for (bool plain : {false, true}) {
        for (const Case& c : cases) {
            auto t = makeTimeline(10, std::nullopt, {{"one", 1}, {"two", 8}});
            t->script(1);
            t->plainSymbol_ = plain;  // no enterFrame calls
            auto clip = MovieClip::fromTimeline(t);
            // Without a rate two cycles lead from 1 to 3, which has neither script nor label; the
            // edit is made there, between two cycles.
            for (int i = 0; i < 2; ++i) clip->enterFrame_(0);
            ASSERT_EQ(clip->get_currentFrame(), 3);
            t->take();
            c.edit(*t);
            for (int i = 0; i < c.cycles; ++i) clip->enterFrame_(0);
            Log want;
            // A plain timeline gets no enterFrame calls, so the "enter" entries are taken out of
            // what is expected while the script entries stay. Searching backwards from position 0
            // tests whether the entry starts with the word.
            for (const std::string& entry : c.log)
                if (!plain || entry.rfind("enter", 0) != 0) want.push_back(entry);
            EXPECT_EQ(t->take(), want) << c.what << (plain ? ", plain" : "");
            EXPECT_EQ(clip->get_currentFrame(), c.frame) << c.what;
            EXPECT_EQ(clip->get_currentLabel(), rt::String(c.label)) << c.what;
            EXPECT_EQ(clip->get_currentFrameLabel(), rt::String(c.frameLabel)) << c.what;
        }
    }
}

// The frame walk steps a clip whose timeline is in a quiet run inline, without the whole step. Each
// timeline here is played twice: through a container's walk, and by the clip's whole step alone with
// the timeline's plan of a quiet run dropped before every cycle. Everything a caller sees must agree
// after every cycle, through scripts added, removed and running, gotos, stops, wraps and children.
TEST_F(TimelineTest, QuietStepsMatchTheFullStep) {
    using Action = std::function<void(MovieClip&, Log&)>;
    struct Case {
        const char* what;
        int32_t frames;
        std::optional<double> rate;
        std::vector<std::pair<const char*, int32_t>> labels;
        std::vector<std::pair<int32_t, Action>> scripts;  // each logs "script <frame>", then acts
        std::vector<std::pair<int, Action>> actions;      // run before the cycle of that index
        int cycles;
    };
    // Frames count from 1 in this test and from 0 in addFrameScript, hence the subtraction here
    // and in the setup below.
    auto logScript = [](MovieClip& clip, Log& log, int32_t frame, const char* what) {
        clip.addFrameScript(frame - 1, [&log, frame, what] { log.push_back(what + std::to_string(frame)); });
    };
    // A child of three frames plays and wraps by itself, so its frame number in the recorded state
    // shows whether the children were stepped in each cycle.
    auto childClip = [] {
        auto t = rt::make<Timeline>();
        t->scenes = rt::make<rt::Array>();
        t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), rt::make<rt::Array>(), 3)));
        return MovieClip::fromTimeline(t);
    };
    const Case cases[] = {
        {"labels and scripts, looping", 20, 30.0, {{"a", 1}, {"b", 6}, {"c", 12}},
         {{4, nullptr}, {12, nullptr}, {20, nullptr}}, {}, 100},
        {"no scripts", 10, 30.0, {{"a", 3}}, {}, {}, 50},
        {"no rate, no labels", 8, std::nullopt, {}, {{5, nullptr}}, {}, 30},
        {"several frames in one cycle", 20, 60.0, {{"a", 2}, {"b", 15}}, {{9, nullptr}}, {}, 120},
        {"scripts added and removed mid-run", 20, 30.0, {{"a", 1}},
         {{1, nullptr}},
         {{4, [&](MovieClip& m, Log& log) { logScript(m, log, 7, "added "); }},
          {8, [&](MovieClip& m, Log& log) { logScript(m, log, 6, "next "); }},  // on the coming frame
          {30, [](MovieClip& m, Log&) { m.addFrameScript(0, nullptr); }},
          {33, [&](MovieClip& m, Log& log) { logScript(m, log, 19, "added "); }}},
         90},
        {"gotos, stops and plays mid-run", 30, std::nullopt, {{"x", 10}, {"y", 20}}, {{15, nullptr}},
         {{3, [](MovieClip& m, Log&) { m.gotoAndStop(rt::Dynamic(8)); }},
          {6, [](MovieClip& m, Log&) { m.play(); }},
          {9, [](MovieClip& m, Log&) { m.gotoAndPlay(rt::Dynamic(rt::String("y"))); }},
          {14, [](MovieClip& m, Log&) { m.gotoAndPlay(rt::Dynamic(2)); }},
          {20, [](MovieClip& m, Log&) { m.stop(); }},
          {23, [](MovieClip& m, Log&) { m.play(); }},
          {26, [](MovieClip& m, Log&) { m.nextFrame(); }},
          {28, [](MovieClip& m, Log&) { m.gotoAndPlay(rt::Dynamic(rt::String("x"))); }}},
         60},
        {"scripts that stop, jump and add children", 20, 30.0, {{"a", 10}},
         {{5, [&](MovieClip& m, Log&) { m.addChild(childClip()); }},
          {8, [](MovieClip& m, Log&) { m.addChild(rt::make<Sprite>()); }},
          {11, [](MovieClip& m, Log&) { m.stop(); }},
          {14, [](MovieClip& m, Log&) { m.gotoAndPlay(rt::Dynamic(17)); }},
          {18, [](MovieClip& m, Log&) { m.removeChildAt(0); }}},
         {{30, [](MovieClip& m, Log&) { m.play(); }}}, 100},
    };
    // Plays one case from the start and returns one line of visible state per cycle. With `full`
    // set it takes the long way each time; otherwise it counts in quietCycles how often the short
    // way was open.
    auto play = [&](const Case& c, bool full, int& quietCycles) {
        auto t = rt::make<Timeline>();
        t->frameRate = c.rate;
        auto labels = rt::make<rt::Array>();
        for (auto& [name, frame] : c.labels) labels->push(rt::Dynamic(rt::make<FrameLabel>(rt::String(name), frame)));
        t->scenes = rt::make<rt::Array>();
        t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), labels, c.frames)));
        auto clip = MovieClip::fromTimeline(t);
        Log log;
        for (const auto& [frame, then] : c.scripts) {
            // The script keeps a plain pointer to the clip, which lives until play returns, beyond
            // the last call of the script.
            clip->addFrameScript(frame - 1, [&log, m = clip.get(), frame = frame, then = then] {
                log.push_back("script " + std::to_string(frame));
                if (then) then(*m, log);
            });
        }
        auto root = rt::make<Sprite>();
        root->addChild(clip);
        Log seen;
        int32_t delta = 16;
        for (int k = 0; k < c.cycles; ++k) {
            // Actions come before the step in both modes, so an edit or a goto meets the clip in
            // the same state.
            for (const auto& [at, action] : c.actions)
                if (at == k) action(*clip, log);
            if (full) {
                // Both resets are repeated every cycle because the step that follows may plan a
                // new quiet run. The first drops the clip's own plan, and the second also reaches
                // the children's timelines, which are not at hand here.
                t->quietTo_ = 0;  // no quiet run, for the clip's own steps and its children's
                _internal::TimelineEdits::note();
                clip->enterFrameSlow_(delta);
            } else {
                // This is asked before the step, which moves the frame on; afterwards the answer
                // would be about the following cycle.
                if (t->isPlaying_ && t->inQuietRun_(t->currentFrame_ + 1)) ++quietCycles;
                root->enterFrame_(delta);
            }
            // The delta alternates between 16 and 17. At 30 frames per second, 33 ms each, a frame
            // falls due every second cycle. At 60, 16 ms each, every 17 leaves 1 ms over, and the
            // sixteenth of them makes 15 + 17 = 32, two frames in one cycle.
            delta = 33 - delta;
            std::string state = std::to_string(k) + ": frame " + std::to_string(clip->get_currentFrame()) + " label " +
                                clip->get_currentLabel().str() + " on " + clip->get_currentFrameLabel().str() +
                                (clip->get_isPlaying() ? " playing" : " stopped") + " children";
            for (int32_t i = 0; i < clip->get_numChildren(); ++i) {
                // The cast gives null for a child that is no clip, and such a child is noted as a
                // sprite without a frame.
                auto child = rt::cast<MovieClip>(clip->getChildAt(i));
                state += child ? " clip@" + std::to_string(child->get_currentFrame()) : " sprite";
            }
            for (const std::string& entry : log) state += " | " + entry;
            // Emptying the log each cycle ties every entry to its own cycle, so a script that runs
            // one cycle late shows as a difference even if the order is right.
            log.clear();
            seen.push_back(state);
        }
        return seen;
    };
    for (const Case& c : cases) {
        int quietCycles = 0, unused = 0;
        Log quiet = play(c, false, quietCycles);
        Log full = play(c, true, unused);
        EXPECT_EQ(quiet, full) << c.what;
        // The comparison proves nothing if the short way was not taken, so each case must have had
        // at least one cycle inside a quiet run.
        EXPECT_GT(quietCycles, 0) << c.what << ": no cycle stepped within a quiet run";
    }
}

TEST_F(TimelineTest, BadFrameReferencesThrowBeforeMoving) {
    auto t = makeTimeline(8, std::nullopt, {{"a", 2}});
    auto clip = MovieClip::fromTimeline(t);
    clip->gotoAndStop(rt::Dynamic(3));
    try {
        clip->gotoAndPlay(rt::Dynamic(rt::String("nope")));
        FAIL();
    } catch (const rt::Thrown& e) {
        auto err = e.value().as<errors::ArgumentError>();
        ASSERT_TRUE(err);
        EXPECT_EQ(err->message, "Error #2109: Frame label nope not found in scene.");
        // The number appears in the message text alone; the errorID field stays 0.
        EXPECT_EQ(err->errorID, 0);
    }
    EXPECT_EQ(clip->get_currentFrame(), 3);
    // The play state changes before the frame is looked up: the failed gotoAndPlay leaves the clip
    // playing, the failed gotoAndStop leaves it stopped, and the frame is 3 after both.
    EXPECT_TRUE(clip->get_isPlaying());
    EXPECT_THROW(clip->gotoAndStop(rt::Dynamic(rt::String("nope"))), rt::Thrown);
    EXPECT_FALSE(clip->get_isPlaying());
    EXPECT_EQ(clip->get_currentFrame(), 3);
    // Null, a bool, a fractional number and an object are neither a frame number nor a label. Each
    // is refused with a bare string, not an error object, and the text ends in "null" whatever was
    // passed.
    for (const rt::Dynamic& bad : {rt::Dynamic(), rt::Dynamic(true), rt::Dynamic(2.5), rt::Dynamic(t)}) {
        try {
            clip->gotoAndStop(bad);
            FAIL();
        } catch (const rt::Thrown& e) {
            ASSERT_TRUE(e.value().isString());
            EXPECT_EQ(e.value().asString(), "Invalid type for frame null");
        }
    }
}

TEST_F(TimelineTest, AttachingSumsScenesAndAppendsLabels) {
    auto t = makeTimeline(4, std::nullopt, {{"a", 1}});
    auto second = rt::make<rt::Array>();
    second->push(rt::Dynamic(rt::make<FrameLabel>(rt::String("b"), 6)));
    // An entry that is no label is passed over, which leaves "a" and "b" as the two labels counted
    // below.
    second->push(rt::Dynamic(rt::String("not a label")));
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String("two"), second, 3)));
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String("three"), nullptr, 2)));
    auto clip = MovieClip::fromTimeline(t);
    // The frames of all three scenes are added, 4 + 3 + 2, and the scene with a null label list
    // counts like the others.
    EXPECT_EQ(clip->get_totalFrames(), 9);
    EXPECT_EQ(clip->get_framesLoaded(), 9);
    EXPECT_EQ(clip->get_currentScene().get(), t->scenes->items[0].as<Scene>().get());
    EXPECT_EQ(clip->get_currentLabels()->length(), 2);
    clip->attachTimeline(t);  // attaching again lists the labels again
    EXPECT_EQ(clip->get_currentLabels()->length(), 4);
    EXPECT_EQ(t->attached, 2);
}

}  // namespace
}  // namespace kite::display
