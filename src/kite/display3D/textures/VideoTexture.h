#pragma once
// The texture that would show a net stream's frames; here it only records the stream it is given and never
// receives storage.
#include "kite/display3D/textures/TextureBase.h"

namespace kite::display3D::textures {

class VideoTexture : public TextureBase {
public:
    explicit VideoTexture(Context3D* context);

    int32_t videoHeight = 0;
    int32_t videoWidth = 0;
    double cacheTime_ = 0;
    rt::Ref<rt::Object> netStream_;

    void attachNetStream(const rt::Ref<rt::Object>& netStream);
    void textureReady_();

    static void registerClass();
};

}  // namespace kite::display3D::textures
