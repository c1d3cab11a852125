// Buttons driven through the real back end: pointer motion and button events pushed into SDL's queue,
// routed by the stage, switch a simple button's shown state and a button-mode clip's frames.
#include <gtest/gtest.h>

#include "kite/display/SimpleButton.h"
#include "kite/display/StageFixture.h"
#include "kite/display/TimelineFixture.h"
#include "plat/_internal/backend/native/SdlInput.h"

namespace kite::display::testing {
namespace {

using native::plat_push_mouse_button;
using native::plat_push_mouse_motion;

struct ButtonInputTest : StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        w = open(400, 300);
        stage = w->stage;
    }
    void move(int32_t x, int32_t y) {
        plat_push_mouse_motion(w->id, x, y, 0, 0);
        frame();
    }
    void button(bool down, int32_t x, int32_t y) {
        plat_push_mouse_button(w->id, down, 1, x, y);
        frame();
    }
    static rt::Ref<Shape> square() {
        auto s = rt::make<Shape>();
        s->get_graphics().beginFill(0x00FF00);
        s->get_graphics().drawRect(0, 0, 50, 50);
        return s;
    }

    rt::Ref<Window> w;
    rt::Ref<Stage> stage;
};

TEST_F(ButtonInputTest, PointerOverASimpleButtonShowsOverDownOver) {
    auto up = square(), over = square(), down = square();
    auto b = rt::make<SimpleButton>(up, over, down, square());
    b->set_x(100);
    b->set_y(100);
    stage->addChild(b);
    frame();
    move(120, 120);
    EXPECT_EQ(b->currentState_.get(), over.get());
    button(true, 120, 120);
    EXPECT_EQ(b->currentState_.get(), down.get());
    button(false, 120, 120);
    EXPECT_EQ(b->currentState_.get(), over.get());
    move(10, 10);
    EXPECT_EQ(b->currentState_.get(), up.get());
}

TEST_F(ButtonInputTest, ButtonModeClipFollowsThePointer) {
    auto clip = MovieClip::fromTimeline(testing_::makeTimeline(5, 30.0, {{"_up", 1}, {"_over", 2}, {"_down", 3}}));
    clip->stop();
    clip->get_graphics().beginFill(0x0000FF);
    clip->get_graphics().drawRect(0, 0, 50, 50);
    clip->set_x(100);
    clip->set_y(100);
    stage->addChild(clip);
    clip->set_buttonMode(true);
    frame();
    move(10, 10);  // the stage's first mouse event gives no roll-over
    move(120, 120);
    EXPECT_EQ(clip->get_currentFrame(), 2);
    button(true, 120, 120);
    EXPECT_EQ(clip->get_currentFrame(), 3);
    button(false, 120, 120);
    EXPECT_EQ(clip->get_currentFrame(), 2);
    move(10, 10);
    EXPECT_EQ(clip->get_currentFrame(), 1);
    // Pressed on the clip, released over the bare stage: the press ends on "_up".
    move(120, 120);
    button(true, 120, 120);
    EXPECT_EQ(clip->get_currentFrame(), 3);
    move(10, 10);
    EXPECT_EQ(clip->get_currentFrame(), 2);  // rolled out while pressed: still over
    button(false, 10, 10);
    EXPECT_EQ(clip->get_currentFrame(), 1);
    EXPECT_FALSE(clip->mouseIsDown_);
}

}  // namespace
}  // namespace kite::display::testing
