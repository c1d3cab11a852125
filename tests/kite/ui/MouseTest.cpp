/*
 * Checks that a cursor set by name is applied to all open windows, and that names convert to
 * platform cursors and back. The cursor name and the hidden state are static in Mouse, so the
 * steps of the window test build on each other: a name set while hidden is remembered and takes
 * effect at the next show.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kite/Classes.h"
#include "kite/ui/Mouse.h"
#include "kite/ui/MouseCursor.h"
#include "plat/app/ShellFixture.h"

namespace kite::ui {
namespace {

using plat::ui::MouseCursor;

struct MouseTest : plat::testing::ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        kite::registerClasses();
        windows = {open(), open()};
    }
    // Every window's cursor when they all agree; fails otherwise.
    std::optional<MouseCursor> cursor() {
        // A mismatch is recorded without stopping, and the first window's cursor is still
        // returned.
        std::optional<MouseCursor> first = windows[0]->get_cursor();
        for (auto& w : windows) EXPECT_EQ(w->get_cursor(), first);
        return first;
    }
    std::vector<rt::Ref<plat::ui::Window>> windows;
};

TEST_F(MouseTest, CursorNamesReachEveryWindow) {
    Mouse::set_cursor(rt::String("ibeam"));
    EXPECT_EQ(cursor(), MouseCursor::TEXT);
    // The windows keep the text cursor, because this name converts to no cursor of its own, yet
    // the name is stored and read back.
    EXPECT_EQ(Mouse::set_cursor(rt::String("move")), rt::String("move"));
    EXPECT_EQ(cursor(), MouseCursor::TEXT);
    EXPECT_EQ(Mouse::get_cursor(), rt::String("move"));
    Mouse::set_cursor(rt::String("hand"));
    EXPECT_EQ(cursor(), MouseCursor::MOVE);
    Mouse::set_cursor(rt::String());
    EXPECT_EQ(Mouse::get_cursor(), rt::String("auto"));

    Mouse::hide();
    EXPECT_EQ(cursor(), std::nullopt);
    Mouse::set_cursor(rt::String("wait"));
    EXPECT_EQ(cursor(), std::nullopt);
    Mouse::show();
    EXPECT_EQ(cursor(), MouseCursor::WAIT);

    Mouse::set_cursor(rt::String("auto"));
    Mouse::hide();
    // SDL_QUERY asks for the state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Mouse::show();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // The windows report ARROW here, though the conversion below turns auto into DEFAULT.
    EXPECT_EQ(cursor(), MouseCursor::ARROW);
    EXPECT_EQ(Mouse::get_cursor(), rt::String("auto"));
}

TEST(MouseCursorTest, ConversionsBothWays) {
    struct Case { const char* name; MouseCursor plat; const char* back; };
    // Matching is case-sensitive, and an unknown name such as Arrow falls to DEFAULT, which goes
    // back as auto.
    for (Case c : {Case{"arrow", MouseCursor::ARROW, "arrow"}, Case{"auto", MouseCursor::DEFAULT, "auto"},
                   Case{"button", MouseCursor::POINTER, "button"}, Case{"hand", MouseCursor::MOVE, "hand"},
                   Case{"ibeam", MouseCursor::TEXT, "ibeam"}, Case{"move", MouseCursor::DEFAULT, "auto"},
                   Case{"Arrow", MouseCursor::DEFAULT, "auto"}, Case{"waitarrow", MouseCursor::WAIT_ARROW, "waitarrow"},
                   Case{"resize_we", MouseCursor::RESIZE_WE, "resize_we"}, Case{"custom", MouseCursor::CUSTOM, "custom"}}) {
        EXPECT_EQ(MouseCursor_Impl_::toPlatCursor(rt::String(c.name)), c.plat) << c.name;
        EXPECT_EQ(MouseCursor_Impl_::fromPlatCursor(c.plat), rt::String(c.back)) << c.name;
    }
    // A null name gives the default cursor, but an absent cursor gives a null name.
    EXPECT_EQ(MouseCursor_Impl_::toPlatCursor(rt::String()), MouseCursor::DEFAULT);
    EXPECT_TRUE(MouseCursor_Impl_::fromPlatCursor(std::nullopt).isNull());
}

}  // namespace
}  // namespace kite::ui
