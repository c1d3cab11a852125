/*
 * Answers advance lookups on a laid-out run and registers the run type with the runtime, which can
 * then build one from a format and two indices and read its measurements by name.
 */
#include "kite/text/_internal/TextLayoutGroup.h"

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

double TextLayoutGroup::getAdvance(int32_t index) const {
    // The index counts entries of positions, not text indices: in a run with startIndex 10, index
    // 0 is the run's first entry. A run without positions yet also gives 0.
    if (!positions || index < 0 || index >= positions->size()) return 0;
    return positions->items[static_cast<size_t>(index)].advance.x;
}

void TextLayoutGroup::registerClass() {
    rt::ClassBuilder<TextLayoutGroup>("kite.text._internal.TextLayoutGroup")
        .constructor<rt::Ref<TextFormat>, int32_t, int32_t>()
        .field("ascent", &TextLayoutGroup::ascent)
        .field("descent", &TextLayoutGroup::descent)
        .field("endIndex", &TextLayoutGroup::endIndex)
        .field("format", &TextLayoutGroup::format)
        .field("height", &TextLayoutGroup::height)
        .field("leading", &TextLayoutGroup::leading)
        .field("lineIndex", &TextLayoutGroup::lineIndex)
        .field("offsetX", &TextLayoutGroup::offsetX)
        .field("offsetY", &TextLayoutGroup::offsetY)
        .property("positions", &TextLayoutGroup::positions, rt::listed)
        .field("startIndex", &TextLayoutGroup::startIndex)
        .field("width", &TextLayoutGroup::width)
        .method("getAdvance", &TextLayoutGroup::getAdvance);
}

}  // namespace kite::text::_internal
