#pragma once
// The shader that draws masks into the stencil buffer: the texture's colour where its alpha is not 0, the
// fragment discarded where it is. `opaqueBitmapData` (one opaque black pixel) is the texture of bitmap
// masks, so that their whole quad counts.
#include <span>
#include <string_view>

#include "kite/display/Shader.h"

namespace kite::display {
class BitmapData;
}

namespace kite::display::_internal {

class Context3DMaskShader : public Shader {
public:
    Context3DMaskShader() : Shader(nullptr) {}

    static const std::string_view VERTEX_SOURCE;
    static const std::string_view FRAGMENT_SOURCE;

    rt::Ref<ShaderParameter_Float> kite_Position;
    rt::Ref<ShaderParameter_Float> kite_TextureCoord;
    rt::Ref<ShaderParameter_Float> kite_Matrix;
    rt::Ref<ShaderInput> kite_Texture;

    // The 1 by 1 opaque black bitmap, made on first use and kept until the registry resets; its texture
    // is deleted with its context.
    static const rt::Ref<BitmapData>& opaqueBitmapData();

    void constructed_() override;
    std::span<const Slot> slots_() const override;

    static void registerClass();
};

}  // namespace kite::display::_internal
