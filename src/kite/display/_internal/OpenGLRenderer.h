#pragma once
// The hardware renderer of the display list. It draws nothing itself: every object goes, by its drawable
// type, to a static Context3D draw class, which asks this renderer for the clip-space matrix, the current
// shader and its per-draw values, the blend state, masks and clip rectangles, and render targets. All GPU
// state goes through the Context3D, whose applied record stays true.
//
// The stage owns one renderer for the window (no render target, flipped projection); cached bitmaps,
// filter passes and BitmapData.draw use renderers whose target is a bitmap (unflipped projection).
//
// Consecutive bitmaps of one bitmap data, drawn alike, go to GPU as one draw: each quad is placed in clip
// space on the CPU and added to a run that the context holds back (a PendingDraw) until anything else uses
// it, so the run is drawn where its first bitmap would have been, under the same state.
#include <cstdint>
#include <optional>
#include <vector>

#include "kite/display/DisplayObjectRenderer.h"
#include "kite/display/HardwareRenderer.h"
#include "kite/display/Shader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display/PixelSnapping.h"
#include "kite/display3D/_internal/PendingDraw.h"
#include "kite/geom/ColorTransform.h"
#include "kite/geom/Rectangle.h"
#include "plat/math/Matrix4.h"
#include "plat/utils/TypedArray.h"

namespace kite::display3D {
class Context3D;
class VertexBuffer3D;
}
namespace plat::graphics::_internal {
class NativeOpenGLRenderContext;
}

namespace kite::display {
class CairoRenderer;
class Shader;
class Shape;
}  // namespace kite::display

namespace kite::display::_internal {

class ShaderBuffer;

class OpenGLRenderer : public DisplayObjectRenderer, public HardwareRenderer, public display3D::_internal::PendingDraw {
public:
    using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
    using FloatValues = ShaderParameter_Float::Values;
    using BoolValues = ShaderParameter_Bool::Values;

    explicit OpenGLRenderer(rt::Ref<display3D::Context3D> context, rt::Ref<BitmapData> defaultRenderTarget = nullptr);
    ~OpenGLRenderer() override;

    rt::Ref<GL> gl;  // the context's GL interface (__gl is the same object)
    rt::Ref<display3D::Context3D> context3D_;
    std::vector<geom::Rectangle> clipRects_;  // entries reused, never removed
    rt::Ref<Shader> currentShader_;
    rt::Ref<ShaderBuffer> currentShaderBuffer_;
    rt::Ref<Shader> defaultDisplayShader_;  // a DisplayObjectShader
    rt::Ref<Shader> defaultGraphicsShader_;  // a GraphicsShader
    rt::Ref<BitmapData> defaultRenderTarget_;
    rt::Ref<Shader> defaultShader_;
    int32_t displayHeight_ = 0;
    int32_t displayWidth_ = 0;
    bool flipped_ = true;
    int32_t height_ = 0;
    rt::Ref<Shader> maskShader_;  // a Context3DMaskShader: bitmap masks into the stencil
    plat::math::Matrix4 matrix_;
    std::vector<rt::Ref<rt::Object>> maskObjects_;  // stencil masks in force, innermost last (null allowed)
    int32_t numClipRects_ = 0;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    plat::math::Matrix4 projection_;
    plat::math::Matrix4 projectionFlipped_;
    std::vector<rt::Ref<Shape>> scrollRectMasks_;  // free shapes for rotated scroll rectangles
    rt::Ref<CairoRenderer> softwareRenderer_;
    int32_t stencilReference_ = 0;
    bool upscaled_ = false;
    rt::Ref<FloatValues> values_;  // the 16 values of the last clip-space matrix
    int32_t width_ = 0;
    // A clip in target pixels that every frame of this renderer starts inside (BitmapData.draw's clip).
    std::optional<geom::Rectangle> targetClip_;

    // Shared per-draw values (one set for all renderers; reset between tests).
    static rt::Ref<FloatValues> alphaValue_;
    static rt::Ref<FloatValues> colorMultipliersValue_;
    static rt::Ref<FloatValues> colorOffsetsValue_;
    static rt::Ref<FloatValues> emptyColorValue_;
    static rt::Ref<BoolValues> hasColorTransformValue_;
    static rt::Ref<FloatValues> textureSizeValue_;
    static geom::Rectangle scissorRectangle_;

    // ---- Frame (the renderer protocol)
    void clear_() override;
    void render_(IBitmapDrawable& object) override;
    void resize_(int32_t width, int32_t height) override;
    void setBlendMode_(std::optional<BlendMode> value) override;
    void renderDrawable_(IBitmapDrawable* object);
    void renderDrawableMask_(IBitmapDrawable* object);
    // The clip-space matrix of a draw: the transform, the world transform, snapping, the projection.
    // The same array every call, overwritten by the next.
    const rt::Ref<FloatValues>& getMatrix_(const geom::Matrix& transform, std::optional<PixelSnapping> pixelSnapping);
    plat::math::Matrix4& getMatrix(const geom::Matrix& transform);
    void setViewport() override;

    // ---- Masks and clip rectangles
    void popMask_() override;
    void popMaskObject_(DisplayObject& object, bool handleScrollRect = true) override;
    void popMaskRect_() override;
    void pushMask_(DisplayObject& mask) override;
    void pushMaskObject_(DisplayObject& object, bool handleScrollRect = true) override;
    void pushMaskRect_(const geom::Rectangle& rect, const geom::Matrix& transform) override;
    // A mask that is any drawable, or null (an empty mask that still counts one level).
    void pushMaskDrawable_(IBitmapDrawable* mask);
    void scissorRect_(const geom::Rectangle* clipRect);
    void suspendClipAndMask();
    void resumeClipAndMask();
    void cleanup_();

    // ---- Shaders and per-draw values
    rt::Ref<Shader> initShader_(Shader* shader);
    rt::Ref<Shader> initDisplayShader_(Shader* shader);
    rt::Ref<Shader> initGraphicsShader_(Shader* shader);
    rt::Ref<Shader> initShaderBuffer_(ShaderBuffer* shaderBuffer);
    void setShader(Shader* shader);
    void setShaderBuffer_(ShaderBuffer* shaderBuffer);
    void updateShader();
    // The buffer's values for a draw of vertexCount vertices from vertex bufferOffset of its arrays.
    void updateShaderBuffer_(int32_t bufferOffset, int32_t vertexCount);
    void clearShader_();
    void copyShader(OpenGLRenderer& other);
    void applyAlpha(double alpha);
    void applyBitmapData(BitmapData* bitmapData, bool smooth, bool repeat = false);
    // applyBitmapData with the sampling decided: smooth is not weighed against allowSmoothing_ again.
    void applyTexture_(BitmapData* bitmapData, bool smooth, bool repeat);
    // applyAlpha of an alpha that already includes the renderer's world alpha.
    void applyDrawnAlpha_(double alpha);
    void applyColorTransform(const geom::ColorTransform* colorTransform);
    void applyHasColorTransform(bool enabled);
    void applyMatrix(const rt::Ref<FloatValues>& matrix);
    void useAlphaArray();
    void useColorTransformArray();
    // The attribute slots of the current shader's position and texture coordinate (-1: absent).
    int32_t positionIndex_() const;
    int32_t textureCoordIndex_() const;
    // Binds the bitmap data's quad (position, then texture coordinate) to the current shader and draws it.
    void drawQuad_(BitmapData& data);

    // ---- Runs of bitmaps
    // Adds the quad of `data`, placed by the transform and snapping as a bitmap's, to the run of quads held
    // back to be drawn as one; a run of another bitmap data or drawn otherwise (sampling, alpha, colour
    // transform) is drawn first. False, adding nothing, when the quad cannot join a run.
    bool addToBitmapRun_(BitmapData& data, const geom::Matrix& transform, std::optional<PixelSnapping> pixelSnapping,
                         bool smooth, double alpha, const geom::ColorTransform& colorTransform);
    // Draws this renderer's held-back run now, if it has one.
    void flushBitmapRun_();
    // The context sends the run: one draw of the default display shader for every 16383 quads.
    void sendPendingDraw_() override;

    // ---- Render targets
    void setRenderTarget(BitmapData* renderTarget);
    void renderFilterPass(BitmapData* source, Shader* shader, bool smooth, bool clear = true);

    // ---- HardwareRenderer
    display3D::Context3D* getContext3D_() override { return context3D_.get(); }
    Shader* getDefaultDisplayShader_() override;
    void prepareRenderEvent_(DisplayObject& object) override;
    void setRenderTarget_(BitmapData& target) override { setRenderTarget(&target); }
    void renderFilterPass_(BitmapData& source, Shader* shader, bool smooth, bool clear = true) override {
        renderFilterPass(&source, shader, smooth, clear);
    }
    void copyShader_(HardwareRenderer& other) override;
    void suspendClipAndMask_(DisplayObjectRenderer&) override { suspendClipAndMask(); }
    void resumeClipAndMask_(DisplayObjectRenderer&) override { resumeClipAndMask(); }
    void drawGL_(BitmapData& target, DisplayObject& object) override;

    static void registerClass();

private:
    // How each pushMaskObject_ clipped, popped in reverse so a pop undoes exactly its push.
    struct MaskObjectPush {
        enum ScrollKind : uint8_t { NONE, SCISSOR, STENCIL } scroll = NONE;
        bool mask = false;
    };
    std::vector<MaskObjectPush> maskObjectPushes_;

    // The run of bitmaps held back, and how all of its quads are drawn.
    struct BitmapRun {
        rt::Ref<BitmapData> data;
        bool smooth = false;
        double alpha = 1;  // with the renderer's world alpha
        geom::ColorTransform colorTransform;
        int32_t quads = 0;
    };
    BitmapRun run_;
    // 16 floats a quad: clip-space x and y, then u and v, of its four corners in the bitmap quad's order.
    // Grows and never shrinks; the upload view covers the quads of the run being sent.
    plat::utils::Float32Array runVertices_;
    rt::Ref<plat::utils::ArrayBufferView> runUpload_;
    rt::Ref<display3D::VertexBuffer3D> runBuffer_;
    rt::Ref<FloatValues> identity_;  // the run's matrix: its corners are in clip space already

    void initShaders_();
    void popStencil();
    void fillBar(int32_t x, int32_t y, int32_t width, int32_t height);
};

}  // namespace kite::display::_internal
