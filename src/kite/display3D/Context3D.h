#pragma once
// The GPU context: a Stage3D-style drawing interface over the window's OpenGL ES interface. Setters write
// the requested state; a draw sends GL only what differs from the applied state (shared by every context of
// one window), and the binding operations skip binds already in effect. The stage's context draws into the
// window's framebuffer; the context of a Stage3D layer draws into a pair of rectangle textures that the
// stage's context composites.
//
// GL objects are deleted only through the context (`deleteGL*_`), which also clears every binding cache that
// still names them. A disposed context (its `gl` null) does nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "kite/display3D/_internal/EnumCodes.h"
#include "kite/display3D/_internal/PendingDraw.h"
#include "kite/events/EventDispatcher.h"
#include "kite/geom/Rectangle.h"
#include "kite/utils/ByteArray.h"
#include "kite/Vector.h"
#include "plat/graphics/_internal/NativeOpenGLRenderContext.h"

namespace plat::graphics {
class Image;
class RenderContext;
}  // namespace plat::graphics
namespace kite::display {
class BitmapData;
class Stage;
class Stage3D;
}  // namespace kite::display
namespace kite::geom {
class Matrix3D;
class Point;
}  // namespace kite::geom

namespace kite::display3D {

namespace _internal {
class Context3DState;
}
namespace textures {
class CubeTexture;
class RectangleTexture;
class Texture;
class TextureBase;
class VideoTexture;
}  // namespace textures
class IndexBuffer3D;
class Program3D;
class VertexBuffer3D;

class Context3D : public events::EventDispatcher {
public:
    using GL = plat::graphics::_internal::NativeOpenGLRenderContext;
    using GLObject = plat::graphics::_internal::GLObject;
    using Code = _internal::Code;

    Context3D(display::Stage* stage, rt::Ref<_internal::Context3DState> contextState = nullptr,
              display::Stage3D* stage3D = nullptr);
    ~Context3D() override;

    int32_t backBufferHeight = 0;
    int32_t backBufferWidth = 0;
    rt::String driverInfo;
    int32_t maxBackBufferHeight = 0;
    int32_t maxBackBufferWidth = 0;
    Code profile;
    rt::Ref<GL> gl;

    int32_t backBufferAntiAlias_ = 0;
    rt::Ref<textures::RectangleTexture> backBufferTexture_;
    bool backBufferWantsBestResolution_ = false;
    bool backBufferWantsBestResolutionOnBrowserZoom_ = false;
    bool cleared_ = false;
    rt::Ref<plat::graphics::RenderContext> context_;
    rt::Ref<_internal::Context3DState> contextState_;
    // Bit n: attribute location n was pointed at a vertex buffer since the current shader's last update
    // (the shader clears it); the shader's guard reads it before each draw.
    uint64_t pointedVertexArrays_ = 0;
    // A draw held back by a user of the context (see PendingDraw); every operation that uses the context or
    // changes its state sends it first.
    _internal::PendingDraw* pendingDraw_ = nullptr;
    void flushPendingDraw_() {
        if (pendingDraw_) std::exchange(pendingDraw_, nullptr)->sendPendingDraw_();
    }
    rt::Ref<Program3D> renderStage3DProgram_;
    bool enableErrorChecking_ = false;
    plat::utils::Float32Array fragmentConstants_;
    rt::Ref<textures::RectangleTexture> frontBufferTexture_;
    plat::utils::Float32Array positionScale_;
    bool present_ = false;
    std::map<rt::String, rt::Ref<Program3D>> programs_;
    rt::Ref<IndexBuffer3D> quadIndexBuffer_;
    int32_t quadIndexBufferCount_ = 98298;
    int32_t quadIndexBufferElements_ = 16383;
    display::Stage* stage_ = nullptr;
    display::Stage3D* stage3D_ = nullptr;
    rt::Ref<_internal::Context3DState> state_;
    plat::utils::Float32Array vertexConstants_;
    struct ReleasedGLObjects;
    std::unique_ptr<ReleasedGLObjects> released_;

    // Class-wide values, probed by the first context of the process.
    static bool supportsVideoTexture;
    static rt::String driverInfoShared_;
    static int32_t glDepthStencil_;
    static int32_t glMaxTextureMaxAnisotropy_;
    static int32_t glMaxViewportDims_;
    static int32_t glMemoryCurrentAvailable_;
    static int32_t glMemoryTotalAvailable_;
    static int32_t glTextureMaxAnisotropy_;

    // ---- Creation, capabilities and back buffer
    void configureBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool enableDepthAndStencil = true,
                             bool wantsBestResolution = false, bool wantsBestResolutionOnBrowserZoom = false);
    rt::Ref<IndexBuffer3D> createIndexBuffer(int32_t numIndices, Code bufferUsage = 1);
    rt::Ref<VertexBuffer3D> createVertexBuffer(int32_t numVertices, int32_t data32PerVertex, Code bufferUsage = 1);
    rt::Ref<Program3D> createProgram(Code format = 0);
    rt::Ref<textures::Texture> createTexture(int32_t width, int32_t height, Code format, bool optimizeForRenderToTexture,
                                             int32_t streamingLevels = 0);
    rt::Ref<textures::CubeTexture> createCubeTexture(int32_t size, Code format, bool optimizeForRenderToTexture,
                                                     int32_t streamingLevels = 0);
    rt::Ref<textures::RectangleTexture> createRectangleTexture(int32_t width, int32_t height, Code format,
                                                               bool optimizeForRenderToTexture);
    rt::Ref<textures::VideoTexture> createVideoTexture();
    void dispose(bool recreate = true);
    void dispose_();
    // The memory in use in bytes, from the NVX extension's kilobytes: 0 without it, at most 2^31 - 1.
    int32_t get_totalGPUMemory();
    bool get_enableErrorChecking() const { return enableErrorChecking_; }
    bool set_enableErrorChecking(bool value) { return enableErrorChecking_ = value; }

    // ---- Binding and capability operations over the applied record's caches
    void bindGLArrayBuffer_(GLObject buffer);
    void bindGLElementArrayBuffer_(GLObject buffer);
    void bindGLFramebuffer_(GLObject framebuffer);
    void bindGLTexture2D_(GLObject texture);
    void bindGLTextureCubeMap_(GLObject texture);
    void setGLBlend_(bool enable);
    void setGLBlendEquation_(int32_t mode);
    void setGLCullFace_(bool enable);
    void setGLDepthTest_(bool enable);
    void setGLFrontFace_(bool counterClockWise);
    void setGLScissorTest_(bool enable);
    void setGLStencilTest_(bool enable);
    // Sends the viewport when it differs from the one last sent to this GL context.
    void setGLViewport_(int32_t x, int32_t y, int32_t width, int32_t height);
    void setGLActiveTexture_(int32_t unit);
    // Attribute state: an array on or off, its pointer into the bound array buffer, and its constant value
    // while the array is off (n values of 1 to 4; GL fills the rest with 0, 0, 1).
    void setGLVertexAttribArray_(int32_t index, bool enable);
    void setGLVertexAttribPointer_(int32_t index, int32_t size, int32_t type, bool normalized, int32_t stride,
                                   int32_t offset);
    void setGLVertexAttribConstant_(int32_t index, int32_t n, const float* values);
    // Uniforms of the program in use, sent when they differ from what that program was last sent.
    void setGLUniformFloats_(int32_t location, int32_t n, const float* values);
    void setGLUniformInts_(int32_t location, int32_t n, const int32_t* values);
    void setGLUniformMatrix_(int32_t location, int32_t side, const plat::utils::Float32Array& values,
                             bool transpose = false);

    // Deletes a GL object made through this context and forgets it in every binding cache; sets it to 0.
    void deleteGLBuffer_(GLObject& buffer);
    void deleteGLFramebuffer_(GLObject& framebuffer);
    void deleteGLRenderbuffer_(GLObject& renderbuffer);
    void deleteGLTexture_(GLObject& texture);
    void deleteGLProgram_(GLObject& program);
    void deleteGLShader_(GLObject& shader);

    // A GL object whose wrapper (a texture, a vertex or index buffer, a program) lost its last reference
    // without `dispose`. The context owns the GPU memory, and that last reference may go on any thread, so
    // the wrapper only hands its names over; the context deletes them through `deleteGL*_` at its next clear
    // or present, on the main thread with its GL current, and when it is disposed, before it lets its GL go.
    // Without this, every raster a display object drops (a removed shape's, a filter's scratch rasters)
    // would keep its texture and framebuffer for good.
    enum class ReleasedGL : uint8_t { BUFFER, FRAMEBUFFER, RENDERBUFFER, TEXTURE, PROGRAM, SHADER };
    void releaseGLObject_(ReleasedGL kind, GLObject name);
    void deleteReleasedGLObjects_();

    // ---- State setters (requested record only)
    void setBlendFactors(Code sourceFactor, Code destinationFactor);
    void setBlendFactorsSeparate(Code sourceRGBFactor, Code destinationRGBFactor, Code sourceAlphaFactor,
                                 Code destinationAlphaFactor);
    void setColorMask(bool red, bool green, bool blue, bool alpha);
    void setCulling(Code triangleFaceToCull);
    void setDepthTest(bool depthMask, Code passCompareMode);
    void setProgram(const rt::Ref<Program3D>& program);
    void setSamplerStateAt(int32_t sampler, Code wrap, Code filter, Code mipfilter);
    void setScissorRectangle(const geom::Rectangle* rectangle);
    void setStencilActions(Code triangleFace = 2, Code compareMode = 0, Code actionOnBothPass = 5,
                           Code actionOnDepthFail = 5, Code actionOnDepthPassStencilFail = 5);
    void setStencilReferenceValue(int32_t referenceValue, int32_t readMask = 255, int32_t writeMask = 255);
    void setTextureAt(int32_t sampler, const rt::Ref<textures::TextureBase>& texture);

    // ---- Flush
    void flushGL_();
    void flushGLProgram_();
    void flushGLFramebuffer_();
    void flushGLViewport_();
    void flushGLBlend_();
    void flushGLColor_();
    void flushGLCulling_();
    void flushGLDepth_();
    void flushGLScissor_();
    void flushGLStencil_();
    void flushGLTextures_();
    static int32_t getGLBlend_(Code factor);
    static int32_t getGLCompareMode_(Code mode);
    static int32_t getGLStencilAction_(Code action);
    static int32_t getGLTriangleFace_(Code face);

    // ---- Clearing, drawing, presenting, render targets
    void clear(double red = 0, double green = 0, double blue = 0, double alpha = 1, double depth = 1,
               uint32_t stencil = 0, uint32_t mask = 7);
    void drawTriangles(const rt::Ref<IndexBuffer3D>& indexBuffer, int32_t firstIndex = 0, int32_t numTriangles = -1);
    void drawTriangles_(int32_t firstIndex, int32_t count);
    void present();
    void setRenderToBackBuffer();
    void setRenderToTexture(const rt::Ref<textures::TextureBase>& texture, bool enableDepthAndStencil = false,
                            int32_t antiAlias = 0, int32_t surfaceSelector = 0);
    void setProgramConstantsFromByteArray(Code programType, int32_t firstRegister, int32_t numRegisters,
                                          const utils::ByteArray::Ref& data, uint32_t byteArrayOffset);
    void setProgramConstantsFromMatrix(Code programType, int32_t firstRegister, const geom::Matrix3D* matrix,
                                       bool transposedMatrix = false);
    void setProgramConstantsFromVector(Code programType, int32_t firstRegister, const Vector<double>& data,
                                       int32_t numRegisters = -1);
    void setVertexBufferAt(int32_t index, const rt::Ref<VertexBuffer3D>& buffer, int32_t bufferOffset = 0,
                           Code format = 4);
    // Copies back-buffer pixels in the source rectangle (all by default) into the bitmap at the point.
    void drawToBitmapData(display::BitmapData* destination, const geom::Rectangle* srcRect = nullptr,
                          const geom::Point* destPoint = nullptr);
    // The same into a platform image.
    void drawToImage_(plat::graphics::Image* destination, const geom::Rectangle* srcRect = nullptr,
                      const geom::Point* destPoint = nullptr);

    // ---- Stage3D layers
    // Draws the layer's front texture over this context's target.
    void renderStage3D_(display::Stage3D* stage3D);

    bool isStageContext_() const;

    static void registerClass();

private:
    void implicitClear();
    void guardVertexArrays();
    void setupLayerBackBuffer(int32_t width, int32_t height, int32_t antiAlias, bool enableDepthAndStencil,
                              bool wantsBestResolution);
    void presentLayer();
    void readLayerBackBuffer(plat::graphics::Image* destination, const geom::Rectangle& source, double x, double y);
    void writeConstants(Code programType, int32_t firstRegister, int32_t numRegisters, const float* values,
                        int32_t available);
    double windowScale() const;
    int32_t windowHeight() const;
};

}  // namespace kite::display3D
