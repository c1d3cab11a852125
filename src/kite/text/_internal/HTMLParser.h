#pragma once
// Turns the HTML subset of a text field's htmlText into plain text plus format ranges that tile it. No
// document tree: the text is cut at every "<", each piece read as a tag and the text up to the next "<",
// with a stack of open formats and a parallel stack of the tag names that opened them.
//
// The text engine calls parse(html, engine.multiline, field.styleSheet, field.textFormat_,
// engine.textFormatRanges) and takes the returned text.
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Regex.h"

namespace kite::text {
class StyleSheet;
class TextFormat;
}  // namespace kite::text

namespace kite::text::_internal {

class TextFormatRange;

// The integer of attribute and style text: "0x"/"0X" and hexadecimal digits (none reads 0; past 32 bits
// 0xFFFFFFFF, kept as the same bits), else optional white space, a sign and decimal digits saturated at
// the 32-bit limits. Nothing when there is no digit.
std::optional<int32_t> readInteger(std::u16string_view text);
// The hexadecimal reading of readInteger without its "0x": the leading hexadecimal digits (none reads 0).
int32_t readHex(std::u16string_view digits);

class HTMLParser {
public:
    // The shared patterns, compiled when the class is registered (or first used) and again after a reset.
    static rt::Ref<rt::Regex> regexBreakTag_;
    static rt::Ref<rt::Array> regexEntities_;  // "&quot;" "&apos;" "&amp;" "&lt;" "&gt;" "&nbsp;"
    static rt::Ref<rt::Regex> regexCharEntity_;
    static rt::Ref<rt::Regex> regexAlign_;
    static rt::Ref<rt::Regex> regexBlockIndent_;
    static rt::Ref<rt::Regex> regexClass_;
    static rt::Ref<rt::Regex> regexColor_;
    static rt::Ref<rt::Regex> regexFace_;
    static rt::Ref<rt::Regex> regexHref_;
    static rt::Ref<rt::Regex> regexIndent_;
    static rt::Ref<rt::Regex> regexLeading_;
    static rt::Ref<rt::Regex> regexLeftMargin_;
    static rt::Ref<rt::Regex> regexRightMargin_;
    static rt::Ref<rt::Regex> regexSize_;
    static rt::Ref<rt::Regex> regexTabStops_;

    // The plain text of `value`; `ranges` is rewritten to tile it. The base format is copied, except
    // that text without any "<" gets one range over that very object. The ranges in `ranges`, and their
    // formats, that nothing else holds are rewritten in place as the new ones; others are left as they are.
    static rt::String parse(const rt::String& value, bool multiline, StyleSheet* styleSheet, TextFormat& textFormat,
                            std::vector<rt::Ref<TextFormatRange>>& ranges);
    static std::u16string parse(std::u16string_view value, bool multiline, StyleSheet* styleSheet,
                                TextFormat& textFormat, std::vector<rt::Ref<TextFormatRange>>& ranges);
    // The value of the attribute the pattern last matched, without its quotes.
    static rt::String getAttributeMatch_(rt::Regex& regex);

    static void registerClass();

private:
    static void compilePatterns();
};

}  // namespace kite::text::_internal
