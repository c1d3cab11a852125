#include "animation/_internal/LibraryReader.h"

#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "runtime/Anon.h"
#include "runtime/Convert.h"
#include "runtime/Thrown.h"

namespace animation::reader {

namespace {

using rt::Dynamic;

// A key of an object; null when absent or when the value is no object.
Dynamic key(const Dynamic& object, std::string_view name) {
    rt::Anon* o = object.asAnon();
    return o ? o->get(name) : Dynamic();
}
bool has(const Dynamic& object, std::string_view name) {
    rt::Anon* o = object.asAnon();
    return o && o->has(name);
}

// The readings of the format.
int32_t integer(const Dynamic& v) { return rt::conv::wrapInt32(v); }
double number(const Dynamic& v) { return v.toNumber(); }
rt::String string(const Dynamic& v) { return v.isNull() ? rt::String() : v.toString(); }
bool flag(const Dynamic& v) { return v.toBool(); }
Dynamic element(const rt::Array& a, int32_t i) { return a.get(i); }

std::optional<std::vector<int32_t>> integerList(const Dynamic& v) {
    rt::Array* a = v.asArray();
    if (!a) return std::nullopt;
    std::vector<int32_t> out;
    out.reserve(a->items.size());
    for (const Dynamic& e : a->items) out.push_back(integer(e));
    return out;
}
// The lists that become command parameters are kept as arrays of converted numbers.
Dynamic integerArray(const Dynamic& v) {
    rt::Array* a = v.asArray();
    if (!a) return Dynamic();
    auto out = rt::make<rt::Array>();
    for (const Dynamic& e : a->items) out->push(Dynamic(integer(e)));
    return Dynamic(out);
}
Dynamic numberArray(const Dynamic& v) {
    rt::Array* a = v.asArray();
    if (!a) return Dynamic();
    auto out = rt::make<rt::Array>();
    for (const Dynamic& e : a->items) out->push(Dynamic(number(e)));
    return Dynamic(out);
}
Dynamic boxedMatrix(const Dynamic& v) {
    std::optional<kite::geom::Matrix> m = matrix(v);
    return m ? rt::box(*m) : Dynamic();
}

// A number equal to the code: ints and doubles alike; strings and other values never.
bool isCode(const Dynamic& v, int32_t code) { return v.isNumber() && v.toNumber() == code; }

[[noreturn]] void invalid(std::string_view item, int32_t symbolId) {
    rt::throwValue(rt::String("Invalid animation data: " + std::string(item) + " in symbol " + std::to_string(symbolId)));
}

template <class T>
rt::Ref<T> started(const Dynamic& value) {
    auto s = rt::make<T>();
    s->id = integer(key(value, "id"));
    s->className = string(key(value, "className"));
    return s;
}

std::optional<kite::geom::ColorTransform> colorTransform(const Dynamic& v) {
    rt::Array* a = v.asArray();
    if (!a) return std::nullopt;
    auto at = [&](int32_t i) { return number(element(*a, i)) / 20; };
    return kite::geom::ColorTransform(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

rt::Ref<AnimationFrameObject> frameObject(const Dynamic& v, int32_t symbolId) {
    if (!v.asAnon()) invalid("frame object", symbolId);
    auto o = rt::make<AnimationFrameObject>();
    Dynamic blend = key(v, "blendMode");
    if (!blend.isNull()) o->blendMode = kite::display::BlendMode_Impl_::fromString(blend.toString());
    o->cacheAsBitmap = key(v, "cacheAsBitmap");
    o->clipDepth = integer(key(v, "clipDepth"));
    o->colorTransform = colorTransform(key(v, "colorTransform"));
    o->depth = integer(key(v, "depth"));
    o->filters = filters(key(v, "filters"));
    o->id = integer(key(v, "id"));
    o->matrix = matrix(key(v, "matrix"));
    o->name = string(key(v, "name"));
    o->symbol = integer(key(v, "symbol"));
    o->type = integer(key(v, "type"));
    o->visible = key(v, "visible");
    return o;
}

rt::Ref<AnimationFrame> frame(const Dynamic& v, int32_t symbolId) {
    if (!v.asAnon()) invalid("frame", symbolId);
    auto f = rt::make<AnimationFrame>();
    if (has(v, "label")) {
        f->labels = std::vector<rt::String>{key(v, "label").toString()};
    } else if (has(v, "labels")) {
        if (rt::Array* a = key(v, "labels").asArray()) {
            std::vector<rt::String> labels;
            for (const Dynamic& e : a->items) labels.push_back(e.toString());
            f->labels = std::move(labels);
        }
    }
    if (has(v, "scriptSource")) f->scriptSource = string(key(v, "scriptSource"));
    rt::Array* objects = key(v, "objects").asArray();
    if (objects && objects->length() > 0) {
        std::vector<rt::Ref<AnimationFrameObject>> list;
        list.reserve(objects->items.size());
        for (int32_t i = 0; i < objects->length(); ++i) list.push_back(frameObject(objects->get(i), symbolId));
        f->objects = std::move(list);
    }
    return f;
}

core::FilterType filter(core::FilterType::Kind kind, const rt::Array& a) {
    core::FilterType f;
    f.kind = kind;
    auto num = [&](int32_t i) { return Dynamic(number(element(a, i))); };
    auto in = [&](int32_t i) { return Dynamic(integer(element(a, i))); };
    auto fl = [&](int32_t i) { return Dynamic(flag(element(a, i))); };
    switch (kind) {
        case core::FilterType::BlurFilter: f.params = {num(1), num(2), in(3)}; break;
        case core::FilterType::ColorMatrixFilter: f.params = {numberArray(element(a, 1))}; break;
        case core::FilterType::DropShadowFilter:
            f.params = {num(1), num(2), in(3), num(4), num(5), num(6), num(7), in(8), fl(9), fl(10), fl(11)};
            break;
        case core::FilterType::GlowFilter:
            f.params = {in(1), num(2), num(3), num(4), num(5), in(6), fl(7), fl(8)};
            break;
    }
    return f;
}

}  // namespace

double pixel(const Dynamic& value) { return integer(value) / 20.0; }

std::optional<kite::geom::Matrix> matrix(const Dynamic& value) {
    rt::Array* a = value.asArray();
    if (!a) return std::nullopt;
    return kite::geom::Matrix(number(a->get(0)), number(a->get(1)), number(a->get(2)), number(a->get(3)),
                              pixel(a->get(4)), pixel(a->get(5)));
}

std::optional<std::vector<core::FilterType>> filters(const Dynamic& value) {
    rt::Array* list = value.asArray();
    if (!list) return std::nullopt;
    std::vector<core::FilterType> out;
    for (const Dynamic& e : list->items) {
        rt::Array* a = e.asArray();
        if (!a || a->length() == 0) continue;
        Dynamic kind = a->get(0);
        for (int32_t k = core::FilterType::BlurFilter; k <= core::FilterType::GlowFilter; ++k) {
            if (isCode(kind, k)) {
                out.push_back(filter(static_cast<core::FilterType::Kind>(k), *a));
                break;
            }
        }
    }
    return out;
}

ShapeCommands commands(const rt::Array& a) {
    using C = AnimationShapeCommand;
    ShapeCommands out;
    int32_t i = 0;
    auto at = [&](int32_t k) { return a.get(i + k); };
    auto px = [&](int32_t k) { return Dynamic(pixel(at(k))); };
    while (i < a.length()) {
        Dynamic op = a.get(i);
        int32_t code = -1;
        for (int32_t k = 0; k <= 8 && code < 0; ++k)
            if (isCode(op, k)) code = k;
        // Each opcode's width: 5, 3, 9, 1, 5, 1, 9, 3, 3.
        auto emit = [&](C::Kind kind, std::vector<Dynamic> params, int32_t width) {
            out.push_back(C{kind, std::move(params)});
            i += width;
        };
        switch (code) {
            case 0: emit(C::BeginBitmapFill, {Dynamic(integer(at(1))), boxedMatrix(at(2)), Dynamic(flag(at(3))), Dynamic(flag(at(4)))}, 5); break;
            case 1: emit(C::BeginFill, {Dynamic(integer(at(1))), Dynamic(number(at(2)))}, 3); break;
            case 2:
                emit(C::BeginGradientFill,
                     {at(1), integerArray(at(2)), numberArray(at(3)), integerArray(at(4)), boxedMatrix(at(5)), at(6),
                      at(7), Dynamic(number(at(8)))},
                     9);
                break;
            case 3: emit(C::LineStyle, std::vector<Dynamic>(8), 1); break;
            case 4: emit(C::CurveTo, {px(1), px(2), px(3), px(4)}, 5); break;
            case 5: emit(C::EndFill, {}, 1); break;
            case 6: emit(C::LineStyle, {at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)}, 9); break;
            case 7: emit(C::LineTo, {px(1), px(2)}, 3); break;
            case 8: emit(C::MoveTo, {px(1), px(2)}, 3); break;
            default: ++i; break;
        }
    }
    return out;
}

Document document(const Dynamic& parsed) {
    Document d;
    // "version" is read and ignored.
    d.frameRate = number(key(parsed, "frameRate"));
    d.root = integer(key(parsed, "root"));
    rt::Array* symbols = key(parsed, "symbols").asArray();
    if (!symbols) rt::throwValue(rt::String("Invalid animation data: symbols"));
    d.symbols = rt::Ref<rt::Array>(symbols);
    return d;
}

rt::Ref<AnimationSymbol> symbol(const Dynamic& value) {
    if (value.isNull()) return nullptr;
    switch (integer(key(value, "type"))) {
        case 0: return bitmap(value);
        case 1: return button(value);
        case 2: return dynamicText(value);
        case 3: return font(value);
        case 4: return shape(value);
        case 5: return sprite(value);
        case 6: return staticText(value);
        default: return nullptr;
    }
}

rt::Ref<AnimationBitmapSymbol> bitmap(const Dynamic& value) {
    auto s = started<AnimationBitmapSymbol>(value);
    s->path = string(key(value, "path"));
    s->alpha = string(key(value, "alpha"));
    s->smooth = key(value, "smooth");
    return s;
}

rt::Ref<AnimationButtonSymbol> button(const Dynamic& value) {
    auto s = started<AnimationButtonSymbol>(value);
    s->downState = sprite(key(value, "downState"));
    s->hitState = sprite(key(value, "hitState"));
    s->overState = sprite(key(value, "overState"));
    s->upState = sprite(key(value, "upState"));
    return s;
}

rt::Ref<AnimationDynamicTextSymbol> dynamicText(const Dynamic& value) {
    auto s = started<AnimationDynamicTextSymbol>(value);
    s->align = string(key(value, "align"));
    s->border = flag(key(value, "border"));
    s->color = key(value, "color");
    s->fontHeight = integer(key(value, "fontHeight"));
    s->fontID = integer(key(value, "fontID"));
    s->fontName = string(key(value, "fontName"));
    s->html = flag(key(value, "html"));
    s->indent = key(value, "indent");
    s->input = flag(key(value, "input"));
    s->leading = key(value, "leading");
    s->leftMargin = key(value, "leftMargin");
    s->multiline = flag(key(value, "multiline"));
    s->password = flag(key(value, "password"));
    s->rightMargin = key(value, "rightMargin");
    s->selectable = flag(key(value, "selectable"));
    s->text = string(key(value, "text"));
    s->wordWrap = flag(key(value, "wordWrap"));
    rt::Array* rect = key(value, "rect").asArray();
    if (!rect) invalid("rect", s->id);
    s->x = number(rect->get(0)) / 20;
    s->y = number(rect->get(1)) / 20;
    s->width = number(rect->get(2)) / 20;
    s->height = number(rect->get(3)) / 20;
    return s;
}

rt::Ref<AnimationFontSymbol> font(const Dynamic& value) {
    auto s = started<AnimationFontSymbol>(value);
    s->name = string(key(value, "name"));
    s->ascent = integer(key(value, "ascent"));
    s->descent = integer(key(value, "descent"));
    s->leading = integer(key(value, "leading"));
    s->bold = flag(key(value, "bold"));
    s->italic = flag(key(value, "italic"));
    s->codes = integerList(key(value, "codes"));
    s->advances = integerList(key(value, "advances"));
    if (rt::Array* glyphs = key(value, "glyphs").asArray()) {
        std::vector<std::optional<ShapeCommands>> list;
        list.reserve(glyphs->items.size());
        for (const Dynamic& g : glyphs->items) {
            rt::Array* a = g.asArray();
            list.push_back(a ? std::optional<ShapeCommands>(commands(*a)) : std::nullopt);
        }
        s->glyphs = std::move(list);
    }
    return s;
}

rt::Ref<AnimationShapeSymbol> shape(const Dynamic& value) {
    auto s = started<AnimationShapeSymbol>(value);
    rt::Array* list = key(value, "commands").asArray();
    if (!list) invalid("commands", s->id);
    s->commands = commands(*list);
    return s;
}

rt::Ref<AnimationSpriteSymbol> sprite(const Dynamic& value) {
    if (value.isNull()) return nullptr;
    auto s = started<AnimationSpriteSymbol>(value);
    s->baseClassName = string(key(value, "baseClassName"));
    if (rt::Array* grid = key(value, "scale9Grid").asArray()) {
        s->scale9Grid = kite::geom::Rectangle(number(grid->get(0)) / 20, number(grid->get(1)) / 20,
                                              number(grid->get(2)) / 20, number(grid->get(3)) / 20);
    }
    rt::Array* frames = key(value, "frames").asArray();
    if (!frames) invalid("frames", s->id);
    s->frames.reserve(frames->items.size());
    for (int32_t i = 0; i < frames->length(); ++i) s->frames.push_back(frame(frames->get(i), s->id));
    return s;
}

rt::Ref<AnimationStaticTextSymbol> staticText(const Dynamic& value) {
    auto s = started<AnimationStaticTextSymbol>(value);
    s->matrix = matrix(key(value, "matrix"));
    if (rt::Array* records = key(value, "records").asArray()) s->records = rt::Ref<rt::Array>(records);
    return s;
}

}  // namespace animation::reader
