/*
 * Walks the recorded commands in order, for code that loops over the buffer's types() and calls
 * the read method matching each kind, or skip() for a kind it does not want. A read goes through
 * move(), which steps the positions by the counts of prev, then stores the new kind and hands the
 * reader to the view. Views and generic accessors share those positions, so a command left out or
 * read as another kind can shift all later values; the kind is not checked against the buffer.
 */
#pragma once
// Reads a command buffer back, command by command. The buffer stores no offsets, so the reader keeps a
// running position in each value array and, at every read, moves it past the values of the command
// read before. A read returns a view of the command: a thin handle on the reader whose properties read
// at the reader's positions, valid until the next read; nothing is allocated per command.
#include <cstdint>

#include "kite/display/_internal/DrawCommandBuffer.h"

namespace kite::display::_internal {

class DrawCommandReader;

namespace view {

// Views are aggregates filled by braces. Because they hold a reference, an old view shows the
// values at the reader's new positions after another read, and the reader must outlive its views.
struct Base {
    const DrawCommandReader& r;
};
struct BitmapFill : Base {
    rt::Ref<BitmapData> get_bitmap() const;
    MatrixRef get_matrix() const;
    bool get_repeat() const;
    bool get_smooth() const;
};
struct Fill : Base {
    int32_t get_color() const;
    double get_alpha() const;
};
struct GradientFill : Base {
    std::optional<int32_t> get_type() const;
    IntArrayRef get_colors() const;
    FloatArrayRef get_alphas() const;
    IntArrayRef get_ratios() const;
    MatrixRef get_matrix() const;
    std::optional<int32_t> get_spreadMethod() const;
    std::optional<int32_t> get_interpolationMethod() const;
    double get_focalPointRatio() const;
};
struct ShaderFill : Base {
    rt::Ref<ShaderBuffer> get_shaderBuffer() const;
};
struct CubicCurveTo : Base {
    double get_controlX1() const;
    double get_controlY1() const;
    double get_controlX2() const;
    double get_controlY2() const;
    double get_anchorX() const;
    double get_anchorY() const;
};
struct CurveTo : Base {
    double get_controlX() const;
    double get_controlY() const;
    double get_anchorX() const;
    double get_anchorY() const;
};
struct Circle : Base {
    double get_x() const;
    double get_y() const;
    double get_radius() const;
};
struct Rect : Base {  // rectangles and ellipses
    double get_x() const;
    double get_y() const;
    double get_width() const;
    double get_height() const;
};
// The inherited getters use doubles 0 to 3 and the ellipse width is double 4. The ellipse height
// is an object slot, so that null stays distinct from 0.
struct RoundRect : Rect {
    double get_ellipseWidth() const;
    std::optional<double> get_ellipseHeight() const;
};
struct Quads : Base {
    FloatVectorRef get_rects() const;
    IntVectorRef get_indices() const;
    FloatVectorRef get_transforms() const;
};
struct Triangles : Base {
    FloatVectorRef get_vertices() const;
    IntVectorRef get_indices() const;
    FloatVectorRef get_uvtData() const;
    std::optional<int32_t> get_culling() const;
};
struct LineStyle : Base {
    std::optional<double> get_thickness() const;
    int32_t get_color() const;
    double get_alpha() const;
    bool get_pixelHinting() const;
    std::optional<int32_t> get_scaleMode() const;
    std::optional<int32_t> get_caps() const;
    std::optional<int32_t> get_joints() const;
    double get_miterLimit() const;
};
struct Point : Base {  // lineTo and moveTo
    double get_x() const;
    double get_y() const;
};
struct BlendMode : Base {
    std::optional<int32_t> get_blendMode() const;
};
struct OverrideMatrix : Base {
    MatrixRef get_matrix() const;
};
// For commands without values; it still carries the reader, which is what a view becomes by name.
struct None : Base {};

}  // namespace view

using BeginBitmapFillView = view::BitmapFill;
using LineBitmapStyleView = view::BitmapFill;
using BeginFillView = view::Fill;
using BeginGradientFillView = view::GradientFill;
using LineGradientStyleView = view::GradientFill;
using BeginShaderFillView = view::ShaderFill;
using CubicCurveToView = view::CubicCurveTo;
using CurveToView = view::CurveTo;
using DrawCircleView = view::Circle;
using DrawEllipseView = view::Rect;
using DrawRectView = view::Rect;
using DrawRoundRectView = view::RoundRect;
using DrawQuadsView = view::Quads;
using DrawTrianglesView = view::Triangles;
using LineStyleView = view::LineStyle;
using LineToView = view::Point;
using MoveToView = view::Point;
using OverrideBlendModeView = view::BlendMode;
using OverrideMatrixView = view::OverrideMatrix;
using EndFillView = view::None;
using WindingEvenOddView = view::None;
using WindingNonZeroView = view::None;

class DrawCommandReader {
public:
    explicit DrawCommandReader(const DrawCommandBuffer& buffer) : buffer(&buffer) {}

    // Not owned: the buffer must outlive the reader. The arrays are fetched through it at each
    // access, so the reader follows a buffer that swaps shared arrays for its own on a write.
    const DrawCommandBuffer* buffer;
    int32_t bPos = 0;
    int32_t iiPos = 0;
    int32_t iPos = 0;
    int32_t ffPos = 0;
    int32_t fPos = 0;
    int32_t oPos = 0;
    // The kind of the command the positions now stand on, whose values the next read passes over.
    // UNKNOWN moves nothing, so the first read of a new reader starts at 0 in every array.
    DrawCommandType prev = DrawCommandType::UNKNOWN;
    int32_t tsPos = 0;

    // The element at position + index of an array, or the array's default past its end.
    bool bool_(int32_t index) const;
    int32_t int_(int32_t index) const;
    // Keeps the same bounds rule as the accessors in the .cpp, with a 64-bit sum, but is inline
    // because the point views call it for every segment.
    double float_(int32_t index) const {
        const std::vector<double>& f = buffer->f();
        int64_t k = static_cast<int64_t>(fPos) + index;
        return k >= 0 && static_cast<uint64_t>(k) < f.size() ? f[static_cast<size_t>(k)] : 0.0;
    }
    FloatArrayRef fArr(int32_t index) const;
    IntArrayRef iArr(int32_t index) const;
    const DrawValue& obj(int32_t index) const;

    // Moves the positions past the values of the command read last. Inline, so that a loop over the
    // commands keeps the positions in registers.
    void advance() {
        using T = DrawCommandType;
        // Each count must equal what the writer of that kind pushes: moveTo pushes two doubles, so
        // MOVE_TO adds 2 to fPos. For MOVE_TO, LINE_TO, DRAW_RECT the reads find fPos at 0, 2 and
        // 4, and the rectangle's height is f[7]. With no default case, a compiler can warn about a
        // kind that has no count.
        switch (prev) {
            case T::BEGIN_BITMAP_FILL:
            case T::LINE_BITMAP_STYLE: oPos += 2, bPos += 2; break;
            case T::BEGIN_FILL: iPos += 1, fPos += 1; break;
            case T::BEGIN_GRADIENT_FILL:
            // Objects are type, matrix, spread method and interpolation method; int arrays are
            // colors and ratios; then come one array of alphas and the focal point ratio.
            case T::LINE_GRADIENT_STYLE: oPos += 4, iiPos += 2, ffPos += 1, fPos += 1; break;
            case T::BEGIN_SHADER_FILL:
            case T::OVERRIDE_BLEND_MODE:
            case T::OVERRIDE_MATRIX: oPos += 1; break;
            case T::CUBIC_CURVE_TO: fPos += 6; break;
            case T::CURVE_TO:
            case T::DRAW_ELLIPSE:
            case T::DRAW_RECT: fPos += 4; break;
            case T::DRAW_CIRCLE: fPos += 3; break;
            case T::DRAW_QUADS: oPos += 3; break;
            case T::DRAW_ROUND_RECT: fPos += 5, oPos += 1; break;
            case T::DRAW_TRIANGLES: oPos += 4; break;
            // Four nullable values (thickness, scale mode, caps, joints), the color, alpha with
            // miter limit, and the pixel hinting flag.
            case T::LINE_STYLE: oPos += 4, iPos += 1, fPos += 2, bPos += 1; break;
            case T::LINE_TO:
            case T::MOVE_TO: fPos += 2; break;
            case T::DRAW_TILES:
            case T::END_FILL:
            case T::WINDING_EVEN_ODD:
            case T::WINDING_NON_ZERO:
            case T::UNKNOWN: break;
        }
    }
    // A read without a view. The positions come to stand on the skipped command, not after it, so
    // the generic accessors can still read its values.
    void skip(DrawCommandType type) {
        advance();
        prev = type;
    }
    void reset() { bPos = iiPos = iPos = ffPos = fPos = oPos = tsPos = 0; }
    // Leaves buffer null, and the accessors dereference it, so none may be called until a buffer
    // is set again.
    void destroy() {
        buffer = nullptr;
        reset();
    }

    BeginBitmapFillView readBeginBitmapFill() { return {move(DrawCommandType::BEGIN_BITMAP_FILL)}; }
    BeginFillView readBeginFill() { return {move(DrawCommandType::BEGIN_FILL)}; }
    BeginGradientFillView readBeginGradientFill() { return {move(DrawCommandType::BEGIN_GRADIENT_FILL)}; }
    BeginShaderFillView readBeginShaderFill() { return {move(DrawCommandType::BEGIN_SHADER_FILL)}; }
    CubicCurveToView readCubicCurveTo() { return {move(DrawCommandType::CUBIC_CURVE_TO)}; }
    CurveToView readCurveTo() { return {move(DrawCommandType::CURVE_TO)}; }
    DrawCircleView readDrawCircle() { return {move(DrawCommandType::DRAW_CIRCLE)}; }
    DrawEllipseView readDrawEllipse() { return {move(DrawCommandType::DRAW_ELLIPSE)}; }
    DrawQuadsView readDrawQuads() { return {move(DrawCommandType::DRAW_QUADS)}; }
    DrawRectView readDrawRect() { return {move(DrawCommandType::DRAW_RECT)}; }
    // Has one more brace pair than the others, because RoundRect reaches Base through Rect.
    DrawRoundRectView readDrawRoundRect() { return {{move(DrawCommandType::DRAW_ROUND_RECT)}}; }
    DrawTrianglesView readDrawTriangles() { return {move(DrawCommandType::DRAW_TRIANGLES)}; }
    EndFillView readEndFill() { return {move(DrawCommandType::END_FILL)}; }
    LineBitmapStyleView readLineBitmapStyle() { return {move(DrawCommandType::LINE_BITMAP_STYLE)}; }
    LineGradientStyleView readLineGradientStyle() { return {move(DrawCommandType::LINE_GRADIENT_STYLE)}; }
    LineStyleView readLineStyle() { return {move(DrawCommandType::LINE_STYLE)}; }
    LineToView readLineTo() { return {move(DrawCommandType::LINE_TO)}; }
    MoveToView readMoveTo() { return {move(DrawCommandType::MOVE_TO)}; }
    OverrideBlendModeView readOverrideBlendMode() { return {move(DrawCommandType::OVERRIDE_BLEND_MODE)}; }
    OverrideMatrixView readOverrideMatrix() { return {move(DrawCommandType::OVERRIDE_MATRIX)}; }
    WindingEvenOddView readWindingEvenOdd() { return {move(DrawCommandType::WINDING_EVEN_ODD)}; }
    WindingNonZeroView readWindingNonZero() { return {move(DrawCommandType::WINDING_NON_ZERO)}; }

private:
    // advance() must run while prev still names the old command; with prev set first, the
    // positions would skip the values about to be read.
    const DrawCommandReader& move(DrawCommandType type) {
        advance();
        prev = type;
        return *this;
    }
};

// The point views are read for every segment of an outline: inline.
inline double view::Point::get_x() const { return r.float_(0); }
// Defined after the class because float_ needs the complete reader, while Base sees only its
// forward declaration.
inline double view::Point::get_y() const { return r.float_(1); }

}  // namespace kite::display::_internal
