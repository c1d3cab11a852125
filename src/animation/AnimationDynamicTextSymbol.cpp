/*
 * Makes a TextField from the symbol's box, flags and text style. Sizes in the symbol are
 * twentieths of a pixel, so font height, margins, indent and leading are divided by 20 on the way
 * into the TextFormat, while the box is passed as it is. The font name is resolved against the
 * registered fonts, and the outcome decides whether embedded fonts are switched on or a warning is
 * logged. The finished format is set on the field before the text.
 */
#include "animation/AnimationDynamicTextSymbol.h"

#include <cctype>
#include <cmath>

#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationLibrary.h"
#include "kite/text/Font.h"
#include "kite/text/TextField.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/TextFormat.h"
#include "plat/utils/Log.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace animation {

namespace {

// The font's name with every run of characters other than ASCII letters removed.
std::string lettersOf(std::string_view name) {
    // "My Font-2" becomes "MyFont". Bytes outside ASCII are dropped as well.
    std::string out;
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
    return out;
}

// Twips to whole pixels, toward zero; absent counts 0.
int32_t twipsToPixels(const rt::Dynamic& v) { return rt::num::truncToInt32(v.toNumber() / 20); }

// Whether the named font is available, and the name to use: a registered font's full name when its
// letters begin with the asked name.
bool findFont(const rt::String& fontName, rt::String& resolved) {
    // Null, empty and the three generic names count as available, and resolved keeps the value the
    // caller put in it.
    if (fontName.isNull()) return true;
    std::string name = fontName.str();
    if (name.empty() || name == "_sans" || name == "_serif" || name == "_typewriter") return true;
    rt::Ref<rt::Array> fonts = kite::text::Font::enumerateFonts(false);
    // An exact match is sought through the whole list first, so that a font which merely begins
    // with the name cannot win by standing earlier in it.
    for (const rt::Dynamic& f : fonts->items)
        if (auto font = f.as<kite::text::Font>(); font && font->name == fontName) return true;
    for (const rt::Dynamic& f : fonts->items) {
        auto font = f.as<kite::text::Font>();
        if (!font || font->name.isNull()) continue;
        // Just the registered name is stripped: "MyFo" finds "My Font", but an asked name holding
        // a space or digit can match only exactly, above. The first fit in list order is taken.
        if (lettersOf(font->name.view()).substr(0, name.size()) == name) {
            resolved = font->name;
            return true;
        }
    }
    return false;
}

}  // namespace

rt::Ref<kite::display::DisplayObject> AnimationDynamicTextSymbol::createObject_(AnimationLibrary* library) {
    auto field = rt::make<kite::text::TextField>();
    field->set_width(width);
    field->set_height(height);
    field->offsetX_ = x;
    field->offsetY_ = y;
    field->set_multiline(multiline);
    field->set_wordWrap(wordWrap);
    field->set_displayAsPassword(password);
    if (border) {
        field->set_border(true);
        field->set_background(true);
    }
    field->set_selectable(selectable);
    if (input) field->set_type(kite::text::TextFieldType::INPUT);

    auto format = rt::make<kite::text::TextFormat>();
    // Keeps the low 24 bits, so 0xFF336699 gives 0x336699 and -1 gives 0xFFFFFF. A null color
    // leaves the format's own.
    if (!color.isNull()) format->color = static_cast<int32_t>(rt::num::wrapToUInt32(color.toNumber()) & 0xFFFFFF);
    // Rounds to the nearest pixel with halves going up: 250 is 12.5 and gives 13, 249 is 12.45 and
    // gives 12.
    format->size = rt::num::truncToInt32(std::floor(fontHeight / 20.0 + 0.5));
    if (auto font = library ? rt::cast<AnimationFontSymbol>(library->symbol(fontID)) : nullptr) {
        // Converts to a fraction of the em: 20480 / 20 / 1024 is 1.0. Without a library, or when
        // fontID names no font symbol, the format keeps its own metrics.
        format->ascent_ = font->ascent / 20.0 / 1024;
        format->descent_ = font->descent / 20.0 / 1024;
    }
    format->font = fontName;
    // Starts as the asked name because findFont writes to it only for a match by prefix.
    rt::String resolved = fontName;
    if (findFont(fontName, resolved)) {
        format->font = resolved;
        field->set_embedFonts(true);
    } else if (kite::text::TextField::missingFontWarning_.emplace(fontName.str(), true).second) {
        // The emplace in the condition succeeds just for a name not yet in the shared map, so a
        // missing font is reported once and not for every field built with it.
        plat::utils::Log::warn(rt::String("Could not find required font \"" + fontName.str() + "\", it has not been embedded"));
    }
    if (!align.isNull()) {
        if (align == "center") format->align = 0;
        else if (align == "right") format->align = 4;
        else if (align == "justify") format->align = 2;
        // These four are applied only when the symbol has an alignment, even one that matches none
        // of the names above. Fractions are cut toward zero: 50 twips give 2 pixels, -50 give -2.
        format->leftMargin = twipsToPixels(leftMargin);
        format->rightMargin = twipsToPixels(rightMargin);
        format->indent = twipsToPixels(indent);
        format->leading = twipsToPixels(leading);
    }
    field->set_defaultTextFormat(format);
    // Null text leaves the field as constructed, whereas an empty string is still assigned.
    if (!text.isNull()) {
        if (html) field->set_htmlText(text);
        else field->set_text(text);
    }
    return field;
}

void AnimationDynamicTextSymbol::registerClass() {
    using D = AnimationDynamicTextSymbol;
    rt::ClassBuilder<D, AnimationSymbol>("animation.AnimationDynamicTextSymbol")
        .constructor<>()
        .field("align", &D::align)
        .field("border", &D::border)
        .field("color", &D::color)
        .field("fontHeight", &D::fontHeight)
        .field("fontID", &D::fontID)
        .field("fontName", &D::fontName)
        .field("height", &D::height)
        .field("html", &D::html)
        .field("indent", &D::indent)
        .field("input", &D::input)
        .field("leading", &D::leading)
        .field("leftMargin", &D::leftMargin)
        .field("multiline", &D::multiline)
        .field("password", &D::password)
        .field("rightMargin", &D::rightMargin)
        .field("selectable", &D::selectable)
        .field("text", &D::text)
        .field("width", &D::width)
        .field("wordWrap", &D::wordWrap)
        .field("x", &D::x)
        .field("y", &D::y);
}

}  // namespace animation
