// Start-up preloading on a real stage: the main loader info, the preloader's protocol with its display,
// and the default progress bar's geometry, colour, fade-in and fill.
#include <gtest/gtest.h>

#include <string>

#include "kite/display/BitmapData.h"
#include "kite/display/DefaultPreloader.h"
#include "kite/display/Loader.h"
#include "kite/display/LoaderInfo.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Preloader.h"
#include "kite/display/Shape.h"
#include "kite/display/StageFixture.h"
#include "kite/events/ProgressEvent.h"
#include "kite/geom/Matrix.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/system/System.h"

namespace kite::display::testing {
namespace {

// Opens an 800 by 600 window before each test, because root() and mainInfo() read the stage's root
// clip, and the loader info is the one attached to that clip.
struct PreloaderTest : StageFixture {
    rt::Ref<Window> window;
    void SetUp() override {
        StageFixture::SetUp();
        window = open(800, 600);
    }
    static rt::Ref<MovieClip> root() { return rootClip(); }
    static rt::Ref<LoaderInfo> mainInfo() { return rt::cast<LoaderInfo>(root()->get_loaderInfo()); }
    // A preloader whose onComplete writes "onComplete" into the log.
    rt::Ref<Preloader> make(rt::Ref<Sprite> display, std::string& log) {
        auto p = rt::make<Preloader>(std::move(display));
        // The lambda holds the log by reference, so the string must outlive any start() or
        // "unload" that can still run this preloader's onComplete.
        p->onComplete->add([&log] { log += "onComplete "; });
        return p;
    }
};

TEST_F(PreloaderTest, TheMainLoaderInfoDescribesTheRootClipAndStartCompletesIt) {
    auto info = mainInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, "");
    EXPECT_FALSE(info->get_loader());
    EXPECT_EQ(info->get_content(), root());

    std::string log;
    // Listening on the loader info itself shows the order in which it and the preloader report,
    // since both write into one string.
    info->addEventListener("progress", [&](events::Event& e) {
        auto& p = static_cast<events::ProgressEvent&>(e);
        log += "progress " + std::to_string(int(p.bytesLoaded)) + "/" + std::to_string(int(p.bytesTotal)) + " ";
    });
    info->addEventListener("complete", [&](events::Event&) { log += "complete "; });
    auto preloader = make(nullptr, log);
    preloader->update(3, 10);
    // start() first reports the missing bytes, 3/10 becoming 10/10, then "complete". With no
    // display to wait for, onComplete follows at once, and the second start() adds nothing.
    preloader->start();
    preloader->start();
    EXPECT_EQ(log, "progress 3/10 progress 10/10 complete onComplete ");
    EXPECT_TRUE(preloader->complete);
}

TEST_F(PreloaderTest, TheDefaultDisplayHoldsCompleteThenUnloadsBeforeStartReturns) {
    std::string log;
    auto bar = rt::make<DefaultPreloader>();
    auto preloader = make(bar, log);
    // Making the preloader is enough to put its display on the root clip, as the last child and so
    // above the program's own content.
    ASSERT_EQ(bar->parent, root().get());
    EXPECT_EQ(root()->getChildIndex(bar.get()), root()->get_numChildren() - 1);
    // Priority -1 runs this listener after those of the default priority 0, so it sees the event
    // once the bar has already prevented it.
    bar->addEventListener("complete", [&](events::Event& e) {
        log += e.isDefaultPrevented() ? "complete(prevented) " : "complete ";
    }, false, -1);
    bar->addEventListener("unload", [&](events::Event&) { log += "unload "; }, false, -1);
    preloader->start();
    // Marks the point where start() gives control back, so the log proves that the whole unload
    // happened inside that call.
    log += "returned";
    // The bar unloads inside "complete": onComplete runs within that dispatch, and no second "unload" follows.
    EXPECT_EQ(log, "onComplete unload complete(prevented) returned");
    EXPECT_FALSE(bar->parent);
    EXPECT_FALSE(preloader->display);
}

TEST_F(PreloaderTest, ADisplayThatDoesNotListenIsUnloadedByStartAndTheFocusCleared) {
    std::string log;
    auto display = rt::make<Sprite>();
    auto focused = box(*root(), "focused", 0, 0, 10, 10);
    // The focused box is on the root clip and not in the display, so the focus is cleared by
    // start() and not because its object left the stage.
    window->stage->set_focus(focused);
    auto preloader = make(display, log);
    // This listener does not call preventDefault, so start() goes on to unload the display itself.
    // The "unload" listener below has priority -1 and logs after the preloader's own handler,
    // which is why "onComplete" comes first.
    display->addEventListener("complete", [&](events::Event&) { log += "complete "; });
    display->addEventListener("unload", [&](events::Event&) { log += "unload "; }, false, -1);
    preloader->start();
    EXPECT_EQ(log, "complete onComplete unload ");
    EXPECT_FALSE(display->parent);
    EXPECT_FALSE(window->stage->get_focus());
}

TEST_F(PreloaderTest, ADisplayThatHoldsCompleteDecidesWhenTheProgramStarts) {
    std::string log;
    auto holding = rt::make<Sprite>();
    // Preventing "complete" hands control to the display: start() returns without running
    // onComplete, and the display stays on the root clip.
    holding->addEventListener("complete", [](events::Event& e) { e.preventDefault(); });
    auto held = make(holding, log);
    held->start();
    EXPECT_EQ(log, "");
    EXPECT_EQ(holding->parent, root().get());

    // One that unloads early is removed at once, but the program waits for start.
    auto early = rt::make<Sprite>();
    std::string earlyLog;
    auto waiting = make(early, earlyLog);
    early->dispatchEvent(*rt::make<events::Event>("unload"));
    EXPECT_FALSE(early->parent);
    EXPECT_EQ(earlyLog, "");
    waiting->start();
    // A repeated start() must not run the program twice, hence a single "onComplete" in the log.
    waiting->start();
    EXPECT_EQ(earlyLog, "onComplete ");
}

TEST_F(PreloaderTest, UpdateFeedsTheMainLoaderInfoAndSendsTheDisplayOneBubblingProgress) {
    std::string log;
    auto display = rt::make<Sprite>();
    auto preloader = make(display, log);
    int seen = 0;
    // The expectations in this lambda run only if the event arrives, so the count checked after
    // update() is what proves that it was sent, and sent once.
    display->addEventListener("progress", [&](events::Event& e) {
        auto& p = static_cast<events::ProgressEvent&>(e);
        ++seen;
        EXPECT_TRUE(p.bubbles);
        EXPECT_TRUE(p.cancelable);
        EXPECT_EQ(p.bytesLoaded, 5);
        EXPECT_EQ(p.bytesTotal, 10);
    });
    preloader->update(5, 10);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(mainInfo()->bytesLoaded, 5);
    EXPECT_EQ(mainInfo()->bytesTotal, 10);
}

TEST_F(PreloaderTest, WithoutAStageStartAndUpdateSkipTheLoaderInfo) {
    // Taking the root clip off the stage leaves the preloader without a loader info to feed. Both
    // calls must still return normally, and start() must still run onComplete.
    window->stage->removeChild(root());
    std::string log;
    auto preloader = make(nullptr, log);
    preloader->update(1, 2);
    preloader->start();
    EXPECT_EQ(log, "onComplete ");
}

// ---- The default display

struct DefaultPreloaderTest : PreloaderTest {
    // Skips PreloaderTest::SetUp on purpose: that would open a window before barOn() could choose
    // the background.
    void SetUp() override { StageFixture::SetUp(); }
    // Opens the window with that background (none when negative) and makes the bar on its stage.
    rt::Ref<DefaultPreloader> barOn(int32_t background) {
        auto context = attributes({{"type", "cairo"}});
        // A negative value leaves the attribute out altogether, which is a case of its own and
        // differs from setting black.
        if (background >= 0) context->set("background", background);
        window = open(800, 600, "", attributes({{"context", context}}));
        return rt::make<DefaultPreloader>();
    }
    // The colour (0xRRGGBB) in which a shape's rectangle is drawn.
    static uint32_t colorOf(Shape& shape) {
        shape.set_alpha(1);  // the bar starts invisible and empty
        shape.set_scaleX(1);
        auto bitmap = rt::make<BitmapData>(4, 4, true, 0);
        bitmap->draw(&shape);
        // Pixel (1, 1) lies inside both rectangles, even the bar of only 3 pixels in height. The
        // mask drops the alpha byte.
        return static_cast<uint32_t>(bitmap->getPixel32(1, 1)) & 0xFFFFFF;
    }
};

// The track keeps 30 pixels free on each side, 800 - 2 × 30 = 740, and is centred in height, (600
// - 7) / 2 = 296.5. The bar sits 2 pixels inside it on every side, which gives 32, 298.5, 740 - 4
// = 736 and 7 - 4 = 3.
TEST_F(DefaultPreloaderTest, TheTrackAndBarSitCentredInTheWindow) {
    auto bar = barOn(0xFFFFFF);
    EXPECT_EQ(bar->outline->get_x(), 30);
    EXPECT_EQ(bar->outline->get_y(), 296.5);
    EXPECT_EQ(bar->outline->get_width(), 740);
    EXPECT_EQ(bar->outline->get_height(), 7);
    EXPECT_EQ(bar->progress->get_x(), 32);
    EXPECT_EQ(bar->progress->get_y(), 298.5);
    EXPECT_EQ(bar->progress->get_scaleX(), 0);
    // The bar is scaled to zero width until progress arrives, so it is filled completely before
    // its size is measured.
    bar->onUpdate(1, 1);
    EXPECT_EQ(bar->progress->get_width(), 736);
    EXPECT_EQ(bar->progress->get_height(), 3);
    // Filling the bar does not reveal it: the alpha changes only through the fade.
    EXPECT_EQ(bar->outline->get_alpha(), 0);
    EXPECT_EQ(bar->progress->get_alpha(), 0);
}

struct BarColor {
    int32_t background;  // none when negative
    uint32_t color;
};
struct DefaultPreloaderColorTest : DefaultPreloaderTest, ::testing::WithParamInterface<BarColor> {};

// The decision follows the double-precision sum: (10, 106, 42) is 70 in decimals but just under it here.
TEST_P(DefaultPreloaderColorTest, TheBarIsWhiteOnDarkAndBlackOnLight) {
    auto bar = barOn(GetParam().background);
    // A window without a background reads as 0, black, and so gets the white bar.
    EXPECT_EQ(bar->getBackgroundColor(), GetParam().background < 0 ? 0 : GetParam().background);
    EXPECT_EQ(colorOf(*bar->outline), GetParam().color);
    EXPECT_EQ(colorOf(*bar->progress), GetParam().color);
}
// The greys test the limit from both sides: 0x46 is 70 and gives black, 0x45 is 69 and gives
// white.
INSTANTIATE_TEST_SUITE_P(Backgrounds, DefaultPreloaderColorTest,
                         ::testing::Values(BarColor{0x464646, 0x000000}, BarColor{0x454545, 0xFFFFFF},
                                           BarColor{0x0A6A2A, 0xFFFFFF}, BarColor{-1, 0xFFFFFF},
                                           BarColor{0xFFFFFF, 0x000000}));

TEST_F(DefaultPreloaderTest, BothShapesFadeInTogetherFromAHundredMillisecondsOn) {
    // With the clock pinned, the bar is made and added at the same reading, so each step below is
    // an exact distance from the start of the fade.
    plat::system::System::pinClock_(5000);
    auto bar = barOn(0xFFFFFF);
    const int32_t made = plat::system::System::getTimer();
    root()->addChild(bar);  // "addedToStage" starts the fade
    struct Step {
        int32_t after;
        double alpha;
    };
    // The alpha is (after - 100) / 1000 held between 0 and 1: 600 gives 0.5, 1100 gives 1, and
    // 5000 stays at 1.
    for (Step s : {Step{100, 0}, Step{600, 0.5}, Step{1100, 1}, Step{5000, 1}}) {
        plat::system::System::pinClock_(made + s.after);
        bar->dispatchEvent(*rt::make<events::Event>("enterFrame"));
        EXPECT_EQ(bar->progress->get_alpha(), s.alpha) << s.after;
        EXPECT_EQ(bar->outline->get_alpha(), bar->progress->get_alpha());
    }
}

TEST_F(DefaultPreloaderTest, ProgressSetsTheFillFractionAndCompleteUnloadsIt) {
    auto bar = barOn(0xFFFFFF);
    root()->addChild(bar);
    struct Case {
        double loaded, total, scale;
    };
    // A total of zero or less gives an empty bar instead of a division, 12 of 10 is held at 1, and
    // fractions are cut to whole bytes first: 3.9 of 4.9 counts as 3 / 4 = 0.75.
    for (Case c : {Case{5, 0, 0}, Case{5, -1, 0}, Case{1, 4, 0.25}, Case{12, 10, 1}, Case{3.9, 4.9, 0.75}}) {
        bar->dispatchEvent(*rt::make<events::ProgressEvent>("progress", true, true, c.loaded, c.total));
        EXPECT_EQ(bar->progress->get_scaleX(), c.scale) << c.loaded << "/" << c.total;
    }
    int unloads = 0;
    bar->addEventListener("unload", [&](events::Event&) { ++unloads; });
    // The last argument makes the event cancelable. Without it preventDefault would have no effect
    // and the check below would fail.
    auto complete = rt::make<events::Event>("complete", true, true);
    bar->dispatchEvent(*complete);
    EXPECT_TRUE(complete->isDefaultPrevented());
    EXPECT_EQ(unloads, 1);
    // Its listeners are gone: later progress and completion change nothing.
    bar->dispatchEvent(*rt::make<events::ProgressEvent>("progress", true, true, 0, 4));
    bar->dispatchEvent(*rt::make<events::Event>("complete", true, true));
    // 0.75 is left from the last case above. Had the bar still listened, 0 of 4 would have set it
    // to 0.
    EXPECT_EQ(bar->progress->get_scaleX(), 0.75);
    EXPECT_EQ(unloads, 1);
}

}  // namespace
}  // namespace kite::display::testing
