/*
 * Records vector drawing calls in a command buffer while tracking what is needed to size and place
 * the raster: padded bounds, pen position, visibility and dirty flags. Style calls come before the
 * shapes they affect, because the stroke padding they set is added to bounds measured afterwards.
 * Path and shape calls drop bad input, grow the bounds and then record a command. update_ later
 * turns the bounds and the owner's transform into a raster size and two matrices, and marks the
 * drawing dirty when that size changes. clear empties the drawing, whereas cleanup_ drops
 * rendering resources and keeps the commands.
 */
#include "kite/display/Graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/_internal/CairoGraphics.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/display/GraphicsShader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "kite/display/_internal/Context3DBuffer.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/errors/ArgumentError.h"
#include "plat/graphics/cairo/Cairo.h"
#include "plat/utils/ObjectPool.h"
#include "runtime/Thrown.h"

namespace kite::display {

using _internal::DrawCommandBuffer;
using _internal::FloatVectorRef;
using _internal::IntVectorRef;

std::optional<int32_t> Graphics::maxTextureWidth;
std::optional<int32_t> Graphics::maxTextureHeight;

namespace {

bool finite(double a) { return std::isfinite(a); }
template <class... D>
bool finite(double a, D... rest) {
    // Peels off one argument per step until the single-argument overload ends the recursion, so
    // one NaN or infinity makes the whole answer false.
    return std::isfinite(a) && finite(rest...);
}

_internal::MatrixRef boxed(const geom::Matrix* m) {
    // Copies the matrix, so a caller who changes its own afterwards does not alter the recorded
    // command. Null stays null.
    return m ? rt::make<rt::Boxed<geom::Matrix>>(*m) : _internal::MatrixRef();
}

}  // namespace

Graphics::Graphics(DisplayObject* owner)
    : commands_(rt::make<DrawCommandBuffer>()),
      shaderBufferPool_(rt::make<plat::utils::ObjectPool<ShaderBuffer>>(
          plat::utils::ObjectPool<ShaderBuffer>::Create([] { return rt::make<ShaderBuffer>(); }))),
      owner_(owner) {
    ++boundsEpoch_;
}

Graphics::~Graphics() { ++boundsEpoch_; }

// Shared by all drawings and raised when one is created, destroyed or has its bounds touched. An
// unchanged value therefore means that no drawing's bounds have moved since it was last read.
uint64_t Graphics::boundsEpoch_ = 1;

// Setting true also flags the owner and notifies its parents, but just once while the owner is
// still flagged. Setting false clears dirty_ alone: the software and hardware flags keep their
// state.
bool Graphics::set_dirty_(bool value) {
    if (value) {
        if (owner_ && !owner_->renderDirty_) {
            owner_->renderDirty_ = true;
            owner_->setParentRenderDirty_();
        }
        softwareDirty_ = true;
        hardwareDirty_ = true;
    }
    return dirty_ = value;
}

int32_t Graphics::maxRasterWidth_() { return maxTextureWidth.value_or(defaultMaxRasterSide_); }
int32_t Graphics::maxRasterHeight_() { return maxTextureHeight.value_or(defaultMaxRasterSide_); }

// ---- Bounds

void Graphics::inflateBounds_(double x, double y) {
    // A point that is not finite is never measured, so the bounds stay finite.
    if (!finite(x, y)) return;
    // Raised for any finite point, even one already inside the bounds, so the epoch may move
    // without a real change but does not miss one.
    ++boundsEpoch_;
    if (!bounds_) {
        bounds_ = geom::Rectangle(x, y, 0, 0);
        // The raster's placement depends on the bounds' origin, so transformDirty_ is set when x
        // or y moves and left alone when just the far edges grow.
        transformDirty_ = true;
        return;
    }
    geom::Rectangle& b = *bounds_;
    if (x < b.x) {
        // The width must grow before x is overwritten, since it needs the old left edge. With x 10
        // and width 5, a point at 4 gives width 11 and x 4, and the right edge stays at 15.
        b.width += b.x - x;
        b.x = x;
        transformDirty_ = true;
    }
    if (y < b.y) {
        b.height += b.y - y;
        b.y = y;
        transformDirty_ = true;
    }
    if (x > b.x + b.width) b.width = x - b.x;
    if (y > b.y + b.height) b.height = y - b.y;
}

// Measures two opposite corners of a square around the point. With a padding of 3, a line from (0,
// 0) to (10, 0) gets bounds at (-3, -3), 16 wide and 6 high.
void Graphics::padPoint(double x, double y) {
    inflateBounds_(x - strokePadding_, y - strokePadding_);
    inflateBounds_(x + strokePadding_, y + strokePadding_);
}

double Graphics::calculateBezierQuadPoint_(double t, double p1, double p2, double p3) {
    double iT = 1 - t;
    return iT * iT * p1 + 2 * iT * t * p2 + t * t * p3;
}

double Graphics::calculateBezierCubicPoint_(double t, double p1, double p2, double p3, double p4) {
    double iT = 1 - t;
    return p1 * (iT * iT * iT) + 3 * p2 * t * (iT * iT) + 3 * p3 * iT * (t * t) + p4 * (t * t * t);
}

// ---- Fills and styles

void Graphics::beginFill(int32_t color, double alpha) {
    // Bits above the low 24 are cut off, so 0xFF336699 is recorded as 0x336699. A fill with zero
    // alpha is still recorded but does not make the drawing visible.
    commands_->beginFill(color & 0xFFFFFF, alpha);
    if (alpha > 0) visible_ = true;
}

void Graphics::beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const geom::Matrix* matrix, bool repeat, bool smooth) {
    commands_->beginBitmapFill(bitmap, boxed(matrix), repeat, smooth);
    visible_ = true;
}

void Graphics::beginGradientFill(std::optional<int32_t> type, const _internal::IntArrayRef& colors,
                                 const _internal::FloatArrayRef& alphas, const _internal::IntArrayRef& ratios,
                                 const geom::Matrix* matrix, std::optional<int32_t> spreadMethod,
                                 std::optional<int32_t> interpolationMethod, double focalPointRatio) {
    // Without colours no command is recorded, so whatever fill was in force before stays in force.
    if (!colors || colors->items.empty()) return;
    size_t n = colors->items.size();
    _internal::FloatArrayRef a = alphas;
    if (!a) a = rt::make<_Vector::NativeArray<double>>(std::vector<double>(n, 1.0));
    _internal::IntArrayRef r = ratios;
    if (!r) {
        std::vector<int32_t> values(n);
        // Stop i sits at i/n of 255, rounded up: two colours get 0 and 128, four get 0, 64, 128
        // and 192.
        for (size_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(std::ceil(double(i) / double(n) * 255));
        r = rt::make<_Vector::NativeArray<int32_t>>(std::move(values));
    }
    // Each colour needs its own alpha and ratio. Lists that are too short drop the fill before
    // anything is recorded, while longer ones pass.
    if (a->items.size() < n || r->items.size() < n) return;
    commands_->beginGradientFill(type, colors, a, r, boxed(matrix), spreadMethod, interpolationMethod, focalPointRatio);
    for (double alpha : a->items) {
        if (alpha > 0) {
            visible_ = true;
            break;
        }
    }
}

void Graphics::beginShaderFill(const rt::Ref<Shader>& shader, const geom::Matrix*) {
    if (!shader) return;
    rt::Ref<ShaderBuffer> buffer = shaderBufferPool_->get();
    // The list remembers which buffers this drawing took from the pool, so that clear can give
    // them back and cleanup_ can dispose them.
    usedShaderBuffers_.push_back(buffer);
    buffer->update(dynamic_cast<GraphicsShader*>(shader.get()));
    commands_->beginShaderFill(buffer);
}

void Graphics::endFill() { commands_->endFill(); }

void Graphics::lineStyle(std::optional<double> thickness, int32_t color, double alpha, bool pixelHinting,
                         std::optional<int32_t> scaleMode, std::optional<int32_t> caps, std::optional<int32_t> joints,
                         double miterLimit) {
    // A thickness that is not finite draws no line, as none does.
    if (thickness && !std::isfinite(*thickness)) thickness.reset();
    if (thickness) {
        // Joint code 1 reserves the full thickness on each side, other joints half of it. A
        // thickness of 5 thus pads by 5 or, from 2.5 rounded up, by 3. The padding does not shrink
        // until clear, and a later thinner line keeps the wider margin.
        double wanted = joints == 1 ? *thickness : *thickness * 0.5;
        if (wanted > strokePadding_) strokePadding_ = std::ceil(wanted);
    }
    commands_->lineStyle(thickness, color, alpha, pixelHinting, scaleMode, caps, joints, miterLimit);
    if (thickness) visible_ = true;
}

void Graphics::lineBitmapStyle(const rt::Ref<BitmapData>& bitmap, const geom::Matrix* matrix, bool repeat, bool smooth) {
    commands_->lineBitmapStyle(bitmap, boxed(matrix), repeat, smooth);
}

void Graphics::lineGradientStyle(std::optional<int32_t> type, const _internal::IntArrayRef& colors,
                                 const _internal::FloatArrayRef& alphas, const _internal::IntArrayRef& ratios,
                                 const geom::Matrix* matrix, std::optional<int32_t> spreadMethod,
                                 std::optional<int32_t> interpolationMethod, double focalPointRatio) {
    commands_->lineGradientStyle(type, colors, alphas, ratios, boxed(matrix), spreadMethod, interpolationMethod,
                                 focalPointRatio);
}

void Graphics::overrideBlendMode(std::optional<int32_t> blendMode) { commands_->overrideBlendMode(blendMode); }

// ---- Paths

void Graphics::moveTo(double x, double y) {
    if (!finite(x, y)) return;
    // Moving the pen paints nothing, so the bounds stay as they are. The next line or curve
    // measures this point as its start.
    positionX_ = x;
    positionY_ = y;
    commands_->moveTo(x, y);
}

void Graphics::lineTo(double x, double y) {
    if (!finite(x, y)) return;
    // The start is measured here because moveTo did not do it, and before the pen moves on, since
    // the old position is then lost.
    padPoint(positionX_, positionY_);
    positionX_ = x;
    positionY_ = y;
    padPoint(x, y);
    commands_->lineTo(x, y);
    markDirty();
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    if (!finite(controlX, controlY, anchorX, anchorY)) return;
    padPoint(positionX_, positionY_);
    // On each axis the curve's extreme is the anchor when the control lies strictly between pen and
    // anchor (the curve is monotonic there), else the polynomial's turning point.
    auto extreme = [](double p, double c, double a) {
        if ((p < c && c < a) || (a < c && c < p)) return a;
        // The turning point lies where the derivative is zero, at t = (p - c) / (p - 2c + a). With
        // pen 0, control 10 and anchor 0, t is 0.5 and the curve reaches 5, not the control's 10.
        double e = calculateBezierQuadPoint_((p - c) / (p - 2 * c + a), p, c, a);
        return std::isfinite(e) ? e : a;  // pen, control and anchor all equal: a point
    };
    // The two extremes may belong to different moments of the curve, so this need not be a point
    // on it. The bounds treat each axis by itself, so the box still comes out right.
    padPoint(extreme(positionX_, controlX, anchorX), extreme(positionY_, controlY, anchorY));
    positionX_ = anchorX;
    positionY_ = anchorY;
    padPoint(anchorX, anchorY);
    commands_->curveTo(controlX, controlY, anchorX, anchorY);
    markDirty();
}

void Graphics::cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2, double anchorX,
                            double anchorY) {
    if (!finite(controlX1, controlY1, controlX2, controlY2, anchorX, anchorY)) return;
    padPoint(positionX_, positionY_);
    // The turning points are the roots of the derivative w·t² + u·t + v inside (0, 1); with w = 0 the
    // derivative is linear and its one root is −v/u.
    auto extremes = [](double p, double c1, double c2, double a, double& e1, double& e2) {
        // Starting from the anchor means that an axis without a turning point adds nothing new to
        // the bounds.
        e1 = e2 = a;
        // With both controls strictly between pen and anchor the curve cannot leave that span on
        // this axis, so the two ends are enough.
        if (((p < c1 && c1 < a) || (a < c1 && c1 < p)) && ((p < c2 && c2 < a) || (a < c2 && c2 < p))) return;
        double u = 2 * p - 4 * c1 + 2 * c2, v = c1 - p, w = 3 * c1 - 3 * c2 + a - p;
        double t1, t2;
        if (w == 0) {
            // With pen 0, both controls 10 and anchor 0, w is 0, u is -20 and v is 10, so t is 0.5
            // and the extreme is 7.5. If u is 0 too, the NaN fails the range tests below and the
            // anchor stands.
            t1 = t2 = u != 0 ? -v / u : std::numeric_limits<double>::quiet_NaN();
        } else {
            // A negative discriminant means no real root. The square root is then NaN, both range
            // tests fail and the anchor is kept.
            double s = std::sqrt(u * u - 4 * v * w);
            t1 = (s - u) / (2 * w);
            t2 = (-u - s) / (2 * w);
        }
        if (0 < t1 && t1 < 1) e1 = calculateBezierCubicPoint_(t1, p, c1, c2, a);
        if (0 < t2 && t2 < 1) e2 = calculateBezierCubicPoint_(t2, p, c1, c2, a);
    };
    double x1, x2, y1, y2;
    extremes(positionX_, controlX1, controlX2, anchorX, x1, x2);
    extremes(positionY_, controlY1, controlY2, anchorY, y1, y2);
    padPoint(x1, y1);
    padPoint(x2, y2);
    positionX_ = anchorX;
    positionY_ = anchorY;
    padPoint(anchorX, anchorY);
    commands_->cubicCurveTo(controlX1, controlY1, controlX2, controlY2, anchorX, anchorY);
    markDirty();
}

// ---- Shapes

void Graphics::drawCircle(double x, double y, double radius) {
    if (!finite(x, y, radius) || radius <= 0) return;
    double p = strokePadding_;
    // A circle at (50, 50) with radius 10 and padding 3 spans 37 to 63 on both axes. The pen is
    // left where it was.
    inflateBounds_(x - radius - p, y - radius - p);
    inflateBounds_(x + radius + p, y + radius + p);
    commands_->drawCircle(x, y, radius);
    markDirty();
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    if (!finite(x, y, width, height) || width <= 0 || height <= 0) return;
    double p = strokePadding_;
    // Here x and y are the top left corner of the ellipse's box, not its centre.
    inflateBounds_(x - p, y - p);
    inflateBounds_(x + width + p, y + height + p);
    commands_->drawEllipse(x, y, width, height);
    markDirty();
}

void Graphics::drawRect(double x, double y, double width, double height) {
    // One side may be zero, since a stroke can still show such a rectangle as a line. With both
    // zero nothing is recorded.
    if (!finite(x, y, width, height) || (width == 0 && height == 0)) return;
    // The padding points away from the rectangle whichever way its sides run.
    double sx = width < 0 ? -1 : 1, sy = height < 0 ? -1 : 1, p = strokePadding_;
    // With x 10, width -4 and padding 1, the two corners give 11 and 5, so the bounds run from 5
    // to 11.
    inflateBounds_(x - sx * p, y - sy * p);
    inflateBounds_(x + width + sx * p, y + height + sy * p);
    commands_->drawRect(x, y, width, height);
    markDirty();
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             std::optional<double> ellipseHeight) {
    if (!finite(x, y, width, height, ellipseWidth) || (ellipseHeight && !std::isfinite(*ellipseHeight))) return;
    if (width == 0 && height == 0) return;
    double sx = width < 0 ? -1 : 1, sy = height < 0 ? -1 : 1, p = strokePadding_;
    inflateBounds_(x - sx * p, y - sy * p);
    inflateBounds_(x + width + sx * p, y + height + sy * p);
    commands_->drawRoundRect(x, y, width, height, ellipseWidth, ellipseHeight);
    markDirty();
}

void Graphics::drawRoundRectComplex(double x, double y, double width, double height, double topLeftRadius,
                                    double topRightRadius, double bottomLeftRadius, double bottomRightRadius) {
    if (!finite(x, y, width, height, topLeftRadius, topRightRadius, bottomLeftRadius, bottomRightRadius)) return;
    if (width <= 0 || height <= 0) return;
    double p = strokePadding_;
    // The whole rectangle is measured up front. The moves, lines and curves below then record the
    // outline, as this shape has no command of its own.
    inflateBounds_(x - p, y - p);
    inflateBounds_(x + width + p, y + height + p);
    double xw = x + width, yh = y + height;
    // A corner's radius is at most half the smaller side, so the outline stays inside the rectangle.
    double limit = std::min(width, height) * 0.5;
    double tl = std::min(topLeftRadius, limit), tr = std::min(topRightRadius, limit);
    double bl = std::min(bottomLeftRadius, limit), br = std::min(bottomRightRadius, limit);
    // Each corner is an eighth of a circle twice over, drawn as two quadratic curves that meet at
    // 45 degrees. Scaled by the radius, k1 places that meeting point and k2 the control points: a
    // radius of 10 gives about 2.93 and 5.86 from the sides.
    const double k1 = 1 - std::sin(45 * (M_PI / 180)), k2 = 1 - std::tan(22.5 * (M_PI / 180));

    double c = br, d = c * k1, e = c * k2;
    // The outline starts on the right side above the bottom right corner and goes by the bottom,
    // left and top sides back to the start. c, d and e are set anew for each corner.
    moveTo(xw, yh - c);
    curveTo(xw, yh - e, xw - d, yh - d);
    curveTo(xw - e, yh, xw - c, yh);
    c = bl, d = c * k1, e = c * k2;
    lineTo(x + c, yh);
    curveTo(x + e, yh, x + d, yh - d);
    curveTo(x, yh - e, x, yh - c);
    c = tl, d = c * k1, e = c * k2;
    lineTo(x, y + c);
    curveTo(x, y + e, x + d, y + d);
    curveTo(x + e, y, x + c, y);
    c = tr, d = c * k1, e = c * k2;
    lineTo(xw - c, y);
    curveTo(xw - e, y, xw - d, y + d);
    curveTo(xw, y + e, xw, y + c);
    // By now c holds the top right radius, so the way back to the starting point has to name br.
    lineTo(xw, yh - br);
    markDirty();
}

void Graphics::drawPath(const IntVectorRef& commands, const FloatVectorRef& data, std::optional<int32_t> winding) {
    if (!commands || !data) return;
    // Recorded ahead of the path's own commands, so that the winding rule is in the buffer before
    // the outline it applies to.
    if (winding == 1) commands_->windingNonZero();
    const int32_t count = commands->get_length();
    int64_t i = 0;
    // Values past the end of the data read as 0.
    auto at = [&](int64_t k) { return k < data->get_length() ? data->get(static_cast<int32_t>(k)) : 0.0; };
    for (int32_t n = 0; n < count; ++n) {
        switch (commands->get(n)) {
            // The index advances even when moveTo rejects its point, so one bad coordinate does
            // not shift the values of the commands after it.
            case 1: moveTo(at(i), at(i + 1)), i += 2; break;
            case 2: lineTo(at(i), at(i + 1)), i += 2; break;
            case 3: curveTo(at(i), at(i + 1), at(i + 2), at(i + 3)), i += 4; break;
            // Codes 4 and 5 take four values but use the last two, skipping the first pair.
            // Unknown codes take none.
            case 4: moveTo(at(i + 2), at(i + 3)), i += 4; break;
            case 5: lineTo(at(i + 2), at(i + 3)), i += 4; break;
            case 6: cubicCurveTo(at(i), at(i + 1), at(i + 2), at(i + 3), at(i + 4), at(i + 5)), i += 6; break;
            default: break;
        }
    }
}

void Graphics::drawQuads(const FloatVectorRef& rects, const IntVectorRef& indices, const FloatVectorRef& transforms) {
    if (!rects) return;
    const int64_t n = indices ? indices->get_length() : rects->get_length() / 4;
    if (n == 0) return;
    const int64_t L = transforms ? transforms->get_length() : 0;
    // The number of transform values decides their layout, and the largest is tried first because
    // a long list would pass the smaller tests too. For 3 quads, 18 or more values mean 6 each, 12
    // to 17 mean 4, 6 to 11 mean 2, and fewer mean no transform.
    const int stride = L >= 6 * n ? 6 : L >= 4 * n ? 4 : L >= 2 * n ? 2 : 0;
    auto value = [](const FloatVectorRef& v, int64_t k) {
        return k >= 0 && k < v->get_length() ? v->get(static_cast<int32_t>(k)) : 0.0;
    };
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    geom::Rectangle tile;
    geom::Matrix m;
    for (int64_t k = 0; k < n; ++k) {
        // An index picks the rectangle, while the transform below follows the quad's place k in
        // the drawing order. The 64-bit product keeps a large index from overflowing.
        int64_t r = (indices ? int64_t(indices->get(static_cast<int32_t>(k))) : k) * 4;
        if (r < 0) continue;
        double w = value(rects, r + 2), h = value(rects, r + 3);
        // Written as a negation so that NaN is skipped as well. A rectangle past the end of the
        // list reads as zero size and is skipped here too.
        if (!(w > 0 && h > 0)) continue;
        m.identity();
        const int64_t t = k * stride;
        if (stride == 6) m.setTo(value(transforms, t), value(transforms, t + 1), value(transforms, t + 2),
                                 value(transforms, t + 3), value(transforms, t + 4), value(transforms, t + 5));
        else if (stride == 4) m.setTo(value(transforms, t), value(transforms, t + 1), value(transforms, t + 2),
                                      value(transforms, t + 3), 0, 0);
        else if (stride == 2) m.setTo(1, 0, 0, 1, value(transforms, t), value(transforms, t + 1));
        // Just the size of the rectangle counts for the bounds: each quad starts at its own origin
        // and is placed by its matrix.
        geom::Rectangle(0, 0, w, h).transform_(tile, m);
        // Only finite extents are measured.
        if (!finite(tile.x, tile.y, tile.width, tile.height)) continue;
        minX = std::min(minX, tile.x), minY = std::min(minY, tile.y);
        maxX = std::max(maxX, tile.x + tile.width), maxY = std::max(maxY, tile.y + tile.height);
    }
    // If no quad could be measured, the limits are still infinite and inflateBounds_ ignores both
    // points. No stroke padding is added.
    inflateBounds_(minX, minY);
    inflateBounds_(maxX, maxY);
    commands_->drawQuads(rects, indices, transforms);
    markDirty();
    visible_ = true;
}

void Graphics::drawTriangles(const FloatVectorRef& vertices, const IntVectorRef& indices, const FloatVectorRef& uvtData,
                             std::optional<int32_t> culling) {
    if (!vertices || vertices->get_length() == 0) return;
    const int32_t n = vertices->get_length() / 2;
    IntVectorRef list = indices;
    if (!list) {
        // Without indices the vertices are taken in order, three to a triangle. Eight values make
        // 4 vertices and throw, before the bounds or the commands have changed.
        if (n % 3 != 0)
            throw rt::Thrown(rt::Dynamic(rt::make<errors::ArgumentError>("Not enough vertices to close a triangle.")));
        list = rt::make<_Vector::IntVector>();
        for (int32_t k = 0; k < n; ++k) list->push(k);
    }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // All finite vertices are measured, including those that no index refers to, so the bounds can
    // be larger than what is painted.
    for (int32_t k = 0; k < n; ++k) {
        double x = vertices->get(2 * k), y = vertices->get(2 * k + 1);
        if (!finite(x, y)) continue;
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    inflateBounds_(minX, minY);
    inflateBounds_(maxX, maxY);
    commands_->drawTriangles(vertices, list, uvtData, culling);
    markDirty();
    visible_ = true;
}

// ---- State

void Graphics::clear() {
    commands_->clear();
    // A shader buffer goes back to the pool only when this drawing was its last holder: a copy's
    // commands may still name it, and the pool would hand it out again and overwrite it.
    for (rt::Ref<ShaderBuffer>& buffer : usedShaderBuffers_) {
        // Moving the reference out empties the list's slot. If it were copied, the list would
        // count as a third holder and the test below would not match.
        rt::Ref<ShaderBuffer> b = std::move(buffer);
        // Held here, by the pool and by nobody else.
        if (b->refCount_() == 2) shaderBufferPool_->release(b);
        else shaderBufferPool_->remove(b);
    }
    usedShaderBuffers_.clear();
    strokePadding_ = 0;
    if (bounds_) {
        // An empty drawing has no bounds, so clearing it again asks for no redraw.
        set_dirty_(true);
        bounds_.reset();
        ++boundsEpoch_;
        transformDirty_ = true;
    }
    visible_ = false;
    positionX_ = positionY_ = 0;
}

void Graphics::copyFrom(const Graphics& source) {
    bounds_ = source.bounds_;
    ++boundsEpoch_;
    // The commands are copied, so drawing on one object afterwards does not add to the other. The
    // source's list of used shader buffers is not taken over, which leaves their return to the
    // pool to the source.
    commands_ = source.commands_->copy();
    set_dirty_(true);
    strokePadding_ = source.strokePadding_;
    positionX_ = source.positionX_;
    positionY_ = source.positionY_;
    transformDirty_ = true;
    visible_ = source.visible_;
}

void Graphics::cleanup_() {
    // The GL buffers of the shader fills' values go with the drawing.
    for (auto& buffer : usedShaderBuffers_) buffer->dispose();
    // So do the hardware renderer's vertex buffers; the next GPU draw rebuilds them.
    if (auto quads = rt::cast<_internal::Context3DBuffer>(quadBuffer_)) quads->dispose();
    for (rt::Ref<rt::Object>* slot : {&vertexBuffer_, &vertexBufferUVT_})
        if (auto buffer = rt::cast<display3D::VertexBuffer3D>(*slot)) buffer->dispose();
    quadBuffer_ = vertexBuffer_ = vertexBufferUVT_ = nullptr;
    vertexBufferCount_ = vertexBufferCountUVT_ = 0;
    // Bounds and commands survive, so a drawing with content is marked dirty to have its dropped
    // raster made again.
    if (bounds_) {
        set_dirty_(true);
        transformDirty_ = true;
    }
    bitmap_ = nullptr;
    cairo_ = nullptr;
}

void Graphics::getBounds_(geom::Rectangle& rect, const geom::Matrix& matrix) const {
    // An empty drawing leaves rect untouched, so that it does not pull the caller's total towards
    // the origin.
    if (!bounds_) return;
    geom::Rectangle r;
    bounds_->transform_(r, matrix);
    rect.expand_(r.x, r.y, r.width, r.height);
}

bool Graphics::hitTest_(double x, double y, bool shapeFlag, const geom::Matrix& matrix) const {
    if (!bounds_) return false;
    // The point is taken back into the drawing's own coordinates, where the bounds and commands
    // live. The cheap box test then spares most misses the test against the shape.
    double px = matrix.transformInverseX_(x, y), py = matrix.transformInverseY_(x, y);
    if (!inBounds_(*bounds_, px, py)) return false;
    if (!shapeFlag) return true;
    return _internal::CairoGraphics::hitTest(*this, px, py);
}

void Graphics::update_(const geom::Matrix* displayMatrix, double pixelRatio) {
    if (!bounds_ || !(bounds_->width > 0) || !(bounds_->height > 0) || !owner_) return;
    const geom::Matrix& P = owner_->renderTransform_;
    double scaleX, scaleY;
    if (owner_->worldScale9Grid_) {
        scaleX = scaleY = pixelRatio;
    } else {
        // The scale on an axis is the length of its transformed unit vector, so rotation does not
        // change it: a = 3 and b = 4 give 5.
        scaleX = P.b == 0 ? std::fabs(P.a) : std::sqrt(P.a * P.a + P.b * P.b);
        scaleY = P.c == 0 ? std::fabs(P.d) : std::sqrt(P.c * P.c + P.d * P.d);
        if (displayMatrix) {
            const geom::Matrix& D = *displayMatrix;
            scaleX *= D.b == 0 ? std::fabs(D.a) : std::sqrt(D.a * D.a + D.b * D.b);
            scaleY *= D.c == 0 ? std::fabs(D.d) : std::sqrt(D.c * D.c + D.d * D.d);
        }
    }
    double width = bounds_->width * scaleX, height = bounds_->height * scaleY;
    if (!(width >= 1) || !(height >= 1)) {
        // An extent below one pixel gets no raster. The drawing becomes dirty just on the change
        // from some size to none, not on later calls that find it still too small.
        if (width_ > 0 || height_ > 0) set_dirty_(true);
        width_ = height_ = 0;
        return;
    }
    // The raster is one pixel wider than the extent, so the extent stays below the cap.
    width = std::min(width, double(maxRasterWidth_() - 1));
    height = std::min(height, double(maxRasterHeight_() - 1));

    if (owner_->worldScale9Grid_) {
        renderTransform_.a = renderTransform_.d = pixelRatio;
    } else {
        // Taken from the capped size, so a drawing that is too large is rastered at a lower scale.
        // With bounds 100 wide, an owner scale of 2 and a cap of 101, this is 1 and the world
        // matrix below makes up the other 2.
        renderTransform_.a = width / bounds_->width;
        renderTransform_.d = height / bounds_->height;
    }
    const geom::Matrix& r = renderTransform_;
    worldTransform_.a = P.a / r.a;
    worldTransform_.b = P.b / r.a;
    worldTransform_.c = P.c / r.d;
    worldTransform_.d = P.d / r.d;
    // X and Y are where the bounds' origin lands. The world matrix takes the whole pixel and the
    // render matrix the rest: 10.3 becomes 10 and, at a world scale of 1 without rotation, 0.3.
    double X = bounds_->x * P.a + bounds_->y * P.c + P.tx, Y = bounds_->x * P.b + bounds_->y * P.d + P.ty;
    worldTransform_.tx = std::floor(X + 0.5);
    worldTransform_.ty = std::floor(Y + 0.5);
    // The inverse uses the world matrix just filled in, translation included, so these two lines
    // have to come last.
    renderTransform_.tx = worldTransform_.transformInverseX_(X, Y);
    renderTransform_.ty = worldTransform_.transformInverseY_(X, Y);

    // The extra pixel leaves room for the fractional offset: an extent of 200 makes a raster of
    // 201, and 99.5 makes 101.
    int32_t w = static_cast<int32_t>(std::ceil(width + 1)), h = static_cast<int32_t>(std::ceil(height + 1));
    if (w != width_ || h != height_) set_dirty_(true);
    width_ = w;
    height_ = h;
}

}  // namespace kite::display
