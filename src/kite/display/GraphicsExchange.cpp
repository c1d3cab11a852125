// Graphics: playing drawing-data records onto a drawing, reading a drawing back as records, and the
// class's reflection table.
#include <cmath>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/DisplayObject.h"
#include "kite/display/Graphics.h"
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
#include "kite/display/_internal/DrawCommandReader.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

using _internal::DrawCommandType;

namespace {
// Borrows the pointer without taking ownership, so the record must outlive the call it is passed
// to. A record without a matrix gives null, the same value the registered fill methods use as
// their default.
const geom::Matrix* matrixOf(const _internal::MatrixRef& m) { return m.get(); }
}  // namespace

// Turns one stroke record into line style calls on this drawing. The caller passes the record on
// its type code alone, so the class test here stands in for the one the other record kinds get in
// drawGraphicsData.
void Graphics::strokeRule(const rt::Object& record) {
    auto* stroke = dynamic_cast<const GraphicsStroke*>(&record);
    if (!stroke) return;
    // A stroke without a fill calls lineStyle with no arguments, so the record's own thickness,
    // caps and joints play no part.
    if (!stroke->fill) {
        lineStyle();
        return;
    }
    // Records mark "no line" with not-a-number, while lineStyle takes an empty optional. A
    // thickness of 0 is a number and is passed on as 0. readGraphicsData_ makes the opposite
    // conversion.
    std::optional<double> thickness;
    if (!std::isnan(stroke->thickness)) thickness = stroke->thickness;
    // The fill is held as a plain object, so it may be of another class. The cast then gives null,
    // the code falls back to 0, and the solid fill cast below fails on null too, so no line call
    // is made. Codes 3 and 4, the end fill and the shader fill, match no branch and also leave the
    // line style as it was.
    auto* fill = dynamic_cast<const IGraphicsFill*>(stroke->fill.get());
    const int32_t fillType = fill ? fill->graphicsFillType_ : 0;
    // A fill that is not of the class its code names is passed over like an unknown fill.
    if (fillType == 0) {
        if (auto* solid = dynamic_cast<const GraphicsSolidFill*>(fill))
            lineStyle(thickness, solid->color, solid->alpha, stroke->pixelHinting, stroke->scaleMode, stroke->caps,
                      stroke->joints, stroke->miterLimit);
    } else if (fillType == 1) {
        if (auto* g = dynamic_cast<const GraphicsGradientFill*>(fill)) {
            // The gradient call below has no parameters for thickness, caps, joints or miter
            // limit, so lineStyle has to set them first. Colour 0 at alpha 1 only fills the two
            // arguments in between; the gradient then supplies the paint.
            lineStyle(thickness, 0, 1, stroke->pixelHinting, stroke->scaleMode, stroke->caps, stroke->joints,
                      stroke->miterLimit);
            lineGradientStyle(g->type, g->colors, g->alphas, g->ratios, matrixOf(g->matrix), g->spreadMethod,
                              g->interpolationMethod, g->focalPointRatio);
        }
    } else if (fillType == 2) {
        if (auto* b = dynamic_cast<const GraphicsBitmapFill*>(fill)) {
            // Same two steps as for a gradient: the line's geometry first, then the bitmap that
            // paints it.
            lineStyle(thickness, 0, 1, stroke->pixelHinting, stroke->scaleMode, stroke->caps, stroke->joints,
                      stroke->miterLimit);
            lineBitmapStyle(b->bitmapData, matrixOf(b->matrix), b->repeat, b->smooth);
        }
    }
}

// Replays the records in list order through the public drawing calls, so the result is the same as
// making those calls by hand. Order matters: a fill or stroke record has to come before the paths
// it is meant to paint.
void Graphics::drawGraphicsData(const rt::Array& graphicsData) {
    // Index loop over a copy of the reference: a record's drawing cannot change the list, but the list
    // may hold anything, so each element is checked against the class its code names.
    for (size_t k = 0; k < graphicsData.items.size(); ++k) {
        // An element that is null or no drawing-data record comes back empty and is skipped, and
        // the rest of the list still plays.
        rt::Ref<IGraphicsData> record = graphicsData.items[k].as<IGraphicsData>();
        if (!record) continue;
        // The code is the first number each record class hands to its base constructor, for
        // example 1 for a solid fill and 8 for a shader fill. A new record class needs its own
        // number there and a case here. A record whose class does not fit its code draws nothing.
        switch (record->graphicsDataType_) {
            case 0: strokeRule(*record); break;
            case 1:
                if (auto* f = dynamic_cast<GraphicsSolidFill*>(record.get())) beginFill(f->color, f->alpha);
                break;
            case 2:
                if (auto* f = dynamic_cast<GraphicsGradientFill*>(record.get()))
                    beginGradientFill(f->type, f->colors, f->alphas, f->ratios, matrixOf(f->matrix), f->spreadMethod,
                                      f->interpolationMethod, f->focalPointRatio);
                break;
            case 3:
                if (auto* p = dynamic_cast<GraphicsPath*>(record.get())) drawPath(p->commands, p->data, p->winding);
                break;
            case 4:
                if (auto* f = dynamic_cast<GraphicsBitmapFill*>(record.get()))
                    beginBitmapFill(f->bitmapData, matrixOf(f->matrix), f->repeat, f->smooth);
                break;
            case 5:
                // The record carries no data, so the cast serves only as the class test.
                if (dynamic_cast<GraphicsEndFill*>(record.get())) endFill();
                break;
            case 6:
                if (auto* q = dynamic_cast<GraphicsQuadPath*>(record.get())) drawQuads(q->rects, q->indices, q->transforms);
                break;
            case 7:
                if (auto* t = dynamic_cast<GraphicsTrianglePath*>(record.get()))
                    drawTriangles(t->vertices, t->indices, t->uvtData, t->culling);
                break;
            case 8:
                if (auto* s = dynamic_cast<GraphicsShaderFill*>(record.get())) beginShaderFill(s->shader, matrixOf(s->matrix));
                break;
            default: break;
        }
    }
}

// Reading starts at the owning display object, which gets the recurse flag and appends to the
// list. A drawing without an owner gives an empty array, not null.
rt::Ref<rt::Array> Graphics::readGraphicsData(bool recurse) {
    auto list = rt::make<rt::Array>();
    if (owner_) owner_->readGraphicsData_(*list, recurse);
    return list;
}

// Appends this drawing's commands to the given list as records and leaves what the list already
// holds. The loop walks the command types while the reader supplies their arguments, so each pass
// must consume exactly one command from the reader, or the later reads no longer match their
// types.
void Graphics::readGraphicsData_(rt::Array& graphicsData) const {
    _internal::DrawCommandReader r(*commands_);
    rt::Ref<GraphicsPath> path;
    for (DrawCommandType type : commands_->types()) {
        // These are exactly the commands whose cases below write to path without a null test. A
        // new case that uses path must be added here as well.
        const bool pathCommand = type == DrawCommandType::CUBIC_CURVE_TO || type == DrawCommandType::CURVE_TO ||
                                 type == DrawCommandType::DRAW_CIRCLE || type == DrawCommandType::DRAW_ELLIPSE ||
                                 type == DrawCommandType::DRAW_RECT || type == DrawCommandType::DRAW_ROUND_RECT ||
                                 type == DrawCommandType::LINE_TO || type == DrawCommandType::MOVE_TO;
        // Consecutive path commands share one record, made when the first of them arrives. It
        // keeps the default winding code 0, even-odd.
        if (pathCommand && !path) path = rt::make<GraphicsPath>();
        // A finished path has to go into the list before the record of the command that ended it,
        // or a replay would change the fill too early. The exchange also empties path, so the next
        // path command starts a new record. For example, begin fill, move, line, line, end fill
        // gives three records: a solid fill, a path with three codes and six coordinates, and an
        // end fill.
        if (!pathCommand && path) graphicsData.push(rt::Dynamic(std::exchange(path, nullptr)));
        switch (type) {
            case DrawCommandType::BEGIN_BITMAP_FILL: {
                auto v = r.readBeginBitmapFill();
                graphicsData.push(rt::Dynamic(
                    rt::make<GraphicsBitmapFill>(v.get_bitmap(), v.get_matrix(), v.get_repeat(), v.get_smooth())));
                break;
            }
            case DrawCommandType::BEGIN_FILL: {
                // The recorded alpha comes back, so the records draw the same raster again.
                auto v = r.readBeginFill();
                graphicsData.push(rt::Dynamic(rt::make<GraphicsSolidFill>(v.get_color(), v.get_alpha())));
                break;
            }
            case DrawCommandType::BEGIN_GRADIENT_FILL: {
                auto v = r.readBeginGradientFill();
                graphicsData.push(rt::Dynamic(rt::make<GraphicsGradientFill>(
                    v.get_type(), v.get_colors(), v.get_alphas(), v.get_ratios(), v.get_matrix(), v.get_spreadMethod(),
                    v.get_interpolationMethod(), v.get_focalPointRatio())));
                break;
            }
            case DrawCommandType::CUBIC_CURVE_TO: {
                auto v = r.readCubicCurveTo();
                path->cubicCurveTo(v.get_controlX1(), v.get_controlY1(), v.get_controlX2(), v.get_controlY2(),
                                   v.get_anchorX(), v.get_anchorY());
                break;
            }
            case DrawCommandType::CURVE_TO: {
                auto v = r.readCurveTo();
                path->curveTo(v.get_controlX(), v.get_controlY(), v.get_anchorX(), v.get_anchorY());
                break;
            }
            case DrawCommandType::DRAW_CIRCLE: {
                auto v = r.readDrawCircle();
                // Path records have no code for a circle, so the shape comes back as its outline
                // in curve steps. Replaying it reaches the drawing as a path, not as a circle
                // command.
                path->drawCircle_(v.get_x(), v.get_y(), v.get_radius());
                break;
            }
            case DrawCommandType::DRAW_ELLIPSE: {
                auto v = r.readDrawEllipse();
                path->drawEllipse_(v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case DrawCommandType::DRAW_RECT: {
                auto v = r.readDrawRect();
                path->drawRect_(v.get_x(), v.get_y(), v.get_width(), v.get_height());
                break;
            }
            case DrawCommandType::DRAW_ROUND_RECT: {
                auto v = r.readDrawRoundRect();
                // A missing ellipse height takes the ellipse width: a width of 20 alone gives
                // corners cut from a 20 by 20 ellipse.
                path->drawRoundRect_(v.get_x(), v.get_y(), v.get_width(), v.get_height(), v.get_ellipseWidth(),
                                     v.get_ellipseHeight().value_or(v.get_ellipseWidth()));
                break;
            }
            case DrawCommandType::LINE_TO: {
                auto v = r.readLineTo();
                path->lineTo(v.get_x(), v.get_y());
                break;
            }
            case DrawCommandType::MOVE_TO: {
                auto v = r.readMoveTo();
                path->moveTo(v.get_x(), v.get_y());
                break;
            }
            case DrawCommandType::END_FILL:
                // There is nothing to keep from this read, but it moves the reader past the
                // command.
                r.readEndFill();
                graphicsData.push(rt::Dynamic(rt::make<GraphicsEndFill>()));
                break;
            case DrawCommandType::LINE_STYLE: {
                auto v = r.readLineStyle();
                // A recorded line style has its colour and alpha as plain numbers, whereas a
                // stroke record keeps its paint in a fill. Wrapping them in a solid fill sends the
                // record through the solid branch of strokeRule on replay.
                auto fill = rt::make<GraphicsSolidFill>(v.get_color(), v.get_alpha());
                // An absent thickness becomes not-a-number, which strokeRule turns back into an
                // empty optional.
                graphicsData.push(rt::Dynamic(rt::make<GraphicsStroke>(
                    v.get_thickness().value_or(std::numeric_limits<double>::quiet_NaN()), v.get_pixelHinting(),
                    v.get_scaleMode(), v.get_caps(), v.get_joints(), v.get_miterLimit(), fill)));
                break;
            }
            // Commands without a case give no record, yet the reader must still step over their
            // arguments. They also end the current path, since they are not path commands.
            default: r.skip(type); break;
        }
    }
    // A drawing that ends on a path command has nothing after it to push the path, so the last one
    // is added here.
    if (path) graphicsData.push(rt::Dynamic(path));
}

// Publishes the class under its runtime names, which are what callers by name depend on, so
// renaming a C++ member must leave the strings alone.
void Graphics::registerClass() {
    using G = Graphics;
    using _internal::FloatVectorRef;
    using _internal::IntVectorRef;
    // Gradient colours, alphas and ratios arrive by name as plain arrays of numbers (_Vector/NativeArray.h);
    // a null spread or interpolation method takes its default.
    const auto gradientDefaults = rt::defaults(std::optional<int32_t>(0), std::optional<int32_t>(1), 0.0);
    // The texture limits are static and would outlast a registry reset, so the hook empties them
    // again.
    rt::Registry::addResetHook([] { maxTextureWidth = maxTextureHeight = std::nullopt; });
    // Writing __bounds by name also raises the bounds epoch, and __dirty goes through its setter;
    // a plain field entry would skip both steps. Default values stand for the last parameters of a
    // method: the single 0 of drawPath is its winding.
    rt::ClassBuilder<Graphics>("kite.display.Graphics")
        .property("__bounds", &G::bounds_,
                  [](G& self, const std::optional<geom::Rectangle>& value) {
                      self.bounds_ = value;
                      ++boundsEpoch_;
                  },
                  rt::listed)
        .field("__commands", &G::commands_)
        .property("__dirty", &G::dirty_, &G::set_dirty_)
        .method("set___dirty", &G::set_dirty_)
        .field("__hardwareDirty", &G::hardwareDirty_)
        .field("__height", &G::height_)
        .field("__managed", &G::managed_)
        .field("__positionX", &G::positionX_)
        .field("__positionY", &G::positionY_)
        .field("__renderTransform", &G::renderTransform_)
        .field("__softwareDirty", &G::softwareDirty_)
        .field("__strokePadding", &G::strokePadding_)
        .field("__transformDirty", &G::transformDirty_)
        .field("__visible", &G::visible_)
        .field("__width", &G::width_)
        .field("__worldTransform", &G::worldTransform_)
        .field("__bitmap", &G::bitmap_)
        .field("__bitmapScale", &G::bitmapScale_)
        .staticField("maxTextureWidth", &G::maxTextureWidth)
        .staticField("maxTextureHeight", &G::maxTextureHeight)
        .method("beginFill", &G::beginFill, rt::defaults(0, 1.0))
        .method("beginBitmapFill", &G::beginBitmapFill, rt::defaults(static_cast<const geom::Matrix*>(nullptr), true, false))
        .method("beginGradientFill", &G::beginGradientFill, gradientDefaults)
        .method("beginShaderFill", &G::beginShaderFill, rt::defaults(static_cast<const geom::Matrix*>(nullptr)))
        .method("endFill", &G::endFill)
        .method("lineStyle", &G::lineStyle,
                rt::defaults(0, 1.0, false, std::optional<int32_t>(2), std::optional<int32_t>(), std::optional<int32_t>(), 3.0))
        .method("lineBitmapStyle", &G::lineBitmapStyle, rt::defaults(static_cast<const geom::Matrix*>(nullptr), true, false))
        .method("lineGradientStyle", &G::lineGradientStyle, gradientDefaults)
        .method("moveTo", &G::moveTo)
        .method("lineTo", &G::lineTo)
        .method("curveTo", &G::curveTo)
        .method("cubicCurveTo", &G::cubicCurveTo)
        .method("drawCircle", &G::drawCircle)
        .method("drawEllipse", &G::drawEllipse)
        .method("drawRect", &G::drawRect)
        .method("drawRoundRect", &G::drawRoundRect, rt::defaults(std::optional<double>()))
        .method("drawRoundRectComplex", &G::drawRoundRectComplex)
        .method("drawPath", &G::drawPath, rt::defaults(0))
        .method("drawQuads", &G::drawQuads, rt::defaults(IntVectorRef(), FloatVectorRef()))
        .method("drawTriangles", &G::drawTriangles, rt::defaults(IntVectorRef(), FloatVectorRef(), 1))
        .method("overrideBlendMode", &G::overrideBlendMode, rt::defaults(10))
        .method("drawGraphicsData", &G::drawGraphicsData)
        .method("readGraphicsData", &G::readGraphicsData, rt::defaults(true))
        .method("__readGraphicsData", &G::readGraphicsData_)
        .method("clear", &G::clear)
        .method("copyFrom", &G::copyFrom)
        .method("__cleanup", &G::cleanup_)
        .method("__getBounds", &G::getBounds_)
        .method("__hitTest", &G::hitTest_)
        .method("__inflateBounds", &G::inflateBounds_)
        .method("__update", &G::update_)
        .staticMethod("__calculateBezierQuadPoint", &G::calculateBezierQuadPoint_)
        .staticMethod("__calculateBezierCubicPoint", &G::calculateBezierCubicPoint_);
}

}  // namespace kite::display
