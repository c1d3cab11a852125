#pragma once
// The base of the default shaders of textured quads (DisplayObjectShader, GraphicsShader): the eight
// parameters they share. Each subclass adds its sampler under its own name.
#include "kite/display/Shader.h"

namespace kite::display::_internal {

class QuadShader : public Shader {
public:
    explicit QuadShader(rt::Ref<rt::Object> code = nullptr) : Shader(std::move(code)) {}

    rt::Ref<ShaderParameter_Float> kite_Alpha;
    rt::Ref<ShaderParameter_Float> kite_ColorMultiplier;
    rt::Ref<ShaderParameter_Float> kite_ColorOffset;
    rt::Ref<ShaderParameter_Float> kite_Position;
    rt::Ref<ShaderParameter_Float> kite_TextureCoord;
    rt::Ref<ShaderParameter_Float> kite_Matrix;
    rt::Ref<ShaderParameter_Bool> kite_HasColorTransform;
    rt::Ref<ShaderParameter_Float> kite_TextureSize;
};

}  // namespace kite::display::_internal
