/*
 * Turns a stored command list into a Shape by replaying each command on the shape's Graphics. The
 * first createObject_ call draws, empties the list and keeps a copy in `rendered`; calls that find
 * `rendered` set copy that drawing and use neither commands nor library. Bitmap fills are looked
 * up in the library during the replay, so their images have to be available by then: a fill
 * skipped at that point is absent from the later copies too.
 */
#include "animation/AnimationShapeSymbol.h"

#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationLibrary.h"
#include "kite/display/BitmapData.h"
#include "plat/graphics/Image.h"
#include "kite/_Vector/NativeArray.h"
#include "kite/display/Graphics.h"
#include "kite/display/Shape.h"
#include "animation/_internal/ByName.h"
#include "runtime/ClassBuilder.h"

namespace animation {

namespace {

using kite::display::Graphics;
using C = AnimationShapeCommand;

// A value that isn't an array gives null, not an empty list, so an absent gradient parameter stays
// distinct from an empty one. Integer lists wrap each item to 32 bits; other lists take it as a
// double.
template <class T>
rt::Ref<kite::_Vector::NativeArray<T>> nativeArray(const rt::Dynamic& list) {
    rt::Array* a = list.asArray();
    if (!a) return nullptr;
    auto out = rt::make<kite::_Vector::NativeArray<T>>();
    for (const rt::Dynamic& v : a->items) {
        if constexpr (std::is_same_v<T, int32_t>) out->items.push_back(rt::conv::wrapInt32(v));
        else out->items.push_back(v.toNumber());
    }
    return out;
}
// Keeps an absent code apart from code 0.
std::optional<int32_t> code(const rt::Dynamic& v) {
    if (v.isNull()) return std::nullopt;
    return rt::conv::wrapInt32(v);
}
const kite::geom::Matrix* matrixOf(const rt::Dynamic& v) { return rt::unboxOrNull<kite::geom::Matrix>(v); }

void draw(Graphics& g, ShapeCommandView c, AnimationLibrary* library) {
    switch (c.kind) {
        case C::BeginBitmapFill: {
            // A fill naming a missing or non-bitmap symbol, or one without an image, is skipped.
            auto bitmap = library ? rt::cast<AnimationBitmapSymbol>(library->symbol(c.param(0).toInt())) : nullptr;
            // Going through getImage with the symbol's path, instead of using the symbol alone,
            // yields the image with its alpha image merged in.
            auto image = bitmap ? library->getImage(bitmap->path).as<plat::graphics::Image>() : nullptr;
            auto data = kite::display::BitmapData::fromImage(image);
            if (data) g.beginBitmapFill(data, matrixOf(c.param(1)), c.param(2).toBool(), c.param(3).toBool());
            break;
        }
        case C::BeginFill: g.beginFill(rt::conv::wrapInt32(c.param(0)), c.number(1)); break;
        case C::BeginGradientFill:
            g.beginGradientFill(code(c.param(0)), nativeArray<int32_t>(c.param(1)), nativeArray<double>(c.param(2)),
                                nativeArray<int32_t>(c.param(3)), matrixOf(c.param(4)), code(c.param(5)),
                                code(c.param(6)), c.number(7));
            break;
        case C::CurveTo: g.curveTo(c.number(0), c.number(1), c.number(2), c.number(3)); break;
        case C::EndFill: g.endFill(); break;
        case C::LineStyle: AnimationShapeSymbol::applyLineStyle_(g, c); break;
        case C::LineTo: g.lineTo(c.number(0), c.number(1)); break;
        case C::MoveTo: g.moveTo(c.number(0), c.number(1)); break;
    }
}

}  // namespace

// Static text glyphs use this too, so a change here affects both kinds of drawing.
void AnimationShapeSymbol::applyLineStyle_(Graphics& g, ShapeCommandView c) {
    if (c.param(0).isNull()) {
        g.lineStyle();
        return;
    }
    // Each absent parameter takes the drawing surface's default.
    auto orDefault = [&](std::size_t i, auto fallback) {
        // param returns by value; binding it to a const reference keeps the temporary alive until
        // the return. The fallback's type selects the conversion, so the literals below must keep
        // their types: int32_t for parameter 1, double for 2 and 7, bool for 3.
        const rt::Dynamic& v = c.param(i);
        return v.isNull() ? fallback : rt::fromDynamic<decltype(fallback)>(v);
    };
    // An absent scale mode becomes 2, while parameters 5 and 6 stay absent. A command with only a
    // thickness of 4 therefore calls lineStyle(4, 0, 1.0, false, 2, none, none, 3.0).
    std::optional<int32_t> scaleMode = c.param(4).isNull() ? std::optional<int32_t>(2) : code(c.param(4));
    g.lineStyle(c.number(0), orDefault(1, int32_t{0}), orDefault(2, 1.0), orDefault(3, false), scaleMode,
                code(c.param(5)), code(c.param(6)), orDefault(7, 3.0));
}

AnimationShapeSymbol::AnimationShapeSymbol() = default;
// Defined here, where Shape is a complete type; the header only forward-declares it while holding
// a Ref to it.
AnimationShapeSymbol::~AnimationShapeSymbol() = default;

rt::Ref<kite::display::DisplayObject> AnimationShapeSymbol::createObject_(AnimationLibrary* library) {
    auto shape = rt::make<kite::display::Shape>();
    Graphics& g = shape->get_graphics();
    if (rendered) {
        g.copyFrom(rendered->get_graphics());
        return shape;
    }
    commands.forEach([&](ShapeCommandView c) { draw(g, c, library); });
    // Dropped only after the whole replay: if a command throws, the list is intact and `rendered`
    // still null, so the next call starts over.
    commands.reset();
    // A separate Shape holds the copy because the caller owns the returned one and may draw on it
    // or clear it.
    rendered = rt::make<kite::display::Shape>();
    rendered->get_graphics().copyFrom(g);
    return shape;
}

void AnimationShapeSymbol::registerClass() {
    rt::ClassBuilder<AnimationShapeSymbol, AnimationSymbol>("animation.AnimationShapeSymbol")
        .constructor<>()
        .property("commands", [](const AnimationShapeSymbol& s) { return _internal::commandsOf(s.commands); })
        .field("rendered", &AnimationShapeSymbol::rendered);
}

}  // namespace animation
