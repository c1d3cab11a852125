#pragma once
// One sampler of a shader: the bitmap whose texture it reads, with the filter, mip filter and wrap mode it
// is bound with. Binding only records the request on the GPU context, which applies it when it flushes.
// The system makes the BitmapData form; the generic class exists for creation by name and behaves the same.
#include <cstdint>
#include <optional>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display3D {
class Context3D;
}

namespace kite::display {

class BitmapData;

class ShaderInput : public rt::Object {
public:
    using Code = std::optional<int32_t>;

    ShaderInput();
    ~ShaderInput() override;

    int32_t channels = 0;    // for the input's user; not read here
    Code filter = 5;         // Context3DTextureFilter: NEAREST
    int32_t height = 0;      // for the input's user; not read here
    int32_t index = 0;       // the sampler's location in the shader's program
    rt::Ref<BitmapData> input;
    Code mipFilter = 2;      // Context3DMipFilter: MIPNONE
    rt::String name;         // the sampler's GLSL name
    int32_t width = 0;       // for the input's user; not read here
    Code wrap = 0;           // Context3DWrapMode: CLAMP
    bool isUniform_ = false;  // __isUniform: declared with "uniform"

    // Records on the context, for sampler `unit`, the texture of the bitmap (the override when given, else
    // `input`) and then the wrap, filter and mip filter (each override taking the place of the member);
    // without a bitmap it records no texture for the sampler and leaves its state.
    void updateGL_(display3D::Context3D* context, int32_t unit, BitmapData* overrideInput = nullptr,
                   Code overrideFilter = std::nullopt, Code overrideMipFilter = std::nullopt,
                   Code overrideWrap = std::nullopt);
    // Records no texture for sampler `unit`; a negative unit does nothing.
    void disableGL_(display3D::Context3D* context, int32_t unit);

    static void registerClass();
};

// The input over BitmapData that discovery creates.
class ShaderInput_kite_display_BitmapData final : public ShaderInput {
public:
    static void registerClass();
};

}  // namespace kite::display
