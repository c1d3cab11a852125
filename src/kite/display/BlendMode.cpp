/*
 * Converts blend modes to and from their string forms through one shared table, and registers both
 * conversions with the runtime as static methods.
 */
#include "kite/display/BlendMode.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// Ordered as the enum is declared, so position matches code: "add" is 0, "normal" 10, "subtract"
// 14. Reorder both together.
constexpr std::array<std::string_view, 15> kBlendModeForms{"add", "alpha", "darken", "difference", "erase", "hardlight", "invert", "layer", "lighten", "multiply", "normal", "overlay", "screen", "shader", "subtract"};
}

std::optional<BlendMode> BlendMode_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<BlendMode>(kBlendModeForms, text);
}

rt::String BlendMode_Impl_::toString(std::optional<BlendMode> value) { return _internal::enumToString(kBlendModeForms, value); }

void BlendMode_Impl_::registerClass() {
    rt::ClassBuilder<BlendMode_Impl_>("kite.display.BlendMode")
        .staticMethod("fromString", &BlendMode_Impl_::fromString)
        .staticMethod("toString", &BlendMode_Impl_::toString);
}

}  // namespace kite::display
