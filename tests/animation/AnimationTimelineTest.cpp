// Timelines of library clips: children created once, frames replayed forward or from the start,
// depth order, masks, stale children, scale-9 drawing and named children in user fields.
#include "AnimationTest.h"
#include "animation/AnimationLibrary.h"
#include "animation/AnimationTimeline.h"
#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Shape.h"
#include "kite/geom/Transform.h"
#include "runtime/ClassBuilder.h"

namespace animation {
namespace {

using kite::display::DisplayObject;
using kite::display::MovieClip;
using rt::String;

// A user class deriving from a clip, with a field a named child fills, and one of another type.
class Holder : public MovieClip {
public:
    // Typed as the common display base, so the library's shapes fit here; two children share this
    // name in the test below.
    rt::Ref<DisplayObject> kid;
    // Narrower than kid on purpose: a shape given this name has to be left out, and the field
    // stays null.
    rt::Ref<MovieClip> clipOnly;
    // Registers the class under the name that a document's className gives, with both fields
    // reachable by name. Without it the library could not make a Holder for the root sprite.
    static void registerClass() {
        rt::ClassBuilder<Holder, MovieClip>("test.Holder")
            .constructor<>()
            .field("kid", &Holder::kid)
            .field("clipOnly", &Holder::clipOnly);
    }
};

struct AnimationTimelineTest : AnimationTest {
    void SetUp() override {
        AnimationTest::SetUp();
        // Has to follow the base SetUp, which resets the registry first and would wipe a class
        // registered earlier.
        Holder::registerClass();
    }
    // A library of one shape (id 1) and the root sprite (id 9) with these frames.
    rt::Ref<AnimationLibrary> library(const std::string& frames, const std::string& rootExtra = "") {
        // Reads the document straight from text, with no bundle or manifest, so the clip can be
        // asked for at once. The root value is an index into symbols, not an id: 1 picks the
        // second entry, the sprite with id 9. The text in rootExtra is spliced in raw after the
        // id, so it must begin with a comma.
        auto l = rt::make<AnimationLibrary>(String("doc"), String("t"));
        l->readDocument_(String(R"({"frameRate": 30, "root": 1, "symbols": [
            {"type": 4, "id": 1, "commands": [1, 255, 1, 8, 0, 0, 7, 200, 0, 7, 200, 200, 5]},
            {"type": 5, "id": 9)" + rootExtra + R"(, "frames": )" + frames + "}]}"));
        return l;
    }
    // Builds the record that places a child. Here symbol is a symbol's id, unlike the document's
    // root, which is an index. The text in extra goes in raw and must begin with its own comma.
    static std::string create(int id, int depth, const std::string& extra = "", int symbol = 1) {
        return R"({"type": 0, "id": )" + std::to_string(id) + R"(, "symbol": )" + std::to_string(symbol) +
               R"(, "depth": )" + std::to_string(depth) + extra + "}";
    }
    // Lists depths in display order by matching each child to the timeline's instances by
    // identity. A child that no instance holds, such as an extra mask, comes out as -1. The
    // timeline passed must be the clip's own.
    static std::vector<int32_t> depthsOf(MovieClip& clip, AnimationTimeline& t) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < clip.get_numChildren(); ++i) {
            int32_t depth = -1;
            for (const auto& instance : *t.activeInstances_)
                if (instance->displayObject == clip.getChildAt(i)) depth = instance->depth;
            out.push_back(depth);
        }
        return out;
    }
    // The cast is unchecked, so pass only clips that a library made with an AnimationTimeline.
    static AnimationTimeline& timelineOf(MovieClip& clip) { return static_cast<AnimationTimeline&>(*clip.timeline_); }
};

TEST_F(AnimationTimelineTest, FramesReplayForwardOnlyFromTheLastAndBackwardFromTheStart) {
    // Frame k creates the child at depth k; frames 5 and 6 hold one more each.
    auto lib = library("[{\"objects\": [" + create(1, 1) + "]}, {\"objects\": [" + create(2, 2) + "]}, {\"objects\": [" +
                       create(3, 3) + "]}, {\"objects\": [" + create(4, 4) + "]}, {\"objects\": [" + create(5, 5) +
                       "]}, {\"objects\": [" + create(6, 6) + "]}]");
    auto clip = lib->getMovieClip(String(""));
    ASSERT_TRUE(clip);
    AnimationTimeline& t = timelineOf(*clip);
    // Six instances exist while one child is on display: moving between frames places and removes
    // children that are already made.
    EXPECT_EQ(t.activeInstances_->size(), 6u) << "every child made up front";
    EXPECT_EQ(depthsOf(*clip, t), (std::vector<int32_t>{1}));
    clip->gotoAndStop(rt::Dynamic(6));
    EXPECT_EQ(depthsOf(*clip, t), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // Going back from 6 to 2 starts over at frame 1 and applies frames 1 and 2, so the children at
    // depths 3 to 6 leave.
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(depthsOf(*clip, t), (std::vector<int32_t>{1, 2}));
    // Forward from 2 applies only frames 3 and 4: the first child's hand-set position stays.
    clip->getChildAt(0)->set_x(99);
    clip->gotoAndStop(rt::Dynamic(4));
    EXPECT_EQ(clip->getChildAt(0)->get_x(), 99);
    EXPECT_EQ(depthsOf(*clip, t), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(AnimationTimelineTest, AClipWhoseObjectsAllStandOnFrameOneLoopsWithoutWork) {
    auto lib = library("[{\"objects\": [" + create(1, 1, R"(, "matrix": [1, 0, 0, 1, 200, 0])") + "]}, {}, {}, {}]");
    auto clip = lib->getMovieClip(String(""));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->get_isPlaying());
    EXPECT_EQ(clip->get_totalFrames(), 4);
    // Matrix offsets are in twentieths of a pixel: 200 / 20 = 10.
    EXPECT_EQ(clip->getChildAt(0)->get_x(), 10);
    clip->gotoAndStop(rt::Dynamic(4));
    clip->getChildAt(0)->set_x(99);
    // A step back would normally replay frame 1 and put x at 10 again. With nothing in frames 2 to
    // 4 there is nothing to undo, so the 99 survives, while previousFrame_ still moves to 1.
    clip->gotoAndStop(rt::Dynamic(1));
    EXPECT_EQ(clip->getChildAt(0)->get_x(), 99) << "no record applied";
    EXPECT_EQ(timelineOf(*clip).previousFrame_, 1);
}

TEST_F(AnimationTimelineTest, ALaterCreateOfTheSameSymbolAndDepthReusesTheChild) {
    // Record ids 1, 7 and 8 differ but name the same symbol at the same depth, so they share a
    // single instance. Frame 2 removes it, and the two creates of frame 3 must place it once, not
    // twice.
    auto lib = library("[{\"objects\": [" + create(1, 1) + "]}, {\"objects\": [{\"type\": 2, \"id\": 1}]}, {\"objects\": [" +
                       create(7, 1) + "," + create(8, 1) + "]}]");
    auto clip = lib->getMovieClip(String(""));
    AnimationTimeline& t = timelineOf(*clip);
    rt::Ref<DisplayObject> first = clip->getChildAt(0);
    ASSERT_EQ(t.activeInstances_->size(), 1u);
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(clip->get_numChildren(), 0);
    clip->gotoAndStop(rt::Dynamic(3));
    ASSERT_EQ(clip->get_numChildren(), 1) << "placed once";
    EXPECT_EQ(clip->getChildAt(0), first);
}

// The mask at depth 2 (clip depth 4) masks 3 and 4, not itself; depth 5 lies outside every range and
// loses the mask it had; the mask at depth 6 (clip depth 7) masks 7. Depth 4 gets an extra instance of
// the mask symbol, standing after the timeline's own children.
TEST_F(AnimationTimelineTest, MasksCoverEveryDepthAboveThemUpToTheirClipDepth) {
    auto lib = library("[{\"objects\": [" + create(1, 2, R"(, "clipDepth": 4)") + "," + create(2, 3) + "," +
                       create(3, 4) + "," + create(4, 5) + "," + create(5, 6, R"(, "clipDepth": 7)") + "," +
                       create(6, 7) + "]}, {}]");
    auto clip = lib->getMovieClip(String(""));
    AnimationTimeline& t = timelineOf(*clip);
    // Six creates give seven children, because two masked depths under the first mask need two
    // instances of it: the placed one serves depth 3 and the extra one serves depth 4.
    ASSERT_EQ(clip->get_numChildren(), 7);
    EXPECT_EQ(depthsOf(*clip, t), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, -1})) << "the extra mask comes last";
    rt::Ref<DisplayObject> first = clip->getChildAt(0), extra = clip->getChildAt(6), second = clip->getChildAt(4);
    auto stray = rt::make<kite::display::Shape>();
    clip->getChildAt(3)->set_mask(stray);
    // Frame 2 is empty, as in the clip that loops without work, yet the stray mask is gone
    // afterwards: a clip with masks has them worked out again.
    clip->gotoAndStop(rt::Dynamic(2));
    clip->gotoAndStop(rt::Dynamic(1));  // a rebuild from the start
    ASSERT_EQ(clip->get_numChildren(), 7);
    EXPECT_FALSE(first->get_mask()) << "not its own mask";
    EXPECT_EQ(clip->getChildAt(1)->get_mask(), first);
    EXPECT_EQ(clip->getChildAt(2)->get_mask(), extra) << "the same extra instance, kept";
    EXPECT_NE(extra, first);
    EXPECT_FALSE(clip->getChildAt(3)->get_mask()) << "outside every range: cleared";
    EXPECT_EQ(clip->getChildAt(5)->get_mask(), second);

    // A frame without masks leaves masks as they are.
    auto plain = library("[{\"objects\": [" + create(1, 1) + "]}, {}]");
    auto other = plain->getMovieClip(String(""));
    other->getChildAt(0)->set_mask(stray);
    other->gotoAndStop(rt::Dynamic(2));
    other->gotoAndStop(rt::Dynamic(1));
    EXPECT_EQ(other->getChildAt(0)->get_mask(), stray);
}

// Drawn through cairo: a 10 × 40 mask strip over two 20 × 20 squares at y 0 and 20. Frame 2 moves the
// strip right by 10, frame 3 removes it; frame 1 again brings it back.
TEST_F(AnimationTimelineTest, AMaskOverSeveralDepthsClipsEachAndFollowsItsRecords) {
    auto l = rt::make<AnimationLibrary>(String("doc"), String("t"));
    // In twentieths of a pixel, the 400 by 400 square is 20 × 20 and the 200 by 800 strip is 10 ×
    // 40. The second square's offset of 400 puts it at y 20.
    l->readDocument_(String(R"({"frameRate": 30, "root": 2, "symbols": [
        {"type": 4, "id": 1, "commands": [1, 16711680, 1, 8, 0, 0, 7, 400, 0, 7, 400, 400, 7, 0, 400, 5]},
        {"type": 4, "id": 2, "commands": [1, 0, 1, 8, 0, 0, 7, 200, 0, 7, 200, 800, 7, 0, 800, 5]},
        {"type": 5, "id": 9, "frames": [
            {"objects": [{"type": 0, "id": 1, "symbol": 2, "depth": 2, "clipDepth": 4, "matrix": [1, 0, 0, 1, 0, 0]},
                         {"type": 0, "id": 2, "symbol": 1, "depth": 3},
                         {"type": 0, "id": 3, "symbol": 1, "depth": 4, "matrix": [1, 0, 0, 1, 0, 400]}]},
            {"objects": [{"type": 1, "id": 1, "matrix": [1, 0, 0, 1, 200, 0]}]},
            {"objects": [{"type": 2, "id": 1}]}]}]})"));
    auto clip = l->getMovieClip(String(""));
    ASSERT_TRUE(clip);
    // Stopped so that the frame changes only through the calls below.
    clip->stop();
    const int32_t red = static_cast<int32_t>(0xFFFF0000), none = 0;
    // Which of the four 10 × 20 cells (left/right of each square) show red.
    auto cells = [&] {
        // A new transparent canvas for each call, so nothing drawn for an earlier frame can show
        // through.
        auto canvas = rt::make<kite::display::BitmapData>(20, 40, true, 0);
        canvas->draw(clip.get());
        std::vector<bool> out;
        // The points are the centres of the cells, away from the edges, where smoothing could give
        // a colour that is neither red nor empty.
        for (auto [x, y] : {std::pair{5, 10}, {15, 10}, {5, 30}, {15, 30}}) {
            int32_t p = canvas->getPixel32(x, y);
            EXPECT_TRUE(p == red || p == none) << x << "," << y << ": " << std::hex << p;
            out.push_back(p == red);
        }
        return out;
    };
    using Cells = std::vector<bool>;
    EXPECT_EQ(cells(), (Cells{true, false, true, false})) << "both squares clipped to the strip";
    EXPECT_EQ(clip->get_numChildren(), 4);
    // The update names record 1 alone, but the extra mask instance must move with it. If it stayed
    // at x 0, the lower square would still show its left half.
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(cells(), (Cells{false, true, false, true})) << "every instance of the mask moved";
    clip->gotoAndStop(rt::Dynamic(3));
    EXPECT_EQ(cells(), (Cells{true, true, true, true})) << "the mask left: nothing masked";
    // Four children less the strip and its extra instance leaves the two squares.
    EXPECT_EQ(clip->get_numChildren(), 2) << "the extra instance went too";
    EXPECT_FALSE(clip->getChildAt(0)->get_mask());
    EXPECT_FALSE(clip->getChildAt(1)->get_mask());
    clip->gotoAndStop(rt::Dynamic(1));
    EXPECT_EQ(cells(), (Cells{true, false, true, false})) << "back from the start";
    EXPECT_EQ(clip->get_numChildren(), 4);
}

TEST_F(AnimationTimelineTest, ReplayedCreatesDropColourTransformsThatUpdatesGave) {
    auto lib = library("[{\"objects\": [" + create(1, 1) +
                       "]}, {\"objects\": [{\"type\": 1, \"id\": 1, \"colorTransform\": [20, 20, 20, 10, 0, 0, 0, 0]}]}]");
    auto clip = lib->getMovieClip(String(""));
    clip->gotoAndStop(rt::Dynamic(2));
    // Multipliers are in twentieths too: 10 / 20 = 0.5, and 20 stands for 1.
    EXPECT_EQ(clip->getChildAt(0)->get_transform()->get_colorTransform().alphaMultiplier, 0.5);
    // The create record carries no colour transform, so replaying it has to set the default again;
    // otherwise the 0.5 from frame 2 would stay on the reused child.
    clip->gotoAndStop(rt::Dynamic(1));
    EXPECT_EQ(clip->getChildAt(0)->get_transform()->get_colorTransform().alphaMultiplier, 1);
}

TEST_F(AnimationTimelineTest, StaleClipsStartOverAndForeignChildrenStayAbove) {
    auto l = rt::make<AnimationLibrary>(String("doc"), String("t"));
    l->readDocument_(String(R"({"root": 1, "symbols": [
        {"type": 5, "id": 2, "frames": [{}, {}, {}]},
        {"type": 5, "id": 9, "frames": [{"objects": [{"type": 0, "id": 1, "symbol": 2, "depth": 1}]},
                                        {"objects": [{"type": 2, "id": 1}]}]}]})"));
    auto clip = l->getMovieClip(String(""));
    clip->stop();
    auto child = rt::cast<MovieClip>(clip->getChildAt(0));
    ASSERT_TRUE(child);
    // Leaves the child stopped on its last frame, so that the checks after its removal can tell a
    // restart from a clip that was never touched.
    child->gotoAndStop(rt::Dynamic(3));
    auto foreign = rt::make<kite::display::Shape>();
    clip->addChild(foreign);
    // Frame 2 removes the timeline's own child. The shape added by hand belongs to no record and
    // stays.
    clip->gotoAndStop(rt::Dynamic(2));
    EXPECT_EQ(child->get_currentFrame(), 1);
    EXPECT_TRUE(child->get_isPlaying());
    ASSERT_EQ(clip->get_numChildren(), 1);
    EXPECT_EQ(clip->getChildAt(0), foreign);
    clip->gotoAndStop(rt::Dynamic(1));
    ASSERT_EQ(clip->get_numChildren(), 2);
    EXPECT_EQ(clip->getChildAt(1), foreign) << "the timeline's children come first";
}

TEST_F(AnimationTimelineTest, DepthsSortWithoutOverflowAndScaleNineDrawsTheLowestShape) {
    // The outer depths differ by 4294967294, which does not fit in 32 bits: a comparison by
    // subtraction would wrap to -2 and put the highest depth below the lowest.
    auto lib = library("[{\"objects\": [" + create(1, 2147483647) + "," + create(2, -2147483647) + "," + create(3, 0) + "]}]",
                       R"(, "scale9Grid": [0, 0, 100, 100])");
    auto clip = lib->getMovieClip(String(""));
    EXPECT_EQ(depthsOf(*clip, timelineOf(*clip)), (std::vector<int32_t>{-2147483647, 0, 2147483647}));
    EXPECT_TRUE(clip->get_scale9Grid());
    // With a scale-9 grid the clip's own graphics receive a shape's drawing, so the command list
    // must not be empty.
    ASSERT_TRUE(clip->graphics_);
    EXPECT_GT(clip->graphics_->commands_->get_length(), 0) << "the lowest shape's drawing";
}

TEST_F(AnimationTimelineTest, NamedChildrenFillUserFieldsOfTheirTypeOnly) {
    auto lib = library("[{\"objects\": [" + create(1, 1, R"(, "name": "kid")") + "," + create(2, 2, R"(, "name": "kid")") +
                           "," + create(3, 3, R"(, "name": "x")") + "," + create(4, 4, R"(, "name": "clipOnly")") + "]}]",
                       R"(, "className": "test.Holder")");
    // The cast succeeds only if the root's className led the library to make a Holder rather than
    // a plain clip.
    auto clip = rt::cast<Holder>(lib->getMovieClip(String("")));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kid, clip->getChildAt(0)) << "the lower index wins";
    // The third child is named x, which is also a property of display objects. The name must not
    // reach it, so the position stays 0.
    EXPECT_EQ(clip->get_x(), 0) << "framework state is no field of the class";
    EXPECT_FALSE(clip->clipOnly) << "a shape does not fit a clip field";
}

}  // namespace
}  // namespace animation
