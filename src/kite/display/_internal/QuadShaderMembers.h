/*
 * Gives a quad shader class its two tables of names: the slots through which discovered parameters
 * are stored in the fields, and the runtime registration of those same fields. Both templates take
 * the class and a pointer to its sampler member, so a subclass supplies only names. A parameter
 * added to QuadShader needs an entry in both.
 */
#pragma once
// The slots for discovery and the fields by name of the quad shaders (QuadShader's eight parameters and
// the subclass's sampler, "kite_Texture" or "bitmap"). Include only in .cpp files.
#include <span>
#include <string_view>

#include "kite/display/_internal/QuadShader.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

// The table is built once per class and sampler, on the first call, and later calls ignore their
// samplerName. The name is held as a view, so pass a string literal or other text that lives as
// long as the program.
template <class S, rt::Ref<ShaderInput> S::*Sampler>
std::span<const Shader::Slot> quadSlots(std::string_view samplerName) {
    static const Shader::Slot slots[] = {
        {"kite_Alpha", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_Alpha>},
        {"kite_ColorMultiplier", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_ColorMultiplier>},
        {"kite_ColorOffset", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_ColorOffset>},
        {"kite_Position", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_Position>},
        {"kite_TextureCoord", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_TextureCoord>},
        {"kite_Matrix", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_Matrix>},
        {"kite_HasColorTransform", &Shader::storeSlot<QuadShader, ShaderParameter_Bool, &QuadShader::kite_HasColorTransform>},
        {"kite_TextureSize", &Shader::storeSlot<QuadShader, ShaderParameter_Float, &QuadShader::kite_TextureSize>},
        {samplerName, &Shader::storeSlot<S, ShaderInput, Sampler>},
    };
    return slots;
}

template <class S, rt::Ref<ShaderInput> S::*Sampler>
void registerQuadShader(std::string_view className, std::string_view samplerName) {
    // Shader is named as the base, not QuadShader, so the shared fields are registered on each
    // subclass itself.
    rt::ClassBuilder<S, Shader>(className)
        .template constructor<rt::Ref<rt::Object>>(rt::defaults(rt::Ref<rt::Object>()))
        .field("kite_Alpha", &S::kite_Alpha)
        .field("kite_ColorMultiplier", &S::kite_ColorMultiplier)
        .field("kite_ColorOffset", &S::kite_ColorOffset)
        .field("kite_Position", &S::kite_Position)
        .field("kite_TextureCoord", &S::kite_TextureCoord)
        .field("kite_Matrix", &S::kite_Matrix)
        .field("kite_HasColorTransform", &S::kite_HasColorTransform)
        .field("kite_TextureSize", &S::kite_TextureSize)
        .field(samplerName, Sampler);
}

}  // namespace kite::display::_internal
