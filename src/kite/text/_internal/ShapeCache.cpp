/*
 * Looks up the shaped positions of a run and has the layout produce them only on a miss. A lookup
 * first builds a key from the range's format and the layout's settings, then picks one of two maps
 * by text length. Font, size, spacing, hint flag and text must therefore be set on the layout
 * before the call.
 */
#include "kite/text/_internal/ShapeCache.h"

#include <bit>
#include <functional>

#include "kite/text/_internal/TextFormatRange.h"
#include "kite/text/_internal/TextLayout.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

namespace {
// Length in UTF-16 units: a run of 15 goes to the short map, one of 16 to the long map.
constexpr size_t kShortRun = 16;
}

size_t ShapeCache::KeyHash::operator()(const Key& k) const noexcept {
    size_t h = std::hash<rt::String>()(k.cacheKey);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.font));
    mix(static_cast<size_t>(k.size));
    mix(std::bit_cast<uint64_t>(k.letterSpacing));
    mix(k.autoHint);
    return h;
}

int32_t ShapeCache::hashFunction(std::u16string_view text) {
    // Unsigned, so overflow wraps instead of being undefined; "ab" gives 97 * 31 + 98 = 3105.
    uint32_t h = 0;
    for (char16_t c : text) h = h * 31u + c;
    return static_cast<int32_t>(h);
}

rt::Ref<GlyphPositions> ShapeCache::cache(const TextFormatRange& range, TextLayout& layout) {
    Key key{range.format ? range.format->cacheKey_ : rt::String(), layout.get_font().get(), layout.get_size(),
            layout.letterSpacing, layout.autoHint};
    const std::u16string& text = layout.text16();
    if (text.size() < kShortRun) {
        auto& words = shortWordMap_[key];
        auto found = words.find(text);
        if (found != words.end()) return found->second;
        rt::Ref<GlyphPositions> positions = layout.get_positions();
        words.emplace(text, positions);
        return positions;
    }
    int32_t h = hashFunction(text);
    auto& buckets = longWordMap_[key];
    auto found = buckets.find(h);
    if (found != buckets.end()) {
        // An equal hash does not prove equal text: long runs differing only in "Aa" against "BB"
        // collide, so the bucket is asked for the text itself.
        CacheMeasurement& bucket = *found->second;
        if (bucket.exists(text)) return bucket.get(text);
        rt::Ref<GlyphPositions> positions = layout.get_positions();
        bucket.set(text, positions);
        return positions;
    }
    rt::Ref<GlyphPositions> positions = layout.get_positions();
    buckets.emplace(h, rt::make<CacheMeasurement>(text, positions));
    return positions;
}

void ShapeCache::registerClass() {
    rt::ClassBuilder<ShapeCache>("kite.text._internal.ShapeCache")
        .constructor<>()
        .method("cache", &ShapeCache::cache)
        .staticMethod("hashFunction", &ShapeCache::hashFunction);
}

}  // namespace kite::text::_internal
