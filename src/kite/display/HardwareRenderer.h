#pragma once
// What the renderer base asks of the hardware renderer: the operations a hardware cache and a hardware
// render event call on it, and the two hooks through which the hardware renderer joins in (a factory
// of cache renderers over a GPU context, and the test whether a drawing can go to the GPU directly).
// The hardware renderer implements this beside DisplayObjectRenderer and installs the hooks; until
// then no renderer is of type "opengl" and every drawing counts as compatible.
#include <cstdint>

#include "runtime/Object.h"

namespace kite::display3D {
class Context3D;
}

namespace kite::display {

class BitmapData;
class DisplayObject;
class DisplayObjectRenderer;
class Graphics;
class Shader;

class HardwareRenderer {
public:
    virtual ~HardwareRenderer() = default;

    // The renderer's GPU context.
    virtual display3D::Context3D* getContext3D_() = 0;
    // The shader that copies a raster unchanged.
    virtual Shader* getDefaultDisplayShader_() = 0;
    // Selects the object's shader and applies the pending GPU state before a render listener draws.
    virtual void prepareRenderEvent_(DisplayObject& object) = 0;
    // Re-applies the renderer's viewport to its context.
    virtual void setViewport() = 0;
    // Makes the bitmap's texture the render target, sized to the bitmap.
    virtual void setRenderTarget_(BitmapData& target) = 0;
    // Draws the source raster through the shader, full size, into the current render target.
    virtual void renderFilterPass_(BitmapData& source, Shader* shader, bool smooth, bool clear = true) = 0;
    // Takes over the other hardware renderer's current shader state.
    virtual void copyShader_(HardwareRenderer& other) = 0;
    // Switch this renderer's stencil masking and scissor clipping off and on around a nested renderer.
    virtual void suspendClipAndMask_(DisplayObjectRenderer& nested) = 0;
    virtual void resumeClipAndMask_(DisplayObjectRenderer& nested) = 0;
    // Draws the object into the current render target with the given renderer (BitmapData.__drawGL).
    virtual void drawGL_(BitmapData& target, DisplayObject& object) = 0;

    // A hardware renderer over the context, drawing into the target bitmap's texture.
    using Factory = rt::Ref<DisplayObjectRenderer> (*)(display3D::Context3D* context, BitmapData* target);
    using Compatible = bool (*)(const Graphics& graphics);
    static Factory factory_;
    static Compatible compatible_;

    // Whether the hardware renderer can draw the graphics' commands without a raster.
    static bool isCompatible_(const Graphics& graphics) { return compatible_ ? compatible_(graphics) : true; }
};

}  // namespace kite::display
