/*
 * Converts stencil actions by their position in the header's `names`, and registers the class for
 * reflection with the identifiers in `constants`, so both tables must keep the same order.
 */
#include "kite/display3D/Context3DStencilAction.h"

#include "kite/display3D/_internal/CodeNames.h"

namespace kite::display3D {

std::optional<int32_t> Context3DStencilAction_Impl_::fromString(const rt::String& text) {
    return _internal::codeOfName(names, text);
}

rt::String Context3DStencilAction_Impl_::toString(std::optional<int32_t> value) { return _internal::nameOfCode(names, value); }

void Context3DStencilAction_Impl_::registerClass() {
    _internal::registerCodeEnum<Context3DStencilAction_Impl_>("kite.display3D._Context3DStencilAction.Context3DStencilAction_Impl_", constants);
}

}  // namespace kite::display3D
