#pragma once
// One run of text on one line in one format, as laid out: what drawing, measuring, hit tests and
// selection read.
#include <cstdint>

#include "kite/text/TextFormat.h"
#include "kite/text/_internal/GlyphPosition.h"

namespace kite::text::_internal {

class TextLayoutGroup : public rt::Object {
public:
    double ascent = 0;  // the baseline lies at offsetY + ascent
    double descent = 0;
    int32_t endIndex = 0;
    rt::Ref<TextFormat> format;
    double height = 0;
    int32_t leading = 0;
    int32_t lineIndex = 0;
    double offsetX = 0;
    double offsetY = 0;
    rt::Ref<GlyphPositions> positions;  // shared with the shape cache; never changed in place
    int32_t startIndex = 0;
    double width = 0;

    TextLayoutGroup(rt::Ref<TextFormat> format, int32_t startIndex, int32_t endIndex)
        : endIndex(endIndex), format(std::move(format)), startIndex(startIndex) {}

    // The x advance of the entry at the index; 0 outside the entries.
    double getAdvance(int32_t index) const;

    static void registerClass();
};

}  // namespace kite::text::_internal
