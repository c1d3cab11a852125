/*
 * Converts the rendering quality between its code and its string form through one shared table,
 * and registers both conversions to be called by name.
 */
#include "kite/display/StageQuality.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// A form's position is its code, so the order must match the enum: "low" stands at 2, as LOW does.
constexpr std::array<std::string_view, 4> kStageQualityForms{"best", "high", "low", "medium"};
}

std::optional<StageQuality> StageQuality_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<StageQuality>(kStageQualityForms, text);
}

rt::String StageQuality_Impl_::toString(std::optional<StageQuality> value) { return _internal::enumToString(kStageQualityForms, value); }

void StageQuality_Impl_::registerClass() {
    rt::ClassBuilder<StageQuality_Impl_>("kite.display.StageQuality")
        .staticMethod("fromString", &StageQuality_Impl_::fromString)
        .staticMethod("toString", &StageQuality_Impl_::toString);
}

}  // namespace kite::display
