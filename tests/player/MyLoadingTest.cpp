// The loading clip over the generated "loading" library, one stage frame at a time: the enter-frame
// broadcast, then the clip's step at the library's rate.
#include <gtest/gtest.h>

#include <sstream>

#include "PieceFixture.h"
#include "kite/display/MovieClip.h"
#include "kite/events/Event.h"
#include "player/MyLoading.h"

namespace player {
namespace {

struct MyLoadingTest : PieceFixture {
    // One stage frame: listeners first, then the clip advances one frame of its 24 a second.
    void frame() {
        kite::events::Event e("enterFrame");
        loading->loading->dispatchEvent(e);
        loading->loading->enterFrame_(1000 / 24 + 1);
    }
    std::string state() const {
        auto& clip = *loading->loading;
        std::ostringstream s;
        s << clip.get_currentFrame() << (clip.getChildAt(1)->get_visible() ? "+" : "-")
          << (clip.getChildAt(2)->get_visible() ? "+" : "-");
        return s.str();
    }
    rt::Ref<MyLoading> loading;
};

TEST_F(MyLoadingTest, WaitsOnFrameOneThenPlaysOutAndStops) {
    loading = rt::make<MyLoading>();
    ASSERT_TRUE(loading->loading);
    EXPECT_EQ(loading->get_numChildren(), 1);
    EXPECT_FALSE(loading->loading->get_isPlaying());
    EXPECT_EQ(loading->loading->get_totalFrames(), 12);

    ::testing::internal::CaptureStdout();
    loading->loadingStart();
    for (int i = 0; i < 3; ++i) frame();
    std::string waiting = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(waiting,
              "Source/MyLoading.cpp:36: loadingStart\n"
              "Source/MyLoading.cpp:66: current:1\nSource/MyLoading.cpp:66: current:1\n"
              "Source/MyLoading.cpp:66: current:1\n");
    EXPECT_EQ(loading->loading->get_currentFrame(), 1);

    ::testing::internal::CaptureStdout();
    loading->loadingNext();
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        seen += state() + " ";
        frame();
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    // Each state is read before the frame's handler: frame 5 hides child 1, frame 8 shows it and hides
    // child 2, and the next-to-last frame ends it all.
    EXPECT_EQ(seen, "3++ 4++ 5++ 6-+ 7-+ 8-+ 9+- 10+- 11+- 11+- 11+- 11+- ");
    EXPECT_NE(out.find("Source/MyLoading.cpp:42: loadingNext\n"), std::string::npos);
    EXPECT_NE(out.find("Source/MyLoading.cpp:66: current:11\nSource/MyLoading.cpp:53: loadingStop\n"
                       "Source/MyLoading.cpp:58: totals:12\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(loading->loading->hasEventListener("enterFrame"));

    // A second stop is harmless: the clip goes to the same frame again.
    ::testing::internal::CaptureStdout();
    loading->loadingStop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Source/MyLoading.cpp:53: loadingStop\nSource/MyLoading.cpp:58: totals:12\n");
    EXPECT_EQ(loading->loading->get_currentFrame(), 11);
}

}  // namespace
}  // namespace player
