#pragma once
// The recorded form of a vector drawing: one list of command kinds and six flat value arrays (flags,
// ints, doubles, double arrays, int arrays and other values). A command stores only its kind and its
// values; readers find a command's values by counting those of the commands before it. Buffers share
// their arrays copy-on-write: a new or cleared buffer shares the arrays of the static `empty` buffer,
// a copy shares its source's, and the first write after sharing copies them.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "kite/_Vector/NativeArray.h"
#include "kite/display/_internal/DrawCommandType.h"
#include "kite/geom/Matrix.h"
#include "runtime/Boxed.h"
#include "runtime/Object.h"

namespace kite::_Vector {
class FloatVector;
class IntVector;
}  // namespace kite::_Vector

namespace kite::display {
class BitmapData;
}

namespace kite::display::_internal {

class ShaderBuffer;

// An enumeration code (caps, joints, gradient type, blend mode, ...) as the object array stores it.
struct DrawCode {
    int32_t value = 0;
    bool operator==(const DrawCode&) const = default;
};
// One element of the object array: null, an object reference, an enumeration code or a number.
using DrawValue = std::variant<std::monostate, rt::Ref<rt::Object>, DrawCode, double>;

using MatrixRef = rt::Ref<rt::Boxed<geom::Matrix>>;
using FloatArrayRef = rt::Ref<_Vector::NativeArray<double>>;
using IntArrayRef = rt::Ref<_Vector::NativeArray<int32_t>>;
using FloatVectorRef = rt::Ref<_Vector::FloatVector>;
using IntVectorRef = rt::Ref<_Vector::IntVector>;

// A nullable code or number as a DrawValue.
DrawValue drawCode(std::optional<int32_t> code);
DrawValue drawNumber(std::optional<double> number);
// The code of a value: a stored code, or an integral number; nothing for null and objects.
std::optional<int32_t> codeOf(const DrawValue& value);
// The number of a value: a stored number or code; nothing for null and objects.
std::optional<double> numberOf(const DrawValue& value);

class DrawCommandBuffer : public rt::Object {
public:
    // The seven arrays, shared between buffers while `copyOnWrite` is set.
    struct Arrays : rt::Object {
        Arrays() = default;
        // A shallow copy: the arrays inside ff and ii and the objects in o are shared.
        Arrays(const Arrays& a) : rt::Object(), types(a.types), b(a.b), i(a.i), f(a.f), o(a.o), ff(a.ff), ii(a.ii) {}

        std::vector<DrawCommandType> types;
        std::vector<uint8_t> b;
        std::vector<int32_t> i;
        std::vector<double> f;
        std::vector<DrawValue> o;
        std::vector<FloatArrayRef> ff;
        std::vector<IntArrayRef> ii;
    };

    DrawCommandBuffer();

    bool copyOnWrite = true;

    int32_t get_length() const { return static_cast<int32_t>(arrays_->types.size()); }
    const std::vector<DrawCommandType>& types() const { return arrays_->types; }
    const std::vector<uint8_t>& b() const { return arrays_->b; }
    const std::vector<int32_t>& i() const { return arrays_->i; }
    const std::vector<double>& f() const { return arrays_->f; }
    const std::vector<DrawValue>& o() const { return arrays_->o; }
    const std::vector<FloatArrayRef>& ff() const { return arrays_->ff; }
    const std::vector<IntArrayRef>& ii() const { return arrays_->ii; }
    // Whether this buffer's arrays are those of `other` (shared, not copied).
    bool sharesArraysWith_(const DrawCommandBuffer& other) const { return arrays_ == other.arrays_; }

    void beginBitmapFill(const rt::Ref<BitmapData>& bitmap, const MatrixRef& matrix, bool repeat, bool smooth);
    void beginFill(int32_t color, double alpha);
    void beginGradientFill(std::optional<int32_t> type, const IntArrayRef& colors, const FloatArrayRef& alphas,
                           const IntArrayRef& ratios, const MatrixRef& matrix, std::optional<int32_t> spreadMethod,
                           std::optional<int32_t> interpolationMethod, double focalPointRatio);
    void beginShaderFill(const rt::Ref<ShaderBuffer>& shaderBuffer);
    void cubicCurveTo(double controlX1, double controlY1, double controlX2, double controlY2, double anchorX,
                      double anchorY);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);
    void drawQuads(const FloatVectorRef& rects, const IntVectorRef& indices, const FloatVectorRef& transforms);
    void drawRect(double x, double y, double width, double height);
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       std::optional<double> ellipseHeight);
    void drawTriangles(const FloatVectorRef& vertices, const IntVectorRef& indices, const FloatVectorRef& uvtData,
                       std::optional<int32_t> culling);
    void endFill();
    void lineBitmapStyle(const rt::Ref<BitmapData>& bitmap, const MatrixRef& matrix, bool repeat, bool smooth);
    void lineGradientStyle(std::optional<int32_t> type, const IntArrayRef& colors, const FloatArrayRef& alphas,
                           const IntArrayRef& ratios, const MatrixRef& matrix, std::optional<int32_t> spreadMethod,
                           std::optional<int32_t> interpolationMethod, double focalPointRatio);
    void lineStyle(std::optional<double> thickness, int32_t color, double alpha, bool pixelHinting,
                   std::optional<int32_t> scaleMode, std::optional<int32_t> caps, std::optional<int32_t> joints,
                   double miterLimit);
    // The two path commands are inline: a shape's outline is mostly these.
    void lineTo(double x, double y) { writePoint(DrawCommandType::LINE_TO, x, y); }
    void moveTo(double x, double y) { writePoint(DrawCommandType::MOVE_TO, x, y); }
    void overrideBlendMode(std::optional<int32_t> blendMode);
    void overrideMatrix(const MatrixRef& matrix);
    void windingEvenOdd();
    void windingNonZero();

    // Adds the commands of `other` after this buffer's; into an empty buffer the arrays are shared.
    void append(DrawCommandBuffer& other);
    rt::Ref<DrawCommandBuffer> copy();
    // Removes every command; a buffer that shared the old arrays keeps them.
    void clear();
    // Drops the arrays; the buffer is unusable until clear().
    void destroy();
    // Makes the arrays this buffer's own; every writer calls it first.
    void prepareWrite();

    // The shared buffer that never holds a command.
    static DrawCommandBuffer& empty();
    static void registerClass();

private:
    Arrays& write(DrawCommandType type) {
        if (copyOnWrite) [[unlikely]]
            prepareWrite();
        arrays_->types.push_back(type);
        return *arrays_;
    }
    void writePoint(DrawCommandType type, double x, double y) {
        Arrays& a = write(type);
        a.f.push_back(x);
        a.f.push_back(y);
    }

    rt::Ref<Arrays> arrays_;
};

}  // namespace kite::display::_internal
