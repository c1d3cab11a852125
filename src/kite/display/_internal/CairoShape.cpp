/*
 * Paints a shape in two stages: the drawing is rasterised into a bitmap kept by its graphics, and
 * that bitmap is then painted as a cairo pattern. An adapter passes the renderer's settings, alpha
 * and matrix handling to the rasteriser. A bitmap without a scale-9 grid, or under a rotated or
 * skewed transform, is painted whole; otherwise a slicer stretches its columns and rows
 * separately. Rasterising has to come first, because it can change or drop the bitmap and the size
 * that painting relies on.
 */
#include "kite/display/_internal/CairoShape.h"

#include "kite/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "kite/display/BitmapData.h"
#include "kite/display/Graphics.h"
#include "kite/display/_internal/CairoDisplayObject.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "plat/_internal/backend/native/CairoContext.h"
#include "plat/graphics/cairo/Cairo.h"
#include "runtime/Number.h"

namespace kite::display::_internal {

namespace native = plat::_internal::backend::native;
namespace cv = native::cairo_value;
using plat::graphics::cairo::Cairo;

namespace {

// The rasteriser's view of the cairo renderer: its smoothing, alpha, transforms and blend modes.
struct GraphicsRenderer final : CairoGraphics::Renderer {
    CairoRenderer& renderer;

    explicit GraphicsRenderer(CairoRenderer& renderer) : renderer(renderer) {
        allowSmoothing = renderer.allowSmoothing_;
        worldAlpha = renderer.worldAlpha_;
        worldTransform = renderer.worldTransform_;
        pixelRatio = renderer.pixelRatio_;
    }
    double getAlpha_(double alpha) const override { return renderer.getAlpha_(alpha); }
    void setBlendModeCairo_(Cairo& cairo, std::optional<int32_t> mode) override {
        std::optional<BlendMode> value;
        if (mode && *mode >= 0 && *mode <= static_cast<int32_t>(BlendMode::SUBTRACT)) value = BlendMode(*mode);
        CairoRenderer::setBlendModeCairo_(cairo, value);
    }
    bool applyMatrix(const geom::Matrix& matrix, Cairo& cairo) override { return renderer.applyMatrix(matrix, &cairo); }
};

void paintWithAlpha(const native::CairoContextHandle& cr, double alpha) {
    if (alpha == 1) native::plat_cairo_paint(cr);
    else native::plat_cairo_paint_with_alpha(cr, alpha);
}

// NaN compares unequal to 0, so the finite test is what rejects it, along with infinities; a zero
// size would divide by zero below or give a singular matrix.
bool usable(double size) { return size != 0 && std::isfinite(size); }

// One slice of a scale-9 raster: the source rectangle of the raster stretched onto the destination.
// A slice of no size (or of a size that is not a number) is not painted.
struct Slicer {
    CairoRenderer& renderer;
    const native::CairoPatternHandle& pattern;
    const geom::Matrix& world;
    double alpha;

    void operator()(double sx, double sy, double sw, double sh, double dx, double dy, double dw, double dh) const {
        if (!usable(sw) || !usable(sh) || !usable(dw) || !usable(dh)) return;
        // Maps the slice's own box, which starts at 0,0, onto its destination: an 80 wide source
        // on a 180 wide destination gives a scale of 2.25. Only the world translation is added
        // here, since the centre's destination size already holds the world scale.
        geom::Matrix m(dw / sw, 0, 0, dh / sh, dx + world.tx, dy + world.ty);
        if (!renderer.applyMatrix(m)) return;
        // A pattern matrix maps user space to pattern space, so this offset makes the slice's 0,0
        // read the raster at sx,sy.
        CairoShape::sourceTransform = {1, 0, 0, 1, sx, sy};
        if (!native::plat_cairo_pattern_set_matrix(pattern, CairoShape::sourceTransform)) return;
        const native::CairoContextHandle& cr = renderer.cairo->native_();
        native::plat_cairo_set_source(cr, pattern);
        // The save and restore confine the clip to this slice; without them each clip would
        // intersect the one before and later slices could vanish.
        native::plat_cairo_save(cr);
        native::plat_cairo_new_path(cr);
        native::plat_cairo_rectangle(cr, 0, 0, sw, sh);
        native::plat_cairo_clip(cr);
        paintWithAlpha(cr, alpha);
        native::plat_cairo_restore(cr);
    }
};

// Needs a grid, bounds, a bitmap and a world transform without rotation or skew; render checks
// these before the call.
void paintScale9(DisplayObject& shape, Graphics& graphics, CairoRenderer& renderer, double alpha) {
    const geom::Rectangle& grid = *shape.worldScale9Grid_;
    const geom::Rectangle& bounds = *graphics.bounds_;
    const geom::Matrix& world = graphics.worldTransform_;
    const double scaleX = graphics.renderTransform_.a / graphics.bitmapScale_;
    const double scaleY = graphics.renderTransform_.d / graphics.bitmapScale_;
    const double ratio = renderer.pixelRatio_;
    auto round = [](double v) { return static_cast<double>(rt::num::roundToInt32(v)); };

    const double left = std::max(1.0, round(grid.x * scaleX));
    const double top = round(grid.y * scaleY);
    const double right = std::max(1.0, round((bounds.x + bounds.width - (grid.x + grid.width)) * scaleX));
    const double bottom = round((bounds.y + bounds.height - (grid.y + grid.height)) * scaleY);
    const double centerWidth = round(grid.width * scaleX);
    const double centerHeight = round(grid.height * scaleY);

    const double leftDest = round(left / ratio), topDest = round(top / ratio);
    const double rightDest = round(right / ratio), bottomDest = round(bottom / ratio);
    // The borders keep their size and the centre takes up all the world scaling. With scaleX 1,
    // world.a 2, a bounds width of 100 and borders of 10 each, the centre is 200 - 10 - 10 = 180
    // wide.
    const double centerDestWidth = scaleX * world.a * bounds.width - leftDest - rightDest;
    const double centerDestHeight = scaleY * world.d * bounds.height - topDest - bottomDest;

    native::CairoPatternHandle pattern = native::plat_cairo_pattern_create_for_surface(graphics.bitmap_->getSurface());
    native::plat_cairo_pattern_set_filter(pattern, cv::FILTER_NEAREST);
    const Slicer slice{renderer, pattern, world, alpha};

    // Each entry holds source start, source size, destination start and destination size. Borders
    // of 10, a source centre of 80 and a destination centre of 180 give {0, 10, 0, 10}, {10, 80,
    // 10, 180} and {90, 10, 190, 10}.
    const double columns[3][4] = {{0, left, 0, leftDest},
                                  {left, centerWidth, leftDest, centerDestWidth},
                                  {left + centerWidth, right, leftDest + centerDestWidth, rightDest}};
    const double rows[3][4] = {{0, top, 0, topDest},
                               {top, centerHeight, topDest, centerDestHeight},
                               {top + centerHeight, bottom, topDest + centerDestHeight, bottomDest}};
    if (centerWidth != 0 && centerHeight != 0) {
        for (const auto& r : rows)
            for (const auto& c : columns) slice(c[0], r[0], c[1], r[1], c[2], r[2], c[3], r[3]);
    } else if (centerWidth == 0 && centerHeight != 0) {
        // A grid whose width rounds to 0 has no centre column to stretch, so the full raster width
        // is stretched over the whole destination and only the rows are sliced.
        const double destWidth = leftDest + centerDestWidth + rightDest;
        for (const auto& r : rows) slice(0, r[0], graphics.width_, r[1], 0, r[2], destWidth, r[3]);
    } else if (centerWidth != 0 && centerHeight == 0) {
        const double destHeight = topDest + centerDestHeight + bottomDest;
        for (const auto& c : columns) slice(c[0], 0, c[1], graphics.height_, c[2], 0, c[3], destHeight);
    }
}

}  // namespace

native::CairoMatrix CairoShape::sourceTransform;

void CairoShape::renderDrawable(DisplayObject& shape, CairoRenderer& renderer) {
    CairoDisplayObject::renderCached(shape, renderer, &CairoDisplayObject::render);
}

void CairoShape::renderDrawableMask(DisplayObject& shape, CairoRenderer& renderer) {
    CairoDisplayObject::renderDrawableMask(shape, renderer);
}

void CairoShape::render(DisplayObject& shape, CairoRenderer& renderer) {
    const double alpha = renderer.getAlpha_(shape.worldAlpha_);
    // The negated test rejects a NaN alpha too.
    if (!shape.renderable_ || !(alpha > 0) || !shape.graphics_) return;
    rt::Ref<Graphics> graphics = shape.graphics_;
    GraphicsRenderer rasteriser(renderer);
    CairoGraphics::render(*graphics, rasteriser);
    if (!renderer.cairo || !graphics->visible_ || graphics->width_ < 1 || graphics->height_ < 1) return;
    if (!graphics->bitmap_ || !graphics->bounds_) return;  // the raster was dropped

    renderer.setBlendMode_(shape.worldBlendMode_);
    renderer.pushMaskObject_(shape);
    const geom::Matrix& world = graphics->worldTransform_;
    if (!shape.worldScale9Grid_ || world.b != 0 || world.c != 0) {
        geom::Matrix m;
        // Undoes the raster's resolution before the world transform: with a bitmapScale_ of 2, a
        // 200 pixel wide raster becomes 100 units wide and is then placed by world.
        m.scale(1 / graphics->bitmapScale_, 1 / graphics->bitmapScale_);
        m.concat(world);
        if (renderer.applyMatrix(m)) {
            const native::CairoContextHandle& cr = renderer.cairo->native_();
            native::CairoPatternHandle pattern =
                native::plat_cairo_pattern_create_for_surface(graphics->bitmap_->getSurface());
            native::plat_cairo_set_source(cr, pattern);
            if (alpha >= 1) native::plat_cairo_paint(cr);
            else native::plat_cairo_paint_with_alpha(cr, alpha);
        }
    } else {
        paintScale9(shape, *graphics, renderer, alpha);
    }
    // The returns above all come before the push, so push and pop stay paired even when the matrix
    // is refused.
    renderer.popMaskObject_(shape);
}

}  // namespace kite::display::_internal
