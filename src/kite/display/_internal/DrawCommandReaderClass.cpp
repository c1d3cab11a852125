/*
 * Exposes the command reader and its views to callers that reach classes and methods by name.
 * DrawCommandReaderObject adds to the plain reader a reference to its buffer, with the empty
 * buffer in place of null. By name a view has no object of its own: ByNameValue passes its reader
 * instead, and rebuilds the view around that reader when one is needed as an argument.
 * registerClass() registers the reader and then, through registerViews(), one class for each view
 * name, whose static getters take the view as an argument.
 */
#include "kite/display/_internal/DrawCommandReaderClass.h"

#include <string>

#include "kite/Vector.h"
#include "kite/display/BitmapData.h"
#include "kite/display/_internal/ShaderBuffer.h"
#include "runtime/ClassBuilder.h"

namespace kite::display::_internal {

// The base keeps a bare pointer that must not be null while values are read, so a missing buffer
// becomes the shared empty one, where the accessors give their defaults. buffer_ holds the
// reference to the buffer passed in and stays null in that case.
DrawCommandReaderObject::DrawCommandReaderObject(const rt::Ref<DrawCommandBuffer>& buffer)
    : DrawCommandReader(buffer ? *buffer : DrawCommandBuffer::empty()), buffer_(buffer) {}

// Both fields must change together, or the base would point at a buffer this object no longer
// holds. The positions and prev are left alone, so the next read goes on from them.
void DrawCommandReaderObject::set_buffer(const rt::Ref<DrawCommandBuffer>& buffer) {
    buffer_ = buffer;
    DrawCommandReader::buffer = buffer ? buffer.get() : &DrawCommandBuffer::empty();
}

// The base's destroy() nulls the pointer, so set_buffer() has to come after it: it installs the
// empty buffer, and accessors called by name afterwards get defaults rather than follow a null
// pointer.
void DrawCommandReaderObject::destroy() {
    DrawCommandReader::destroy();
    set_buffer(nullptr);
}

}  // namespace kite::display::_internal

// By name a view is its reader (views are made by by-name readers only, so the reader is one's base).
template <class V>
    requires std::is_base_of_v<kite::display::_internal::view::Base, V>
struct rt::ByNameValue<V> {
    using Reader = kite::display::_internal::DrawCommandReaderObject;
    // A value whose object is not a by-name reader ends in throwBadArgument. The view only refers
    // to the reader found in d and does not keep it alive.
    static V from(const rt::Dynamic& d) {
        auto* reader = dynamic_cast<Reader*>(d.asObject());
        if (!reader) rt::throwBadArgument(d, "kite.display._internal.DrawCommandReader");
        // The braces follow the inheritance: RoundRect contains Rect, which contains Base, so it
        // needs three pairs, while Rect and the views directly on Base need two.
        if constexpr (std::is_base_of_v<kite::display::_internal::view::Rect, V> &&
                      !std::is_same_v<V, kite::display::_internal::view::Rect>)
            return V{{{*reader}}};
        else
            return V{{*reader}};
    }
    // The downcast holds only for a view made over a DrawCommandReaderObject; a view of a plain
    // DrawCommandReader must not be passed here. The const_cast undoes the const of Base's
    // reference. The result is the reader itself, so by name all views of one reader are the same
    // object and show its current command.
    static rt::Dynamic to(const V& v) { return rt::Dynamic(const_cast<Reader*>(static_cast<const Reader*>(&v.r))); }
    static constexpr bool copied = false;
};

// A stored value by name: null, the object, the enumeration code or the number.
template <>
struct rt::ByNameValue<kite::display::_internal::DrawValue> {
    using Value = kite::display::_internal::DrawValue;
    // Numbers come in as double and no DrawCode is made here. A code that went out as 2 returns as
    // 2.0, which codeOf() still takes as code 2 because it accepts integral numbers.
    static Value from(const rt::Dynamic& d) {
        if (d.isNull()) return {};
        if (rt::Object* o = d.asObject()) return rt::Ref<rt::Object>(o);
        return d.toNumber();
    }
    // When none of the three alternatives matches, the value is the monostate, which goes out as
    // null.
    static rt::Dynamic to(const Value& v) {
        if (auto* o = std::get_if<rt::Ref<rt::Object>>(&v)) return rt::Dynamic(*o);
        if (auto* c = std::get_if<kite::display::_internal::DrawCode>(&v)) return rt::Dynamic(c->value);
        if (auto* n = std::get_if<double>(&v)) return rt::Dynamic(*n);
        return rt::Dynamic();
    }
    static constexpr bool copied = false;
};

namespace kite::display::_internal {

namespace {

template <int N>
struct ViewClass {};  // one registered class per view name (two names may share a view type)

// A view made over a reader is the reader.
template <class V>
V viewOver(V view) {
    // As _new, this takes a reader and gives it back: ByNameValue builds the view from the
    // argument and turns the result into the same reader.
    return view;
}

// Starts a view's class with its _new and returns the builder, so that the caller can add getters.
// The name DrawRectView is registered as
// kite.display._internal._DrawCommandReader.DrawRectView_Impl_.
template <int N, class V>
rt::ClassBuilder<ViewClass<N>> viewClass(const char* name) {
    rt::ClassBuilder<ViewClass<N>> b(std::string("kite.display._internal._DrawCommandReader.") + name + "_Impl_");
    b.staticMethod("_new", &viewOver<V>);
    return b;
}

template <int N>
void bitmapFill(const char* name) {
    using V = view::BitmapFill;
    // Handed along with each getter because the getter is a member of the view, while a static
    // method has no object: the view has to come as an argument.
    constexpr auto self = rt::valueFirst<V>;
    viewClass<N, V>(name)
        .staticMethod("get_bitmap", &V::get_bitmap, self)
        .staticMethod("get_matrix", &V::get_matrix, self)
        .staticMethod("get_repeat", &V::get_repeat, self)
        .staticMethod("get_smooth", &V::get_smooth, self);
}
template <int N>
void gradientFill(const char* name) {
    using V = view::GradientFill;
    constexpr auto self = rt::valueFirst<V>;
    viewClass<N, V>(name)
        .staticMethod("get_type", &V::get_type, self)
        .staticMethod("get_colors", &V::get_colors, self)
        .staticMethod("get_alphas", &V::get_alphas, self)
        .staticMethod("get_ratios", &V::get_ratios, self)
        .staticMethod("get_matrix", &V::get_matrix, self)
        .staticMethod("get_spreadMethod", &V::get_spreadMethod, self)
        .staticMethod("get_interpolationMethod", &V::get_interpolationMethod, self)
        .staticMethod("get_focalPointRatio", &V::get_focalPointRatio, self);
}
// Returns the builder, unlike bitmapFill, so that the round rectangle can add its two getters.
// With V as RoundRect, &V::get_x is still a member pointer of Rect, so self is what carries the
// actual view type.
template <int N, class V = view::Rect>
rt::ClassBuilder<ViewClass<N>> rect(const char* name) {
    constexpr auto self = rt::valueFirst<V>;
    auto b = viewClass<N, V>(name);
    b.staticMethod("get_x", &V::get_x, self)
        .staticMethod("get_y", &V::get_y, self)
        .staticMethod("get_width", &V::get_width, self)
        .staticMethod("get_height", &V::get_height, self);
    return b;
}
template <int N>
void point(const char* name) {
    using V = view::Point;
    constexpr auto self = rt::valueFirst<V>;
    viewClass<N, V>(name).staticMethod("get_x", &V::get_x, self).staticMethod("get_y", &V::get_y, self);
}
template <int N>
void none(const char* name) {
    viewClass<N, view::None>(name);
}

// Covers the 22 view names of the reader's header. A new view needs an entry here with a number
// not yet used, since N alone keeps apart the classes of names that share a view type.
void registerViews() {
    bitmapFill<0>("BeginBitmapFillView");
    bitmapFill<1>("LineBitmapStyleView");
    {
        using V = view::Fill;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<2, V>("BeginFillView")
            .staticMethod("get_color", &V::get_color, self)
            .staticMethod("get_alpha", &V::get_alpha, self);
    }
    gradientFill<3>("BeginGradientFillView");
    gradientFill<4>("LineGradientStyleView");
    viewClass<5, view::ShaderFill>("BeginShaderFillView")
        .staticMethod("get_shaderBuffer", &view::ShaderFill::get_shaderBuffer, rt::valueFirst<view::ShaderFill>);
    {
        using V = view::CubicCurveTo;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<6, V>("CubicCurveToView")
            .staticMethod("get_controlX1", &V::get_controlX1, self)
            .staticMethod("get_controlY1", &V::get_controlY1, self)
            .staticMethod("get_controlX2", &V::get_controlX2, self)
            .staticMethod("get_controlY2", &V::get_controlY2, self)
            .staticMethod("get_anchorX", &V::get_anchorX, self)
            .staticMethod("get_anchorY", &V::get_anchorY, self);
    }
    {
        using V = view::CurveTo;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<7, V>("CurveToView")
            .staticMethod("get_controlX", &V::get_controlX, self)
            .staticMethod("get_controlY", &V::get_controlY, self)
            .staticMethod("get_anchorX", &V::get_anchorX, self)
            .staticMethod("get_anchorY", &V::get_anchorY, self);
    }
    {
        using V = view::Circle;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<8, V>("DrawCircleView")
            .staticMethod("get_x", &V::get_x, self)
            .staticMethod("get_y", &V::get_y, self)
            .staticMethod("get_radius", &V::get_radius, self);
    }
    rect<9>("DrawEllipseView");
    rect<10>("DrawRectView");
    {
        using V = view::RoundRect;
        constexpr auto self = rt::valueFirst<V>;
        rect<11, V>("DrawRoundRectView")
            .staticMethod("get_ellipseWidth", &V::get_ellipseWidth, self)
            .staticMethod("get_ellipseHeight", &V::get_ellipseHeight, self);
    }
    {
        using V = view::Quads;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<12, V>("DrawQuadsView")
            .staticMethod("get_rects", &V::get_rects, self)
            .staticMethod("get_indices", &V::get_indices, self)
            .staticMethod("get_transforms", &V::get_transforms, self);
    }
    {
        using V = view::Triangles;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<13, V>("DrawTrianglesView")
            .staticMethod("get_vertices", &V::get_vertices, self)
            .staticMethod("get_indices", &V::get_indices, self)
            .staticMethod("get_uvtData", &V::get_uvtData, self)
            .staticMethod("get_culling", &V::get_culling, self);
    }
    none<14>("EndFillView");
    {
        using V = view::LineStyle;
        constexpr auto self = rt::valueFirst<V>;
        viewClass<15, V>("LineStyleView")
            .staticMethod("get_thickness", &V::get_thickness, self)
            .staticMethod("get_color", &V::get_color, self)
            .staticMethod("get_alpha", &V::get_alpha, self)
            .staticMethod("get_pixelHinting", &V::get_pixelHinting, self)
            .staticMethod("get_scaleMode", &V::get_scaleMode, self)
            .staticMethod("get_caps", &V::get_caps, self)
            .staticMethod("get_joints", &V::get_joints, self)
            .staticMethod("get_miterLimit", &V::get_miterLimit, self);
    }
    point<16>("LineToView");
    point<17>("MoveToView");
    viewClass<18, view::BlendMode>("OverrideBlendModeView")
        .staticMethod("get_blendMode", &view::BlendMode::get_blendMode, rt::valueFirst<view::BlendMode>);
    viewClass<19, view::OverrideMatrix>("OverrideMatrixView")
        .staticMethod("get_matrix", &view::OverrideMatrix::get_matrix, rt::valueFirst<view::OverrideMatrix>);
    none<20>("WindingEvenOddView");
    none<21>("WindingNonZeroView");
}

}  // namespace

void DrawCommandReaderObject::registerClass() {
    using R = DrawCommandReaderObject;
    // The buffer is a property so that writes go through set_buffer(), which keeps pointer and
    // reference in step, while the positions and prev are plain fields. bool_, int_ and float_
    // drop the underscore they need in C++, where those words are keywords. The destroy registered
    // here is the object's own, not the base's, which would leave the pointer null.
    rt::ClassBuilder<R>("kite.display._internal.DrawCommandReader")
        .constructor<rt::Ref<DrawCommandBuffer>>()
        .property("buffer", &R::get_buffer, &R::set_buffer)
        .field("bPos", &R::bPos)
        .field("iiPos", &R::iiPos)
        .field("iPos", &R::iPos)
        .field("ffPos", &R::ffPos)
        .field("fPos", &R::fPos)
        .field("oPos", &R::oPos)
        .field("prev", &R::prev)
        .field("tsPos", &R::tsPos)
        .method("bool", &R::bool_)
        .method("int", &R::int_)
        .method("float", &R::float_)
        .method("fArr", &R::fArr)
        .method("iArr", &R::iArr)
        .method("obj", &R::obj)
        .method("advance", &R::advance)
        .method("skip", &R::skip)
        .method("reset", &R::reset)
        .method("destroy", &R::destroy)
        .method("readBeginBitmapFill", &R::readBeginBitmapFill)
        .method("readBeginFill", &R::readBeginFill)
        .method("readBeginGradientFill", &R::readBeginGradientFill)
        .method("readBeginShaderFill", &R::readBeginShaderFill)
        .method("readCubicCurveTo", &R::readCubicCurveTo)
        .method("readCurveTo", &R::readCurveTo)
        .method("readDrawCircle", &R::readDrawCircle)
        .method("readDrawEllipse", &R::readDrawEllipse)
        .method("readDrawQuads", &R::readDrawQuads)
        .method("readDrawRect", &R::readDrawRect)
        .method("readDrawRoundRect", &R::readDrawRoundRect)
        .method("readDrawTriangles", &R::readDrawTriangles)
        .method("readEndFill", &R::readEndFill)
        .method("readLineBitmapStyle", &R::readLineBitmapStyle)
        .method("readLineGradientStyle", &R::readLineGradientStyle)
        .method("readLineStyle", &R::readLineStyle)
        .method("readLineTo", &R::readLineTo)
        .method("readMoveTo", &R::readMoveTo)
        .method("readOverrideBlendMode", &R::readOverrideBlendMode)
        .method("readOverrideMatrix", &R::readOverrideMatrix)
        .method("readWindingEvenOdd", &R::readWindingEvenOdd)
        .method("readWindingNonZero", &R::readWindingNonZero);
    // The getters of the views returned by the read methods are registered separately, so this
    // call has to stay with the reader's registration.
    registerViews();
}

}  // namespace kite::display::_internal
