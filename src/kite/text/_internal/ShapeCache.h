#pragma once
// The shaped runs of one text engine, so that a field laid out again shapes only runs it has not seen.
// Short runs (under 16 units) are kept by their text, long ones by a 32-bit hash with the texts kept in
// a bucket. It only grows.
//
// A run's shape depends on more than its format's cache key (font name, size, bold, italic): the font
// object comes from the merged format, an unset size keeps the shaper's last one, and the advances hold
// the letter spacing. So the key is the cache key together with what was set on the shaper: font
// object, pixel size, letter spacing and hint flag.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "kite/text/_internal/CacheMeasurement.h"
#include "runtime/String.h"

namespace kite::text::_internal {

class TextFormatRange;
class TextLayout;

class ShapeCache : public rt::Object {
public:
    struct Key {
        rt::String cacheKey;
        const void* font = nullptr;
        int32_t size = 0;
        double letterSpacing = 0;
        bool autoHint = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };

    std::unordered_map<Key, std::unordered_map<std::u16string, rt::Ref<GlyphPositions>>, KeyHash> shortWordMap_;
    std::unordered_map<Key, std::unordered_map<int32_t, rt::Ref<CacheMeasurement>>, KeyHash> longWordMap_;

    // The positions of the layout's current text in the range's format: stored ones, or the layout's
    // fresh positions, which are then stored. The layout is read only on a miss.
    rt::Ref<GlyphPositions> cache(const TextFormatRange& range, TextLayout& layout);
    // h = h * 31 + unit over the UTF-16 units, kept to 32 bits.
    static int32_t hashFunction(std::u16string_view text);

    static void registerClass();
};

}  // namespace kite::text::_internal
