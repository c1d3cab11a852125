// Text fields on a stage of a real (offscreen) window: typing and keys injected as SDL events, the caret
// blink on the update pass, mouse selection, drag scrolling, the wheel, double clicks, links and cursors;
// and the cairo drawing of fields compared with raw cairo.
#include <cairo-ft.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "kite/Lib.h"
#include "kite/display/BitmapData.h"
#include "kite/display/CairoRenderer.h"
#include "kite/display/Sprite.h"
#include "kite/display/StageFixture.h"
#include "kite/display/_internal/CairoTextField.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/text/AntiAliasType.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextTest.h"
#include "kite/text/_internal/TextEngine.h"
#include "kite/text/_internal/TextFormatRange.h"
#include "plat/_internal/backend/native/FreeTypeFont.h"
#include "plat/_internal/backend/native/SdlInput.h"
#include "plat/graphics/Image.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/system/Clipboard.h"

namespace kite::text {
namespace {

namespace native = plat::_internal::backend::native;
using display::testing::EventLog;

// Keys that stand for no character have bit 30 set above their scancode, as SDL defines them;
// Backspace, Return and Delete below are plain ASCII codes.
constexpr int32_t kLeft = 0x40000050, kRight = 0x4000004F, kUp = 0x40000052, kDown = 0x40000051;
constexpr int32_t kHome = 0x4000004A, kEnd = 0x4000004D, kPageDown = 0x4000004E;
constexpr int32_t kBackspace = 8, kReturn = 13, kDelete = 127;
// The bits SDL uses for the left Shift and left Ctrl keys.
constexpr int32_t kShift = 0x0001, kCtrl = 0x0040;

// Puts a field of 300 by 60 at the origin of a 400 by 100 window, so stage and field coordinates
// agree. The helpers push events into the window's queue and then run frame(), which is when the
// events are handled; a test that pushes mouse events itself has to call frame() before it looks
// at the field.
struct TextFieldStageTest : display::testing::StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        w = open(400, 100);
        stage = w->stage;
        field = rt::make<TextField>();
        field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kSans), 16, 0));
        field->set_width(300);
        field->set_height(60);
        stage->addChild(field);
    }
    void TearDown() override {
        // The hook is static and a test may set it to a lambda that refers to its own local
        // variables, so it must not outlive the test.
        Lib::openURL_ = nullptr;
        StageFixture::TearDown();
    }
    // Replaces whatever text the field had, by default with an empty string. The focus is given
    // last, when the field already is an input field, because gaining it is what turns on the
    // window's text input and the caret.
    void input(const char* text = "") {
        field->set_type(TextFieldType::INPUT);
        field->set_text(rt::String(text));
        stage->set_focus(field);
    }
    // Sends the press and the release before a single frame, so one call is one complete
    // keystroke. It types no letter by itself: characters arrive through the separate text event
    // that type() sends.
    void key(int32_t sym, int32_t mod = 0) {
        native::plat_push_key_event(w->id, true, sym, mod);
        native::plat_push_key_event(w->id, false, sym, mod);
        frame();
    }
    void type(const std::string& text) {
        native::plat_push_text_input(w->id, text);
        frame();
    }
    // The middle of a character's box, in window pixels (the field sits at the stage's origin).
    std::pair<int32_t, int32_t> at(int32_t index, double share = 0.5) {
        std::optional<geom::Rectangle> r = field->getCharBoundaries(index);
        EXPECT_TRUE(r);
        // A failed EXPECT does not leave the function, so without this return the empty optional
        // would be read. A share of 0.1 aims close to the left edge of the character and 0.75 past
        // its middle, which decides on which side of it a click puts the caret. Horizontal
        // scrolling is not taken off; a test with a scrolled field subtracts it itself.
        if (!r) return {0, 0};
        return {static_cast<int32_t>(r->x + r->width * share), static_cast<int32_t>(r->y + r->height / 2)};
    }
    // Gives the count since the last call and sets it back to zero. A call whose result is ignored
    // therefore just forgets the changes made while a case was being set up.
    int32_t changes() {
        int32_t n = 0;
        std::swap(n, changeCount);
        return n;
    }
    // Adds one more listener at each call, so calling it twice in a test would count each change
    // double.
    void countChanges() {
        field->addEventListener("change", [this](events::Event&) { ++changeCount; });
    }

    rt::Ref<display::Window> w;
    rt::Ref<display::Stage> stage;
    rt::Ref<TextField> field;
    int32_t changeCount = 0;
};

TEST_F(TextFieldStageTest, TypingInsertsWholeCharactersAndReportsChanges) {
    input();
    countChanges();
    EXPECT_TRUE(field->inputEnabled_);
    EXPECT_EQ(field->get_caretIndex(), 0);
    type("\xC3\xA9\xE2\x82\xAC");  // é€
    EXPECT_EQ(field->get_text().str(), "\xC3\xA9\xE2\x82\xAC");
    // Five bytes of UTF-8 become two code units, and one text event reports one change however
    // many characters it carries.
    EXPECT_EQ(field->get_length(), 2);
    EXPECT_EQ(changes(), 1);
    type("ab");
    EXPECT_EQ(field->get_caretIndex(), 4);

    key(kLeft, kShift);
    key(kLeft, kShift);
    EXPECT_EQ(field->get_selectionBeginIndex(), 2);
    EXPECT_EQ(field->get_selectionEndIndex(), 4);
    EXPECT_EQ(field->get_caretIndex(), 2);
    // The selection runs from anchor 4 to caret 2. A plain Left starts from the caret, not from an
    // edge of the selection, and so lands on 1, taking the anchor along.
    key(kLeft);
    EXPECT_EQ(field->get_caretIndex(), 1);
    EXPECT_EQ(field->selectionIndex_, 1);

    field->setSelection(0, 0);
    // Forgets the change reported for "ab", which has not been read yet.
    changes();
    key(kBackspace);
    EXPECT_EQ(field->get_length(), 4);
    EXPECT_EQ(changes(), 0) << "Backspace at 0 dispatches nothing";

    key(kReturn);
    EXPECT_EQ(field->get_length(), 4) << "Return in a single-line field does nothing";
    EXPECT_EQ(changes(), 0);

    // The byte FF can begin no UTF-8 sequence. The caret is at 0, so what it turns into becomes
    // the first unit of the text.
    type(std::string("\xFF", 1));
    EXPECT_EQ(field->get_text().toUtf16()[0], u'\xFFFD') << "bad bytes arrive as the replacement character";
}

// Delete and Backspace take the character after or before the caret, or the selection whichever side
// the caret is on; at the end (Delete) or the start (Backspace) they change nothing and report nothing.
TEST_F(TextFieldStageTest, DeleteAndBackspaceTakeACharacterOrTheSelection) {
    input();
    countChanges();
    struct Case {
        int32_t anchor, caret, key;
        const char* text;
        int32_t after, changes;
    };
    // Anchor 4 with caret 1 covers units 1 to 3, so "bcd" goes and both ends land on 1, just as
    // they do from anchor 1 with caret 4. With nothing selected, Delete at 2 and Backspace at 3
    // both take "c" and leave the caret at 2.
    const Case cases[] = {
        {2, 2, kDelete, "abdef", 2, 1},    {6, 6, kDelete, "abcdef", 6, 0},    {4, 1, kDelete, "aef", 1, 1},
        {1, 4, kDelete, "aef", 1, 1},      {3, 3, kBackspace, "abdef", 2, 1},  {1, 4, kBackspace, "aef", 1, 1},
        {4, 1, kBackspace, "aef", 1, 1},   {0, 0, kBackspace, "abcdef", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " with " + std::to_string(c.anchor) + ".." + std::to_string(c.caret));
        // Each row starts from the full text again, and the selection is set after it because its
        // indices refer to that text. The bare changes() then drops whatever this preparation
        // reported.
        field->set_text(rt::String("abcdef"));
        field->setSelection(c.anchor, c.caret);
        changes();
        key(c.key);
        EXPECT_EQ(field->get_text().str(), c.text);
        EXPECT_EQ(field->get_caretIndex(), c.after);
        EXPECT_EQ(field->selectionIndex_, c.after);
        EXPECT_EQ(changes(), c.changes);
    }
}

// The caret keys on three lines of equal-width characters: "abc" (0 to 3, the line break at 3), "defgh"
// (4 to 9) and "ij" (10 to 12). Without Shift the selection collapses to the moved caret, which moves from
// its own place; with Shift the anchor stays. Up and Down keep the caret's x.
TEST_F(TextFieldStageTest, CaretKeysMoveAndSelect) {
    field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kMono), 12, 0));
    field->set_multiline(true);
    input("abc\ndefgh\nij");
    ASSERT_EQ(field->get_numLines(), 3);
    struct Case {
        const char* name;
        int32_t anchor, caret, key, mod, wantAnchor, wantCaret;
    };
    // Positions as they work out: Down from 1 keeps the second column and reaches 4 + 1 = 5, while
    // from 8, in the fifth column, it finds "ij" too short and stops at its end, 12. Ctrl+Right
    // goes to the start of the next line, from 5 to 10, or to the end of the text on the last
    // line. Ctrl+Left goes to the start of its own line, and from there to the start of the one
    // above.
    const Case cases[] = {
        {"Home", 6, 6, kHome, 0, 4, 4},
        {"Shift+Home", 6, 6, kHome, kShift, 6, 4},
        {"End", 5, 5, kEnd, 0, 9, 9},
        {"End of the last line", 10, 10, kEnd, 0, 12, 12},
        {"Shift+End keeps a selection's anchor", 2, 5, kEnd, kShift, 2, 9},
        {"Ctrl+Home", 6, 6, kHome, kCtrl, 0, 0},
        {"Ctrl+End", 6, 6, kEnd, kCtrl, 12, 12},
        {"Right", 3, 3, kRight, 0, 4, 4},
        {"Shift+Right", 3, 3, kRight, kShift, 3, 4},
        {"Right at the end", 12, 12, kRight, 0, 12, 12},
        {"Right from a selection", 5, 2, kRight, 0, 3, 3},
        {"Ctrl+Right", 5, 5, kRight, kCtrl, 10, 10},
        {"Ctrl+Right on the last line", 10, 10, kRight, kCtrl, 12, 12},
        {"Left", 5, 5, kLeft, 0, 4, 4},
        {"Left at the start", 0, 0, kLeft, 0, 0, 0},
        {"Left from a selection", 2, 5, kLeft, 0, 4, 4},
        {"Shift+Left", 5, 5, kLeft, kShift, 5, 4},
        {"Ctrl+Left in a line", 6, 6, kLeft, kCtrl, 4, 4},
        {"Ctrl+Left at a line's start", 4, 4, kLeft, kCtrl, 0, 0},
        {"Ctrl+Left on the first line collapses", 0, 2, kLeft, kCtrl, 2, 2},
        {"Down", 1, 1, kDown, 0, 5, 5},
        {"Down onto a shorter line", 8, 8, kDown, 0, 12, 12},
        {"Shift+Down", 1, 1, kDown, kShift, 1, 5},
        {"Down on the last line", 11, 11, kDown, 0, 11, 11},
        {"Up", 11, 11, kUp, 0, 5, 5},
        {"Shift+Up", 6, 6, kUp, kShift, 6, 2},
        {"Up on the first line", 2, 2, kUp, 0, 2, 2},
        {"Ctrl+Down", 1, 1, kDown, kCtrl, 12, 12},
        {"Ctrl+Up", 11, 11, kUp, kCtrl, 0, 0},
        {"Page Down does nothing", 1, 3, kPageDown, 0, 1, 3},
    };
    for (const Case& c : cases) {
        field->setSelection(c.anchor, c.caret);
        key(c.key, c.mod);
        EXPECT_EQ(field->selectionIndex_, c.wantAnchor) << c.name;
        EXPECT_EQ(field->get_caretIndex(), c.wantCaret) << c.name;
    }
    EXPECT_EQ(field->get_text().str(), "abc\ndefgh\nij");

    // A field that cannot be selected leaves its caret to the program.
    field->set_selectable(false);
    // From 5 each of these keys would move the caret of a selectable field, in this order to 4, 9,
    // 6, 4, 11 and 1, so none of them can pass by having nowhere to go.
    for (int32_t k : {kHome, kEnd, kRight, kLeft, kDown, kUp}) {
        field->setSelection(5, 5);
        key(k);
        EXPECT_EQ(field->get_caretIndex(), 5) << k;
    }
}

// Ctrl+A selects everything of a selectable field; Ctrl+C copies the selection, and leaves the clipboard
// alone without one; typed text replaces the selection and reports one change.
TEST_F(TextFieldStageTest, SelectAllCopyAndTypingOverTheSelection) {
    input("hello world");
    countChanges();
    field->setSelection(3, 3);
    key('a', kCtrl);
    EXPECT_EQ(field->get_selectionBeginIndex(), 0);
    EXPECT_EQ(field->get_selectionEndIndex(), 11);
    EXPECT_EQ(field->get_caretIndex(), 11);
    field->setSelection(3, 3);
    key('a');
    EXPECT_EQ(field->get_selectionEndIndex(), 3) << "a without Ctrl selects nothing";

    plat::system::Clipboard::set_text(rt::String("kept"));
    key('c', kCtrl);
    EXPECT_EQ(native::plat_clipboard_get_text().value_or(""), "kept") << "no selection, nothing copied";
    // The anchor lies after the caret here. Units 6 to 9 are "worl", so the copy runs from the
    // smaller index to the larger whichever way the selection was made.
    field->setSelection(10, 6);
    key('c', kCtrl);
    EXPECT_EQ(native::plat_clipboard_get_text().value_or(""), "worl");
    key('c');
    EXPECT_EQ(field->get_text().str(), "hello world");
    EXPECT_EQ(changes(), 0);

    // "Z" takes the place of units 6 to 9, giving "hello " + "Z" + "d", and the caret ends up
    // behind it at 7.
    type("Z");
    EXPECT_EQ(field->get_text().str(), "hello Zd");
    EXPECT_EQ(field->get_caretIndex(), 7);
    EXPECT_EQ(field->selectionIndex_, 7);
    EXPECT_EQ(changes(), 1);
    field->setSelection(0, 8);
    type("new");
    EXPECT_EQ(field->get_text().str(), "new");
    EXPECT_EQ(field->get_caretIndex(), 3);

    field->set_selectable(false);
    field->setSelection(1, 1);
    key('a', kCtrl);
    EXPECT_EQ(field->get_selectionEndIndex(), 1) << "a field that cannot be selected keeps its caret";
}

TEST_F(TextFieldStageTest, KeysStepOverSurrogatePairs) {
    input("x\xF0\x9F\x98\x80");  // x and one character of two code units
    field->setSelection(3, 3);
    // The two units at 1 and 2 form one character, so the caret goes from 3 straight to 1;
    // stopping at 2 would put it inside the pair. Backspace below removes both units for the same
    // reason.
    key(kLeft);
    EXPECT_EQ(field->get_caretIndex(), 1);
    field->setSelection(3, 3);
    key(kBackspace);
    EXPECT_EQ(field->get_text().str(), "x");
    EXPECT_EQ(field->get_caretIndex(), 1);

    // Up, Down and a click find the caret by x: past the middle of a pair's glyph it goes after the
    // whole pair. Each line holds one such character, so the caret's x at a line end is the glyph's
    // right edge, and the line above or below takes it there.
    field->set_multiline(true);
    field->set_text(rt::String("\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80"));  // units 0-1, newline 2, units 3-4
    struct Case {
        int32_t from, key, mod, caret, anchor;
    };
    for (const Case& c : {Case{5, kUp, kShift, 2, 5}, Case{5, kUp, 0, 2, 2}, Case{2, kDown, 0, 5, 5},
                          Case{2, kDown, kShift, 5, 2}}) {
        field->setSelection(c.from, c.from);
        key(c.key, c.mod);
        EXPECT_EQ(field->get_caretIndex(), c.caret) << c.from << " key " << std::hex << c.key << " mod " << c.mod;
        EXPECT_EQ(field->selectionIndex_, c.anchor) << c.from << " key " << std::hex << c.key << " mod " << c.mod;
    }
    // Three quarters into the glyph is past its middle, so the click belongs after the character.
    // That is 5 and not 4, since units 3 and 4 are one pair.
    auto [x, y] = at(3, 0.75);
    native::plat_push_mouse_button(w->id, true, 1, x, y);
    native::plat_push_mouse_button(w->id, false, 1, x, y);
    frame();
    EXPECT_EQ(field->get_caretIndex(), 5);

    // A long word of such characters wraps between them, and End stops before the last one of its line.
    field->set_wordWrap(true);
    field->set_width(40);
    std::string pairs;
    for (int i = 0; i < 12; ++i) pairs += "\xF0\x9F\x98\x80";
    field->set_text(rt::String(pairs));
    const int32_t first = field->getLineOffset(1), next = field->getLineOffset(2);
    ASSERT_GE(next - first, 4) << "two characters or more on line 1";
    EXPECT_EQ(first % 2, 0);
    field->setSelection(next - 2, next - 2);
    key(kEnd);
    EXPECT_EQ(field->get_caretIndex(), next - 2);
}

TEST_F(TextFieldStageTest, ClipboardKeysAndTheTextInputEvent) {
    input("hello");
    // Enter inserts a break in a multiline field alone; in a single-line field the prevented Enter
    // below would prove nothing.
    field->set_multiline(true);
    countChanges();
    field->setSelection(1, 3);
    key('x', kCtrl);
    EXPECT_EQ(native::plat_clipboard_get_text().value_or(""), "el");
    EXPECT_EQ(field->get_text().str(), "hlo");
    EXPECT_EQ(changes(), 1);

    plat::system::Clipboard::set_text(rt::String("PASTE"));
    bool prevent = true;
    // The listener refers to the flag, so the test can switch prevention off later without
    // removing the listener.
    field->addEventListener("textInput", [&prevent](events::Event& e) {
        if (prevent) e.preventDefault();
    });
    key('v', kCtrl);
    key(kReturn);
    EXPECT_EQ(field->get_text().str(), "hlo") << "a prevented textInput stops paste and Enter";
    EXPECT_EQ(changes(), 0);
    prevent = false;
    // The cut left the caret at 1 and the prevented events did not move it, so the paste goes in
    // after "h" and makes a text of 8 units.
    key('v', kCtrl);
    EXPECT_EQ(field->get_text().str(), "hPASTElo");

    field->set_displayAsPassword(true);
    plat::system::Clipboard::set_text(rt::String("kept"));
    field->setSelection(0, 3);
    key('c', kCtrl);
    key('x', kCtrl);
    EXPECT_EQ(native::plat_clipboard_get_text().value_or(""), "kept") << "a password never reaches the clipboard";
    EXPECT_EQ(field->get_length(), 8);

    field->set_displayAsPassword(false);
    field->set_text(rt::String("abcd"));
    field->set_maxChars(4);
    // The text already has the 4 units allowed and the caret stands at its end, so there is no
    // selection whose removal could make room for "z".
    field->setSelection(4, 4);
    changes();
    type("z");
    EXPECT_EQ(field->get_text().str(), "abcd");
    EXPECT_EQ(changes(), 1) << "a full field still reports the attempt";
}

TEST_F(TextFieldStageTest, SelectableDynamicFieldCopiesThroughTheDisplayKeyEvent) {
    field->set_text(rt::String("static words"));
    stage->set_focus(field);
    EXPECT_FALSE(field->inputEnabled_) << "a dynamic field takes no window input";
    // The same key and the same selection, units 0 to 5, are used both times, so the password flag
    // is all that decides whether "static" replaces the text placed on the clipboard.
    for (bool password : {true, false}) {
        plat::system::Clipboard::set_text(rt::String("kept"));
        field->set_displayAsPassword(password);
        field->setSelection(0, 6);
        key('c', kCtrl);
        EXPECT_EQ(native::plat_clipboard_get_text().value_or(""), password ? "kept" : "static") << password;
    }
}

TEST_F(TextFieldStageTest, CaretBlinksOnTheUpdatePassAndFocusOutCollapses) {
    // The clock is fixed before the field gets the focus, since the blink is timed from there: the
    // caret goes out at 1000 + 600 = 1600 and returns at 2200. The times one millisecond earlier
    // show that it does not switch too soon.
    plat::system::System::pinClock_(1000);
    input("abc");
    EXPECT_TRUE(field->showCursor_);
    for (auto [t, shown] : {std::pair{1599.0, true}, {1600.0, false}, {2199.0, false}, {2200.0, true}}) {
        plat::system::System::pinClock_(t);
        frame();
        EXPECT_EQ(field->showCursor_, shown) << t;
    }
    // Losing the focus moves the anchor from 0 to the caret at 2, so nothing stays selected.
    field->setSelection(0, 2);
    stage->set_focus(nullptr);
    EXPECT_FALSE(field->showCursor_);
    EXPECT_FALSE(field->inputEnabled_);
    EXPECT_EQ(field->selectionIndex_, 2);
    EXPECT_EQ(field->get_caretIndex(), 2);
}

TEST_F(TextFieldStageTest, DragSelectsAndReleaseOrdersTheEnds) {
    input("abcdefghijkl");
    // A tenth of the way into a character is left of its middle, so the press puts the caret
    // before it, at 9 and not at 10.
    auto [x9, y] = at(9, 0.1);
    auto [x2, y2] = at(2, 0.1);
    native::plat_push_mouse_button(w->id, true, 1, x9, y);
    frame();
    EXPECT_EQ(field->get_caretIndex(), 9);
    // During the drag the anchor stays where the button went down and the caret follows the
    // pointer, so here the anchor is the larger index. The release below exchanges the two, which
    // leaves 2 and 9 in rising order.
    native::plat_push_mouse_motion(w->id, x2, y2, x2 - x9, 0);
    frame();
    EXPECT_EQ(field->get_caretIndex(), 2);
    EXPECT_EQ(field->selectionIndex_, 9);
    native::plat_push_mouse_button(w->id, false, 1, x2, y2);
    frame();
    EXPECT_EQ(field->selectionIndex_, 2);
    EXPECT_EQ(field->get_caretIndex(), 9);
}

TEST_F(TextFieldStageTest, DragScrollingStepsWithTheDistanceOutside) {
    std::string wide(200, 'm');
    input(wide.c_str());
    // The longest step tried is 10, so with this much room the end of the scroll range cannot
    // shorten a step.
    ASSERT_GT(field->get_maxScrollH(), 100);
    stage->mouseY_ = 10;
    struct Case {
        double outside;  // pixels right of the field's edge; negative: inside
        int32_t step;
    };
    // A step is a tenth of the distance outside, held between 1 and 10: 70 gives 7, 300 would give
    // 30 and is cut to 10, and 5 is raised to 1. Half a pixel inside the edge already counts for
    // 1. Each row scrolls back to 0 first, so the position read afterwards is the step itself.
    for (Case c : {Case{70, 7}, Case{300, 10}, Case{-0.5, 1}, Case{5, 1}}) {
        field->set_scrollH(0);
        stage->mouseX_ = 300 + c.outside;
        field->updateMouseDrag_();
        EXPECT_EQ(field->get_scrollH(), c.step) << c.outside;
    }
}

TEST_F(TextFieldStageTest, VerticalDragScrollWaitsForAFrameShare) {
    field->set_multiline(true);
    field->set_height(30);
    input("1\n2\n3\n4\n5\n6\n7\n8\n9");
    // How many calls pass between two steps depends on the frame rate, so it is set here. The
    // pointer stays inside the field horizontally and far below it, which leaves the vertical
    // scroll alone to be watched.
    stage->set_frameRate(60);
    field->set_scrollV(1);
    stage->mouseX_ = 10;
    stage->mouseY_ = 200;
    std::vector<int32_t> steps;
    for (int frame = 1; frame <= 14; ++frame) {
        const int32_t before = field->get_scrollV();
        field->updateMouseDrag_();
        // Notes the number of the call at which the position moved, not the position. At 60 frames
        // a second the line moves on every seventh call, so 14 calls give 7 and 14.
        if (field->get_scrollV() != before) steps.push_back(frame);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{7, 14}));
}

TEST_F(TextFieldStageTest, DoubleClickSelectsAWordAndTheWheelScrolls) {
    field->set_text(rt::String("end-of_line test"));
    // The caret is put between "o" and "f", and the handler is called directly. Both "-" at 3 and
    // "_" at 6 end a word, so the selection becomes 4 to 6, "of".
    field->caretIndex_ = field->selectionIndex_ = 5;
    events::Event dbl("doubleClick");
    field->this_onDoubleClick(dbl);
    EXPECT_EQ(field->selectionIndex_, 4);
    EXPECT_EQ(field->get_caretIndex(), 6);
    field->set_text(rt::String(""));
    field->caretIndex_ = field->selectionIndex_ = 0;
    // An empty text has no word to look for, and the selection must stay at 0.
    field->this_onDoubleClick(dbl);
    EXPECT_EQ(field->get_selectionEndIndex(), 0);

    field->set_multiline(true);
    field->set_height(40);
    field->set_text(rt::String("1\n2\n3\n4\n5\n6"));
    const int32_t maxV = field->get_maxScrollV();
    ASSERT_GE(maxV, 3);
    int32_t scrolls = 0;
    field->addEventListener("scroll", [&](events::Event&) { ++scrolls; });
    struct Case {
        int32_t from, delta, to;
    };
    for (Case c : {Case{maxV - 1, -2, maxV}, Case{1, 2, 1}}) {
        field->set_scrollV(c.from);
        // Cleared after set_scrollV, so that an event from placing the field is not counted with
        // that of the wheel.
        scrolls = 0;
        auto wheel = rt::make<events::MouseEvent>(rt::String("mouseWheel"), true, false, 0, 0, nullptr, false, false,
                                                   false, false, c.delta);
        field->dispatchEvent(*wheel);
        EXPECT_EQ(field->get_scrollV(), c.to) << c.from << " " << c.delta;
        EXPECT_EQ(scrolls, 1);
    }
}

TEST_F(TextFieldStageTest, PressOnAScrolledLinePicksTheGroupUnderThePointer) {
    field->set_width(60);
    field->set_htmlText(rt::String("<b>aaaaaaaaaa</b>bbbbbbbbbbbb"));
    input();
    // input() has just replaced the text with an empty string, so the markup is set again. It
    // makes two groups, the bold "a" characters at 0 to 9 and the plain "b" characters from 10 on.
    field->set_htmlText(rt::String("<b>aaaaaaaaaa</b>bbbbbbbbbbbb"));
    field->set_scrollH(40);
    ASSERT_EQ(field->get_scrollH(), 40);
    std::optional<geom::Rectangle> r = field->getCharBoundaries(8);
    ASSERT_TRUE(r);
    // The box is measured in the unscrolled text, so the scroll of 40 is taken off to find the
    // pixel in the window. A share of 0.3 is left of the character's middle, which makes 8 the
    // right caret and not 9.
    const int32_t x = static_cast<int32_t>(r->x + r->width * 0.3 - 40);
    native::plat_push_mouse_button(w->id, true, 1, x, static_cast<int32_t>(r->y + 5));
    native::plat_push_mouse_button(w->id, false, 1, x, static_cast<int32_t>(r->y + 5));
    frame();
    EXPECT_EQ(field->get_caretIndex(), 8);
}

TEST_F(TextFieldStageTest, LinksDispatchOrOpenOnlySafeAddresses) {
    std::vector<std::string> opened;
    // Collects the addresses instead of opening them. The list is a local variable, which is why
    // TearDown removes the hook.
    Lib::openURL_ = [&](const rt::String& url, const rt::String&) { opened.push_back(url.str()); };
    EventLog log;
    log.watch(*stage, {"link", "mouseUp"}, "stage");
    std::string linkText;
    stage->addEventListener("link", [&](events::Event& e) { linkText = static_cast<events::TextEvent&>(e).text.str(); });
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme decides: https, in capitals here, and mailto reach the hook, while file,
    // javascript and smb print a warning and do not. An address beginning with "event:" is not
    // opened at all but sent as a link event whose text is the rest, "menu", before the mouseUp of
    // the same click.
    for (Case c : {Case{"event:menu", false}, Case{"HTTPS://example.test/a b", true}, Case{"mailto:x@example.test", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:x", false}, Case{"smb://h/s", false}}) {
        field->set_htmlText(rt::String(std::string("<a href=\"") + c.url + "\">link</a>"));
        auto [x, y] = at(1);
        // Capturing starts after the markup has been set, so the output searched for a warning is
        // that of the click alone.
        testing::internal::CaptureStdout();
        native::plat_push_mouse_button(w->id, true, 1, x, y);
        native::plat_push_mouse_button(w->id, false, 1, x, y);
        frame();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string events = log.take();
        if (std::string(c.url) == "event:menu") {
            EXPECT_EQ(events, "link@stage mouseUp@stage");
            EXPECT_EQ(linkText, "menu");
        } else {
            EXPECT_EQ(events, "mouseUp@stage") << c.url;
            EXPECT_EQ(out.find("WARNING") != std::string::npos, !c.opens) << c.url;
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://example.test/a b", "mailto:x@example.test"}));
}

TEST_F(TextFieldStageTest, CursorFollowsLinksAndSelectability) {
    // Places the pointer over the first character by writing the stage's coordinates, without a
    // mouse event, and shows a null cursor name as "none".
    auto cursor = [&] {
        auto [x, y] = at(0);
        stage->mouseX_ = x;
        stage->mouseY_ = y;
        rt::String c = field->getCursor_();
        return c.isNull() ? std::string("none") : c.str();
    };
    field->set_htmlText(rt::String("<a href=\"event:x\">x</a>"));
    EXPECT_EQ(cursor(), "button");
    field->set_text(rt::String("plain"));
    EXPECT_EQ(cursor(), "ibeam") << "the class default has an empty url";
    field->set_selectable(false);
    EXPECT_EQ(cursor(), "none");
    // This format never had a url, which differs from the empty url of the default one. The field
    // is still not selectable at this point, so the link is what brings the cursor back.
    field->textEngine_->textFormatRanges[0]->format = rt::make<TextFormat>(rt::String(kSans), 16);
    // Layout groups hold on to the format they were made with, and the swap above went past the
    // field's setters, so the layout has to be marked for the new format to count.
    field->markLayout_();
    EXPECT_EQ(cursor(), "button") << "an unset url counts as a link";
}

// ---- Drawing

struct TextFieldDrawTest : KiteTest {
    rt::Ref<TextField> field = rt::make<TextField>();
    rt::Ref<display::CairoRenderer> renderer = rt::make<display::CairoRenderer>();

    void draw() {
        field->getRenderTransform_();
        display::_internal::CairoTextField::render(*field, *renderer, field->worldTransform_);
    }
    display::BitmapData& bitmap() { return *field->graphics_->bitmap_; }
    // Premultiplied BGRA bytes of the field's bitmap.
    const uint8_t* bytes() { return bitmap().image->buffer->data->data(); }
    // getPixel32 gives a signed number, in which a colour with full alpha is negative; as unsigned
    // it compares with literals such as 0xFF336699.
    uint32_t pixel(int32_t x, int32_t y) { return static_cast<uint32_t>(bitmap().getPixel32(x, y)); }
};

TEST_F(TextFieldDrawTest, BackgroundAndBorderFillTheBox) {
    field->set_width(50);
    field->set_height(20);
    field->set_background(true);
    field->set_backgroundColor(0x336699);
    field->set_border(true);
    field->set_borderColor(0xFF0000);
    draw();
    ASSERT_TRUE(field->graphics_->bitmap_);
    // The mask drops the alpha, so the corner is compared by its colour alone; the fill further in
    // is compared with its alpha of FF.
    EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(10, 10), 0xFF336699u);
    EXPECT_FALSE(field->dirty_);

    auto empty = rt::make<TextField>();
    // A null string, not an empty one. Together with the missing border and background it leaves
    // nothing to draw.
    empty->set_text(rt::String());
    empty->getRenderTransform_();
    display::_internal::CairoTextField::render(*empty, *renderer, empty->worldTransform_);
    EXPECT_FALSE(empty->graphics_->bitmap_) << "null text without box: no bitmap";
    empty->set_border(true);
    display::_internal::CairoTextField::render(*empty, *renderer, empty->worldTransform_);
    EXPECT_TRUE(empty->graphics_->bitmap_);
}

TEST_F(TextFieldDrawTest, DrawingFunctionsAreReachableByName) {
    constexpr const char* kClass = "kite.display._internal.CairoTextField";
    field->set_width(50);
    field->set_height(20);
    field->set_background(true);
    field->set_backgroundColor(0x336699);
    field->getRenderTransform_();
    // By name the arguments travel as dynamic values, and the matrix, being a plain value, is
    // wrapped in a Boxed for that.
    callStatic(kClass, "render", {rt::Dynamic(field), rt::Dynamic(renderer), rt::Dynamic(rt::make<rt::Boxed<geom::Matrix>>())});
    ASSERT_TRUE(field->graphics_->bitmap_);
    EXPECT_EQ(pixel(10, 10), 0xFF336699u);

    auto other = rt::make<TextField>();
    other->set_border(true);
    other->getRenderTransform_();
    callStatic(kClass, "renderDrawable", {rt::Dynamic(other), rt::Dynamic(renderer)});
    EXPECT_TRUE(other->graphics_->bitmap_) << "a field passed as a display object is drawn";
    // A sprite is a display object but not a text field, and the call has to pass over it without
    // throwing.
    EXPECT_NO_THROW(callStatic(kClass, "renderDrawable", {rt::Dynamic(rt::make<display::Sprite>()), rt::Dynamic(renderer)}));
    EXPECT_NO_THROW(callStatic(kClass, "renderDrawableMask", {rt::Dynamic(field), rt::Dynamic(renderer)}));
}

TEST_F(TextFieldDrawTest, GlyphsMatchARawCairoReplay) {
    field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kSans), 16, 0));
    field->set_text(rt::String("Hg"));
    draw();
    ASSERT_TRUE(field->graphics_->bitmap_);
    const int32_t width = bitmap().width, height = bitmap().height;
    const auto& e = *field->textEngine_;
    ASSERT_EQ(e.layoutGroups.size(), 1u);
    const _internal::TextLayoutGroup& g = *e.layoutGroups[0];
    // The bitmap begins at the corner of the text bounds, so the replay takes this origin off the
    // glyph positions.
    const geom::Rectangle& b = e.textBounds;

    // Starts fully transparent, with 4 bytes per pixel and rows of width * 4 bytes, the layout the
    // surface below is told about. Cairo draws straight into this memory, so the vector must live
    // longer than the surface.
    std::vector<uint8_t> raw(static_cast<size_t>(width * height * 4), 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(raw.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    // Hinting and antialiasing change the pixels at glyph edges. The comparison is byte by byte,
    // so these options have to be the ones the field is drawn with.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GOOD);
    cairo_set_font_options(cr, options);
    // Cairo uses the FreeType face without owning it, so this reference has to last until the
    // cairo face is destroyed.
    rt::Ref<native::FontFace> face = native::plat_font_load_file(kSans);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(native::plat_font_ft_face(*face), 0);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::vector<cairo_glyph_t> glyphs;
    // The pen starts on the baseline, which is the top of the group plus its ascent.
    double px = g.offsetX - b.x, py = g.offsetY + g.ascent - b.y;
    for (const auto& p : g.positions->items) {
        // Glyph 0 is skipped before the pen moves, so it leaves no gap either. For the others the
        // y offset and advance are subtracted, since fonts count upwards and cairo counts
        // downwards. The half pixel is added to the place of each glyph, not to the pen, so it
        // does not build up along the line.
        if (p.glyph == 0) continue;
        glyphs.push_back({static_cast<unsigned long>(p.glyph), px + p.offset.x + 0.5, py - p.offset.y + 0.5});
        px += p.advance.x;
        py -= p.advance.y;
    }
    ASSERT_EQ(glyphs.size(), 2u);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly.
    cairo_surface_flush(surface);
    const bool same = std::equal(raw.begin(), raw.end(), bytes());
    int32_t inked = 0;
    // The fourth byte of each pixel is its alpha. Counting inked pixels keeps two blank pictures
    // from passing as a match.
    for (size_t i = 3; i < raw.size(); i += 4) inked += raw[i] != 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cairoFace);
    cairo_font_options_destroy(options);
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(same);
}

TEST_F(TextFieldDrawTest, BitmapGrowsByAQuarterAndNeverShrinks) {
    field->set_width(40);
    field->set_height(20);
    field->set_background(true);
    draw();
    ASSERT_TRUE(field->graphics_->bitmap_);
    const int32_t first = bitmap().width;
    field->set_width(80);
    field->graphics_->softwareDirty_ = true;
    draw();
    const int32_t grown = bitmap().width;
    EXPECT_GT(grown, first);
    // The new width is a quarter more than needed, rounded down: a graphics width of 80 would give
    // 100. The narrower field drawn afterwards fits into the same bitmap and leaves its width
    // alone.
    EXPECT_EQ(grown, static_cast<int32_t>(std::floor(1.25 * field->graphics_->width_)));
    field->set_width(30);
    draw();
    EXPECT_EQ(bitmap().width, grown);
}

TEST_F(TextFieldDrawTest, AntialiasingFollowsTypeAndSharpnessAtEveryRedraw) {
    field->set_defaultTextFormat(rt::make<TextFormat>(rt::String(kSans), 16, 0));
    field->set_text(rt::String("Hg@"));
    // Counts the pixels that are neither empty nor solid. Smoothed glyph edges leave such pixels,
    // and with hard edges there are none, so zero means that the text was drawn without
    // antialiasing.
    auto partialAlpha = [&] {
        const auto& img = *bitmap().image;
        int32_t n = 0;
        for (int32_t i = 0; i < img.width * img.height; ++i) {
            const uint8_t a = img.buffer->data->data()[i * 4 + 3];
            n += a != 0 && a != 255;
        }
        return n;
    };
    field->set_antiAliasType(AntiAliasType::ADVANCED);
    // With ADVANCED a sharpness of 400 gives hard edges, and 401, one more, gives smooth ones
    // again.
    field->set_sharpness(400);
    draw();
    EXPECT_EQ(partialAlpha(), 0);
    // Each change alone reaches the next redraw of the same bitmap.
    field->set_sharpness(401);
    draw();
    EXPECT_GT(partialAlpha(), 0) << "sharpness 401";
    field->set_sharpness(400);
    draw();
    EXPECT_EQ(partialAlpha(), 0) << "sharpness back to 400";
    // The sharpness is still 400 here, so the smooth edges show that it has no such effect under
    // NORMAL.
    field->set_antiAliasType(AntiAliasType::NORMAL);
    draw();
    EXPECT_GT(partialAlpha(), 0) << "NORMAL";
}

TEST_F(TextFieldDrawTest, EmptyCentredFieldPlacesItsBoundsAtTheCaret) {
    auto format = rt::make<TextFormat>(rt::String(kSans), 16, 0);
    format->align = TextFormatAlign::CENTER;
    format->leftMargin = 10;
    field->set_defaultTextFormat(format);
    field->set_width(100);
    field->set_type(TextFieldType::INPUT);
    // There is no stage to give the focus, so the caret's place and its visibility are set by
    // hand.
    field->caretIndex_ = field->selectionIndex_ = 0;
    field->showCursor_ = true;
    draw();
    ASSERT_TRUE(field->graphics_->bounds_);
    // The margin leaves 90 pixels, whose middle is 10 + 45 = 55; the bounds begin 2 pixels before
    // it, at 53.
    EXPECT_EQ(field->graphics_->bounds_->x, 53);
}

TEST_F(TextFieldDrawTest, PartlySelectedUnderlinedGroupDrawsWhiteOnBlack) {
    auto format = rt::make<TextFormat>(rt::String(kSans), 20, 0x0000FF);
    format->underline = true;
    field->set_defaultTextFormat(format);
    field->set_text(rt::String("MMMM"));
    // With the anchor at 3 and the caret at 1, characters 1 and 2 are selected, while 0 and 3 stay
    // plain in the same group.
    field->caretIndex_ = 1;
    field->selectionIndex_ = 3;
    draw();
    ASSERT_TRUE(field->graphics_->bitmap_);
    std::optional<geom::Rectangle> selected = field->getCharBoundaries(1), plain = field->getCharBoundaries(3);
    ASSERT_TRUE(selected && plain);
    const geom::Rectangle& b = field->textEngine_->textBounds;
    const auto& g = *field->textEngine_->layoutGroups[0];
    // The row is the baseline rounded up plus 0.185 of the ascent rounded down; an ascent of 20
    // would put it 3 rows below the baseline. The bounds are taken off to get from field to bitmap
    // coordinates.
    const int32_t underlineY = static_cast<int32_t>(std::floor(g.ascent * 0.185) + std::ceil(g.offsetY + g.ascent - b.y));
    // Along the underline: white under the selected and the plain glyphs alike; the selected box is black.
    EXPECT_EQ(pixel(static_cast<int32_t>(plain->x - b.x + plain->width / 2), underlineY), 0xFFFFFFFFu);
    // One pixel in from the corner of the box is the selection's background, clear of the letter's
    // strokes.
    EXPECT_EQ(pixel(static_cast<int32_t>(selected->x - b.x + 1), static_cast<int32_t>(selected->y - b.y + 1)), 0xFF000000u);
    bool white = false, blue = false;
    // The rows end above the underline, which is white as well and would otherwise pass for a
    // white glyph. Each column runs through the middle of an "M", and one fully inked pixel
    // anywhere in it is enough.
    for (int32_t y = 0; y < underlineY - 1; ++y) {
        white |= pixel(static_cast<int32_t>(selected->x - b.x + selected->width / 2), y) == 0xFFFFFFFFu;
        blue |= pixel(static_cast<int32_t>(plain->x - b.x + plain->width / 2), y) == 0xFF0000FFu;
    }
    EXPECT_TRUE(white) << "selected glyphs are white";
    EXPECT_TRUE(blue) << "other glyphs keep their colour";
}

}  // namespace
}  // namespace kite::text
