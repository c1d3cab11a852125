// The seven text enumerations: their string forms and their registration.
#include <array>
#include <span>
#include <string_view>

#include "kite/text/TextFormatAlign.h"
#include "kite/text/FontStyle.h"
#include "kite/text/FontType.h"
#include "kite/text/GridFitType.h"
#include "kite/text/TextFieldAutoSize.h"
#include "kite/text/TextFieldType.h"
#include "kite/text/AntiAliasType.h"
#include "runtime/ClassBuilder.h"

namespace kite::text {

namespace {

using Names = std::span<const std::string_view>;

// The position in the table is the code, so with the alignment names "justify" gives 2. The
// comparison is exact: "Justify" or an empty string matches no entry and gives null.
std::optional<int32_t> codeOfName(Names names, const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == text.view()) return static_cast<int32_t>(i);
    return std::nullopt;
}

rt::String nameOfCode(Names names, std::optional<int32_t> code) {
    // The sign is tested before the cast, since a negative number would turn into a huge size_t.
    // With the four font styles 3 gives "regular", while 4 and -1 give null.
    if (!code || *code < 0 || static_cast<size_t>(*code) >= names.size()) return {};
    return rt::String(names[static_cast<size_t>(*code)]);
}

// Constants, then the two functions; by name a code is any whole number, so 3.0 converts like 3.
template <class Impl, size_t N>
void registerCodes(std::string_view className, const std::array<std::string_view, N>& constants) {
    rt::ClassBuilder<Impl> b(className);
    // Constants get their array index as value, so the order of the array alone decides the
    // numbers that scripts see. The shared N covers the constants only; the names table is reached
    // through Impl's own functions.
    for (size_t i = 0; i < N; ++i) b.staticConstant(constants[i], static_cast<int32_t>(i));
    b.staticMethod("fromString", &Impl::fromString, rt::onlyStrings).staticMethod("toString", &Impl::toString, rt::wholeInts);
}

// The two arrays of a pair are parallel: the same index has to hold the string form and the
// constant of one code. Inserting an entry shifts the codes after it, so both arrays and the
// header's constants have to change together.
constexpr std::array<std::string_view, 6> kTextFormatAlignNames = {"center", "end", "justify", "left", "right", "start"};
constexpr std::array<std::string_view, 6> kTextFormatAlignConstants = {"CENTER", "END", "JUSTIFY", "LEFT", "RIGHT", "START"};
// The indexes match FontStyle in its header: BOLD 0, BOLD_ITALIC 1, ITALIC 2, REGULAR 3.
constexpr std::array<std::string_view, 4> kFontStyleNames = {"bold", "boldItalic", "italic", "regular"};
constexpr std::array<std::string_view, 4> kFontStyleConstants = {"BOLD", "BOLD_ITALIC", "ITALIC", "REGULAR"};
constexpr std::array<std::string_view, 3> kFontTypeNames = {"device", "embedded", "embeddedCFF"};
constexpr std::array<std::string_view, 3> kFontTypeConstants = {"DEVICE", "EMBEDDED", "EMBEDDED_CFF"};
constexpr std::array<std::string_view, 3> kGridFitTypeNames = {"none", "pixel", "subpixel"};
constexpr std::array<std::string_view, 3> kGridFitTypeConstants = {"NONE", "PIXEL", "SUBPIXEL"};
// "none" sits at 2 because the order is alphabetical, so a zero is "center" and does not mean that
// sizing is off.
constexpr std::array<std::string_view, 4> kTextFieldAutoSizeNames = {"center", "left", "none", "right"};
constexpr std::array<std::string_view, 4> kTextFieldAutoSizeConstants = {"CENTER", "LEFT", "NONE", "RIGHT"};
constexpr std::array<std::string_view, 2> kTextFieldTypeNames = {"dynamic", "input"};
constexpr std::array<std::string_view, 2> kTextFieldTypeConstants = {"DYNAMIC", "INPUT"};
constexpr std::array<std::string_view, 2> kAntiAliasTypeNames = {"advanced", "normal"};
constexpr std::array<std::string_view, 2> kAntiAliasTypeConstants = {"ADVANCED", "NORMAL"};

}  // namespace

// Reads the same table as toString, so the two undo each other for codes 0 to 5: "start" gives 5
// and 5 gives "start".
std::optional<int32_t> TextFormatAlign_Impl_::fromString(const rt::String& text) { return codeOfName(kTextFormatAlignNames, text); }
rt::String TextFormatAlign_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kTextFormatAlignNames, code); }
// Registers the two functions above along with the constants. The array length is deduced from the
// argument, so a longer table needs no change here.
void TextFormatAlign_Impl_::registerClass() {
    registerCodes<TextFormatAlign_Impl_>("kite.text._TextFormatAlign.TextFormatAlign_Impl_", kTextFormatAlignConstants);
}

// Takes the string form and not the constant's name: "boldItalic" gives 1, while "BOLD_ITALIC"
// gives null.
std::optional<int32_t> FontStyle_Impl_::fromString(const rt::String& text) { return codeOfName(kFontStyleNames, text); }
rt::String FontStyle_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kFontStyleNames, code); }
void FontStyle_Impl_::registerClass() {
    registerCodes<FontStyle_Impl_>("kite.text._FontStyle.FontStyle_Impl_", kFontStyleConstants);
}

// "embedded" and "embeddedCFF" are told apart by comparing whole strings, so the shared beginning
// does no harm: they give 1 and 2.
std::optional<int32_t> FontType_Impl_::fromString(const rt::String& text) { return codeOfName(kFontTypeNames, text); }
rt::String FontType_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kFontTypeNames, code); }
void FontType_Impl_::registerClass() {
    registerCodes<FontType_Impl_>("kite.text._FontType.FontType_Impl_", kFontTypeConstants);
}

// Here "none" is a real code, 0, and differs from the null that an unknown text gives. A caller
// has to test whether the optional holds a value, not whether the code is zero.
std::optional<int32_t> GridFitType_Impl_::fromString(const rt::String& text) { return codeOfName(kGridFitTypeNames, text); }
rt::String GridFitType_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kGridFitTypeNames, code); }
void GridFitType_Impl_::registerClass() {
    registerCodes<GridFitType_Impl_>("kite.text._GridFitType.GridFitType_Impl_", kGridFitTypeConstants);
}

// TextField keeps this setting as a plain integer, so a null result has to be dealt with before
// the value can be stored there.
std::optional<int32_t> TextFieldAutoSize_Impl_::fromString(const rt::String& text) { return codeOfName(kTextFieldAutoSizeNames, text); }
rt::String TextFieldAutoSize_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kTextFieldAutoSizeNames, code); }
void TextFieldAutoSize_Impl_::registerClass() {
    registerCodes<TextFieldAutoSize_Impl_>("kite.text._TextFieldAutoSize.TextFieldAutoSize_Impl_", kTextFieldAutoSizeConstants);
}

// "dynamic" gives 0 and "input" gives 1. TextField compares these codes to decide whether text
// input is enabled and whether the field takes part in tab order by default.
std::optional<int32_t> TextFieldType_Impl_::fromString(const rt::String& text) { return codeOfName(kTextFieldTypeNames, text); }
rt::String TextFieldType_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kTextFieldTypeNames, code); }
void TextFieldType_Impl_::registerClass() {
    registerCodes<TextFieldType_Impl_>("kite.text._TextFieldType.TextFieldType_Impl_", kTextFieldTypeConstants);
}

// TextField stores this setting as an optional, so the null given for an unknown text can be kept
// there as unset.
std::optional<int32_t> AntiAliasType_Impl_::fromString(const rt::String& text) { return codeOfName(kAntiAliasTypeNames, text); }
rt::String AntiAliasType_Impl_::toString(std::optional<int32_t> code) { return nameOfCode(kAntiAliasTypeNames, code); }
void AntiAliasType_Impl_::registerClass() {
    registerCodes<AntiAliasType_Impl_>("kite.text._AntiAliasType.AntiAliasType_Impl_", kAntiAliasTypeConstants);
}

}  // namespace kite::text
