/*
 * Gives a display object its text properties and keeps them in step with a text engine that
 * measures and lays out the text. Setters store into the engine and mark either a redraw or a new
 * layout; getters that depend on the layout run updateLayout_ first, so many changes cost one
 * layout. text_ holds the real characters, while the engine may hold asterisks, and htmlText_
 * holds the markup the text came from. New text passes through updateText_, which also places the
 * caret. Hit tests and bounds use the engine's box, corrected by the field's offsets.
 */
#include "kite/text/TextField.h"

#include <cmath>

#include "kite/display/Graphics.h"
#include "kite/display/Stage.h"
#include "kite/events/Event.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFieldAutoSize.h"
#include "kite/text/TextFormatAlign.h"
#include "kite/text/TextLineMetrics.h"
#include "kite/text/_internal/HTMLParser.h"
#include "kite/text/_internal/TextEngine.h"
#include "plat/app/Timer.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Regex.h"

namespace kite::text {

using _internal::TextEngine;
using _internal::TextFormatRange;

// One format shared by the process, built by the first field and then cloned by later ones. It is
// null before that and again after a reset.
rt::Ref<TextFormat> TextField::defaultTextFormat_;
std::unordered_map<std::string, bool> TextField::missingFontWarning_;

TextField::TextField() {
    drawableType_ = 7;
    dispatchOverrides_ = overridesDispatch_;  // a link opens on "mouseUp"
    graphics_ = rt::make<display::Graphics>(this);
    textEngine_ = rt::make<TextEngine>(this);
    text_ = "";
    doubleClickEnabled = true;
    // The remaining settings are filled in after construction, so that the format every field
    // starts from has values for them and not unset ones.
    if (!defaultTextFormat_) {
        defaultTextFormat_ = rt::make<TextFormat>(rt::String("Times New Roman"), 12, 0, false, false, false,
                                                  rt::String(""), rt::String(""), TextFormatAlign::LEFT, 0, 0, 0, 0);
        defaultTextFormat_->blockIndent = 0;
        defaultTextFormat_->bullet = false;
        defaultTextFormat_->letterSpacing = 0;
        defaultTextFormat_->kerning = false;
    }
    // Cloned so that a change to this field's format does not reach other fields.
    textFormat_ = defaultTextFormat_->clone();
    // The engine starts with one range from 0 to 0 for the empty text. It is given the field's own
    // format, which later code keeps as the format of plain text.
    textEngine_->textFormatRanges.push_back(rt::make<TextFormatRange>(textFormat_, 0, 0));
    // The handlers are bound once here and stay for the life of the field; this_onAddedToStage is
    // the one that set_type adds and removes.
    addEventListener("mouseDown", rt::bind(this, &TextField::this_onMouseDown));
    addEventListener("focusIn", rt::bind(this, &TextField::this_onFocusIn));
    addEventListener("focusOut", rt::bind(this, &TextField::this_onFocusOut));
    addEventListener("keyDown", rt::bind(this, &TextField::this_onKeyDown));
    addEventListener("mouseWheel", rt::bind(this, &TextField::this_onMouseWheel));
    addEventListener("doubleClick", rt::bind(this, &TextField::this_onDoubleClick));
}

TextField::~TextField() {
    // The timer is a separate object, so it is stopped before the field it serves goes away.
    if (cursorTimer_) cursorTimer_->stop();
}

// ---- Marking

void TextField::markRedraw_() {
    // For changes of appearance alone, such as a border colour: the layout stays valid and is not
    // computed again.
    dirty_ = true;
    setRenderDirty_();
}

void TextField::markLayout_() {
    // A new layout also changes the picture, so this includes the redraw mark. The work itself
    // waits until updateLayout_ runs.
    layoutDirty_ = true;
    markRedraw_();
}

display::Stage* TextField::focusedStage_() const {
    if (!stage) return nullptr;
    // The stage comes back only while this field has the focus, so callers can use the result as a
    // yes or no as well as a pointer. A field that is on no stage counts as unfocused.
    return stage->focus_.get() == this ? stage : nullptr;
}

// ---- Engine properties

std::optional<int32_t> TextField::get_antiAliasType() const { return textEngine_->antiAliasType; }
std::optional<int32_t> TextField::set_antiAliasType(std::optional<int32_t> value) {
    // The drawing reads it when it sets its font options, so a change is a redraw.
    if (value != textEngine_->antiAliasType) markRedraw_();
    return textEngine_->antiAliasType = value;
}
int32_t TextField::get_autoSize() const { return textEngine_->autoSize; }
int32_t TextField::set_autoSize(int32_t value) {
    // Compared before the store, since afterwards old and new value would be equal. Setting the
    // same value again therefore costs no layout; the other setters that mark follow the same
    // pattern.
    if (value != textEngine_->autoSize) markLayout_();
    return textEngine_->autoSize = value;
}
bool TextField::get_background() const { return textEngine_->background; }
bool TextField::set_background(bool value) {
    if (value != textEngine_->background) markRedraw_();
    return textEngine_->background = value;
}
int32_t TextField::get_backgroundColor() const { return textEngine_->backgroundColor; }
int32_t TextField::set_backgroundColor(int32_t value) {
    if (value != textEngine_->backgroundColor) markRedraw_();
    return textEngine_->backgroundColor = value;
}
bool TextField::get_border() const { return textEngine_->border; }
bool TextField::set_border(bool value) {
    if (value != textEngine_->border) markRedraw_();
    return textEngine_->border = value;
}
int32_t TextField::get_borderColor() const { return textEngine_->borderColor; }
int32_t TextField::set_borderColor(int32_t value) {
    if (value != textEngine_->borderColor) markRedraw_();
    return textEngine_->borderColor = value;
}
int32_t TextField::get_bottomScrollV() {
    // The scroll limits, line count and text size come out of the layout, so pending changes are
    // applied before they are read.
    updateLayout_();
    return textEngine_->get_bottomScrollV();
}
bool TextField::get_embedFonts() const { return textEngine_->embedFonts; }
bool TextField::set_embedFonts(bool value) { return textEngine_->embedFonts = value; }
int32_t TextField::get_gridFitType() const { return textEngine_->gridFitType; }
int32_t TextField::set_gridFitType(int32_t value) { return textEngine_->gridFitType = value; }
int32_t TextField::get_maxChars() const { return textEngine_->maxChars; }
int32_t TextField::set_maxChars(int32_t value) {
    if (value != textEngine_->maxChars) {
        textEngine_->maxChars = value;
        markLayout_();
    }
    return value;
}
int32_t TextField::get_maxScrollH() {
    updateLayout_();
    return textEngine_->maxScrollH;
}
int32_t TextField::get_maxScrollV() {
    updateLayout_();
    return textEngine_->get_maxScrollV();
}
bool TextField::get_multiline() const { return textEngine_->multiline; }
bool TextField::set_multiline(bool value) { return textEngine_->multiline = value; }
int32_t TextField::get_numLines() {
    updateLayout_();
    return textEngine_->numLines;
}
rt::String TextField::get_restrict() const { return textEngine_->restrict; }
rt::String TextField::set_restrict(const rt::String& value) {
    if (value != textEngine_->restrict) {
        textEngine_->set_restrict(value);
        // Sends the present text through the engine again under the new restriction. As with any
        // updateText_ call, the caret of an unfocused field moves.
        updateText_(text_);
    }
    return textEngine_->restrict;
}
int32_t TextField::get_scrollH() const { return textEngine_->scrollH; }
int32_t TextField::get_scrollV() const { return textEngine_->get_scrollV(); }
bool TextField::get_selectable() const { return textEngine_->selectable; }
// The caret may stand before or after the fixed end of the selection. With caret 2 and selection
// index 5 the range is 2 to 5, and the same with the two swapped.
int32_t TextField::get_selectionBeginIndex() const { return std::min(caretIndex_, selectionIndex_); }
int32_t TextField::get_selectionEndIndex() const { return std::max(caretIndex_, selectionIndex_); }
double TextField::get_sharpness() const { return textEngine_->sharpness; }
double TextField::set_sharpness(double value) {
    if (value != textEngine_->sharpness) markRedraw_();
    return textEngine_->sharpness = value;
}
double TextField::get_textHeight() {
    updateLayout_();
    return textEngine_->textHeight;
}
double TextField::get_textWidth() {
    updateLayout_();
    return textEngine_->textWidth;
}
int32_t TextField::get_type() const { return textEngine_->type; }
bool TextField::get_wordWrap() const { return textEngine_->wordWrap; }
bool TextField::set_wordWrap(bool value) {
    if (value != textEngine_->wordWrap) markLayout_();
    return textEngine_->wordWrap = value;
}

// ---- Field properties

rt::Ref<TextFormat> TextField::get_defaultTextFormat() const { return textFormat_->clone(); }

rt::Ref<TextFormat> TextField::set_defaultTextFormat(const rt::Ref<TextFormat>& value) {
    // Merged into the existing object and not swapped for the given one, so a range that shares
    // this format follows the change, and the caller's object stays separate from the field.
    textFormat_->merge_(value.get());
    markLayout_();
    return value;
}

bool TextField::set_displayAsPassword(bool value) {
    if (value != displayAsPassword_) {
        markLayout_();
        // The flag has to be stored before updateText_, which reads it to decide whether the
        // engine gets asterisks. When it is switched off, the same call puts the real characters
        // back from text_.
        displayAsPassword_ = value;
        updateText_(text_);
    }
    return value;
}

// Plain text is returned as it is, without markup, when the field was not filled from HTML.
rt::String TextField::get_htmlText() const { return isHTML_ ? htmlText_ : text_; }

rt::String TextField::set_htmlText(const rt::String& given) {
    // A null source reads as no text at all.
    rt::String value = given.isNull() ? rt::String("") : given;
    if (!isHTML_ || value != text_) markLayout_();
    // Set before updateText_, which reads it to put the caret of an unfocused field at the end of
    // the text.
    isHTML_ = true;
    if (condenseWhite) {
        // The pattern is made once and shared by all fields. A run of blanks, tabs and line breaks
        // becomes one space, so "a \n  b" turns into "a b".
        static const rt::Ref<rt::Regex> white = rt::make<rt::Regex>(std::string_view("\\s+"), "g");
        value = rt::String::fromUtf16(white->replace(value.toUtf16(), u" "));
    }
    // Stored after condensing, so the getter returns the condensed markup and a later style sheet
    // change parses that same source.
    htmlText_ = value;
    // The parser writes the format ranges straight into the engine's list and returns the
    // characters without tags. The ranges have to be in place before updateText_ hands over the
    // text they describe.
    rt::String plain = _internal::HTMLParser::parse(value, textEngine_->multiline, styleSheet_.get(), *textFormat_,
                                                    textEngine_->textFormatRanges);
    updateText_(plain);
    // The result is the plain text, not the markup that was assigned.
    return plain;
}

int32_t TextField::get_length() const { return text_.length(); }

bool TextField::set_selectable(bool value) {
    // Only an input field deals with text input, so for a dynamic field the flag is merely stored.
    if (value != textEngine_->selectable && textEngine_->type == TextFieldType::INPUT) {
        if (focusedStage_()) startTextInput_();
        else if (!value) stopTextInput_();
    }
    return textEngine_->selectable = value;
}

rt::Ref<StyleSheet> TextField::set_styleSheet(const rt::Ref<StyleSheet>& value) {
    if (value) {
        if (isHTML_ && value != styleSheet_) {
            // Stored ahead of the shared assignment below because set_htmlText reads it while
            // parsing. The kept markup is parsed again, since the formats in the ranges came from
            // the previous sheet.
            styleSheet_ = value;
            markLayout_();
            set_htmlText(htmlText_);
        }
        // A field with a style sheet cannot be edited; set_type holds it at DYNAMIC for as long as
        // the sheet is set.
        set_type(TextFieldType::DYNAMIC);
    }
    // Null ends up here directly. The present text keeps the formats it was parsed with, and the
    // next assignment is read without a sheet.
    styleSheet_ = value;
    return value;
}

rt::String TextField::set_text(const rt::String& value) {
    // With a sheet, even plain assignments are read as markup so that its styles apply.
    if (styleSheet_) return set_htmlText(value);
    // Unchanged plain text returns early and so keeps its format ranges and the caret. After HTML
    // the test fails even for equal characters, because the ranges have to be reset.
    if (!isHTML_ && value == text_) return value;
    markLayout_();
    std::vector<rt::Ref<TextFormatRange>>& ranges = textEngine_->textFormatRanges;
    // Plain text has one format throughout, so one range is kept and stretched over the whole
    // text; it is made anew if the list is empty.
    if (ranges.size() > 1) ranges.resize(1);
    if (ranges.empty()) ranges.push_back(rt::make<TextFormatRange>(textFormat_, 0, 0));
    // The range shares the field's format object, so later changes to the default format also
    // reach this text.
    ranges[0]->format = textFormat_;
    ranges[0]->start = 0;
    ranges[0]->end = value.length();
    // Cleared before updateText_, which would otherwise put the caret at the end as it does for
    // HTML.
    isHTML_ = false;
    updateText_(value);
    return value;
}

// An unset colour reads as 0.
int32_t TextField::get_textColor() const { return textFormat_->color.value_or(0); }

int32_t TextField::set_textColor(int32_t value) {
    // A colour moves no glyph, so a redraw is enough. An unset colour differs from any value and
    // counts as a change.
    if (textFormat_->color != value) markRedraw_();
    // Colours that markup or setTextFormat gave to single ranges are overwritten; the field's own
    // format follows, so that text set later has the colour too.
    for (const rt::Ref<TextFormatRange>& range : textEngine_->textFormatRanges) range->format->color = value;
    textFormat_->color = value;
    return value;
}

int32_t TextField::set_type(int32_t value) {
    // While a style sheet is set, a request for INPUT is turned into DYNAMIC, and the return value
    // tells the caller which type applies.
    if (styleSheet_) value = TextFieldType::DYNAMIC;
    if (value != textEngine_->type) {
        textEngine_->type = value;
        if (value == TextFieldType::DYNAMIC) {
            // A newly bound handler is passed here, so the removal relies on matching object and
            // method and not on keeping the handler that was added.
            removeEventListener("addedToStage", rt::bind(this, &TextField::this_onAddedToStage));
            stopTextInput_();
        } else {
            addEventListener("addedToStage", rt::bind(this, &TextField::this_onAddedToStage));
            // The field may be on a stage already, in which case no event would come. The handler
            // is therefore called directly with an event made for it, and the listener covers
            // later additions.
            events::Event added("addedToStage");
            this_onAddedToStage(added);
        }
        markLayout_();
    }
    return textEngine_->type;
}

// ---- Size and position

double TextField::get_width() {
    // Automatic sizing can change the engine's width during layout, so the layout comes first.
    updateLayout_();
    // The absolute value keeps the size positive for a mirrored field: scale -2 and an engine
    // width of 100 give 200.
    return std::abs(scaleX_) * textEngine_->width;
}

double TextField::set_width(double value) {
    // The value is the unscaled width and the scale stays as it is. At scale 2, setting 50 stores
    // 50 and returns 100.
    if (value != textEngine_->width) {
        setTransformDirty_();
        markLayout_();
        textEngine_->width = value;
    }
    return std::abs(scaleX_) * textEngine_->width;
}

double TextField::get_height() {
    updateLayout_();
    return std::abs(scaleY_) * textEngine_->height;
}

double TextField::set_height(double value) {
    // Works like the width: the value is compared and stored unscaled, and only the returned
    // height includes the scale.
    if (value != textEngine_->height) {
        setTransformDirty_();
        markLayout_();
        textEngine_->height = value;
    }
    return std::abs(scaleY_) * textEngine_->height;
}

// The transform holds the position without the field's offset, which is added back here, so
// callers see the x they set.
double TextField::get_x() { return transform_.tx + offsetX_; }

double TextField::set_x(double value) {
    // Has to come before tx changes, because get_x is computed from it. With offset 2, setting x
    // to 10 stores 8 and get_x returns 10.
    if (value != get_x()) setTransformDirty_();
    transform_.tx = value - offsetX_;
    return value;
}

double TextField::get_y() { return transform_.ty + offsetY_; }

double TextField::set_y(double value) {
    // Same order as for x: the old position is compared before ty is overwritten.
    if (value != get_y()) setTransformDirty_();
    transform_.ty = value - offsetY_;
    return value;
}

// A value set explicitly wins, false included; otherwise input fields can be reached by tab and
// dynamic ones cannot.
bool TextField::get_tabEnabled() { return tabEnabled_ ? *tabEnabled_ : textEngine_->type == TextFieldType::INPUT; }

bool TextField::allowMouseFocus_() { return mouseEnabled; }

// ---- Text and layout

void TextField::updateText_(const rt::String& value) {
    // The engine gets the real text first; the masking at the end overwrites its copy, so text_
    // keeps the characters that get_text and the caret positions refer to.
    textEngine_->set_text(value);
    text_ = value;
    const int32_t length = text_.length();
    if (focusedStage_()) {
        // While the user is in the field, the caret and selection stay where they are and are only
        // pulled back into shorter text: caret 8 in a text of length 5 becomes 5. Without focus
        // they go to the end for HTML and to the start for plain text.
        if (selectionIndex_ > length) selectionIndex_ = length;
        if (caretIndex_ > length) caretIndex_ = length;
    } else if (isHTML_) {
        selectionIndex_ = caretIndex_ = length;
    } else {
        selectionIndex_ = caretIndex_ = 0;
    }
    // One asterisk per position keeps both texts equally long, so indexes into one are valid in
    // the other: "abc" is laid out as "***".
    if (displayAsPassword_) textEngine_->text.assign(static_cast<size_t>(length), u'*');
}

void TextField::updateLayout_() {
    if (!layoutDirty_) return;
    // Taken before the update, which may change the width; the difference decides how far the
    // field moves.
    const double oldWidth = textEngine_->width;
    textEngine_->update();
    const int32_t autoSize = textEngine_->autoSize;
    if (autoSize != TextFieldAutoSize::NONE && textEngine_->width != oldWidth) {
        // Keeps the anchor in place while the width changes. Going from 100 to 60, a centred field
        // moves right by 20 and keeps its middle, and a right-aligned one moves by 40 and keeps
        // its right edge. A left-sized field needs no move.
        if (autoSize == TextFieldAutoSize::CENTER) set_x(get_x() + (oldWidth - textEngine_->width) * 0.5);
        else if (autoSize == TextFieldAutoSize::RIGHT) set_x(get_x() + (oldWidth - textEngine_->width));
        textEngine_->getBounds();
    }
    // Cleared before setSelection, so that a layout request made from there returns at once and
    // does not start this function again.
    layoutDirty_ = false;
    // Applies the stored selection again, since the positions it refers to may lie elsewhere after
    // the new layout.
    setSelection(selectionIndex_, caretIndex_);
}

// ---- Display-object hooks

void TextField::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) {
    updateLayout_();
    // A copy, so that the offsets and the matrix do not change the engine's own box.
    geom::Rectangle box = textEngine_->bounds;
    box.x += offsetX_;
    box.y += offsetY_;
    box.transform_(box, matrix);
    // Extends the caller's rectangle and does not replace it, so the bounds of several objects can
    // be gathered in one.
    rect.expand_(box.x, box.y, box.width, box.height);
}

geom::Point TextField::toLocal_(double x, double y) {
    const geom::Matrix& m = renderTransform_;
    // A determinant of 0, as with a scale of 0, has no inverse. The negated translation is
    // returned instead, the same point for any x and y.
    if (m.a * m.d - m.b * m.c == 0) return {-m.tx, -m.ty};
    // Inverted on a copy, because invert works in place and renderTransform_ is still needed for
    // drawing.
    geom::Matrix inverse = m;
    inverse.invert();
    return inverse.transformPoint({x, y});
}

bool TextField::hitTest_(double x, double y, bool, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                         DisplayObject* hitObject) {
    // These tests need neither transform nor layout, so they run first. Visibility is asked of
    // hitObject, the object reported as hit, while the mask and mouse flags are this field's own.
    if (!hitObject->get_visible() || isMask_ || (interactiveOnly && !mouseEnabled)) return false;
    // The mask gets the untouched coordinates, as it converts them with its own transform. A point
    // outside the mask misses the field.
    if (mask_ && !mask_->hitTestMask_(x, y)) return false;
    // Both the transform and the layout may be out of date, and the test needs the two of them:
    // one to convert the point, the other for the box.
    getRenderTransform_();
    updateLayout_();
    const geom::Point p = toLocal_(x, y);
    // The whole box counts, empty areas between letters included. The offsets are not added here,
    // because updateTransforms_ has already worked them into the render transform.
    if (!textEngine_->bounds.contains(p.x, p.y)) return false;
    if (stack) stack->push_back(rt::Ref<DisplayObject>(hitObject));
    return true;
}

bool TextField::hitTestMask_(double x, double y) {
    // Visibility and the mouse settings are left out: for a mask only the area counts.
    getRenderTransform_();
    updateLayout_();
    const geom::Point p = toLocal_(x, y);
    return textEngine_->bounds.contains(p.x, p.y);
}

void TextField::updateTransforms_(const geom::Matrix* overrideTransform) {
    // The base class computes the render transform first; adding the offset before that would be
    // overwritten.
    InteractiveObject::updateTransforms_(overrideTransform);
    geom::Matrix& m = renderTransform_;
    // The offset is given in the field's own coordinates, so it goes through the scale and
    // rotation part before it is added. With a 2, d 3, b and c 0 and offset (5, 4), tx grows by 10
    // and ty by 12.
    m.tx += offsetX_ * m.a + offsetY_ * m.c;
    m.ty += offsetX_ * m.b + offsetY_ * m.d;
}

// ---- Registration

void TextField::registerClass() {
    using T = TextField;
    // Empties the statics on a reset; the next field constructed then builds the default format
    // again.
    rt::Registry::addResetHook([] {
        missingFontWarning_.clear();
        defaultTextFormat_ = nullptr;
    });
    // Ties the names that scripts use to the members. Members with a trailing underscore appear
    // with two leading ones, and "__disableInput" is a second name for stopTextInput_. The
    // defaults of -1 let scripts leave out both range arguments of getTextFormat and
    // setTextFormat. A property registered with a getter alone is one this class gives no setter
    // for, such as textWidth, which comes from the layout.
    rt::ClassBuilder<T, display::InteractiveObject>("kite.text.TextField")
        .constructor<>()
        .field("condenseWhite", &T::condenseWhite)
        .field("__caretIndex", &T::caretIndex_)
        .field("__cursorTimer", &T::cursorTimer_)
        .field("__dirty", &T::dirty_)
        .field("__displayAsPassword", &T::displayAsPassword_)
        .field("__inputEnabled", &T::inputEnabled_)
        .field("__isHTML", &T::isHTML_)
        .field("__layoutDirty", &T::layoutDirty_)
        .field("__mouseScrollVCounter", &T::mouseScrollVCounter_)
        .field("__mouseWheelEnabled", &T::mouseWheelEnabled_)
        .field("__offsetX", &T::offsetX_)
        .field("__offsetY", &T::offsetY_)
        .field("__selectionIndex", &T::selectionIndex_)
        .field("__showCursor", &T::showCursor_)
        .field("__styleSheet", &T::styleSheet_)
        .field("__text", &T::text_)
        .field("__htmlText", &T::htmlText_)
        .field("__textEngine", &T::textEngine_)
        .field("__textFormat", &T::textFormat_)
        .staticField("__defaultTextFormat", &T::defaultTextFormat_)
        .property("antiAliasType", &T::get_antiAliasType, &T::set_antiAliasType, rt::accessors)
        .property("autoSize", &T::get_autoSize, &T::set_autoSize, rt::accessors)
        .property("background", &T::get_background, &T::set_background, rt::accessors)
        .property("backgroundColor", &T::get_backgroundColor, &T::set_backgroundColor, rt::accessors)
        .property("border", &T::get_border, &T::set_border, rt::accessors)
        .property("borderColor", &T::get_borderColor, &T::set_borderColor, rt::accessors)
        .property("bottomScrollV", &T::get_bottomScrollV, rt::accessors)
        .property("caretIndex", &T::get_caretIndex, rt::accessors)
        .property("defaultTextFormat", &T::get_defaultTextFormat, &T::set_defaultTextFormat, rt::accessors)
        .property("displayAsPassword", &T::get_displayAsPassword, &T::set_displayAsPassword, rt::accessors)
        .property("embedFonts", &T::get_embedFonts, &T::set_embedFonts, rt::accessors)
        .property("gridFitType", &T::get_gridFitType, &T::set_gridFitType, rt::accessors)
        .property("htmlText", &T::get_htmlText, &T::set_htmlText, rt::accessors)
        .property("length", &T::get_length, rt::accessors)
        .property("maxChars", &T::get_maxChars, &T::set_maxChars, rt::accessors)
        .property("maxScrollH", &T::get_maxScrollH, rt::accessors)
        .property("maxScrollV", &T::get_maxScrollV, rt::accessors)
        .property("mouseWheelEnabled", &T::get_mouseWheelEnabled, &T::set_mouseWheelEnabled, rt::accessors)
        .property("multiline", &T::get_multiline, &T::set_multiline, rt::accessors)
        .property("numLines", &T::get_numLines, rt::accessors)
        .property("restrict", &T::get_restrict, &T::set_restrict, rt::accessors)
        .property("scrollH", &T::get_scrollH, &T::set_scrollH, rt::accessors)
        .property("scrollV", &T::get_scrollV, &T::set_scrollV, rt::accessors)
        .property("selectable", &T::get_selectable, &T::set_selectable, rt::accessors)
        .property("selectionBeginIndex", &T::get_selectionBeginIndex, rt::accessors)
        .property("selectionEndIndex", &T::get_selectionEndIndex, rt::accessors)
        .property("sharpness", &T::get_sharpness, &T::set_sharpness, rt::accessors)
        .property("styleSheet", &T::get_styleSheet, &T::set_styleSheet, rt::accessors)
        .property("text", &T::get_text, &T::set_text, rt::accessors)
        .property("textColor", &T::get_textColor, &T::set_textColor, rt::accessors)
        .property("textHeight", &T::get_textHeight, rt::accessors)
        .property("textWidth", &T::get_textWidth, rt::accessors)
        .property("type", &T::get_type, &T::set_type, rt::accessors)
        .property("wordWrap", &T::get_wordWrap, &T::set_wordWrap, rt::accessors)
        .method("appendText", &T::appendText)
        .method("getCharBoundaries", &T::getCharBoundaries)
        .method("getCharIndexAtPoint", &T::getCharIndexAtPoint)
        .method("getFirstCharInParagraph", &T::getFirstCharInParagraph)
        .method("getLineIndexAtPoint", &T::getLineIndexAtPoint)
        .method("getLineIndexOfChar", &T::getLineIndexOfChar)
        .method("getLineLength", &T::getLineLength)
        .method("getLineMetrics", &T::getLineMetrics)
        .method("getLineOffset", &T::getLineOffset)
        .method("getLineText", &T::getLineText)
        .method("getParagraphLength", &T::getParagraphLength)
        .method("getTextFormat", &T::getTextFormat, rt::defaults(-1, -1))
        .method("setTextFormat", &T::setTextFormat, rt::defaults(-1, -1))
        .method("replaceSelectedText", &T::replaceSelectedText)
        .method("replaceText", &T::replaceText)
        .method("setSelection", &T::setSelection)
        .method("__replaceSelectedText", &T::replaceSelectedText_, rt::defaults(true))
        .method("__replaceText", &T::replaceText_)
        .method("__updateText", &T::updateText_)
        .method("__updateLayout", &T::updateLayout_)
        .method("__getPosition", &T::getPosition_)
        .method("__getCharIndexOnDifferentLine", &T::getCharIndexOnDifferentLine_)
        .method("__startTextInput", &T::startTextInput_)
        .method("__enableInput", &T::enableInput_)
        .method("__stopTextInput", &T::stopTextInput_)
        .method("__disableInput", &T::stopTextInput_)
        .method("__startCursorTimer", &T::startCursorTimer_)
        .method("__stopCursorTimer", &T::stopCursorTimer_)
        .method("__caretNextCharacter", &T::caretNextCharacter_)
        .method("__caretPreviousCharacter", &T::caretPreviousCharacter_)
        .method("__caretBeginningOfLine", &T::caretBeginningOfLine_)
        .method("__caretEndOfLine", &T::caretEndOfLine_)
        .method("__caretBeginningOfNextLine", &T::caretBeginningOfNextLine_)
        .method("__caretBeginningOfPreviousLine", &T::caretBeginningOfPreviousLine_)
        .method("__caretNextLine", &T::caretNextLine_)
        .method("__caretPreviousLine", &T::caretPreviousLine_)
        .method("__updateScrollV", &T::updateScrollV_)
        .method("__updateScrollH", &T::updateScrollH_)
        .method("__updateMouseDrag", &T::updateMouseDrag_)
        .method("window_onKeyDown", &T::window_onKeyDown)
        .method("window_onTextInput", &T::window_onTextInput);
}

}  // namespace kite::text
