/*
 * Turns an animation library, given as JSON text or as a parsed dynamic value, into typed symbols
 * with their frames, filters and shape commands. The public functions at the end wrap their input
 * in a DynSource or a DomSource and pass it to templates written once for both. There readOf walks
 * the symbol list, symbolOf picks a reader by the type code, and sprites go on through frame and
 * frameObject. Optional lists may be missing, but a missing list that a symbol can't do without
 * throws. Coordinates of matrices, rectangles and drawing commands are divided by 20 on the way.
 */
#include "animation/_internal/LibraryReader.h"

#include <simdjson.h>

#include <array>
#include <memory>

#include "animation/AnimationBitmapSymbol.h"
#include "animation/AnimationButtonSymbol.h"
#include "animation/AnimationDynamicTextSymbol.h"
#include "animation/AnimationFontSymbol.h"
#include "animation/AnimationShapeSymbol.h"
#include "animation/AnimationSpriteSymbol.h"
#include "animation/AnimationStaticTextSymbol.h"
#include "runtime/Anon.h"
#include "runtime/Convert.h"
#include "runtime/Json.h"
#include "runtime/Thrown.h"

namespace animation::reader {

namespace {

using rt::Dynamic;
namespace dom = simdjson::dom;

// The reader takes its values from one of two sources with the same small interface: dynamic values
// (the by-name parse methods, and texts that only the dynamic reader holds) or simdjson's DOM of the
// text, read without building a dynamic tree of it. Both answer alike: a missing key, a key of a value
// that is no object and an index past an array's end read as null, a repeated key gives its last value,
// and every scalar converts through its dynamic value, so each reading below is the dynamic one.
class DynSource {
public:
    DynSource() = default;
    explicit DynSource(Dynamic v) : v_(std::move(v)) {}

    bool isNull() const { return v_.isNull(); }
    bool isObject() const { return v_.asAnon() != nullptr; }
    DynSource key(std::string_view name) const {
        rt::Anon* o = v_.asAnon();
        return o ? DynSource(o->get(name)) : DynSource();
    }
    bool has(std::string_view name) const {
        rt::Anon* o = v_.asAnon();
        return o && o->has(name);
    }
    // The values of the named keys, in the order named.
    template <class... Names>
    std::array<DynSource, sizeof...(Names)> keys(const Names&... names) const {
        return {key(names)...};
    }
    const Dynamic& value() const { return v_; }

    class List {
    public:
        int32_t size() const { return a_ ? a_->length() : 0; }
        // Call only after list() has returned true: until then a_ is null and, unlike size(), this
        // doesn't check it.
        DynSource operator[](int32_t i) const { return DynSource(a_->get(i)); }

    private:
        friend class DynSource;
        rt::Array* a_ = nullptr;
    };
    // False when the value is no array.
    bool list(List& out) const {
        // The list holds a bare pointer, so something else must keep the array alive while it is
        // read; for nested lists that is the parsed tree around them.
        out.a_ = v_.asArray();
        return out.a_ != nullptr;
    }

private:
    Dynamic v_;
};

class DomSource {
public:
    DomSource() = default;  // an absent value
    explicit DomSource(dom::element e) : e_(e), present_(true) {}

    bool isNull() const { return !present_ || e_.is_null(); }
    bool isObject() const { return present_ && e_.type() == dom::element_type::OBJECT; }
    DomSource key(std::string_view name) const {
        DomSource found;
        if (!isObject()) return found;
        // value_unsafe does no type check of its own; isObject above has already settled the type.
        dom::object o = e_.get_object().value_unsafe();
        // The scan goes on after a match so that a later duplicate replaces it: for {"id": 1,
        // "id": 2} the result is 2. Stopping early would make the two sources disagree.
        for (auto it = o.begin(), end = o.end(); it != end; ++it)
            if (it.key_equals(name)) found = DomSource(it.value());
        return found;
    }
    bool has(std::string_view name) const {
        if (!isObject()) return false;
        dom::object o = e_.get_object().value_unsafe();
        // Here the first match is enough, since a repeated key is present either way.
        for (auto it = o.begin(), end = o.end(); it != end; ++it)
            if (it.key_equals(name)) return true;
        return false;
    }
    // The values of the named keys, in the order named, from one pass over the object's keys (each
    // key compared with the names, a repeated key giving its last value) in place of a pass per name.
    template <class... Names>
    std::array<DomSource, sizeof...(Names)> keys(const Names&... names) const {
        constexpr std::size_t n = sizeof...(Names);
        std::array<DomSource, n> found;
        if (!isObject()) return found;
        // The names must differ from one another: the inner loop stops at the first equal name, so
        // a second copy of it would stay absent.
        const std::string_view wanted[n] = {names...};
        dom::object o = e_.get_object().value_unsafe();
        for (auto it = o.begin(), end = o.end(); it != end; ++it) {
            std::string_view k = it.key();
            for (std::size_t i = 0; i < n; ++i) {
                if (k == wanted[i]) {
                    found[i] = DomSource(it.value());
                    break;
                }
            }
        }
        return found;
    }
    // The text of a string value; false for other values.
    bool text(std::string_view& out) const {
        if (!present_ || e_.type() != dom::element_type::STRING) return false;
        out = e_.get_string().value_unsafe();
        return true;
    }
    // The value as the dynamic reader holds it: scalars directly, containers as the tree it builds.
    Dynamic value() const { return present_ ? rt::Json::fromDom(e_) : Dynamic(); }

    // A number as its dynamic value reads: an integer that fits 32 bits, or any number as a double.
    // False for other values.
    bool int32(int32_t& out) const {
        // An unsigned 64-bit number is one past the signed range, so never fits.
        if (!present_ || e_.type() != dom::element_type::INT64) return false;
        int64_t i = e_.get_int64().value_unsafe();
        // 2147483647 passes; 2147483648 is refused, and integer() then takes it through
        // integerOfValue, which wraps it.
        if (i < INT32_MIN || i > INT32_MAX) return false;
        out = static_cast<int32_t>(i);
        return true;
    }
    bool number(double& out) const {
        if (!present_) return false;
        using T = dom::element_type;
        switch (e_.type()) {
            case T::INT64: out = static_cast<double>(e_.get_int64().value_unsafe()); return true;
            case T::UINT64: out = static_cast<double>(e_.get_uint64().value_unsafe()); return true;
            case T::DOUBLE: out = e_.get_double().value_unsafe(); return true;
            default: return false;
        }
    }

    // The elements of an array, gathered once so that they index in constant time; arrays of up to 64
    // elements (matrices, colour transforms, filters and the commands of most shapes) without an
    // allocation, into room left uninitialised until gathered.
    class List {
    public:
        // Can't be defaulted: dom::element has a default constructor of its own, so a union
        // holding it would leave a defaulted constructor deleted. The empty body also keeps short_
        // from being filled for nothing.
        List() {}
        int32_t size() const { return size_; }
        DomSource operator[](int32_t i) const { return i >= 0 && i < size_ ? DomSource(data_[i]) : DomSource(); }

    private:
        friend class DomSource;
        static constexpr size_t kShort = 64;
        union {
            dom::element short_[kShort];
        };
        std::vector<dom::element> long_;
        // Points into short_ or long_ of this same List. A copy would still point into the List it
        // was copied from, so lists are filled in place and passed on by reference.
        const dom::element* data_ = nullptr;
        int32_t size_ = 0;
    };
    bool list(List& out) const {
        if (!present_ || e_.type() != dom::element_type::ARRAY) return false;
        dom::array a = e_.get_array().value_unsafe();
        size_t n = a.size();
        // The DOM's count stops at 0xFFFFFF: a longer array is counted here.
        if (n >= 0xFFFFFF) {
            n = 0;
            for (auto it = a.begin(), end = a.end(); it != end; ++it) ++n;
        }
        dom::element* to = out.short_;
        // 64 elements still fit in short_; the 65th moves the whole array to long_, and short_
        // then stays unused.
        if (n > List::kShort) {
            out.long_.resize(n);
            to = out.long_.data();
        }
        size_t i = 0;
        // short_ holds no live objects yet, so its elements are constructed in place rather than
        // assigned. In long_ the same call replaces the elements that resize made.
        for (dom::element e : a) std::construct_at(to + i++, e);
        out.data_ = to;
        out.size_ = static_cast<int32_t>(i);
        return true;
    }

private:
    dom::element e_;
    bool present_ = false;
};

// The readings of the format.
template <class S>
int32_t integer(const S& v) { return rt::conv::wrapInt32(v.value()); }
template <class S>
double number(const S& v) { return v.value().toNumber(); }
// The same readings of the DOM's numbers, without making their dynamic values; other values take the
// readings above, kept out of line so that the numbers' path stays small enough to inline.
[[gnu::noinline]] int32_t integerOfValue(const DomSource& v) { return rt::conv::wrapInt32(v.value()); }
[[gnu::noinline]] double numberOfValue(const DomSource& v) { return v.value().toNumber(); }
// Being no template, this overload wins over the template above when the argument is a DomSource.
// 1024 returns at once, while 1.0 (a double to simdjson), a string or an absent value goes through
// integerOfValue.
[[gnu::always_inline]] inline int32_t integer(const DomSource& v) {
    int32_t i;
    return v.int32(i) ? i : integerOfValue(v);
}
[[gnu::always_inline]] inline double number(const DomSource& v) {
    double d;
    return v.number(d) ? d : numberOfValue(v);
}
template <class S>
rt::String string(const S& v) {
    Dynamic d = v.value();
    // Null is caught before toString, so a missing key gives a default-made string and not a text
    // form of null.
    return d.isNull() ? rt::String() : d.toString();
}
// The same reading of the DOM's strings, without making their dynamic values.
rt::String string(const DomSource& v) {
    std::string_view t;
    if (v.text(t)) return rt::String(t);
    Dynamic d = v.value();
    return d.isNull() ? rt::String() : d.toString();
}
template <class S>
bool flag(const S& v) { return v.value().toBool(); }
template <class S>
double pixelOf(const S& v) { return integer(v) / 20.0; }

template <class S>
std::optional<std::vector<int32_t>> integerList(const S& v) {
    typename S::List a;
    // A value that is no array gives nullopt and an empty array an empty vector, so callers can
    // tell the two apart.
    if (!v.list(a)) return std::nullopt;
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(a.size()));
    for (int32_t i = 0; i < a.size(); ++i) out.push_back(integer(a[i]));
    return out;
}
// The lists that become command parameters are kept as arrays of converted numbers.
template <class S>
Dynamic integerArray(const S& v) {
    typename S::List a;
    if (!v.list(a)) return Dynamic();
    auto out = rt::make<rt::Array>();
    out->items.reserve(static_cast<size_t>(a.size()));
    for (int32_t i = 0; i < a.size(); ++i) out->push(Dynamic(integer(a[i])));
    return Dynamic(out);
}
template <class S>
Dynamic numberArray(const S& v) {
    typename S::List a;
    if (!v.list(a)) return Dynamic();
    auto out = rt::make<rt::Array>();
    out->items.reserve(static_cast<size_t>(a.size()));
    for (int32_t i = 0; i < a.size(); ++i) out->push(Dynamic(number(a[i])));
    return Dynamic(out);
}

template <class S>
std::optional<kite::geom::Matrix> matrixOf(const S& value) {
    typename S::List a;
    if (!value.list(a)) return std::nullopt;
    // The first four numbers are taken as they stand and only the last two are scaled: [1, 0, 0,
    // 1, 200, -50] becomes (1, 0, 0, 1, 10, -2.5).
    return kite::geom::Matrix(number(a[0]), number(a[1]), number(a[2]), number(a[3]), pixelOf(a[4]), pixelOf(a[5]));
}
template <class S>
Dynamic boxedMatrix(const S& v) {
    std::optional<kite::geom::Matrix> m = matrixOf(v);
    return m ? rt::box(*m) : Dynamic();
}

// A value that is a number, as a double.
bool number(const DynSource& v, double& out) {
    if (!v.value().isNumber()) return false;
    out = v.value().toNumber();
    return true;
}
bool number(const DomSource& v, double& out) { return v.number(out); }

// A number equal to the code: ints and doubles alike; strings and other values never.
bool isCode(const Dynamic& v, int32_t code) { return v.isNumber() && v.toNumber() == code; }

// For the item "frames" and the id 12 the thrown text is "Invalid animation data: frames in symbol
// 12". As it never returns, callers go straight on to use the list they asked for.
[[noreturn]] void invalid(std::string_view item, int32_t symbolId) {
    rt::throwValue(rt::String("Invalid animation data: " + std::string(item) + " in symbol " + std::to_string(symbolId)));
}

template <class T, class S>
rt::Ref<T> started(const S& id, const S& className) {
    auto s = rt::make<T>();
    // The id is read before anything that can be found invalid, because the readers put s->id into
    // their error message.
    s->id = integer(id);
    s->className = string(className);
    return s;
}
template <class T, class S>
rt::Ref<T> started(const S& value) {
    auto [id, className] = value.keys("id", "className");
    return started<T>(id, className);
}

template <class S>
std::optional<kite::geom::ColorTransform> colorTransform(const S& v) {
    typename S::List a;
    if (!v.list(a)) return std::nullopt;
    // One scale serves all eight numbers: 20 reads as 1 and 10 as 0.5.
    auto at = [&](int32_t i) { return number(a[i]) / 20; };
    return kite::geom::ColorTransform(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// Reads one filter from its list, where a[0] is the kind code and the parameters follow, so a[k]
// ends up in params[k - 1]. For a blur, [code, 4, 6, 2] gives the parameters 4, 6 and 2. S must be
// named in the call, since it can't be deduced from S::List.
template <class S>
core::FilterType filter(core::FilterType::Kind kind, const typename S::List& a) {
    core::FilterType f;
    f.kind = kind;
    auto num = [&](int32_t i) { return Dynamic(number(a[i])); };
    auto in = [&](int32_t i) { return Dynamic(integer(a[i])); };
    auto fl = [&](int32_t i) { return Dynamic(flag(a[i])); };
    switch (kind) {
        case core::FilterType::BlurFilter: f.params = {num(1), num(2), in(3)}; break;
        case core::FilterType::ColorMatrixFilter: f.params = {numberArray(a[1])}; break;
        case core::FilterType::DropShadowFilter:
            f.params = {num(1), num(2), in(3), num(4), num(5), num(6), num(7), in(8), fl(9), fl(10), fl(11)};
            break;
        case core::FilterType::GlowFilter:
            f.params = {in(1), num(2), num(3), num(4), num(5), in(6), fl(7), fl(8)};
            break;
    }
    return f;
}

template <class S>
std::optional<std::vector<core::FilterType>> filtersOf(const S& value) {
    typename S::List list;
    if (!value.list(list)) return std::nullopt;
    std::vector<core::FilterType> out;
    for (int32_t i = 0; i < list.size(); ++i) {
        typename S::List a;
        // An entry that is no list, is empty or has an unknown code is dropped without an error,
        // so the result can be shorter than the input and its positions needn't match.
        if (!list[i].list(a) || a.size() == 0) continue;
        Dynamic kind = a[0].value();
        // Depends on the kinds being consecutive integers from BlurFilter to GlowFilter. A kind
        // added outside that range would be dropped here, and one inside it also needs a case in
        // filter().
        for (int32_t k = core::FilterType::BlurFilter; k <= core::FilterType::GlowFilter; ++k) {
            if (isCode(kind, k)) {
                out.push_back(filter<S>(static_cast<core::FilterType::Kind>(k), a));
                break;
            }
        }
    }
    return out;
}

// Decodes one flat array in which an opcode is followed by its operands. i stays on the opcode
// while at(k) and raw(k) read the operands behind it, then moves on by the command's width. [8,
// 20, 40, 7, 60, 40, 5] gives MoveTo(1, 2), LineTo(3, 2) and EndFill, with i going 0, 3, 6, 7.
template <class S>
_internal::ShapeCommandList commandsOf(const typename S::List& a) {
    using C = AnimationShapeCommand;
    auto out = _internal::ShapeCommandList::flat(static_cast<size_t>(a.size()));
    int32_t i = 0;
    auto at = [&](int32_t k) { return a[i + k]; };
    auto raw = [&](int32_t k) { return a[i + k].value(); };
    // Each opcode's width: 5, 3, 9, 1, 5, 1, 9, 3, 3. The parameters are read in order, then added.
    auto values = [&](C::Kind kind, int32_t width, std::span<const Dynamic> params) {
        out.add(kind, params);
        i += width;
    };
    // For commands whose operands are plain numbers; they go in as doubles, with no dynamic value
    // made for them.
    auto numbers = [&](C::Kind kind, int32_t width, std::initializer_list<double> params) {
        out.add(kind, params);
        i += width;
    };
    // A list that ends in the middle of a command still yields that command: operands past the end
    // read as null and are converted like other nulls. i then lies beyond the size and the loop
    // ends.
    while (i < a.size()) {
        double op;
        int32_t code = -1;
        // The range is tested before the cast, because casting a double that doesn't fit an
        // int32_t is undefined. 2.5 fails the last comparison, and NaN fails the range test; both
        // leave the code at -1.
        if (number(a[i], op) && op >= 0 && op <= 8 && op == static_cast<int32_t>(op)) code = static_cast<int32_t>(op);
        switch (code) {
            case 0: {
                const Dynamic p[] = {Dynamic(integer(at(1))), boxedMatrix(at(2)), Dynamic(flag(at(3))),
                                     Dynamic(flag(at(4)))};
                values(C::BeginBitmapFill, 5, p);
                break;
            }
            // The cast is required: a braced list of doubles doesn't accept an int32_t variable,
            // as that counts as narrowing. A double holds any 32-bit integer exactly.
            case 1: numbers(C::BeginFill, 3, {static_cast<double>(integer(at(1))), number(at(2))}); break;
            case 2: {
                // raw() operands are stored unconverted, so a null among them stays null, whereas
                // the arrays and the matrix are converted here and become null when they are no
                // array.
                const Dynamic p[] = {raw(1), integerArray(at(2)), numberArray(at(3)), integerArray(at(4)),
                                     boxedMatrix(at(5)), raw(6), raw(7), Dynamic(number(at(8)))};
                values(C::BeginGradientFill, 9, p);
                break;
            }
            case 3: values(C::LineStyle, 1, {}); break;  // every parameter absent
            case 4: numbers(C::CurveTo, 5, {pixelOf(at(1)), pixelOf(at(2)), pixelOf(at(3)), pixelOf(at(4))}); break;
            case 5: numbers(C::EndFill, 1, {}); break;
            case 6: {
                const Dynamic p[] = {raw(1), raw(2), raw(3), raw(4), raw(5), raw(6), raw(7), raw(8)};
                values(C::LineStyle, 9, p);
                break;
            }
            case 7:
            case 8: numbers(code == 7 ? C::LineTo : C::MoveTo, 3, {pixelOf(at(1)), pixelOf(at(2))}); break;
            // Steps over a single element and tries again, so decoding picks up at the next number
            // that is a known opcode: [9, 5] skips the 9 and gives EndFill.
            default: ++i; break;
        }
    }
    return out;
}
// The same commands as records.
template <class S>
ShapeCommands commandRecordsOf(const typename S::List& a) {
    return std::move(*commandsOf<S>(a));
}

template <class S>
rt::Ref<AnimationFrameObject> frameObject(const S& v, int32_t symbolId) {
    // A wrong entry here stops the whole read, where a wrong filter entry is merely dropped.
    if (!v.isObject()) invalid("frame object", symbolId);
    // Bindings and names are matched by position alone. A key added to one list must go to the
    // same place in the other, or the fields after it silently take each other's values.
    auto [blendMode, cacheAsBitmap, clipDepth, colorTransformList, depth, filters, id, matrix, name, symbol, type,
          visible] = v.keys("blendMode", "cacheAsBitmap", "clipDepth", "colorTransform", "depth", "filters", "id",
                            "matrix", "name", "symbol", "type", "visible");
    auto o = rt::make<AnimationFrameObject>();
    Dynamic blend = blendMode.value();
    // Without a blend mode the field keeps the value it was made with.
    if (!blend.isNull()) o->blendMode = kite::display::BlendMode_Impl_::fromString(blend.toString());
    // Passed on without flag(), so an absent key isn't turned into false at this point; visible
    // below is treated the same way.
    o->cacheAsBitmap = cacheAsBitmap.value();
    o->clipDepth = integer(clipDepth);
    o->colorTransform = colorTransform(colorTransformList);
    o->depth = integer(depth);
    o->filters = filtersOf(filters);
    o->id = integer(id);
    o->matrix = matrixOf(matrix);
    o->name = string(name);
    o->symbol = integer(symbol);
    o->type = integer(type);
    o->visible = visible.value();
    return o;
}

template <class S>
rt::Ref<AnimationFrame> frame(const S& v, int32_t symbolId) {
    if (!v.isObject()) invalid("frame", symbolId);
    auto f = rt::make<AnimationFrame>();
    // A single label is stored as a list of one. When both keys are present "label" wins and
    // "labels" isn't read.
    if (v.has("label")) {
        f->labels = std::vector<rt::String>{v.key("label").value().toString()};
    } else if (v.has("labels")) {
        typename S::List a;
        if (v.key("labels").list(a)) {
            std::vector<rt::String> labels;
            for (int32_t i = 0; i < a.size(); ++i) labels.push_back(a[i].value().toString());
            f->labels = std::move(labels);
        }
    }
    if (v.has("scriptSource")) f->scriptSource = string(v.key("scriptSource"));
    typename S::List objects;
    // An empty list is treated like a missing one: objects stays as it was made, so readers of the
    // frame have one case for "nothing placed".
    if (v.key("objects").list(objects) && objects.size() > 0) {
        std::vector<rt::Ref<AnimationFrameObject>> list;
        list.reserve(static_cast<size_t>(objects.size()));
        for (int32_t i = 0; i < objects.size(); ++i) list.push_back(frameObject(objects[i], symbolId));
        f->objects = std::move(list);
    }
    return f;
}

template <class S>
rt::Ref<AnimationBitmapSymbol> bitmapOf(const S& value) {
    auto s = started<AnimationBitmapSymbol>(value);
    s->path = string(value.key("path"));
    s->alpha = string(value.key("alpha"));
    s->smooth = value.key("smooth").value();
    return s;
}

template <class S>
rt::Ref<AnimationSpriteSymbol> spriteOf(const S& value) {
    // A button state that is absent arrives here as null and gives a null sprite. A state that is
    // present but has no frames list throws instead.
    if (value.isNull()) return nullptr;
    auto s = started<AnimationSpriteSymbol>(value);
    s->baseClassName = string(value.key("baseClassName"));
    typename S::List grid;
    // The grid is optional and is scaled like other rectangles: [200, 100, 400, 300] gives 10, 5,
    // 20, 15.
    if (value.key("scale9Grid").list(grid)) {
        s->scale9Grid = kite::geom::Rectangle(number(grid[0]) / 20, number(grid[1]) / 20, number(grid[2]) / 20,
                                              number(grid[3]) / 20);
    }
    typename S::List frames;
    // The list must exist but may be empty, which gives a sprite with no frames.
    if (!value.key("frames").list(frames)) invalid("frames", s->id);
    s->frames.reserve(static_cast<size_t>(frames.size()));
    for (int32_t i = 0; i < frames.size(); ++i) s->frames.push_back(frame(frames[i], s->id));
    return s;
}

template <class S>
rt::Ref<AnimationButtonSymbol> buttonOf(const S& value) {
    auto s = started<AnimationButtonSymbol>(value);
    s->downState = spriteOf(value.key("downState"));
    s->hitState = spriteOf(value.key("hitState"));
    s->overState = spriteOf(value.key("overState"));
    s->upState = spriteOf(value.key("upState"));
    return s;
}

template <class S>
rt::Ref<AnimationDynamicTextSymbol> dynamicTextOf(const S& value) {
    auto s = started<AnimationDynamicTextSymbol>(value);
    s->align = string(value.key("align"));
    s->border = flag(value.key("border"));
    // color, indent, leading and the two margins are handed over unconverted, so an absent one
    // isn't turned into 0 here. The numbers read through integer() lose that difference.
    s->color = value.key("color").value();
    s->fontHeight = integer(value.key("fontHeight"));
    s->fontID = integer(value.key("fontID"));
    s->fontName = string(value.key("fontName"));
    s->html = flag(value.key("html"));
    s->indent = value.key("indent").value();
    s->input = flag(value.key("input"));
    s->leading = value.key("leading").value();
    s->leftMargin = value.key("leftMargin").value();
    s->multiline = flag(value.key("multiline"));
    s->password = flag(value.key("password"));
    s->rightMargin = value.key("rightMargin").value();
    s->selectable = flag(value.key("selectable"));
    s->text = string(value.key("text"));
    s->wordWrap = flag(value.key("wordWrap"));
    typename S::List rect;
    // Only a missing rect throws. In a shorter list the missing places read as null, which
    // number() then converts.
    if (!value.key("rect").list(rect)) invalid("rect", s->id);
    // For example, [-40, 0, 2000, 500] gives x -2, y 0, width 100 and height 25.
    s->x = number(rect[0]) / 20;
    s->y = number(rect[1]) / 20;
    s->width = number(rect[2]) / 20;
    s->height = number(rect[3]) / 20;
    return s;
}

template <class S>
rt::Ref<AnimationFontSymbol> fontOf(const S& value) {
    auto s = started<AnimationFontSymbol>(value);
    s->name = string(value.key("name"));
    s->ascent = integer(value.key("ascent"));
    s->descent = integer(value.key("descent"));
    s->leading = integer(value.key("leading"));
    s->bold = flag(value.key("bold"));
    s->italic = flag(value.key("italic"));
    s->codes = integerList(value.key("codes"));
    s->advances = integerList(value.key("advances"));
    typename S::List glyphs;
    if (value.key("glyphs").list(glyphs)) {
        std::vector<std::optional<ShapeCommands>> list;
        list.reserve(static_cast<size_t>(glyphs.size()));
        for (int32_t i = 0; i < glyphs.size(); ++i) {
            typename S::List a;
            // A glyph that is no list keeps its place as nullopt; leaving it out would shift the
            // index of the glyphs after it.
            list.push_back(glyphs[i].list(a) ? std::optional<ShapeCommands>(commandRecordsOf<S>(a)) : std::nullopt);
        }
        s->glyphs = std::move(list);
    }
    return s;
}

// Takes values already looked up, so that symbolOf can pass the keys it found along with the type
// and spare a shape a second pass over its object.
template <class S>
rt::Ref<AnimationShapeSymbol> shapeFrom(const S& id, const S& className, const S& commands) {
    auto s = started<AnimationShapeSymbol>(id, className);
    typename S::List list;
    if (!commands.list(list)) invalid("commands", s->id);
    s->commands = commandsOf<S>(list);
    return s;
}
template <class S>
rt::Ref<AnimationShapeSymbol> shapeOf(const S& value) {
    auto [id, className, commands] = value.keys("id", "className", "commands");
    return shapeFrom(id, className, commands);
}

template <class S>
rt::Ref<AnimationStaticTextSymbol> staticTextOf(const S& value) {
    auto s = started<AnimationStaticTextSymbol>(value);
    s->matrix = matrixOf(value.key("matrix"));
    // The records aren't decoded here, only kept as a dynamic array; from a DomSource, value()
    // builds that tree first. The local must stay: it holds the array until the Ref below has its
    // own hold on it.
    Dynamic records = value.key("records").value();
    if (rt::Array* a = records.asArray()) s->records = rt::Ref<rt::Array>(a);
    return s;
}

// Bitmap symbols are also added to `bitmaps` when given.
template <class S>
rt::Ref<AnimationSymbol> symbolOf(const S& value, std::vector<rt::Ref<AnimationBitmapSymbol>>* bitmaps = nullptr) {
    if (value.isNull()) return nullptr;
    // The keys of a shape, the most common symbol, are read in the same pass as the type.
    auto [type, id, className, commands] = value.keys("type", "id", "className", "commands");
    switch (integer(type)) {
        case 0: {
            auto s = bitmapOf(value);
            // The bitmap is put in both lists as the same object, so a change made through one
            // shows in the other.
            if (bitmaps) bitmaps->push_back(s);
            return s;
        }
        case 1: return buttonOf(value);
        case 2: return dynamicTextOf(value);
        case 3: return fontOf(value);
        case 4: return shapeFrom(id, className, commands);
        case 5: return spriteOf(value);
        case 6: return staticTextOf(value);
        // An unknown type isn't an error; the caller gets null.
        default: return nullptr;
    }
}

template <class S>
Read readOf(const S& doc) {
    Read r;
    // "version" is read and ignored.
    r.frameRate = number(doc.key("frameRate"));
    r.root = integer(doc.key("root"));
    typename S::List symbols;
    // The one list the document itself must have. An empty one is accepted.
    if (!doc.key("symbols").list(symbols)) rt::throwValue(rt::String("Invalid animation data: symbols"));
    r.symbols.reserve(static_cast<size_t>(symbols.size()));
    // Null results are pushed too, so r.symbols lines up with the input by position and its
    // readers must expect nulls. r.bitmaps holds only the bitmap symbols, in the same order.
    for (int32_t i = 0; i < symbols.size(); ++i) r.symbols.push_back(symbolOf(symbols[i], &r.bitmaps));
    return r;
}

}  // namespace

double pixel(const Dynamic& value) { return pixelOf(DynSource(value)); }
std::optional<kite::geom::Matrix> matrix(const Dynamic& value) { return matrixOf(DynSource(value)); }
std::optional<std::vector<core::FilterType>> filters(const Dynamic& value) { return filtersOf(DynSource(value)); }
ShapeCommands commands(const rt::Array& array) {
    DynSource::List list;
    // The cast only lets a Dynamic hold the array, which is read and not changed. The temporary is
    // gone after this line while the list still points at the array, so the caller must hold it
    // throughout. The result needs no check, as the value is known to be an array.
    DynSource(Dynamic(const_cast<rt::Array*>(&array))).list(list);
    return commandRecordsOf<DynSource>(list);
}

Read read(std::string_view text, std::string_view file) {
    dom::element root;
    // DOM elements point into their parser's document, so the whole library is converted within
    // this call and no DomSource ends up in the result. When parseDom returns false the text is
    // parsed again as a dynamic value and read by the same templates.
    if (rt::Json::parseDom(text, root, {file})) return readOf(DomSource(root));
    return readOf(DynSource(rt::Json::parse(text, {file})));
}
Read read(const Dynamic& parsed) { return readOf(DynSource(parsed)); }

// No bitmap list is passed, so a bitmap read this way is only returned.
rt::Ref<AnimationSymbol> symbol(const Dynamic& value) { return symbolOf(DynSource(value)); }
rt::Ref<AnimationBitmapSymbol> bitmap(const Dynamic& value) { return bitmapOf(DynSource(value)); }
rt::Ref<AnimationButtonSymbol> button(const Dynamic& value) { return buttonOf(DynSource(value)); }
rt::Ref<AnimationDynamicTextSymbol> dynamicText(const Dynamic& value) { return dynamicTextOf(DynSource(value)); }
rt::Ref<AnimationFontSymbol> font(const Dynamic& value) { return fontOf(DynSource(value)); }
rt::Ref<AnimationShapeSymbol> shape(const Dynamic& value) { return shapeOf(DynSource(value)); }
rt::Ref<AnimationSpriteSymbol> sprite(const Dynamic& value) { return spriteOf(DynSource(value)); }
rt::Ref<AnimationStaticTextSymbol> staticText(const Dynamic& value) { return staticTextOf(DynSource(value)); }

}  // namespace animation::reader
