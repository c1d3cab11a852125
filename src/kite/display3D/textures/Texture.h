#pragma once
// The 2D texture with optional mip levels; level data from bitmap images, byte arrays, typed arrays or an ATF
// container (at once, or after a delay with "textureReady").
#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/utils/ByteArray.h"

namespace kite::display3D::textures {

class Texture : public TextureBase {
public:
    Texture(Context3D* context, int32_t width, int32_t height, _internal::Code format, bool optimizeForRenderToTexture,
            int32_t streamingLevels);

    static bool lowMemoryMode_;

    void uploadFromBitmapData(display::BitmapData* source, uint32_t miplevel = 0, bool generateMipmap = false);
    void uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, uint32_t miplevel = 0);
    void uploadFromTypedArray(const plat::utils::ArrayBufferView* data, uint32_t miplevel = 0);
    void uploadCompressedTextureFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, bool async = false);
    void uploadCompressedTextureFromByteArray_(const utils::ByteArray::Ref& data, uint32_t byteOffset);
    bool setSamplerState_(SamplerState* state) override;

    static void registerClass();
};

}  // namespace kite::display3D::textures
