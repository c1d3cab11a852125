// The mouse side of a text field: placing the caret, drag selection with automatic scrolling while the
// pointer is outside, word selection by double click, the wheel, the cursor it asks for, links, and the
// scroll setters with their "scroll" event.
#include <algorithm>
#include <cmath>

#include "kite/Lib.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/events/MouseEvent.h"
#include "kite/events/TextEvent.h"
#include "kite/net/URLRequest.h"
#include "kite/text/TextField.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/utils/Log.h"
#include "runtime/Number.h"

namespace kite::text {

namespace {

// Turns pointer events into caret positions, selections, scrolling and opened links. A press sets
// anchor and caret together and adds three listeners to the stage; moves and frames then shift
// just the caret, and the release removes the listeners and sorts the two ends. Positions come
// from getPosition_, which takes x with scrollH added but y as seen in the field. Scrolling goes
// through the two setters, which send "scroll" when the position changes.
constexpr std::u16string_view kWordDelimiters[] = {u"\n", u".", u"!", u"?", u",", u" ", u";",
                                                   u":",  u"(", u")", u"-", u"_", u"/"};

// Links leave the program only as web pages or mail: any other scheme (file:, smb:, javascript: ...)
// would let the text of a field open local files or run programs through the system's opener.
bool opensOutside(const rt::String& url) {
    std::string lower;
    // The scheme is compared in lower case, so "HTTPS:" passes as well. A control character
    // anywhere refuses the whole address.
    for (char c : url.view()) {
        // As unsigned values, bytes above 127 stay above 0x20; as negative chars they would be
        // taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
        lower += static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
    }
    // The colon is part of each test, so a longer scheme that merely begins with "http" is
    // refused, and so is an address without a scheme.
    return lower.starts_with("http:") || lower.starts_with("https:") || lower.starts_with("mailto:");
}

double clampStep(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// ---- Scrolling

int32_t TextField::set_scrollH(int32_t value) {
    // The layout comes first, because the limit maxScrollH is read from it.
    updateLayout_();
    value = std::min(value, textEngine_->maxScrollH);
    if (value < 0) value = 0;
    // Compared after limiting: asking for 50 when the field is already at its maximum of 30 causes
    // no redraw and no event.
    if (value == textEngine_->scrollH) return value;
    markRedraw_();
    textEngine_->scrollH = value;
    auto event = rt::make<events::Event>(rt::String("scroll"));
    dispatchEvent(*event);
    return textEngine_->scrollH;
}

int32_t TextField::set_scrollV(int32_t value) {
    updateLayout_();
    if (value != textEngine_->get_scrollV()) {
        markRedraw_();
        textEngine_->set_scrollV(value);
        auto event = rt::make<events::Event>(rt::String("scroll"));
        dispatchEvent(*event);
    }
    // Read back after the listeners have run, so the caller gets the position now in force, which
    // may differ from the one asked for.
    return textEngine_->get_scrollV();
}

// ---- Press, drag and release

void TextField::this_onMouseDown(events::Event&) {
    if (!textEngine_->selectable && textEngine_->type != TextFieldType::INPUT) return;
    updateLayout_();
    // Equal ends start an empty selection; the anchor then stays while the drag moves the caret.
    caretIndex_ = selectionIndex_ = getPosition_(get_mouseX() + textEngine_->scrollH, get_mouseY());
    markRedraw_();
    // Listening on the stage lets the drag go on outside the field. The frame event keeps the
    // scrolling going while the pointer rests there.
    if (stage) {
        stage->addEventListener("enterFrame", rt::bind(this, &TextField::this_onEnterFrame));
        stage->addEventListener("mouseMove", rt::bind(this, &TextField::stage_onMouseMove));
        stage->addEventListener("mouseUp", rt::bind(this, &TextField::stage_onMouseUp));
    }
}

void TextField::stage_onMouseMove(events::Event&) {
    if (!stage || !textEngine_->selectable || selectionIndex_ < 0) return;
    updateLayout_();
    const int32_t position = getPosition_(get_mouseX() + textEngine_->scrollH, get_mouseY());
    // This also runs every frame during a drag, so a redraw is asked for just when the position
    // changed.
    if (position != caretIndex_) {
        caretIndex_ = position;
        markRedraw_();
    }
}

void TextField::this_onEnterFrame(events::Event&) { updateMouseDrag_(); }

void TextField::updateMouseDrag_() {
    if (!stage) return;
    const double mouseX = get_mouseX(), mouseY = get_mouseY();
    const double width = get_width(), height = get_height();
    // The speed grows with the distance: 35 beyond the right edge gives 3.5, cut to 3 per frame,
    // within 1 to 10. set_scrollH stops it at the ends.
    if (mouseX > width - 1)
        set_scrollH(textEngine_->scrollH + rt::num::truncToInt32(clampStep((mouseX - width) * 0.1, 1, 10)));
    else if (mouseX < 1)
        set_scrollH(textEngine_->scrollH - rt::num::truncToInt32(clampStep(-0.1 * mouseX, 1, 10)));
    ++mouseScrollVCounter_;
    // Vertical steps are whole lines and need a slower pace. At 60 frames a second the counter
    // must pass 6, so a step comes on every seventh frame.
    if (mouseScrollVCounter_ > stage->get_frameRate() / 10) {
        const int32_t scrollV = textEngine_->get_scrollV();
        // At 110 below the field, 110 * 0.03 gives 3.3, so a scrollV of 4 becomes 7.3 and is cut
        // to 7.
        if (mouseY > height - 2)
            set_scrollV(rt::num::truncToInt32(
                std::min(scrollV + clampStep((mouseY - height) * 0.03, 1, 5), double(get_maxScrollV()))));
        else if (mouseY < 2)
            set_scrollV(scrollV - rt::num::truncToInt32(clampStep(-0.03 * mouseY, 1, 5)));
        mouseScrollVCounter_ = 0;
    }
    // Scrolling changes the text under a resting pointer, so the caret is placed again afterwards.
    // The handler does not read the event.
    events::Event move("mouseMove");
    stage_onMouseMove(move);
}

void TextField::stage_onMouseUp(events::Event& event) {
    rt::Ref<TextField> keep(this);
    // The listeners are taken off the object that delivered the event, so this works even when the
    // field has left the stage during the drag.
    if (auto target = rt::cast<events::EventDispatcher>(event.get_currentTarget())) {
        target->removeEventListener("enterFrame", rt::bind(this, &TextField::this_onEnterFrame));
        target->removeEventListener("mouseMove", rt::bind(this, &TextField::stage_onMouseMove));
        target->removeEventListener("mouseUp", rt::bind(this, &TextField::stage_onMouseUp));
    }
    if (!stage) return;
    if (!focusedStage_()) return;
    getWorldTransform_();
    updateLayout_();
    const int32_t position = getPosition_(get_mouseX() + textEngine_->scrollH, get_mouseY());
    const int32_t anchor = selectionIndex_;
    // After a drag from 8 back to 3 the anchor is 3 and the caret 8, so a later Shift and arrow
    // key moves the right end.
    selectionIndex_ = std::min(anchor, position);
    caretIndex_ = std::max(anchor, position);
    // Running the focus handler again updates the window's input rectangle. With input already
    // enabled it returns before its own blink restart, hence the one here.
    if (inputEnabled_) {
        events::Event focus("focusIn");
        this_onFocusIn(focus);
        stopCursorTimer_();
        startCursorTimer_();
    }
}

// ---- Double click and wheel

void TextField::this_onDoubleClick(events::Event&) {
    if (!textEngine_->selectable) return;
    updateLayout_();
    const std::u16string text = text_.toUtf16();
    const auto length = static_cast<int32_t>(text.size());
    // At least 1, so that p - 1 below is a valid place to search from.
    const int32_t p = std::max(caretIndex_, 1);
    if (length == 0 || caretIndex_ < 0 || caretIndex_ > length) return;
    int32_t left = 0, right = length;
    // Keeps the nearest delimiter on both sides. In "one two,x" with the caret at 5, the space at
    // 3 gives left 4 and the comma at 7 gives right 7, which selects "two".
    for (std::u16string_view d : kWordDelimiters) {
        if (p - 1 >= 0) {
            const size_t i = text.rfind(d, static_cast<size_t>(p - 1));
            const int32_t at = i == std::u16string::npos ? -1 : static_cast<int32_t>(i);
            if (at + 1 > left) left = at + 1;
        }
        const size_t j = text.find(d, static_cast<size_t>(p));
        if (j != std::u16string::npos && static_cast<int32_t>(j) < right) right = static_cast<int32_t>(j);
    }
    // Equal ends mean the caret stands between two delimiters, as at 2 in "a, b"; the selection is
    // then left alone.
    if (left != right) {
        setSelection(left, right);
        markRedraw_();
    }
}

void TextField::this_onMouseWheel(events::Event& event) {
    auto* mouse = dynamic_cast<events::MouseEvent*>(&event);
    if (!mouse || !mouseWheelEnabled_) return;
    // A positive delta lowers scrollV and so moves towards the start of the text.
    set_scrollV(std::min(get_scrollV() - mouse->delta, get_maxScrollV()));
}

// ---- Cursor and links

rt::String TextField::getCursor_() {
    // The precise lookup wants a group really under the pointer; otherwise the blank space beside
    // a link would show the button cursor too.
    _internal::TextLayoutGroup* g = getGroup_(get_mouseX(), get_mouseY(), true);
    if (g && !(g->format->url == "")) return rt::String("button");
    if (textEngine_->selectable) return rt::String("ibeam");
    return {};
}

bool TextField::dispatch_(events::Event& event) {
    // Phase 2 is the event at its target, so a link is not followed again as the event passes
    // through other phases.
    if (event.eventPhase == 2 && event.type == "mouseUp") {
        rt::Ref<TextField> keep(this);
        _internal::TextLayoutGroup* g = getGroup_(get_mouseX(), get_mouseY(), true);
        // The address is taken out of the group before anything is dispatched, since a listener
        // may change the text and with it the layout.
        const rt::String url = g ? g->format->url : rt::String();
        if (!url.isNull() && url.length() > 0) {
            if (url.view().starts_with("event:")) {
                // The 6 is the length of "event:", so "event:next" sends a "link" event with the
                // text "next" and opens nothing.
                auto link = rt::make<events::TextEvent>(rt::String("link"), true, false, url.substr(6));
                dispatchEvent(*link);
            } else if (opensOutside(url)) {
                Lib::navigateToURL(rt::make<net::URLRequest>(url));
            } else {
                plat::utils::Log::warn(rt::String("A text link was not opened: only http, https and mailto links open (" +
                                                  url.str() + ")"));
            }
        }
    }
    // Ordinary dispatch follows in every case, so listeners for the release still get it, after
    // the link has been handled.
    return InteractiveObject::dispatch_(event);
}

}  // namespace kite::text
