// The reflection tables of the drawing-data records: their fields by name (each record's own fields,
// then the type codes), their constructors with the tabled defaults, and the path's appenders.
#include <limits>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/GraphicsBitmapFill.h"
#include "kite/display/GraphicsEndFill.h"
#include "kite/display/GraphicsGradientFill.h"
#include "kite/display/GraphicsPath.h"
#include "kite/display/GraphicsQuadPath.h"
#include "kite/display/GraphicsShaderFill.h"
#include "kite/display/GraphicsSolidFill.h"
#include "kite/display/GraphicsStroke.h"
#include "kite/display/GraphicsTrianglePath.h"
#include "kite/display/Shader.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

using _internal::FloatArrayRef;
using _internal::FloatVectorRef;
using _internal::IntArrayRef;
using _internal::IntVectorRef;
using _internal::MatrixRef;

// The root of the record tables. The type code is published with leading underscores although the
// C++ member has a trailing one, so a lookup by name must use the string and not the member's
// name.
void IGraphicsData::registerClass() {
    rt::ClassBuilder<IGraphicsData>("kite.display.IGraphicsData").field("__graphicsDataType", &IGraphicsData::graphicsDataType_);
}

// The second template argument names the parent class. The five fill records name this class as
// theirs, so the fill code is tabled here and the data code in IGraphicsData, and neither is
// repeated in a record's own table.
void IGraphicsFill::registerClass() {
    rt::ClassBuilder<IGraphicsFill, IGraphicsData>("kite.display.IGraphicsFill")
        .field("__graphicsFillType", &IGraphicsFill::graphicsFillType_);
}

// Adds no field or constructor: the temporary builder is given just the name and the parent, which
// is enough to group the plain, triangle and quad paths under one type.
void IGraphicsPath::registerClass() { rt::ClassBuilder<IGraphicsPath, IGraphicsData>("kite.display.IGraphicsPath"); }

// Like IGraphicsPath, a name and a parent link only; GraphicsStroke tables its own fields.
void IGraphicsStroke::registerClass() {
    rt::ClassBuilder<IGraphicsStroke, IGraphicsData>("kite.display.IGraphicsStroke");
}

// Defaults pair with the constructor's types by position: 0 goes to the int32_t and 1.0 to the
// double. The fields below are found by name, so their order need not follow the constructor's.
void GraphicsSolidFill::registerClass() {
    rt::ClassBuilder<GraphicsSolidFill, IGraphicsFill>("kite.display.GraphicsSolidFill")
        .constructor<int32_t, double>(rt::defaults(0, 1.0))
        .field("alpha", &GraphicsSolidFill::alpha)
        .field("color", &GraphicsSolidFill::color);
}

// The record carries no data beyond the inherited type codes, hence the empty constructor and no
// fields.
void GraphicsEndFill::registerClass() {
    rt::ClassBuilder<GraphicsEndFill, IGraphicsFill>("kite.display.GraphicsEndFill").constructor<>();
}

// The argument types run in the same order as those of Graphics::beginGradientFill, with the
// matrix held by reference instead of passed as a pointer. Here the type and the colours also have
// defaults, so a record can be built with no arguments and filled in later through its fields. An
// optional integer can be empty, which is distinct from 0.
void GraphicsGradientFill::registerClass() {
    rt::ClassBuilder<GraphicsGradientFill, IGraphicsFill>("kite.display.GraphicsGradientFill")
        .constructor<std::optional<int32_t>, IntArrayRef, FloatArrayRef, IntArrayRef, MatrixRef, std::optional<int32_t>,
                     std::optional<int32_t>, double>(rt::defaults(0, IntArrayRef(), FloatArrayRef(), IntArrayRef(),
                                                                  MatrixRef(), 0, 1, 0.0))
        .field("alphas", &GraphicsGradientFill::alphas)
        .field("colors", &GraphicsGradientFill::colors)
        .field("focalPointRatio", &GraphicsGradientFill::focalPointRatio)
        .field("interpolationMethod", &GraphicsGradientFill::interpolationMethod)
        .field("matrix", &GraphicsGradientFill::matrix)
        .field("ratios", &GraphicsGradientFill::ratios)
        .field("spreadMethod", &GraphicsGradientFill::spreadMethod)
        .field("type", &GraphicsGradientFill::type);
}

// These defaults repeat the ones in the C++ constructor (no bitmap, no matrix, repeat true, smooth
// false). Default arguments are not part of a C++ function's type and cannot be picked up from it,
// so a change to one place must be made in the other too.
void GraphicsBitmapFill::registerClass() {
    rt::ClassBuilder<GraphicsBitmapFill, IGraphicsFill>("kite.display.GraphicsBitmapFill")
        .constructor<rt::Ref<BitmapData>, MatrixRef, bool, bool>(
            rt::defaults(rt::Ref<BitmapData>(), MatrixRef(), true, false))
        .field("bitmapData", &GraphicsBitmapFill::bitmapData)
        .field("matrix", &GraphicsBitmapFill::matrix)
        .field("repeat", &GraphicsBitmapFill::repeat)
        .field("smooth", &GraphicsBitmapFill::smooth);
}

// Both references default to null, so a record built with no arguments has no shader until one is
// assigned.
void GraphicsShaderFill::registerClass() {
    rt::ClassBuilder<GraphicsShaderFill, IGraphicsFill>("kite.display.GraphicsShaderFill")
        .constructor<rt::Ref<Shader>, MatrixRef>(rt::defaults(rt::Ref<Shader>(), MatrixRef()))
        .field("matrix", &GraphicsShaderFill::matrix)
        .field("shader", &GraphicsShaderFill::shader);
}

// The first default is NaN, which compares unequal even to itself, so code looking for it must
// test with isnan and not with ==. The three optional integers default to 2, 0 and 2, whereas
// Graphics::lineStyle leaves its caps and joints empty. The last argument is typed as a plain
// rt::Object, so this signature does not limit it to the fill records.
void GraphicsStroke::registerClass() {
    rt::ClassBuilder<GraphicsStroke, IGraphicsStroke>("kite.display.GraphicsStroke")
        .constructor<double, bool, std::optional<int32_t>, std::optional<int32_t>, std::optional<int32_t>, double,
                     rt::Ref<rt::Object>>(rt::defaults(std::numeric_limits<double>::quiet_NaN(), false, 2, 0, 2, 3.0,
                                                       rt::Ref<rt::Object>()))
        .field("caps", &GraphicsStroke::caps)
        .field("fill", &GraphicsStroke::fill)
        .field("joints", &GraphicsStroke::joints)
        .field("miterLimit", &GraphicsStroke::miterLimit)
        .field("pixelHinting", &GraphicsStroke::pixelHinting)
        .field("scaleMode", &GraphicsStroke::scaleMode)
        .field("thickness", &GraphicsStroke::thickness);
}

// The winding default of 0 matches Graphics::drawPath. The four shape appenders are published with
// leading underscores, so drawRect_ is reached as __drawRect, while the other appenders keep their
// C++ names. Renaming a member leaves its published string as it was, so callers by name are not
// affected.
void GraphicsPath::registerClass() {
    rt::ClassBuilder<GraphicsPath, IGraphicsPath>("kite.display.GraphicsPath")
        .constructor<IntVectorRef, FloatVectorRef, std::optional<int32_t>>(
            rt::defaults(IntVectorRef(), FloatVectorRef(), 0))
        .field("commands", &GraphicsPath::commands)
        .field("data", &GraphicsPath::data)
        .field("winding", &GraphicsPath::winding)
        .method("moveTo", &GraphicsPath::moveTo)
        .method("lineTo", &GraphicsPath::lineTo)
        .method("curveTo", &GraphicsPath::curveTo)
        .method("cubicCurveTo", &GraphicsPath::cubicCurveTo)
        .method("wideMoveTo", &GraphicsPath::wideMoveTo)
        .method("wideLineTo", &GraphicsPath::wideLineTo)
        .method("__drawRect", &GraphicsPath::drawRect_)
        .method("__drawCircle", &GraphicsPath::drawCircle_)
        .method("__drawEllipse", &GraphicsPath::drawEllipse_)
        .method("__drawRoundRect", &GraphicsPath::drawRoundRect_)
        .staticConstant("SIN45", SIN45)
        .staticConstant("TAN22", TAN22);
}

// The argument types and the final default of 1 follow Graphics::drawTriangles, except that the
// first vector may be left out here. The first and third arguments share one type, so the compiler
// will not notice if they are swapped.
void GraphicsTrianglePath::registerClass() {
    rt::ClassBuilder<GraphicsTrianglePath, IGraphicsPath>("kite.display.GraphicsTrianglePath")
        .constructor<FloatVectorRef, IntVectorRef, FloatVectorRef, std::optional<int32_t>>(
            rt::defaults(FloatVectorRef(), IntVectorRef(), FloatVectorRef(), 1))
        .field("culling", &GraphicsTrianglePath::culling)
        .field("indices", &GraphicsTrianglePath::indices)
        .field("uvtData", &GraphicsTrianglePath::uvtData)
        .field("vertices", &GraphicsTrianglePath::vertices);
}

// Takes a float, an integer and a float vector in the order of Graphics::drawQuads, all null by
// default. Unlike the other two paths it has no trailing integer option.
void GraphicsQuadPath::registerClass() {
    rt::ClassBuilder<GraphicsQuadPath, IGraphicsPath>("kite.display.GraphicsQuadPath")
        .constructor<FloatVectorRef, IntVectorRef, FloatVectorRef>(
            rt::defaults(FloatVectorRef(), IntVectorRef(), FloatVectorRef()))
        .field("indices", &GraphicsQuadPath::indices)
        .field("rects", &GraphicsQuadPath::rects)
        .field("transforms", &GraphicsQuadPath::transforms);
}

}  // namespace kite::display
