/*
 * Converts display states to and from their string forms, with both directions reading the same
 * table.
 */
#include "kite/display/StageDisplayState.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// The order must follow the enumerators of StageDisplayState, because the index serves as the
// code: "normal" is at index 2. A new state needs its form at the matching place.
constexpr std::array<std::string_view, 3> kStageDisplayStateForms{"fullScreen", "fullScreenInteractive", "normal"};
}

std::optional<StageDisplayState> StageDisplayState_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<StageDisplayState>(kStageDisplayStateForms, text);
}

rt::String StageDisplayState_Impl_::toString(std::optional<StageDisplayState> value) { return _internal::enumToString(kStageDisplayStateForms, value); }

void StageDisplayState_Impl_::registerClass() {
    rt::ClassBuilder<StageDisplayState_Impl_>("kite.display.StageDisplayState")
        .staticMethod("fromString", &StageDisplayState_Impl_::fromString)
        .staticMethod("toString", &StageDisplayState_Impl_::toString);
}

}  // namespace kite::display
