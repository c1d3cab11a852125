#pragma once
// A sampler of a shader program: the bitmap bound to it for a draw, or none.
#include "kite/display/BitmapData.h"

namespace kite::display {

class ShaderInput : public rt::Object {
public:
    rt::String name;
    int32_t index = 0;  // texture unit: place among the shader's samplers in the order of declaration
    rt::Ref<BitmapData> input;

    ShaderInput() = default;
    explicit ShaderInput(rt::String name, int32_t index = 0) : name(std::move(name)), index(index) {}

    static void registerClass();
};

}  // namespace kite::display
