#include "kite/text/TextField.h"

#include "runtime/ClassBuilder.h"

namespace kite::text {

std::unordered_map<std::string, bool> TextField::missingFontWarning_;

namespace {
// The shared default: Times New Roman 12, black, left aligned, no margins, indent or leading.
rt::Ref<TextFormat> defaultFormat() {
    return rt::make<TextFormat>(rt::String("Times New Roman"), 12, 0, false, false, false, rt::String(""),
                                rt::String(""), 3, 0, 0, 0, 0);
}
}  // namespace

TextField::TextField() : textFormat_(defaultFormat()) { defaultTextFormat_ = textFormat_; }

TextField::~TextField() = default;

double TextField::set_width(double value) {
    if (value != width_) {
        width_ = value;
        setTransformDirty_();
    }
    return value;
}

double TextField::set_height(double value) {
    if (value != height_) {
        height_ = value;
        setTransformDirty_();
    }
    return value;
}

rt::Ref<TextFormat> TextField::set_defaultTextFormat(const rt::Ref<TextFormat>& format) {
    textFormat_->merge_(format.get());
    setRenderDirty_();
    return format;
}

const rt::String& TextField::set_text(const rt::String& value) {
    isHTML_ = false;
    return text_ = value;
}

const rt::String& TextField::set_htmlText(const rt::String& value) {
    isHTML_ = true;
    return text_ = value;
}

void TextField::registerClass() {
    using T = TextField;
    rt::ClassBuilder<T, display::InteractiveObject>("kite.text.TextField")
        .constructor<>()
        .field("__offsetX", &T::offsetX_)
        .field("__offsetY", &T::offsetY_)
        .field("background", &T::background)
        .field("border", &T::border)
        .field("displayAsPassword", &T::displayAsPassword)
        .field("embedFonts", &T::embedFonts)
        .field("multiline", &T::multiline)
        .field("selectable", &T::selectable)
        .field("type", &T::type)
        .field("wordWrap", &T::wordWrap)
        .property("text", &T::get_text, &T::set_text, rt::accessors)
        .property("defaultTextFormat", &T::get_defaultTextFormat, &T::set_defaultTextFormat, rt::accessors);
    rt::Registry::addResetHook([] { missingFontWarning_.clear(); });
}

}  // namespace kite::text
