#pragma once
// The software rasteriser of vector drawings. `render` replays a Graphics' command list into the
// graphics' own cached bitmap through a cairo context kept beside it; `hitTest` replays it without
// painting and asks cairo whether a point is in a fill or on a stroke; `renderMask` adds the drawing's
// outlines to a renderer's current path for clipping. A replay sorts the commands into a fill list and a
// stroke list and flushes both at every new fill, every end of fill and at the end, fills first.
// The state of one pass lives in one struct; passes do not nest (asserted).
#include <cstdint>
#include <optional>

#include "kite/display/_internal/DrawCommandBuffer.h"

namespace plat::graphics::cairo {
class Cairo;
}

namespace kite::display {
class Graphics;
}

namespace kite::display::_internal {

class CairoGraphics {
public:
    static constexpr double SIN45 = 0.7071067811865476;
    static constexpr double TAN22 = 0.41421356237309503;

    // What the rasteriser takes from the renderer that draws: smoothing, the alpha and transform it
    // draws under, and how it sets a blend mode and a matrix on a cairo context.
    struct Renderer {
        bool allowSmoothing = true;
        double worldAlpha = 1;
        const geom::Matrix* worldTransform = nullptr;
        double pixelRatio = 1;

        virtual ~Renderer() = default;
        // An object's world alpha as this renderer draws it.
        virtual double getAlpha_(double alpha) const { return alpha * worldAlpha; }
        // Sets the blend mode (a blend-mode code; none is normal) on the context.
        virtual void setBlendModeCairo_(plat::graphics::cairo::Cairo& cairo, std::optional<int32_t> blendMode);
        // Makes the matrix the context's transform; false when the context cannot take it (singular or
        // not finite), which leaves the context as it was.
        virtual bool applyMatrix(const geom::Matrix& matrix, plat::graphics::cairo::Cairo& cairo);
    };

    // Brings the graphics' cached bitmap up to date when its drawing changed since the last render.
    static void render(Graphics& graphics, Renderer& renderer);
    // Whether the local point lies in a fill or on a stroke of the drawing.
    static bool hitTest(const Graphics& graphics, double x, double y);
    // Appends the outlines of the drawing's shapes, in local coordinates, to the context's current path.
    static void renderMask(const Graphics& graphics, plat::graphics::cairo::Cairo& cairo);

    // Whether the triangle turns counter-clockwise on screen (y down); a zero area is not.
    static bool isCCW(double x1, double y1, double x2, double y2, double x3, double y3) {
        return (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1) < 0;
    }
    struct NormalizedUVT {
        double max;
        FloatVectorRef uvt;
    };
    // The largest u or v, and the coordinates without their t values when skipT (else the vector itself).
    static NormalizedUVT normalizeUVT(const FloatVectorRef& uvt, bool skipT = false);

    static void registerClass();
};

}  // namespace kite::display::_internal
