// The keyboard side of a text field: caret and selection, focus, the routing of the window's text input
// and key events to a focused input field, the caret blink, the key table, and the scrolling that keeps
// the caret in view. Positions are UTF-16 code units; keys that move or delete one character step over
// a whole surrogate pair, so the text never holds half a character.
#include <algorithm>

#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/events/KeyboardEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "kite/text/_internal/Utf16Steps.h"
#include "plat/app/Timer.h"
#include "plat/system/Clipboard.h"
#include "plat/ui/Window.h"

namespace kite::text {

namespace {

// Turns window keys and typed text into caret moves and edits of the field's text. Focus reaches
// startTextInput_, and enableInput_ hooks two handlers to the stage's window until stopTextInput_
// removes them. State is shared in caretIndex_, the moving end, and selectionIndex_, the fixed
// end; equal values mean nothing is selected, and a negative caret has not been placed yet. Caret
// keys change caretIndex_ first and then go through setSelection, which scrolls the caret into
// view and restarts the blink. Edits go through replaceSelectedText_ and end with a "change"
// event.
constexpr int32_t kBlinkMs = 600;
// Horizontal scrolling to the caret moves in jumps of this size, so typing at the right edge does
// not shift the text at every character.
constexpr int32_t kScrollStepH = 24;

constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyDelete = 127;
// Letters are matched by their lower-case codes, with or without Shift.
constexpr int32_t kKeyA = 97, kKeyC = 99, kKeyV = 118, kKeyX = 120;
constexpr int32_t kKeyHome = 0x4000004A, kKeyEnd = 0x4000004D;
constexpr int32_t kKeyRight = 0x4000004F, kKeyLeft = 0x40000050, kKeyDown = 0x40000051, kKeyUp = 0x40000052;
constexpr int32_t kKeyKeypadEnter = 0x40000058;
// Either bit is enough: modifier 0x0002 masked with 0x0003 is not zero, so it counts as Shift.
// kModCtrl works the same way.
constexpr int32_t kModShift = 0x0001 | 0x0002;
constexpr int32_t kModCtrl = 0x0040 | 0x0080;

}  // namespace

// The caret may stand on either side of the anchor, so the two are sorted first: caret 2 and
// anchor 5 give substring(2, 5). The clamp turns an unplaced caret of -1 into 0 and cuts an index
// beyond the text to its length.
rt::String TextField::selectedText_() const {
    const int32_t length = text_.length();
    const int32_t s = std::clamp(std::min(caretIndex_, selectionIndex_), 0, length);
    const int32_t e = std::clamp(std::max(caretIndex_, selectionIndex_), 0, length);
    return text_.substring(s, e);
}

// Callers run this after replaceSelectedText_, so listeners are told of an edit that has been made
// already.
void TextField::dispatchChange_() {
    auto event = rt::make<events::Event>(rt::String("change"), true, false);
    dispatchEvent(*event);
}

// The order of the arguments matters: beginIndex becomes the anchor and endIndex the caret, and a
// begin above the end is kept as a backward selection. Neither is clamped here.
void TextField::setSelection(int32_t beginIndex, int32_t endIndex) {
    selectionIndex_ = beginIndex;
    caretIndex_ = endIndex;
    updateScrollV_();
    updateScrollH_();
    // Stopping hides the caret and starting toggles it, so in an input field the pair shows the
    // caret at once after a move, wherever the blink stood.
    if (focusedStage_()) {
        stopCursorTimer_();
        startCursorTimer_();
    }
}

// ---- Focus and text input

void TextField::this_onFocusIn(events::Event&) {
    // Focus is tested because this also runs when the field joins a stage. A selectable field that
    // takes no input needs just the redraw that startCursorTimer_ gives it.
    if (textEngine_->type == TextFieldType::INPUT) {
        if (focusedStage_()) startTextInput_();
    } else if (textEngine_->selectable && focusedStage_()) {
        startCursorTimer_();
    }
}

// Text input needs the stage's window, so a field that is already the focused one when it joins
// the stage gets its input started here.
void TextField::this_onAddedToStage(events::Event& event) { this_onFocusIn(event); }

void TextField::this_onFocusOut(events::Event&) {
    // Stopped separately because stopTextInput_ returns early when input was not enabled.
    stopCursorTimer_();
    stopTextInput_();
    if (caretIndex_ != selectionIndex_) {
        // The selection collapses onto the caret, which keeps its place, so the next focus resumes
        // there.
        selectionIndex_ = caretIndex_;
        markRedraw_();
    }
}

void TextField::startTextInput_() {
    // A caret that was never placed goes to the end of the text: index 5 for "hello". One placed
    // earlier is left alone.
    if (caretIndex_ < 0) caretIndex_ = selectionIndex_ = text_.length();
    enableInput_();
}

void TextField::enableInput_() {
    if (!stage) return;
    plat::ui::Window* window = stage->window;
    if (window) {
        // Bounds are taken in stage coordinates and sent on every call, before the inputEnabled_
        // test, so calling again for an enabled field still updates the window's input rectangle.
        const geom::Rectangle bounds = getBounds(stage);
        window->setTextInputRect({bounds.x, bounds.y, bounds.width, bounds.height});
        window->set_textInputEnabled(true);
    }
    // Beyond this point the work is done once per enabling, so a repeated call neither adds
    // handlers nor disturbs the blink.
    if (inputEnabled_) return;
    if (window && !window->onTextInput->has(rt::bind(this, &TextField::window_onTextInput))) {
        window->onTextInput->add(rt::bind(this, &TextField::window_onTextInput));
        window->onKeyDown->add(rt::bind(this, &TextField::window_onKeyDown));
    }
    inputEnabled_ = true;
    // A restart rather than a start: reading the bounds above may have laid the field out, which
    // already restarted the blink, and a second start alone would hide the caret again.
    stopCursorTimer_();
    startCursorTimer_();
}

void TextField::stopTextInput_() {
    if (!inputEnabled_ || !stage) return;
    if (plat::ui::Window* window = stage->window) {
        window->set_textInputEnabled(false);
        // The removals name the same object and method pairs that enableInput_ added; a handler
        // added there must be removed here too.
        window->onTextInput->remove(rt::bind(this, &TextField::window_onTextInput));
        window->onKeyDown->remove(rt::bind(this, &TextField::window_onKeyDown));
    }
    inputEnabled_ = false;
    stopCursorTimer_();
}

// ---- Caret blink

void TextField::startCursorTimer_() {
    // In an input field each run toggles the caret and books the next run. From a hidden caret it
    // shows at 0 ms, hides at 600 and shows again at 1200. Other selectable fields get one redraw
    // and no timer.
    if (textEngine_->type == TextFieldType::INPUT) {
        // One pending step at a time; the timer holds the field weakly, so a field that goes stops
        // blinking with it.
        if (cursorTimer_) cursorTimer_->stop();
        cursorTimer_ = plat::app::Timer::delay(rt::bind(this, &TextField::startCursorTimer_), kBlinkMs);
        showCursor_ = !showCursor_;
        markRedraw_();
    } else if (textEngine_->selectable) {
        markRedraw_();
    }
}

// Leaves the caret hidden with no step pending, which is the state startCursorTimer_ needs to show
// it at once.
void TextField::stopCursorTimer_() {
    if (cursorTimer_) {
        cursorTimer_->stop();
        cursorTimer_ = nullptr;
    }
    if (showCursor_) {
        showCursor_ = false;
        markRedraw_();
    }
}

// ---- Caret movers

void TextField::caretNextCharacter_() {
    // At the end of the text the caret stays. Before a surrogate pair at units 3 and 4 it goes
    // from 3 to 5.
    if (caretIndex_ < text_.length())
        caretIndex_ = std::min(_internal::nextCharacter(text_.toUtf16(), caretIndex_), text_.length());
}

void TextField::caretPreviousCharacter_() {
    if (caretIndex_ > 0) caretIndex_ = std::max(_internal::previousCharacter(text_.toUtf16(), caretIndex_), 0);
}

void TextField::caretBeginningOfLine_() { caretIndex_ = getLineOffset(getLineIndexOfChar(caretIndex_)); }

// In "ab\ncd" the second line starts at 3, so from the first line the caret goes to 2, before the
// break. The last line has no following start to step back from and uses the text length.
void TextField::caretEndOfLine_() {
    const int32_t line = getLineIndexOfChar(caretIndex_);
    // Before the line's last character: the line break, the space it wrapped at, or the last character
    // of a word broken across lines, which may be a pair of units.
    if (line < textEngine_->numLines - 1)
        caretIndex_ = std::max(_internal::previousCharacter(text_.toUtf16(), getLineOffset(line + 1)), 0);
    else caretIndex_ = text_.length();
}

void TextField::caretBeginningOfNextLine_() {
    const int32_t line = getLineIndexOfChar(caretIndex_);
    if (line < textEngine_->numLines - 1) caretIndex_ = getLineOffset(line + 1);
    else caretIndex_ = text_.length();
}

void TextField::caretBeginningOfPreviousLine_() {
    const int32_t line = getLineIndexOfChar(caretIndex_);
    if (line <= 0) return;
    const int32_t start = getLineOffset(line);
    // From inside a line the caret goes to that line's start first: with a line starting at 6,
    // caret 8 becomes 6. A caret already at the start goes to the start of the line above.
    caretIndex_ = caretIndex_ == start ? getLineOffset(line - 1) : start;
}

// The target is the character nearest the caret's present x on the other line. That x is measured
// anew for every step, so the column is not remembered after passing through a shorter line.
void TextField::caretNextLine_() {
    const int32_t line = getLineIndexOfChar(caretIndex_);
    if (line < textEngine_->numLines - 1) caretIndex_ = getCharIndexOnDifferentLine_(caretIndex_, line + 1);
}

void TextField::caretPreviousLine_() {
    const int32_t line = getLineIndexOfChar(caretIndex_);
    if (line > 0) caretIndex_ = getCharIndexOnDifferentLine_(caretIndex_, line - 1);
}

// ---- Keys

void TextField::window_onKeyDown(int32_t key, int32_t modifier) {
    // Listeners of the events sent below may drop the last other reference to the field; this one
    // keeps it alive until the handler returns.
    rt::Ref<TextField> keep(this);
    const bool ctrl = (modifier & kModCtrl) != 0;
    const bool shift = (modifier & kModShift) != 0;
    const bool selectable = textEngine_->selectable;
    // Used for keys that change nothing, such as Backspace at the start: the caret shows at once,
    // and no "change" event is sent.
    auto restartBlink = [this] {
        stopCursorTimer_();
        startCursorTimer_();
    };
    // Runs after the caret has moved. Without Shift the anchor follows and the selection is empty;
    // with Shift it stays, so Left from 5 gives caret 4 and anchor 5, one character selected.
    auto select = [&] {
        if (!shift) selectionIndex_ = caretIndex_;
        setSelection(selectionIndex_, caretIndex_);
    };
    // Return and paste share this path. The "textInput" event goes out before the edit, so a
    // listener that prevents it stops both the replacement and the "change" event.
    auto textInput = [&](const rt::String& value) {
        auto event = rt::make<events::TextEvent>(rt::String("textInput"), true, true, value);
        dispatchEvent(*event);
        if (event->isDefaultPrevented()) return;
        replaceSelectedText_(value, true);
        dispatchChange_();
    };
    switch (key) {
        case kKeyBackspace:
            if (caretIndex_ == selectionIndex_) {
                if (caretIndex_ <= 0) return restartBlink();
                // With nothing selected, the anchor moves back one character, so the deletion
                // below serves both cases: caret 5 gives anchor 4, or 3 when a pair stands before
                // it.
                selectionIndex_ = std::max(_internal::previousCharacter(text_.toUtf16(), caretIndex_), 0);
            }
            replaceSelectedText_(rt::String(""), false);
            selectionIndex_ = caretIndex_;
            dispatchChange_();
            break;
        case kKeyDelete:
            if (caretIndex_ == selectionIndex_) {
                if (caretIndex_ >= text_.length()) return restartBlink();
                // The mirror of Backspace: the anchor moves one character forward, limited to the
                // text length.
                selectionIndex_ = std::min(_internal::nextCharacter(text_.toUtf16(), caretIndex_), text_.length());
            }
            replaceSelectedText_(rt::String(""), false);
            selectionIndex_ = caretIndex_;
            dispatchChange_();
            break;
        case kKeyReturn:
        case kKeyKeypadEnter:
            if (!textEngine_->multiline) return restartBlink();
            textInput(rt::String("\n"));
            break;
        case kKeyA:
            // The caret ends up at the end of the text, so the view scrolls there.
            if (selectable && ctrl) setSelection(0, text_.length());
            break;
        case kKeyC:
            // A password never leaves the field.
            if (ctrl && caretIndex_ != selectionIndex_ && !displayAsPassword_)
                plat::system::Clipboard::set_text(selectedText_());
            break;
        case kKeyX:
            if (ctrl && caretIndex_ != selectionIndex_ && !displayAsPassword_) {
                // Copying comes first because the replacement removes the text that selectedText_
                // reads.
                plat::system::Clipboard::set_text(selectedText_());
                replaceSelectedText_(rt::String(""), false);
                dispatchChange_();
            }
            break;
        case kKeyV:
            if (ctrl) {
                const rt::String pasted = plat::system::Clipboard::get_text();
                // A null clipboard text leaves the selection as it is, instead of replacing it
                // with nothing.
                if (!pasted.isNull()) textInput(pasted);
            } else {
                textEngine_->textFormatRanges.back()->end = text_.length();
            }
            break;
        case kKeyHome:
            // The test precedes the caret change here and in the keys below, so a field that is
            // not selectable keeps its caret.
            if (!selectable) break;
            if (ctrl) caretIndex_ = 0;
            else caretBeginningOfLine_();
            select();
            break;
        case kKeyEnd:
            if (!selectable) break;
            if (ctrl) caretIndex_ = text_.length();
            else caretEndOfLine_();
            select();
            break;
        case kKeyRight:
            if (!selectable) break;
            // Ctrl with Left or Right moves by lines, not by words.
            if (ctrl) caretBeginningOfNextLine_();
            else caretNextCharacter_();
            select();
            break;
        case kKeyLeft:
            if (!selectable) break;
            if (ctrl) caretBeginningOfPreviousLine_();
            else caretPreviousCharacter_();
            select();
            break;
        case kKeyDown:
            if (!selectable) break;
            if (ctrl) caretIndex_ = text_.length();
            else caretNextLine_();
            select();
            break;
        case kKeyUp:
            if (!selectable) break;
            if (ctrl) caretIndex_ = 0;
            else caretPreviousLine_();
            select();
            break;
        default: break;
    }
}

void TextField::window_onTextInput(rt::String value) {
    rt::Ref<TextField> keep(this);
    replaceSelectedText_(value, true);
    dispatchChange_();
}

void TextField::this_onKeyDown(events::Event& event) {
    auto* key = dynamic_cast<events::KeyboardEvent*>(&event);
    // Input fields already copy in window_onKeyDown, so they are left out here. This serves
    // selectable fields without a window handler.
    if (!key || !textEngine_->selectable || textEngine_->type == TextFieldType::INPUT) return;
    // Codes in this event differ from those of the window: C is 67 here but 99 in the key table.
    if (key->keyCode == 67 && (key->ctrlKey || key->commandKey) && caretIndex_ != selectionIndex_ && !displayAsPassword_)
        plat::system::Clipboard::set_text(selectedText_());
}

// ---- Keeping the caret in view

void TextField::updateScrollV_() {
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    const double height = e.height;
    if (e.textHeight <= height - 4) {
        set_scrollV(1);
        return;
    }
    int32_t line = getLineIndexOfChar(caretIndex_);
    // A caret after a final line break may lie in no layout group. It then counts as being on the
    // line below the character before it.
    if (line == -1 && caretIndex_ > 0) line = getLineIndexOfChar(caretIndex_ - 1) + 1;
    // Line indices start at 0 and scrollV at 1, hence the line + 1 in these comparisons.
    if (line + 1 < e.get_scrollV()) {
        set_scrollV(line + 1);
    } else if (line + 1 > e.get_bottomScrollV()) {
        const auto count = static_cast<int32_t>(e.lineHeights.size());
        // The fallback above can give a line one past the last measured height.
        int32_t i = std::min(line, count - 1);
        double sum = 0;
        int32_t target = -1;
        // Adds heights upwards from the caret's line until they overfill the view, then makes the
        // first line that fits the top one. With height 100, lines of 20 and the caret on index 7,
        // the sum reaches 100 at index 3, so the target is 3 + 2 = 5, which is index 4. A sum
        // between 96 and 100 still keeps the line that reached it.
        for (; i >= 0; --i) {
            sum += e.lineHeights[static_cast<size_t>(i)];
            if (sum > height - 4) {
                target = sum >= height ? i + 2 : i + 1;
                break;
            }
        }
        set_scrollV(target);
    } else {
        set_scrollV(e.get_scrollV());
    }
}

void TextField::updateScrollH_() {
    updateLayout_();
    const _internal::TextEngine& e = *textEngine_;
    if (e.textWidth <= e.width - 4) {
        set_scrollH(0);
        return;
    }
    int32_t s = e.scrollH;
    const int32_t caret = caretIndex_;
    // At the start of a line the view returns fully to the left, with no stepping.
    if (caret == 0 || getLineOffset(getLineIndexOfChar(caret)) == caret) {
        s = 0;
    } else {
        geom::Rectangle box;
        // The caret's x is the left edge of the character after it, or the right edge of the one
        // before when there is none. With width 100, no scroll and x at 130, the second loop goes
        // 0, 24, 48 and stops, since 130 is not above 144.
        double x = 0;
        if (caret < text_.length() && getCharBoundaries_(caret, box)) x = box.x;
        else if (getCharBoundaries_(caret - 1, box)) x = box.x + box.width;
        while (s > x && s > 0) s -= kScrollStepH;
        while (x > e.width + s - 4) s += kScrollStepH;
        if (s < 0) s = 0;
    }
    if (s > e.maxScrollH) s = e.maxScrollH;
    set_scrollH(s);
}

}  // namespace kite::text
