#pragma once
// The default shader of vector fills drawn on the GPU, and the shader type a shader fill carries: a
// textured quad (the sampler "bitmap") under the renderer's alpha and colour transform.
#include <span>
#include <string_view>

#include "kite/display/_internal/QuadShader.h"

namespace kite::display {

class GraphicsShader : public _internal::QuadShader {
public:
    explicit GraphicsShader(rt::Ref<rt::Object> code = nullptr) : QuadShader(std::move(code)) {}

    static const std::string_view VERTEX_SOURCE;
    static const std::string_view FRAGMENT_SOURCE;

    rt::Ref<ShaderInput> bitmap;

    void constructed_() override;
    std::span<const Slot> slots_() const override;

    static void registerClass();
};

}  // namespace kite::display
