/*
 * Converts vertex formats by position in the header's `names`, so "float3" at index 3 gives
 * FLOAT_3, and registers the class for reflection with the identifiers in `constants`.
 */
#include "kite/display3D/Context3DVertexBufferFormat.h"

#include "kite/display3D/_internal/CodeNames.h"

namespace kite::display3D {

std::optional<int32_t> Context3DVertexBufferFormat_Impl_::fromString(const rt::String& text) {
    return _internal::codeOfName(names, text);
}

rt::String Context3DVertexBufferFormat_Impl_::toString(std::optional<int32_t> value) { return _internal::nameOfCode(names, value); }

void Context3DVertexBufferFormat_Impl_::registerClass() {
    _internal::registerCodeEnum<Context3DVertexBufferFormat_Impl_>("kite.display3D._Context3DVertexBufferFormat.Context3DVertexBufferFormat_Impl_", constants);
}

}  // namespace kite::display3D
