#pragma once
// The render target a context had before a draw into a bitmap, put back when this goes out of scope, on
// every way out.
#include "kite/display3D/Context3D.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/TextureBase.h"

namespace kite::display3D::_internal {

struct SavedRenderTarget {
    explicit SavedRenderTarget(Context3D& context) : context(context) {
        const auto& s = *context.state_;
        texture = s.renderToTexture;
        depthStencil = s.renderToTextureDepthStencil;
        antiAlias = s.renderToTextureAntiAlias;
        surfaceSelector = s.renderToTextureSurfaceSelector;
    }
    ~SavedRenderTarget() {
        if (texture) context.setRenderToTexture(texture, depthStencil, antiAlias, surfaceSelector);
        else context.setRenderToBackBuffer();
    }
    SavedRenderTarget(const SavedRenderTarget&) = delete;
    SavedRenderTarget& operator=(const SavedRenderTarget&) = delete;

    Context3D& context;
    rt::Ref<textures::TextureBase> texture;
    bool depthStencil = false;
    int32_t antiAlias = 0;
    int32_t surfaceSelector = 0;
};

}  // namespace kite::display3D::_internal
