#pragma once
// The display object for the frames of a net stream. No frames are decoded here: a video is a rectangle
// of its size that takes part in bounds, hit testing, masking and sizing, and draws nothing. It can build
// a quad's index and vertex buffers for a GPU context, cached per render context.
#include "kite/display/DisplayObject.h"
#include "kite/net/NetStream.h"
#include "plat/utils/TypedArray.h"

namespace kite::display3D {
class Context3D;
class IndexBuffer3D;
class VertexBuffer3D;
}  // namespace kite::display3D
namespace plat::graphics {
class RenderContext;
}

namespace kite::media {

class Video : public display::DisplayObject {
public:
    static constexpr int32_t VERTEX_BUFFER_STRIDE = 5;

    explicit Video(int32_t width = 320, int32_t height = 240);
    ~Video() override;

    int32_t deblocking = 0;
    bool smoothing = false;
    bool active_ = false;
    bool dirty_ = false;
    double height_;
    double width_;
    double textureTime_ = -1;
    rt::Ref<net::NetStream> stream_;
    rt::Ref<display3D::IndexBuffer3D> indexBuffer_;
    rt::Ref<plat::graphics::RenderContext> indexBufferContext_;
    plat::utils::UInt16Array indexBufferData_;
    rt::Ref<display3D::VertexBuffer3D> vertexBuffer_;
    rt::Ref<plat::graphics::RenderContext> vertexBufferContext_;
    plat::utils::Float32Array vertexBufferData_;

    void attachNetStream(const rt::Ref<net::NetStream>& netStream) { stream_ = netStream; }
    void clear() {}
    int32_t get_videoWidth() const { return 0; }
    int32_t get_videoHeight() const { return 0; }
    rt::Ref<rt::Object> getTexture_(display3D::Context3D*) const { return nullptr; }
    rt::Ref<display3D::IndexBuffer3D> getIndexBuffer_(display3D::Context3D& context);
    rt::Ref<display3D::VertexBuffer3D> getVertexBuffer_(display3D::Context3D& context);

    double get_width() override { return width_ * get_scaleX(); }
    double get_height() override { return height_ * get_scaleY(); }
    double set_width(double value) override;
    double set_height(double value) override;
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) override;
    bool hitTest_(double x, double y, bool shapeFlag, std::vector<rt::Ref<display::DisplayObject>>* stack,
                  bool interactiveOnly, display::DisplayObject* hitObject) override;
    bool hitTestMask_(double x, double y) override;

    static void registerClass();

private:
    // Lower bounds strict, upper bounds inclusive.
    bool inside_(double localX, double localY) const {
        return localX > 0 && localY > 0 && localX <= width_ && localY <= height_;
    }
};

}  // namespace kite::media
