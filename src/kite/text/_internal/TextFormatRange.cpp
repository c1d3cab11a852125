/*
 * Makes the format run type known to the runtime by name. The constructor takes format, start,
 * end, while the fields are registered in alphabetical order.
 */
#include "kite/text/_internal/TextFormatRange.h"

#include "runtime/ClassBuilder.h"

namespace kite::text::_internal {

void TextFormatRange::registerClass() {
    rt::ClassBuilder<TextFormatRange>("kite.text._internal.TextFormatRange")
        .constructor<rt::Ref<TextFormat>, int32_t, int32_t>()
        .field("end", &TextFormatRange::end)
        .field("format", &TextFormatRange::format)
        .field("start", &TextFormatRange::start);
}

}  // namespace kite::text::_internal
