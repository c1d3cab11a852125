/*
 * Converts pixel snapping values to and from their text forms and registers both conversions as
 * static methods.
 */
#include "kite/display/PixelSnapping.h"

#include "kite/display/_internal/EnumForms.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {
// Both directions read this one table, so parsing and printing cannot drift apart.
constexpr std::array<std::string_view, 3> kPixelSnappingForms{"always", "auto", "never"};
}

// The optional result leaves room for text that matches no form.
std::optional<PixelSnapping> PixelSnapping_Impl_::fromString(const rt::String& text) {
    return _internal::enumFromString<PixelSnapping>(kPixelSnappingForms, text);
}

rt::String PixelSnapping_Impl_::toString(std::optional<PixelSnapping> value) { return _internal::enumToString(kPixelSnappingForms, value); }

void PixelSnapping_Impl_::registerClass() {
    rt::ClassBuilder<PixelSnapping_Impl_>("kite.display.PixelSnapping")
        .staticMethod("fromString", &PixelSnapping_Impl_::fromString)
        .staticMethod("toString", &PixelSnapping_Impl_::toString);
}

}  // namespace kite::display
