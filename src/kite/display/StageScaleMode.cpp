/*
 * Converts the scale mode between code and string form, both ways through one table, and registers
 * the two conversions under the class's runtime name.
 */
#include "kite/display/StageScaleMode.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// Position is code: "noScale" stands at 2, as NO_SCALE does, so table and enum must change
// together.
constexpr std::array<std::string_view, 4> kStageScaleModeForms{"exactFit", "noBorder", "noScale", "showAll"};
}

std::optional<StageScaleMode> StageScaleMode_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<StageScaleMode>(kStageScaleModeForms, text);
}

rt::String StageScaleMode_Impl_::toString(std::optional<StageScaleMode> value) { return _internal::enumToString(kStageScaleModeForms, value); }

void StageScaleMode_Impl_::registerClass() {
    rt::ClassBuilder<StageScaleMode_Impl_>("kite.display.StageScaleMode")
        .staticMethod("fromString", &StageScaleMode_Impl_::fromString)
        .staticMethod("toString", &StageScaleMode_Impl_::toString);
}

}  // namespace kite::display
