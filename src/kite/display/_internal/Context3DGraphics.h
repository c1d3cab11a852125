#pragma once
// Draws a Graphics' command list directly on the GPU when it holds only what the GPU path can draw
// (solid-filled rectangles, bitmap- or shader-filled quads and triangles), else has cairo rasterise it
// into the graphics' bitmap for the caller to draw as a textured quad. The quad and triangle vertex data
// lives in buffers owned by the Graphics, rebuilt only when its commands change.
#include <cstdint>

#include "runtime/Object.h"

namespace kite::geom {
class ColorTransform;
}
namespace kite::display3D {
class Context3D;
}

namespace kite::display {
class BitmapData;
class Graphics;
}  // namespace kite::display

namespace kite::display::_internal {

class OpenGLRenderer;

class Context3DGraphics {
public:
    // True only while renderMask runs: every GPU draw then uses the renderer's mask shader.
    static bool maskRender;
    // 1 × 1 opaque black: the texture of filled rectangles, one per context (a new context, after a loss
    // or on another window, gets its own). Without a context: the one served last.
    static rt::Ref<BitmapData> blankBitmapData(display3D::Context3D* context);
    static rt::Ref<BitmapData> blankBitmapData();
    static geom::ColorTransform& tempColorTransform();

    // Whether the GPU path can draw every command.
    static bool isCompatible(const Graphics& graphics);
    // Rebuilds and uploads the quad and triangle vertex data of the graphics.
    static void buildBuffer(Graphics& graphics, OpenGLRenderer& renderer);
    static void render(Graphics& graphics, OpenGLRenderer& renderer);
    static void renderMask(Graphics& graphics, OpenGLRenderer& renderer);
    // Grow the graphics' triangle arrays to at least `length` (perspective or not; indices: quads do nothing).
    static void resizeVertexBuffer(Graphics& graphics, bool hasUVTData, int32_t length);
    static void resizeIndexBuffer(Graphics& graphics, bool isQuad, int32_t length);

    static void registerClass();
};

}  // namespace kite::display::_internal
