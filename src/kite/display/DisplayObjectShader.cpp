/*
 * Ties the default quad vertex source and display fragment source to this shader class:
 * constructed_ hands both to generate_, while slots_ and registerClass name the same kite_Texture
 * member, once in the slot list and once in the registered class.
 */
#include "kite/display/DisplayObjectShader.h"

#include "kite/display/_internal/DefaultShaderSources.h"
#include "kite/display/_internal/QuadShaderMembers.h"

namespace kite::display {

const std::string_view DisplayObjectShader::VERTEX_SOURCE = _internal::sources::QUAD_VERTEX;
const std::string_view DisplayObjectShader::FRAGMENT_SOURCE = _internal::sources::DISPLAY_FRAGMENT;

void DisplayObjectShader::constructed_() { generate_(VERTEX_SOURCE, FRAGMENT_SOURCE); }

std::span<const Shader::Slot> DisplayObjectShader::slots_() const {
    return _internal::quadSlots<DisplayObjectShader, &DisplayObjectShader::kite_Texture>("kite_Texture");
}

void DisplayObjectShader::registerClass() {
    _internal::registerQuadShader<DisplayObjectShader, &DisplayObjectShader::kite_Texture>("kite.display.DisplayObjectShader", "kite_Texture");
}

}  // namespace kite::display
