/*
 * Converts stage alignments to and from their string forms through one table shared by both
 * directions.
 */
#include "kite/display/StageAlign.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// A form's index is its enum code, so the order must match StageAlign: "topLeft" sits at index 6,
// the value of TOP_LEFT.
constexpr std::array<std::string_view, 8> kStageAlignForms{"bottom", "bottomLeft", "bottomRight", "left", "right", "top", "topLeft", "topRight"};
}

std::optional<StageAlign> StageAlign_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<StageAlign>(kStageAlignForms, text);
}

rt::String StageAlign_Impl_::toString(std::optional<StageAlign> value) { return _internal::enumToString(kStageAlignForms, value); }

void StageAlign_Impl_::registerClass() {
    rt::ClassBuilder<StageAlign_Impl_>("kite.display.StageAlign")
        .staticMethod("fromString", &StageAlign_Impl_::fromString)
        .staticMethod("toString", &StageAlign_Impl_::toString);
}

}  // namespace kite::display
