#pragma once
// The vector drawing surface of one display object. Every drawing call records a command in the
// command list and grows the drawing's bounds (in the owner's local space, widened by the stroke
// padding); nothing is drawn here. Beside the commands it keeps what renderers need without replaying
// them: the pen, the dirty flags, the pixel size and transforms of the cached raster that `update_`
// computes from the owner's transform, and slots for the renderers' raster and GPU buffers.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/_internal/DrawCommandBuffer.h"
#include "kite/geom/Matrix.h"
#include "kite/geom/Rectangle.h"
#include "runtime/Object.h"

namespace rt {
class Array;
}
namespace plat::graphics::cairo {
class Cairo;
}
namespace plat::utils {
template <class T>
class ObjectPool;
}

namespace kite::display {

class BitmapData;
class DisplayObject;
class Shader;

class Graphics : public rt::Object {
public:
    using ShaderBuffer = _internal::ShaderBuffer;

    // The owner stores the surface in its graphics_ and outlives it in that use.
    explicit Graphics(DisplayObject* owner);
    ~Graphics() override;

    std::optional<geom::Rectangle> bounds_;
    rt::Ref<_internal::DrawCommandBuffer> commands_;
    bool dirty_ = true;  // written through set_dirty_ (but for the constructor's value)
    bool hardwareDirty_ = false;
    int32_t height_ = 0;
    bool managed_ = false;
    double positionX_ = 0;
    double positionY_ = 0;
    geom::Matrix renderTransform_;
    rt::Ref<plat::utils::ObjectPool<ShaderBuffer>> shaderBufferPool_;
    bool softwareDirty_ = false;
    double strokePadding_ = 0;  // a whole number
    bool transformDirty_ = false;
    std::vector<rt::Ref<ShaderBuffer>> usedShaderBuffers_;
    bool visible_ = false;
    DisplayObject* owner_;  // not owned; the owner clears it when it goes
    int32_t width_ = 0;
    geom::Matrix worldTransform_;
    rt::Ref<plat::graphics::cairo::Cairo> cairo_;
    rt::Ref<BitmapData> bitmap_;
    double bitmapScale_ = 1;

    // Slots of the hardware renderer, which fills and owns them.
    rt::Ref<rt::Object> quadBuffer_;
    rt::Ref<rt::Object> triangleIndexBuffer_;
    int32_t triangleIndexBufferCount_ = 0;
    rt::Ref<rt::Object> triangleIndexBufferData_;
    rt::Ref<rt::Object> vertexBuffer_;
    int32_t vertexBufferCount_ = 0;
    int32_t vertexBufferCountUVT_ = 0;
    rt::Ref<rt::Object> vertexBufferData_;
    rt::Ref<rt::Object> vertexBufferDataUVT_;
    rt::Ref<rt::Object> vertexBufferUVT_;

    // Raster caps, set by the hardware renderer to the GPU's texture size; none until then.
    static std::optional<int32_t> maxTextureWidth;
    static std::optional<int32_t> maxTextureHeight;
    // The raster side used when no GPU cap is set: 8192² pixels is the most an image may hold.
    static constexpr int32_t defaultMaxRasterSide_ = 8192;

    // Counts changes of any drawing's bounds, over all drawings (a new drawing counts as one): what was
    // measured from a drawing at one count holds while the count stays (display objects' hit boxes).
    // It only grows, and is never reset.
    static uint64_t boundsEpoch_;

    // Whether a point of the drawing's space lies inside `bounds`, as hitTest_ first asks of the point
    // it mapped back through the inverse matrix. Display objects ask it of their copy of the bounds
    // with the same mapping, and so reject exactly the points this test rejects.
    static bool inBounds_(const geom::Rectangle& bounds, double px, double py) noexcept {
        return px > bounds.x && py > bounds.y && bounds.contains(px, py);
    }

    // Raising the flag also raises the software and hardware flags and marks the owner render-dirty.
    bool set_dirty_(bool value);

    // ---- Drawing (nothing is drawn: each call records commands and measures)
    void beginFill(int32_t color = 0, double alpha = 1);
    void beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const geom::Matrix* matrix = nullptr, bool repeat = true,
                         bool smooth = false);
    void beginGradientFill(std::optional<int32_t> type, const _internal::IntArrayRef& colors,
                           const _internal::FloatArrayRef& alphas = nullptr,
                           const _internal::IntArrayRef& ratios = nullptr, const geom::Matrix* matrix = nullptr,
                           std::optional<int32_t> spreadMethod = 0, std::optional<int32_t> interpolationMethod = 1,
                           double focalPointRatio = 0);
    void beginShaderFill(const rt::Ref<Shader>& shader, const geom::Matrix* matrix = nullptr);
    void endFill();
    void lineStyle(std::optional<double> thickness = std::nullopt, int32_t color = 0, double alpha = 1,
                   bool pixelHinting = false, std::optional<int32_t> scaleMode = 2,
                   std::optional<int32_t> caps = std::nullopt, std::optional<int32_t> joints = std::nullopt,
                   double miterLimit = 3);
    void lineBitmapStyle(const rt::Ref<BitmapData>& bitmap, const geom::Matrix* matrix = nullptr, bool repeat = true,
                         bool smooth = false);
    void lineGradientStyle(std::optional<int32_t> type, const _internal::IntArrayRef& colors,
                           const _internal::FloatArrayRef& alphas, const _internal::IntArrayRef& ratios,
                           const geom::Matrix* matrix = nullptr, std::optional<int32_t> spreadMethod = 0,
                           std::optional<int32_t> interpolationMethod = 1, double focalPointRatio = 0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2, double anchorX,
                      double anchorY);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);
    void drawRect(double x, double y, double width, double height);
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       std::optional<double> ellipseHeight = std::nullopt);
    void drawRoundRectComplex(double x, double y, double width, double height, double topLeftRadius,
                              double topRightRadius, double bottomLeftRadius, double bottomRightRadius);
    void drawPath(const _internal::IntVectorRef& commands, const _internal::FloatVectorRef& data,
                  std::optional<int32_t> winding = 0);
    void drawQuads(const _internal::FloatVectorRef& rects, const _internal::IntVectorRef& indices = nullptr,
                   const _internal::FloatVectorRef& transforms = nullptr);
    // Throws ArgumentError when there are no indices and the vertex count is not a multiple of 3.
    void drawTriangles(const _internal::FloatVectorRef& vertices, const _internal::IntVectorRef& indices = nullptr,
                       const _internal::FloatVectorRef& uvtData = nullptr, std::optional<int32_t> culling = 1);
    void overrideBlendMode(std::optional<int32_t> blendMode = 10);

    // ---- Drawing data records
    // Plays the records onto this drawing; null records and records not of the class their code names
    // are passed over.
    void drawGraphicsData(const rt::Array& graphicsData);
    // The records of the owner's drawing, and with `recurse` those of its subtree.
    rt::Ref<rt::Array> readGraphicsData(bool recurse = true);
    void readGraphicsData_(rt::Array& graphicsData) const;

    // ---- State
    void clear();
    void copyFrom(const Graphics& source);
    void cleanup_();
    // Grows rect by the drawing's bounds under matrix; nothing when there is no drawing.
    void getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) const;
    // Whether (x, y), in the space that matrix maps local coordinates into, hits the drawing: inside
    // the bounds, and with shapeFlag on a painted shape.
    bool hitTest_(double x, double y, bool shapeFlag, const geom::Matrix& matrix) const;
    void inflateBounds_(double x, double y);
    // Computes the raster size and the render and world transforms from the owner's transform.
    void update_(const geom::Matrix* displayMatrix, double pixelRatio);
    // The largest raster side: the GPU cap when set, else defaultMaxRasterSide_.
    static int32_t maxRasterWidth_();
    static int32_t maxRasterHeight_();

    static double calculateBezierQuadPoint_(double t, double p1, double p2, double p3);
    static double calculateBezierCubicPoint_(double t, double p1, double p2, double p3, double p4);

    static void registerClass();

private:
    void padPoint(double x, double y);
    void markDirty() { set_dirty_(true); }
    void strokeRule(const rt::Object& stroke);
};

}  // namespace kite::display
