#pragma once
// The default shader of textured quads (bitmaps and cached bitmaps): the sampler "kite_Texture" under the
// renderer's alpha and colour transform.
#include <span>
#include <string_view>

#include "kite/display/Shader.h"

namespace kite::display {

class DisplayObjectShader : public Shader {
public:
    explicit DisplayObjectShader(rt::Ref<rt::Object> code = nullptr) : Shader(std::move(code)) {}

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
    rt::Ref<ShaderInput> kite_Texture;

    void constructed_() override;
    std::span<const Slot> slots_() const override;

    static void registerClass();
};

}  // namespace kite::display
