/*
 * Converts the two precision codes to and from text through the shared table helpers, a code being
 * the position of its string, and registers them under their upper-case names.
 */
#include "kite/display/ShaderPrecision.h"

#include "kite/display3D/_internal/CodeNames.h"

namespace kite::display {

std::optional<int32_t> ShaderPrecision::fromString(const rt::String& text) {
    return display3D::_internal::codeOfName(names, text);
}

rt::String ShaderPrecision::toString(std::optional<int32_t> value) {
    return display3D::_internal::nameOfCode(names, value);
}

void ShaderPrecision::registerClass() {
    display3D::_internal::registerCodeEnum<ShaderPrecision>("kite.display._ShaderPrecision.ShaderPrecision_Impl_", constants);
}

}  // namespace kite::display
