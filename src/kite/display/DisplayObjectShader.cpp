#include "kite/display/DisplayObjectShader.h"

#include "kite/display/_internal/DefaultShaderSources.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

const std::string_view DisplayObjectShader::VERTEX_SOURCE = _internal::sources::QUAD_VERTEX;
const std::string_view DisplayObjectShader::FRAGMENT_SOURCE = _internal::sources::DISPLAY_FRAGMENT;

void DisplayObjectShader::constructed_() { generate_(VERTEX_SOURCE, FRAGMENT_SOURCE); }

std::span<const Shader::Slot> DisplayObjectShader::slots_() const {
    using G = DisplayObjectShader;
    static const Slot slots[] = {
        {"kite_Alpha", &storeSlot<G, ShaderParameter_Float, &G::kite_Alpha>},
        {"kite_ColorMultiplier", &storeSlot<G, ShaderParameter_Float, &G::kite_ColorMultiplier>},
        {"kite_ColorOffset", &storeSlot<G, ShaderParameter_Float, &G::kite_ColorOffset>},
        {"kite_Position", &storeSlot<G, ShaderParameter_Float, &G::kite_Position>},
        {"kite_TextureCoord", &storeSlot<G, ShaderParameter_Float, &G::kite_TextureCoord>},
        {"kite_Matrix", &storeSlot<G, ShaderParameter_Float, &G::kite_Matrix>},
        {"kite_HasColorTransform", &storeSlot<G, ShaderParameter_Bool, &G::kite_HasColorTransform>},
        {"kite_TextureSize", &storeSlot<G, ShaderParameter_Float, &G::kite_TextureSize>},
        {"kite_Texture", &storeSlot<G, ShaderInput, &G::kite_Texture>},
    };
    return slots;
}

void DisplayObjectShader::registerClass() {
    using G = DisplayObjectShader;
    rt::ClassBuilder<DisplayObjectShader, Shader>("kite.display.DisplayObjectShader")
        .constructor<rt::Ref<rt::Object>>(rt::defaults(rt::Ref<rt::Object>()))
        .field("kite_Alpha", &G::kite_Alpha)
        .field("kite_ColorMultiplier", &G::kite_ColorMultiplier)
        .field("kite_ColorOffset", &G::kite_ColorOffset)
        .field("kite_Position", &G::kite_Position)
        .field("kite_TextureCoord", &G::kite_TextureCoord)
        .field("kite_Matrix", &G::kite_Matrix)
        .field("kite_HasColorTransform", &G::kite_HasColorTransform)
        .field("kite_TextureSize", &G::kite_TextureSize)
        .field("kite_Texture", &G::kite_Texture);
}

}  // namespace kite::display
