#pragma once
// The base of every filter shader: a shader with a default program (the texture copied unchanged) and
// the names through which the renderer feeds each pass: kite_Position, kite_TextureCoord, kite_Matrix,
// kite_TextureSize and the sampler kite_Texture. A subclass brings its own sources or takes the defaults
// (empty arguments); its parameters are read from them at construction, without a GL context.
#include <string_view>

#include "kite/display/Shader.h"

namespace kite::filters {

class BitmapFilterShader : public display::Shader {
public:
    static const std::string_view DEFAULT_VERTEX;
    static const std::string_view DEFAULT_FRAGMENT;

    explicit BitmapFilterShader(rt::Ref<rt::Object> code = nullptr) : BitmapFilterShader({}, {}, std::move(code)) {}

protected:
    // Sources left empty take the defaults.
    BitmapFilterShader(std::string_view vertex, std::string_view fragment, rt::Ref<rt::Object> code = nullptr);
    // Marks the shader generated and reads its declarations again: the step that ends every subclass
    // constructor after it set its initial values.
    void regenerate();

public:
    static void registerClass();
};

}  // namespace kite::filters
