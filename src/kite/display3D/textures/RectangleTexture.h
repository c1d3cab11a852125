#pragma once
// A 2D texture of any size with level 0 only: the texture of bitmap data and of Stage3D back buffers. It has
// no mip levels, so a mip filter of its sampler state minifies from level 0 alone.
#include "kite/display3D/textures/TextureBase.h"
#include "kite/utils/ByteArray.h"

namespace kite::display3D::textures {

class RectangleTexture : public TextureBase {
public:
    // The format is the string form of a Context3DTextureFormat; it is not used.
    RectangleTexture(Context3D* context, int32_t width, int32_t height, const rt::String& format,
                     bool optimizeForRenderToTexture);

    void uploadFromBitmapData(display::BitmapData* source);
    void uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset);
    // A null view redefines level 0 without content.
    void uploadFromTypedArray(const plat::utils::ArrayBufferView* data);
    bool setSamplerState_(SamplerState* state) override;

    static void registerClass();
};

}  // namespace kite::display3D::textures
