#pragma once
// The text field as far as its text engine and the animation runtime's text symbols read and write it:
// a display object with a text box (size and offset from the origin), its flags, its text, the format
// new text takes and the format of the insertion point. Layout, editing and drawing join these.
#include <unordered_map>

#include "kite/display/InteractiveObject.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormat.h"

namespace kite::text {

class TextField : public display::InteractiveObject {
public:
    TextField();
    ~TextField() override;

    rt::Ref<TextFormat> defaultTextFormat_;
    rt::Ref<TextFormat> textFormat_;
    double offsetX_ = 0;  // the text box's offset from the object's origin
    double offsetY_ = 0;
    double width_ = 100;  // the text box, unscaled
    double height_ = 100;
    bool background = false;
    bool border = false;
    bool displayAsPassword = false;
    bool embedFonts = false;
    bool multiline = false;
    bool selectable = true;
    int32_t type = TextFieldType::DYNAMIC;
    bool wordWrap = false;
    rt::String text_;
    bool isHTML_ = false;

    // Font names already warned about as missing, for the whole process.
    static std::unordered_map<std::string, bool> missingFontWarning_;

    double set_width(double value);
    double set_height(double value);
    // Merges the format's set fields into the field's own format.
    rt::Ref<TextFormat> set_defaultTextFormat(const rt::Ref<TextFormat>& format);
    rt::Ref<TextFormat> get_defaultTextFormat() const { return textFormat_; }
    const rt::String& set_text(const rt::String& value);
    const rt::String& set_htmlText(const rt::String& value);
    const rt::String& get_text() const { return text_; }

    static void registerClass();
};

}  // namespace kite::text
