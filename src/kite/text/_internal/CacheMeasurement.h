#pragma once
// The cached positions of every long run of one shaping key whose texts share one hash, the texts kept
// to tell them apart.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kite/text/_internal/GlyphPosition.h"

namespace kite::text::_internal {

class CacheMeasurement : public rt::Object {
public:
    std::vector<std::u16string> collisions_;  // texts in the order of storing
    std::unordered_map<int32_t, rt::Ref<GlyphPositions>> wordMap_;  // index in collisions_ to positions

    CacheMeasurement(const std::u16string& text, rt::Ref<GlyphPositions> positions);

    bool exists(const std::u16string& text) const;
    // With one text stored, its positions whatever the text; else the text's, or null when absent.
    rt::Ref<GlyphPositions> get(const std::u16string& text) const;
    // Stores the pair unless the text is there already (the first positions stay).
    void set(const std::u16string& text, rt::Ref<GlyphPositions> positions);

    static void registerClass();
};

}  // namespace kite::text::_internal
