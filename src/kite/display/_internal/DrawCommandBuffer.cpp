/*
 * Records drawing calls for later replay, as a list of command types beside separate arrays for
 * integers, floats, booleans, objects and number arrays. A recording method adds its type through
 * write and pushes its arguments to the arrays of their kinds; DrawCommandReader takes them back
 * by position, so the order of the pushes is the format. Buffers can share one set of arrays:
 * append and copy hand it over and set copyOnWrite, and prepareWrite gives a buffer its own set
 * before it changes anything.
 */
#include "kite/display/_internal/DrawCommandBuffer.h"

#include <cmath>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/DrawCommandReader.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

// An absent code still yields a value to push, so a command takes the same number of slots in the
// object array whatever its arguments. drawNumber and object below keep the same rule.
DrawValue drawCode(std::optional<int32_t> code) { return code ? DrawValue(DrawCode{*code}) : DrawValue(); }
DrawValue drawNumber(std::optional<double> number) { return number ? DrawValue(*number) : DrawValue(); }

std::optional<int32_t> codeOf(const DrawValue& value) {
    if (auto* c = std::get_if<DrawCode>(&value)) return c->value;
    if (auto* n = std::get_if<double>(&value)) {
        // A number passes as a code just when it is whole and in range: 3.0 gives 3, while 3.5,
        // NaN and -2147483648.0 give none. The range is tested before the cast, as converting a
        // double outside it is undefined.
        if (std::isfinite(*n) && *n == std::trunc(*n) && std::fabs(*n) <= INT32_MAX) return static_cast<int32_t>(*n);
    }
    return std::nullopt;
}

std::optional<double> numberOf(const DrawValue& value) {
    if (auto* n = std::get_if<double>(&value)) return *n;
    // A code widens to double without loss, so a slot written by drawCode can be read as a number
    // too.
    if (auto* c = std::get_if<DrawCode>(&value)) return c->value;
    return std::nullopt;
}

namespace {
DrawValue object(rt::Object* o) { return o ? DrawValue(rt::Ref<rt::Object>(o)) : DrawValue(); }
}  // namespace

// clear borrows the arrays of this instance, so a write into them without prepareWrite would show
// up in other cleared buffers.
DrawCommandBuffer& DrawCommandBuffer::empty() {
    // Made once and never written (it stays copy-on-write), so it needs no reset between runs.
    static const rt::Ref<DrawCommandBuffer> instance = rt::make<DrawCommandBuffer>();
    return *instance;
}

// New buffers start on one shared empty set and get their own at the first write. The instance in
// empty() is built here as well, so new and cleared buffers point to the same arrays.
DrawCommandBuffer::DrawCommandBuffer() {
    static const rt::Ref<Arrays> emptyArrays = rt::make<Arrays>();
    arrays_ = emptyArrays;
}

// Must run before arrays_ is changed. The lists are copied, but the bitmaps, matrices and other
// objects they refer to stay shared with the former owner. The other buffer keeps its flag, so it
// will copy as well at its next write, even if nobody shares its arrays by then.
void DrawCommandBuffer::prepareWrite() {
    if (!copyOnWrite) return;
    arrays_ = rt::make<Arrays>(*arrays_);
    copyOnWrite = false;
}

void DrawCommandBuffer::beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const MatrixRef& matrix, bool repeat,
                                        bool smooth) {
    // write records the type and returns the arrays to fill. The object slots are bitmap then
    // matrix, the booleans repeat then smooth; swapping two pushes of one kind would swap the
    // arguments on reading.
    Arrays& a = write(DrawCommandType::BEGIN_BITMAP_FILL);
    a.o.push_back(object(bitmap.get()));
    a.o.push_back(object(matrix.get()));
    a.b.push_back(repeat);
    a.b.push_back(smooth);
}

void DrawCommandBuffer::beginFill(int32_t color, double alpha) {
    Arrays& a = write(DrawCommandType::BEGIN_FILL);
    a.i.push_back(color);
    a.f.push_back(alpha);
}

namespace {
// The common layout of gradient fills and gradient lines, which differ just in the type recorded.
// Colours and ratios share the integer-array list, so their order alone tells them apart; the
// object slots are type, matrix, spread method and interpolation method.
void gradient(DrawCommandBuffer::Arrays& a, std::optional<int32_t> type, const IntArrayRef& colors,
              const FloatArrayRef& alphas, const IntArrayRef& ratios, const MatrixRef& matrix,
              std::optional<int32_t> spreadMethod, std::optional<int32_t> interpolationMethod, double focalPointRatio) {
    a.o.push_back(drawCode(type));
    a.ii.push_back(colors);
    a.ff.push_back(alphas);
    a.ii.push_back(ratios);
    a.o.push_back(object(matrix.get()));
    a.o.push_back(drawCode(spreadMethod));
    a.o.push_back(drawCode(interpolationMethod));
    a.f.push_back(focalPointRatio);
}
}  // namespace

void DrawCommandBuffer::beginGradientFill(std::optional<int32_t> type, const IntArrayRef& colors,
                                          const FloatArrayRef& alphas, const IntArrayRef& ratios,
                                          const MatrixRef& matrix, std::optional<int32_t> spreadMethod,
                                          std::optional<int32_t> interpolationMethod, double focalPointRatio) {
    gradient(write(DrawCommandType::BEGIN_GRADIENT_FILL), type, colors, alphas, ratios, matrix, spreadMethod,
             interpolationMethod, focalPointRatio);
}

void DrawCommandBuffer::beginShaderFill(const rt::Ref<ShaderBuffer>& shaderBuffer) {
    write(DrawCommandType::BEGIN_SHADER_FILL).o.push_back(object(shaderBuffer.get()));
}

void DrawCommandBuffer::cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2,
                                     double anchorX, double anchorY) {
    Arrays& a = write(DrawCommandType::CUBIC_CURVE_TO);
    // Takes six entries of the float list, where curveTo takes four; the reader must step by the
    // same amounts.
    a.f.insert(a.f.end(), {controlX1, controlY1, controlX2, controlY2, anchorX, anchorY});
}

void DrawCommandBuffer::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    Arrays& a = write(DrawCommandType::CURVE_TO);
    a.f.insert(a.f.end(), {controlX, controlY, anchorX, anchorY});
}

void DrawCommandBuffer::drawCircle(double x, double y, double radius) {
    Arrays& a = write(DrawCommandType::DRAW_CIRCLE);
    a.f.insert(a.f.end(), {x, y, radius});
}

void DrawCommandBuffer::drawEllipse(double x, double y, double width, double height) {
    Arrays& a = write(DrawCommandType::DRAW_ELLIPSE);
    a.f.insert(a.f.end(), {x, y, width, height});
}

void DrawCommandBuffer::drawQuads(const FloatVectorRef& rects, const IntVectorRef& indices,
                                  const FloatVectorRef& transforms) {
    // Uses three object slots even when indices or transforms are null, so the slots of later
    // commands do not shift.
    Arrays& a = write(DrawCommandType::DRAW_QUADS);
    a.o.push_back(object(rects.get()));
    a.o.push_back(object(indices.get()));
    a.o.push_back(object(transforms.get()));
}

void DrawCommandBuffer::drawRect(double x, double y, double width, double height) {
    Arrays& a = write(DrawCommandType::DRAW_RECT);
    a.f.insert(a.f.end(), {x, y, width, height});
}

void DrawCommandBuffer::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                                      std::optional<double> ellipseHeight) {
    Arrays& a = write(DrawCommandType::DRAW_ROUND_RECT);
    a.f.insert(a.f.end(), {x, y, width, height, ellipseWidth});
    // The height may be absent, which a plain float cannot express, so it goes to the object list
    // while the other five numbers go to the floats.
    a.o.push_back(drawNumber(ellipseHeight));
}

void DrawCommandBuffer::drawTriangles(const FloatVectorRef& vertices, const IntVectorRef& indices,
                                      const FloatVectorRef& uvtData, std::optional<int32_t> culling) {
    Arrays& a = write(DrawCommandType::DRAW_TRIANGLES);
    a.o.push_back(object(vertices.get()));
    a.o.push_back(object(indices.get()));
    a.o.push_back(object(uvtData.get()));
    // Culling is stored as a fourth object slot, because it may be absent like the vectors before
    // it.
    a.o.push_back(drawCode(culling));
}

// Without arguments the type alone is the whole command.
void DrawCommandBuffer::endFill() { write(DrawCommandType::END_FILL); }

void DrawCommandBuffer::lineBitmapStyle(const rt::Ref<BitmapData>& bitmap, const MatrixRef& matrix, bool repeat,
                                        bool smooth) {
    Arrays& a = write(DrawCommandType::LINE_BITMAP_STYLE);
    a.o.push_back(object(bitmap.get()));
    a.o.push_back(object(matrix.get()));
    a.b.push_back(repeat);
    a.b.push_back(smooth);
}

void DrawCommandBuffer::lineGradientStyle(std::optional<int32_t> type, const IntArrayRef& colors,
                                          const FloatArrayRef& alphas, const IntArrayRef& ratios,
                                          const MatrixRef& matrix, std::optional<int32_t> spreadMethod,
                                          std::optional<int32_t> interpolationMethod, double focalPointRatio) {
    gradient(write(DrawCommandType::LINE_GRADIENT_STYLE), type, colors, alphas, ratios, matrix, spreadMethod,
             interpolationMethod, focalPointRatio);
}

void DrawCommandBuffer::lineStyle(std::optional<double> thickness, int32_t color, double alpha, bool pixelHinting,
                                  std::optional<int32_t> scaleMode, std::optional<int32_t> caps,
                                  std::optional<int32_t> joints, double miterLimit) {
    Arrays& a = write(DrawCommandType::LINE_STYLE);
    // The thickness may be absent and therefore takes an object slot. One line style adds four
    // objects (thickness, scale mode, caps, joints), one integer, two floats (alpha, then miter
    // limit) and one boolean.
    a.o.push_back(drawNumber(thickness));
    a.i.push_back(color);
    a.f.push_back(alpha);
    a.b.push_back(pixelHinting);
    a.o.push_back(drawCode(scaleMode));
    a.o.push_back(drawCode(caps));
    a.o.push_back(drawCode(joints));
    a.f.push_back(miterLimit);
}

void DrawCommandBuffer::overrideBlendMode(std::optional<int32_t> blendMode) {
    write(DrawCommandType::OVERRIDE_BLEND_MODE).o.push_back(drawCode(blendMode));
}

void DrawCommandBuffer::overrideMatrix(const MatrixRef& matrix) {
    write(DrawCommandType::OVERRIDE_MATRIX).o.push_back(object(matrix.get()));
}

void DrawCommandBuffer::windingEvenOdd() { write(DrawCommandType::WINDING_EVEN_ODD); }
void DrawCommandBuffer::windingNonZero() { write(DrawCommandType::WINDING_NON_ZERO); }

// Adds the commands of other behind those of this buffer. An empty buffer takes over the arrays of
// other as they are; a filled one reads the commands one by one and records them again through its
// own methods.
void DrawCommandBuffer::append(DrawCommandBuffer& other) {
    if (arrays_->types.empty()) {
        arrays_ = other.arrays_;
        // Both sides are flagged, since either could be the next to write and would otherwise
        // change the other's drawing.
        copyOnWrite = other.copyOnWrite = true;
        return;
    }
    // A blend-mode override is carried over too, so that appending into a filled buffer keeps the same
    // drawing as appending into an empty one (which shares every command).
    DrawCommandReader r(other);
    using T = DrawCommandType;
    // Fixed before the loop, because appending a buffer to itself makes this list grow while the
    // loop runs.
    const size_t n = other.arrays_->types.size();
    for (size_t k = 0; k < n; ++k) {
        // A case must read its command in full, as the reader finds arguments by running
        // positions. For a fill, a rectangle and a circle, the fill takes integer 0 and float 0,
        // the rectangle floats 1 to 4 and the circle floats 5 to 7; one read too few would shift
        // what follows.
        switch (other.arrays_->types[k]) {
            case T::BEGIN_BITMAP_FILL: {
                auto v = r.readBeginBitmapFill();
                beginBitmapFill(v.get_bitmap(), v.get_matrix(), v.get_repeat(), v.get_smooth());
                break;
            }
            case T::BEGIN_FILL: {
                auto v = r.readBeginFill();
                beginFill(v.get_color(), v.get_alpha());
                break;
            }
            case T::BEGIN_GRADIENT_FILL: {
                auto v = r.readBeginGradientFill();
                beginGradientFill(v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(), v.get_matrix(),
                                  v.get_spreadMethod(), v.get_interpolationMethod(), v.get_focalPointRatio());
                break;
            }
            case T::BEGIN_SHADER_FILL: beginShaderFill(r.readBeginShaderFill().get_shaderBuffer()); break;
            case T::CUBIC_CURVE_TO: {
                auto v = r.readCubicCurveTo();
                cubicCurveTo(v.get_controlX1(), v.get_controlY1(), v.get_controlX2(), v.get_controlY2(),
                             v.get_anchorX(), v.get_anchorY());
                break;
            }
            case T::CURVE_TO: {
                auto v = r.readCurveTo();
                curveTo(v.get_controlX(), v.get_controlY(), v.get_anchorX(), v.get_anchorY());
                break;
            }
            case T::DRAW_CIRCLE: {
                auto v = r.readDrawCircle();
                drawCircle(v.get_x(), v.get_y(), v.get_radius());
                break;
            }
            case T::DRAW_ELLIPSE: {
                auto v = r.readDrawEllipse();
                drawEllipse(v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_QUADS: {
                auto v = r.readDrawQuads();
                drawQuads(v.get_rects(), v.get_indices(), v.get_transforms());
                break;
            }
            case T::DRAW_RECT: {
                auto v = r.readDrawRect();
                drawRect(v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case T::DRAW_ROUND_RECT: {
                auto v = r.readDrawRoundRect();
                drawRoundRect(v.get_x(), v.get_y(), v.get_width(), v.get_height(), v.get_ellipseWidth(),
                              v.get_ellipseHeight());
                break;
            }
            case T::DRAW_TRIANGLES: {
                auto v = r.readDrawTriangles();
                drawTriangles(v.get_vertices(), v.get_indices(), v.get_uvtData(), v.get_culling());
                break;
            }
            // The read comes first even though there is no argument to use, so that the reader
            // moves past this command before the next one.
            case T::END_FILL: r.readEndFill(), endFill(); break;
            case T::LINE_BITMAP_STYLE: {
                auto v = r.readLineBitmapStyle();
                lineBitmapStyle(v.get_bitmap(), v.get_matrix(), v.get_repeat(), v.get_smooth());
                break;
            }
            case T::LINE_GRADIENT_STYLE: {
                auto v = r.readLineGradientStyle();
                lineGradientStyle(v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(), v.get_matrix(),
                                  v.get_spreadMethod(), v.get_interpolationMethod(), v.get_focalPointRatio());
                break;
            }
            case T::LINE_STYLE: {
                auto v = r.readLineStyle();
                lineStyle(v.get_thickness(), v.get_color(), v.get_alpha(), v.get_pixelHinting(), v.get_scaleMode(),
                          v.get_caps(), v.get_joints(), v.get_miterLimit());
                break;
            }
            case T::LINE_TO: {
                auto v = r.readLineTo();
                lineTo(v.get_x(), v.get_y());
                break;
            }
            case T::MOVE_TO: {
                auto v = r.readMoveTo();
                moveTo(v.get_x(), v.get_y());
                break;
            }
            case T::OVERRIDE_BLEND_MODE: overrideBlendMode(r.readOverrideBlendMode().get_blendMode()); break;
            case T::OVERRIDE_MATRIX: overrideMatrix(r.readOverrideMatrix().get_matrix()); break;
            case T::WINDING_EVEN_ODD: r.readWindingEvenOdd(), windingEvenOdd(); break;
            case T::WINDING_NON_ZERO: r.readWindingNonZero(), windingNonZero(); break;
            // These have no recording call here; skip moves the reader past their arguments so
            // that the following commands still line up.
            case T::DRAW_TILES:
            case T::UNKNOWN: r.skip(other.arrays_->types[k]); break;
        }
    }
}

rt::Ref<DrawCommandBuffer> DrawCommandBuffer::copy() {
    auto copy = rt::make<DrawCommandBuffer>();
    // The new buffer is empty, so append shares the arrays instead of replaying commands. A copy
    // is therefore cheap, and the lists are duplicated when one of the two is next written. This
    // buffer gets its flag set as well.
    copy->append(*this);
    return copy;
}

void DrawCommandBuffer::clear() {
    // The arrays are replaced, not emptied in place, because a copy may still be using them. The
    // flag has to be set with them, or the next command would be written into the shared empty
    // set.
    arrays_ = empty().arrays_;
    copyOnWrite = true;
}

// Releases this buffer's hold on its arrays; buffers sharing them keep theirs. Afterwards there is
// nothing to read, append to or copy from until clear gives the buffer the empty set again.
void DrawCommandBuffer::destroy() {
    arrays_ = nullptr;
    copyOnWrite = true;
}

void DrawCommandBuffer::registerClass() {
    // The enum is registered before the class. The list below covers the plain shape, path and
    // winding commands and the buffer handling; gradient, bitmap, shader, line-style and override
    // commands are not registered by name here.
    rt::registerEnum<DrawCommandType>();
    rt::ClassBuilder<DrawCommandBuffer>("kite.display._internal.DrawCommandBuffer")
        .constructor<>()
        .property("length", &DrawCommandBuffer::get_length, rt::accessors)
        .field("copyOnWrite", &DrawCommandBuffer::copyOnWrite)
        .method("beginFill", &DrawCommandBuffer::beginFill)
        .method("endFill", &DrawCommandBuffer::endFill)
        .method("lineTo", &DrawCommandBuffer::lineTo)
        .method("moveTo", &DrawCommandBuffer::moveTo)
        .method("drawRect", &DrawCommandBuffer::drawRect)
        .method("drawCircle", &DrawCommandBuffer::drawCircle)
        .method("drawEllipse", &DrawCommandBuffer::drawEllipse)
        .method("curveTo", &DrawCommandBuffer::curveTo)
        .method("cubicCurveTo", &DrawCommandBuffer::cubicCurveTo)
        .method("windingEvenOdd", &DrawCommandBuffer::windingEvenOdd)
        .method("windingNonZero", &DrawCommandBuffer::windingNonZero)
        .method("append", &DrawCommandBuffer::append)
        .method("copy", &DrawCommandBuffer::copy)
        .method("clear", &DrawCommandBuffer::clear)
        .method("destroy", &DrawCommandBuffer::destroy)
        .method("prepareWrite", &DrawCommandBuffer::prepareWrite)
        .staticProperty("empty", &empty);
}

}  // namespace kite::display::_internal
