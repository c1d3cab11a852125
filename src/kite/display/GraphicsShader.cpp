/*
 * Binds the graphics shader's two sources and its one sampler member to the helpers shared by quad
 * shaders.
 */
#include "kite/display/GraphicsShader.h"

#include "kite/display/_internal/DefaultShaderSources.h"
#include "kite/display/_internal/QuadShaderMembers.h"

namespace kite::display {

const std::string_view GraphicsShader::VERTEX_SOURCE = _internal::sources::QUAD_VERTEX;
const std::string_view GraphicsShader::FRAGMENT_SOURCE = _internal::sources::GRAPHICS_FRAGMENT;

// Runs as an overridden hook, not in the constructor, and hands over this class's own sources.
void GraphicsShader::constructed_() { generate_(VERTEX_SOURCE, FRAGMENT_SOURCE); }

std::span<const Shader::Slot> GraphicsShader::slots_() const {
    return _internal::quadSlots<GraphicsShader, &GraphicsShader::bitmap>("bitmap");
}

void GraphicsShader::registerClass() {
    _internal::registerQuadShader<GraphicsShader, &GraphicsShader::bitmap>("kite.display.GraphicsShader", "bitmap");
}

}  // namespace kite::display
