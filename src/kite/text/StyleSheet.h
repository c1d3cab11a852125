#pragma once
// Named text styles for the HTML text of a text field. Styles come from CSS text (parseCSS) or are set
// one by one as objects (setStyle); a style is a plain object with the camel-case property names of the
// classic text API, stored unchanged and read only when the HTML reader applies it to a format.
#include <optional>

#include "kite/events/EventDispatcher.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"

namespace kite::text {

class TextFormat;

class StyleSheet : public events::EventDispatcher {
public:
    StyleSheet();

    rt::Ref<rt::Array> styleNames_;  // the cached list of names; null until built
    bool styleNamesDirty_ = false;
    rt::Ref<rt::Anon> styles_;       // lower-case name -> style object, in the order they were added

    // The CSS property names of the sheet; parsing and applying do not consult it.
    static rt::Ref<rt::Array> supportedStyles_;

    void clear();
    // The stored style object itself (changing it changes the sheet), or null.
    rt::Dynamic getStyle(const rt::String& styleName);
    // Stores a copy of the object's properties under the lower-cased name; null removes the style.
    void setStyle(const rt::String& styleName, const rt::Dynamic& styleObject);
    rt::Ref<rt::Array> get_styleNames();
    // Adds the rules of CSS text; rules of the same selector add to one style.
    void parseCSS(const rt::String& css);
    // A format with every field unset, to which the style object is applied.
    rt::Ref<TextFormat> transform(const rt::Dynamic& formatObject);

    void applyStyle_(const rt::String& styleName, TextFormat& format);
    void applyStyleObject_(const rt::Dynamic& styleObject, TextFormat& format);
    // The family before the first ",", with "mono", "sans-serif" and "serif" as the device font names.
    rt::String parseFont_(const rt::String& fontFamily);

    static void registerClass();
};

}  // namespace kite::text
