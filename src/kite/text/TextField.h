#pragma once
// The interactive display object that shows text and lets the user edit it. It keeps the plain text,
// the HTML source last assigned, its current format, the caret and the selection, and owns the text
// engine that holds the format ranges and lays the text out. Setters only raise dirty flags: layout
// runs when a measured value is read, drawing when a renderer meets the field (CairoTextField).
//
// The members are split over TextField.cpp (object, properties, text paths, display hooks),
// TextFieldFormat.cpp (format ranges and replacement), TextFieldQuery.cpp (line and character
// queries), TextFieldInput.cpp (caret, focus, keyboard) and TextFieldMouse.cpp (mouse, scrolling, links).
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "kite/display/InteractiveObject.h"
#include "kite/text/StyleSheet.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormat.h"

namespace plat::app {
class Timer;
}
namespace kite::events {
class Event;
}
namespace kite::text::_internal {
class TextEngine;
class TextLayoutGroup;
struct GlyphPosition;
}  // namespace kite::text::_internal

namespace kite::text {

class TextLineMetrics;

class TextField : public display::InteractiveObject {
public:
    TextField();
    ~TextField() override;

    // ---- State
    bool condenseWhite = false;  // htmlText turns every run of white space into one blank
    int32_t caretIndex_ = -1;    // -1 until the caret is first placed
    rt::Ref<plat::app::Timer> cursorTimer_;
    bool dirty_ = false;  // the drawing is out of date; the cairo drawing clears it
    bool displayAsPassword_ = false;
    bool inputEnabled_ = false;  // the window's text input is routed here
    bool isHTML_ = false;
    bool layoutDirty_ = true;
    int32_t mouseScrollVCounter_ = 0;
    bool mouseWheelEnabled_ = true;
    double offsetX_ = 0;  // the text box's offset in the field's own coordinates
    double offsetY_ = 0;
    int32_t selectionIndex_ = -1;  // the anchor of the selection
    bool showCursor_ = false;
    rt::Ref<StyleSheet> styleSheet_;
    rt::String text_;
    rt::String htmlText_;
    rt::Ref<_internal::TextEngine> textEngine_;
    rt::Ref<TextFormat> textFormat_;  // the current format

    // The format every layout run starts from (Times New Roman 12, black, left aligned), made by the
    // first field.
    static rt::Ref<TextFormat> defaultTextFormat_;
    // Font names already warned about as missing, for the whole process.
    static std::unordered_map<std::string, bool> missingFontWarning_;

    // ---- Properties
    std::optional<int32_t> get_antiAliasType() const;
    std::optional<int32_t> set_antiAliasType(std::optional<int32_t> value);
    int32_t get_autoSize() const;
    int32_t set_autoSize(int32_t value);
    bool get_background() const;
    bool set_background(bool value);
    int32_t get_backgroundColor() const;
    int32_t set_backgroundColor(int32_t value);
    bool get_border() const;
    bool set_border(bool value);
    int32_t get_borderColor() const;
    int32_t set_borderColor(int32_t value);
    int32_t get_bottomScrollV();
    int32_t get_caretIndex() const { return caretIndex_; }
    rt::Ref<TextFormat> get_defaultTextFormat() const;
    rt::Ref<TextFormat> set_defaultTextFormat(const rt::Ref<TextFormat>& value);
    bool get_displayAsPassword() const { return displayAsPassword_; }
    bool set_displayAsPassword(bool value);
    bool get_embedFonts() const;
    bool set_embedFonts(bool value);
    int32_t get_gridFitType() const;
    int32_t set_gridFitType(int32_t value);
    rt::String get_htmlText() const;
    rt::String set_htmlText(const rt::String& value);
    int32_t get_length() const;
    int32_t get_maxChars() const;
    int32_t set_maxChars(int32_t value);
    int32_t get_maxScrollH();
    int32_t get_maxScrollV();
    bool get_mouseWheelEnabled() const { return mouseWheelEnabled_; }
    bool set_mouseWheelEnabled(bool value) { return mouseWheelEnabled_ = value; }
    bool get_multiline() const;
    bool set_multiline(bool value);
    int32_t get_numLines();
    rt::String get_restrict() const;
    rt::String set_restrict(const rt::String& value);
    int32_t get_scrollH() const;
    int32_t set_scrollH(int32_t value);
    int32_t get_scrollV() const;
    int32_t set_scrollV(int32_t value);
    bool get_selectable() const;
    bool set_selectable(bool value);
    int32_t get_selectionBeginIndex() const;
    int32_t get_selectionEndIndex() const;
    double get_sharpness() const;
    double set_sharpness(double value);
    rt::Ref<StyleSheet> get_styleSheet() const { return styleSheet_; }
    rt::Ref<StyleSheet> set_styleSheet(const rt::Ref<StyleSheet>& value);
    rt::String get_text() const { return text_; }
    rt::String set_text(const rt::String& value);
    int32_t get_textColor() const;
    int32_t set_textColor(int32_t value);
    double get_textHeight();
    double get_textWidth();
    int32_t get_type() const;
    int32_t set_type(int32_t value);
    bool get_wordWrap() const;
    bool set_wordWrap(bool value);

    double get_height() override;
    double set_height(double value) override;
    double get_width() override;
    double set_width(double value) override;
    double get_x() override;
    double set_x(double value) override;
    double get_y() override;
    double set_y(double value) override;
    bool get_tabEnabled() override;

    // ---- Format ranges and replacement
    void appendText(const rt::String& text);
    rt::Ref<TextFormat> getTextFormat(int32_t beginIndex = -1, int32_t endIndex = -1);
    void setTextFormat(const rt::Ref<TextFormat>& format, int32_t beginIndex = -1, int32_t endIndex = -1);
    void replaceSelectedText(const rt::String& value);
    void replaceText(int32_t beginIndex, int32_t endIndex, const rt::String& newText);
    void replaceSelectedText_(const rt::String& value, bool restrict = true);
    void replaceText_(int32_t beginIndex, int32_t endIndex, const rt::String& newText, bool restrict);

    // ---- Line and character queries
    std::optional<geom::Rectangle> getCharBoundaries(int32_t charIndex);
    int32_t getCharIndexAtPoint(double x, double y);
    int32_t getFirstCharInParagraph(int32_t charIndex);
    int32_t getLineIndexAtPoint(double x, double y);
    int32_t getLineIndexOfChar(int32_t charIndex);
    int32_t getLineLength(int32_t lineIndex);
    rt::Ref<TextLineMetrics> getLineMetrics(int32_t lineIndex);
    int32_t getLineOffset(int32_t lineIndex);
    rt::String getLineText(int32_t lineIndex);
    int32_t getParagraphLength(int32_t charIndex);
    // The layout group at a point of the field's space; see TextFieldQuery.cpp for the two modes.
    _internal::TextLayoutGroup* getGroup_(double x, double y, bool precise = false);
    // The caret index for a point (x in text space, y in the field's space), by the halfway rule.
    int32_t getPosition_(double x, double y);
    bool getCharBoundaries_(int32_t charIndex, geom::Rectangle& rect);
    int32_t getCharIndexOnDifferentLine_(int32_t charIndex, int32_t lineIndex);
    static double getAdvance_(const _internal::GlyphPosition& position);

    // ---- Caret, selection, focus and keyboard
    void setSelection(int32_t beginIndex, int32_t endIndex);
    void startTextInput_();
    void enableInput_();
    void stopTextInput_();
    void startCursorTimer_();
    void stopCursorTimer_();
    void caretNextCharacter_();
    void caretPreviousCharacter_();
    void caretBeginningOfLine_();
    void caretEndOfLine_();
    void caretBeginningOfNextLine_();
    void caretBeginningOfPreviousLine_();
    void caretNextLine_();
    void caretPreviousLine_();
    void updateScrollV_();
    void updateScrollH_();
    void this_onFocusIn(events::Event& event);
    void this_onAddedToStage(events::Event& event);
    void this_onFocusOut(events::Event& event);
    void this_onKeyDown(events::Event& event);
    void window_onKeyDown(int32_t keyCode, int32_t modifier);
    void window_onTextInput(rt::String value);

    // ---- Mouse, scrolling and links
    void updateMouseDrag_();
    void this_onMouseDown(events::Event& event);
    void this_onDoubleClick(events::Event& event);
    void this_onMouseWheel(events::Event& event);
    void this_onEnterFrame(events::Event& event);
    void stage_onMouseMove(events::Event& event);
    void stage_onMouseUp(events::Event& event);

    // ---- Text, layout and marking
    // Makes the string the field's text without touching the format ranges.
    void updateText_(const rt::String& value);
    // Lays the text out, applies automatic sizing and scrolls the caret into view when layout is dirty.
    void updateLayout_();
    void markRedraw_();
    void markLayout_();

    // ---- Display-object hooks
    bool allowMouseFocus_() override;
    bool dispatch_(events::Event& event) override;
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    rt::String getCursor_() override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<DisplayObject>>* stack, bool interactiveOnly,
                  DisplayObject* hitObject) override;
    bool hitTestMask_(double x, double y) override;
    void updateTransforms_(const geom::Matrix* overrideTransform) override;

    static void registerClass();

private:
    // The field's stage when the field is its focus; null otherwise.
    display::Stage* focusedStage_() const;
    // The text between caret and anchor, clamped to the text.
    rt::String selectedText_() const;
    void dispatchChange_();
    // Maps a point of the parent space into the field's own space through the render transform.
    geom::Point toLocal_(double x, double y);
};

}  // namespace kite::text
