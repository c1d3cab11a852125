#pragma once
// A shader fill: the shader and a matrix that drawing does not use.
#include "kite/display/IGraphicsFill.h"
#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display {

class Shader;

class GraphicsShaderFill : public IGraphicsFill {
public:
    explicit GraphicsShaderFill(rt::Ref<Shader> shader = nullptr, _internal::MatrixRef matrix = nullptr)
        : IGraphicsFill(8, 4), matrix(std::move(matrix)), shader(std::move(shader)) {}

    _internal::MatrixRef matrix;
    rt::Ref<Shader> shader;

    static void registerClass();
};

}  // namespace kite::display
