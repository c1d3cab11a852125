#pragma once
// The default shader of vector fills drawn on the GPU, and the shader type a shader fill carries: a
// textured quad (the sampler "bitmap") under the renderer's alpha and colour transform.
#include <span>
#include <string_view>

#include "kite/display/Shader.h"

namespace kite::display {

class GraphicsShader : public Shader {
public:
    explicit GraphicsShader(rt::Ref<rt::Object> code = nullptr) : Shader(std::move(code)) {}

    static const std::string_view VERTEX_SOURCE;
    static const std::string_view FRAGMENT_SOURCE;

    rt::Ref<ShaderParameter_Float> kite_Alpha;
    rt::Ref<ShaderParameter_Float> kite_ColorMultiplier;
    rt::Ref<ShaderParameter_Float> kite_ColorOffset;
    rt::Ref<ShaderParameter_Float> kite_Position;
    rt::Ref<ShaderParameter_Float> kite_TextureCoord;
    rt::Ref<ShaderParameter_Float> kite_Matrix;
    rt::Ref<ShaderParameter_Bool> kite_HasColorTransform;
    rt::Ref<ShaderParameter_Float> kite_TextureSize;
    rt::Ref<ShaderInput> bitmap;

    void constructed_() override;
    std::span<const Slot> slots_() const override;

    static void registerClass();
};

}  // namespace kite::display
