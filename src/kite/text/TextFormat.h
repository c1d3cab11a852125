#pragma once
// The character and paragraph format of a run of text. Every field is optional: null means unset, and
// merging a format copies only the fields that it sets.
#include <cstdint>
#include <optional>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace rt {
class Array;
}

namespace kite::text {

class TextFormat : public rt::Object {
public:
    std::optional<int32_t> align;  // TextFormatAlign code
    std::optional<int32_t> blockIndent;
    std::optional<bool> bold;
    std::optional<bool> bullet;
    std::optional<int32_t> color;
    rt::String font;
    std::optional<int32_t> indent;
    std::optional<bool> italic;
    std::optional<bool> kerning;
    std::optional<int32_t> leading;
    std::optional<int32_t> leftMargin;
    std::optional<double> letterSpacing;
    std::optional<int32_t> rightMargin;
    std::optional<int32_t> size;
    rt::Ref<rt::Array> tabStops;
    rt::String target;
    std::optional<bool> underline;
    rt::String url;
    // The font's ascent and descent as fractions of the size, set for embedded fonts of animation symbols.
    std::optional<double> ascent_;
    std::optional<double> descent_;
    rt::String cacheKey_;  // what toCacheKey_ last computed

    explicit TextFormat(rt::String font = {}, std::optional<int32_t> size = {}, std::optional<int32_t> color = {},
                        std::optional<bool> bold = {}, std::optional<bool> italic = {},
                        std::optional<bool> underline = {}, rt::String url = {}, rt::String target = {},
                        std::optional<int32_t> align = {}, std::optional<int32_t> leftMargin = {},
                        std::optional<int32_t> rightMargin = {}, std::optional<int32_t> indent = {},
                        std::optional<int32_t> leading = {});

    // Every field copied but the key, which becomes this format's current key (refreshed here too);
    // the copy shares tabStops.
    rt::Ref<TextFormat> clone();
    // Makes this format, in place, what source.clone() would make (refreshing the source's key the same
    // way): for a reader that recycles formats nothing else holds. A caller that knows the source's kept
    // key to be current passes sourceKeyCurrent, and the key is taken as it is.
    void assignClone_(TextFormat& source, bool sourceKeyCurrent = false);
    // Copies each field the other format sets, then refreshes the key; null changes nothing.
    void merge_(const TextFormat* format);
    // font, size, bold and italic as text, unset ones as "null", joined without separator.
    rt::String toCacheKey_();

    static void registerClass();
};

}  // namespace kite::text
