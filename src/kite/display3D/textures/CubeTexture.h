#pragma once
// The cube-map texture: six square faces of one size with optional mip levels; a render target one face
// at a time.
#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/display3D/textures/TextureBase.h"
#include "kite/utils/ByteArray.h"

namespace kite::display3D::textures {

class CubeTexture : public TextureBase {
public:
    CubeTexture(Context3D* context, int32_t size, _internal::Code format, bool optimizeForRenderToTexture,
                int32_t streamingLevels);

    int32_t framebufferSurface_ = -1;
    int32_t size_ = 0;
    int32_t uploadedSides_ = 0;

    void uploadFromBitmapData(display::BitmapData* source, uint32_t side, uint32_t miplevel = 0, bool generateMipmap = false);
    void uploadFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, uint32_t side, uint32_t miplevel = 0);
    void uploadFromTypedArray(const plat::utils::ArrayBufferView* data, uint32_t side, uint32_t miplevel = 0);
    void uploadCompressedTextureFromByteArray(const utils::ByteArray::Ref& data, uint32_t byteOffset, bool async = false);
    void uploadCompressedTextureFromByteArray_(const utils::ByteArray::Ref& data, uint32_t byteOffset);
    // The GL face target of side 0..5; any other side is an IllegalOperationError.
    static int32_t sideToTarget_(int64_t side);
    GLObject getGLFramebuffer_(bool enableDepthAndStencil, int32_t antiAlias, int32_t surfaceSelector) override;
    bool setSamplerState_(SamplerState* state) override;

    static void registerClass();
};

}  // namespace kite::display3D::textures
