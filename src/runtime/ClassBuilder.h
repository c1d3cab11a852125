#pragma once
// Fills a class's reflection table, one line per member. Each class calls it from its own static
// registerClass(); each layer's registerClasses() calls those in a fixed order, but the order does not
// matter: a base class named in the builder's type is registered on demand (through its own static
// registerClass()), and building a class that is registered already replaces its members of the same
// names and adds the others, so registering a class twice leaves one table.
//
//   rt::ClassBuilder<Sprite, DisplayObjectContainer>("kite.display.Sprite")   // base taken from the type
//       .constructor<rt::String, bool, bool>(rt::defaults(false, false))       // missing/null trailing args
//       .factory([](rt::String type, const rt::Dynamic& m) { return make<..>(..); }) // or a typed factory
//       .field("x", &Sprite::x)                                                // a data member (listed)
//       .property("buttonMode", &Sprite::get_buttonMode, &Sprite::set_buttonMode)  // setter optional
//       .property("format", &Image::get_format, &Image::set_format, rt::accessors) // + get_format/set_format
//       .property("stage", &Sprite::get_stage, rt::listed)                     // listed by Reflect::fields
//       .property("state", &Message::state, rt::listed)                        // a data member, read-only
//       .property("__context", &Shader::context_, &Shader::context_)           // one read and written, unlisted
//       .method("fillRect", &Image::fillRect, rt::defaults(PixelFormat::RGBA32))
//       .method("resize", &Bytes::resize, rt::wrapInts)                        // integers wrap modulo 2^32
//       .method("__update", &Sprite::update_)                                  // by name: the double-underscore spelling
//       .method("equals", [](const Rectangle& self, const Rectangle* other) { ... })  // typed adapter
//       .staticMethod("distance", &Point::distance)                            // function or lambda
//       .staticMethod("invert", &Matrix4::invert, rt::valueFirst<Matrix4>)    // the value first (rt::ByNameValue)
//       .staticField("count", &Sprite::count_)
//       .staticProperty("identity", [] { return Matrix(); })
//       .staticConstant("CLICK", MouseEvent::CLICK);
//
// Members:
// - Parameters and results convert by runtime/Convert.h: numbers, bools, strings, Dynamic, Ref<X>, X*,
//   std::optional, std::vector (arrays), rt::Callback (function values), enumeration classes (registered
//   from rt::EnumNames<E> when they have names, see registerEnum<E>()), and value types boxed through
//   rt::Boxable<T>. A `T&` parameter of a boxed type is an out-parameter: the call writes into the
//   caller's box (Matrix3.copyColumnTo). A `std::vector<rt::Ref<X>>*` parameter is a list in and out:
//   null passes null, else the array's X items are passed (other items left out) and the array holds the
//   list as the call left it (a hit test's stack).
// - Options, after the member, in any order: rt::defaults(v...) for the trailing parameters (taken when
//   the argument is missing or null), rt::wrapInts (integers wrap instead of saturating), rt::wholeInts
//   (an optional integer takes a whole 32-bit number, anything else, null included, is none),
//   rt::onlyStrings (a string parameter reads null for a value that is not a string), rt::accessors
//   (a property also adds its get_/set_ methods), rt::listed (a property is listed as a field),
//   rt::valueFirst<T> (a member function of T registered as a static function whose first argument is
//   the by-name value of T, rt::ByNameValue<T>, or the object itself for a class of objects; with
//   `copied`, a void member returns the changed value),
//   rt::skipsMissing (an object or boxed-value parameter whose argument is missing, null or of another
//   type skips the call, which then returns null, or 0 for a number result, instead of throwing),
//   rt::badObject<&f> (an object parameter taken by reference, or a boxed value taken by value or
//   reference, whose argument is missing, null or of another type calls f, which throws the member's
//   own error, instead of the bad-argument error).
// - A value type registers its box: rt::ClassBuilder<Point>("kite.geom.Point") builds rt::Boxed<Point>.
// - A typed adapter (a lambda or function whose first parameter is the object) is for a member whose
//   by-name behaviour differs from its C++ one; a raw adapter taking (rt::Object&, rt::Args), or a
//   static one taking (rt::Args), returning rt::Dynamic, only where the arguments must be read by hand.
// Include it only in .cpp files that register.
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/Convert.h"
#include "runtime/Registry.h"
#include "runtime/Thrown.h"

namespace rt {

// ---- Options of a member

struct WrapInts {};
inline constexpr WrapInts wrapInts{};
struct Accessors {};
inline constexpr Accessors accessors{};
struct Listed {};
inline constexpr Listed listed{};
struct WholeInts {};
inline constexpr WholeInts wholeInts{};
struct OnlyStrings {};
inline constexpr OnlyStrings onlyStrings{};
struct SkipsMissing {};
inline constexpr SkipsMissing skipsMissing{};
template <class T>
struct ValueFirst {};
// Throws the member's own error for an object parameter taken by reference whose argument is null or of
// another type: rt::badObject<&throwNullReference>.
template <void (*F)()>
struct BadObject {};
template <void (*F)()>
inline constexpr BadObject<F> badObject{};
// How a member reads its arguments: the integer rule, and the error of a missing object (the bad-argument
// error when none).
template <IntRule Ints = IntRule::Saturate, bool OnlyStrings = false, void (*Bad)() = nullptr>
struct Rules {
    static constexpr IntRule ints = Ints;
    static constexpr bool onlyStrings = OnlyStrings;
    static constexpr void (*badObject)() = Bad;
};
template <class T>
inline constexpr ValueFirst<T> valueFirst{};
template <class... V>
struct Defaults {
    std::tuple<V...> values;
};
// Values of the trailing parameters, used when an argument is missing or null.
template <class... V>
Defaults<std::decay_t<V>...> defaults(V&&... v) {
    return {{std::forward<V>(v)...}};
}

// Registers an enumeration class from its names (rt::EnumNames<E>).
template <class E>
EnumInfo& registerEnum() {
    using N = EnumNames<E>;
    return Registry::addEnum(N::name, std::vector<String>(std::begin(N::values), std::end(N::values)));
}
// Registers an enumeration with its constructor names in order.
inline EnumInfo& registerEnum(std::string_view name, std::vector<String> constructors) {
    return Registry::addEnum(name, std::move(constructors));
}

// The error of a class whose base is neither registered nor able to register itself.
[[noreturn]] void throwBaseMissing(std::string_view name, const char* baseType);

namespace detail {

// A static member holding a function value whose body takes the dynamic arguments as they come.
StaticInfo staticFunction(std::string_view name, Function::Body body);

template <class O>
inline constexpr bool isBadObject = false;
template <void (*F)()>
inline constexpr bool isBadObject<BadObject<F>> = true;
template <class O>
struct BadObjectOf {
    static constexpr void (*f)() = nullptr;
};
template <void (*F)()>
struct BadObjectOf<BadObject<F>> {
    static constexpr void (*f)() = F;
};
template <class O>
inline constexpr bool isDefaults = false;
template <class... V>
inline constexpr bool isDefaults<Defaults<V...>> = true;
template <class O>
struct ValueOf {
    using type = void;
};
template <class T>
struct ValueOf<ValueFirst<T>> {
    using type = T;
};
// The T of an rt::valueFirst<T> among the options, or void.
template <class... O>
struct ValueFirstOf {
    using type = void;
};
template <class O, class... Rest>
struct ValueFirstOf<O, Rest...> {
    using type = std::conditional_t<std::is_void_v<typename ValueOf<O>::type>, typename ValueFirstOf<Rest...>::type,
                                    typename ValueOf<O>::type>;
};
template <class O>
inline constexpr bool isOption = !std::is_void_v<typename ValueOf<O>::type> || isBadObject<O> || std::is_same_v<O, WrapInts> ||
                                 std::is_same_v<O, WholeInts> || std::is_same_v<O, OnlyStrings> || std::is_same_v<O, Accessors> ||
                                 std::is_same_v<O, Listed> || std::is_same_v<O, SkipsMissing> ||
                                 std::is_same_v<O, bool> || isDefaults<O>;

template <class D>
struct DefaultCount;
template <class... V>
struct DefaultCount<Defaults<V...>> : std::integral_constant<size_t, sizeof...(V)> {};

inline Defaults<> pickDefaults() { return {}; }
template <class O, class... Rest>
auto pickDefaults(const O& o, const Rest&... rest) {
    if constexpr (isDefaults<O>) return o;
    else return pickDefaults(rest...);
}
template <class... O>
constexpr void (*badObjectOf())() {
    void (*f)() = nullptr;
    ((f = isBadObject<O> ? BadObjectOf<O>::f : f), ...);
    return f;
}
template <class... O>
using rulesOf = Rules<(std::is_same_v<O, WrapInts> || ...)    ? IntRule::Wrap
                      : (std::is_same_v<O, WholeInts> || ...) ? IntRule::Whole
                                                              : IntRule::Saturate,
                      (std::is_same_v<O, OnlyStrings> || ...), badObjectOf<O...>()>;
template <class... O>
inline constexpr bool skips = (std::is_same_v<O, SkipsMissing> || ...);
template <class... O>
inline constexpr bool hasAccessors = (std::is_same_v<O, Accessors> || ...);
inline bool isListed(const Listed&) { return true; }
inline bool isListed(bool b) { return b; }
template <class O>
bool isListed(const O&) { return false; }

template <class T>
struct IsObjectListPtr : std::false_type {
    using Item = void;
};
template <class X>
struct IsObjectListPtr<std::vector<Ref<X>>*> : std::true_type {
    using Item = X;
};
// A list of objects passed by pointer: null, or the array's items of the class, written back after the call.
template <class X>
struct ObjectList {
    Array* array = nullptr;
    std::vector<Ref<X>> items;
};

// How one parameter of type P is read, held during the call and passed.
template <class P>
struct Param {
    using U = std::remove_cvref_t<P>;
    // An object taken by reference must be there: null or another value is a bad argument.
    static constexpr bool object = std::is_lvalue_reference_v<P> && std::is_base_of_v<Object, U>;
    static constexpr bool out =
        std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && IsBoxable<U>;
    static_assert(object || out || !std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                  "a non-const reference parameter must be of a boxed value type or an object");
    static constexpr bool list = IsObjectListPtr<U>::value;
    static constexpr bool view = std::is_same_v<U, std::u16string_view>;  // held as a string for the call
    using Stored = std::conditional_t<list, ObjectList<typename IsObjectListPtr<U>::Item>,
                                      std::conditional_t<out || object, U*, std::conditional_t<view, std::u16string, U>>>;

    template <class R>
    static Stored read(const Dynamic& d) {
        if constexpr (list) {
            Stored s{d.asArray(), {}};
            if (s.array)
                for (const Dynamic& item : s.array->items)
                    if (auto o = item.template as<typename IsObjectListPtr<U>::Item>()) s.items.push_back(std::move(o));
            return s;
        } else if constexpr (object) {
            if (U* o = dynamic_cast<U*>(d.asObject())) return o;
            if constexpr (R::badObject != nullptr) R::badObject();
            const ClassInfo* c = Registry::classOf<U>();
            throwBadArgument(d, c ? c->name.view() : std::string_view(typeid(U).name()));
        } else if constexpr (IsBoxable<U> && R::badObject != nullptr) {
            U* v = unboxOrNull<U>(d);
            if (!v) R::badObject();
            if constexpr (out) return v;
            else return *v;
        } else if constexpr (out) {
            return &unbox<U>(d);
        } else if constexpr (std::is_same_v<U, String> && R::onlyStrings) {
            return d.asString();
        } else if constexpr (view) {
            return fromDynamic<std::u16string>(d);
        } else {
            return fromDynamic<U, R::ints>(d);
        }
    }
    template <class V>
    static Stored fromDefault(const V& v) {
        static_assert(!out && !object, "a reference parameter has no default");
        return Stored(v);
    }
    // Writes a list parameter back into its array.
    static void done(Stored& s) {
        if constexpr (list) {
            if (!s.array) return;
            s.array->items.clear();
            for (auto& o : s.items) s.array->items.push_back(Dynamic(std::move(o)));
        }
    }
    static P pass(Stored& s) {
        if constexpr (list) return s.array ? &s.items : nullptr;
        else if constexpr (out || object) return *s;
        else if constexpr (std::is_lvalue_reference_v<P>) return s;
        else return std::move(s);
    }
};

template <class P, size_t I, size_t N, class R, class D>
typename Param<P>::Stored argument(Args a, const D& defs) {
    constexpr size_t K = DefaultCount<D>::value;
    static_assert(K <= N, "more defaults than parameters");
    if constexpr (I + K >= N) {
        if (I >= a.size() || a[I].isNull()) return Param<P>::fromDefault(std::get<I + K - N>(defs.values));
    }
    return Param<P>::template read<R>(I < a.size() ? a[I] : Dynamic());
}

// Calls f with the arguments converted to P... (in order), returning what f returns.
template <class R, class... P, class D, class F, size_t... I>
decltype(auto) apply(F&& f, [[maybe_unused]] Args a, [[maybe_unused]] const D& defs, std::index_sequence<I...>) {
    std::tuple<typename Param<P>::Stored...> held{argument<P, I, sizeof...(P), R>(a, defs)...};
    if constexpr (!(Param<P>::list || ...)) {
        return f(Param<P>::pass(std::get<I>(held))...);
    } else if constexpr (std::is_void_v<decltype(f(Param<P>::pass(std::get<I>(held))...))>) {
        f(Param<P>::pass(std::get<I>(held))...);
        (Param<P>::done(std::get<I>(held)), ...);
    } else {
        auto result = f(Param<P>::pass(std::get<I>(held))...);
        (Param<P>::done(std::get<I>(held)), ...);
        return result;
    }
}
// Whether an object or boxed-value parameter's argument holds one (other parameters always do).
template <class P>
bool present(const Dynamic& d) {
    using U = std::remove_cvref_t<P>;
    if constexpr (Param<P>::object) return dynamic_cast<U*>(d.asObject()) != nullptr;
    else if constexpr (IsBoxable<U>) return unboxOrNull<U>(d) != nullptr;
    else return true;
}
template <class... P, size_t... I>
bool allPresent([[maybe_unused]] Args a, std::index_sequence<I...>) {
    return (present<P>(I < a.size() ? a[I] : Dynamic()) && ...);
}

template <class R, bool Skips, class... P, class D, class F>
Dynamic callOrSkip(F&& f, Args a, const D& defs) {
    using Result = decltype(apply<R, P...>(f, a, defs, std::index_sequence_for<P...>{}));
    if constexpr (Skips) {
        if (!allPresent<P...>(a, std::index_sequence_for<P...>{})) {
            if constexpr (std::is_arithmetic_v<std::remove_cvref_t<Result>>) return toDynamic(std::remove_cvref_t<Result>{});
            else return Dynamic();
        }
    }
    if constexpr (std::is_void_v<Result>) {
        apply<R, P...>(f, a, defs, std::index_sequence_for<P...>{});
        return Dynamic();
    } else {
        return toDynamic(apply<R, P...>(f, a, defs, std::index_sequence_for<P...>{}));
    }
}
template <class R, class... P, class D, class F>
Dynamic call(F&& f, Args a, const D& defs) {
    return callOrSkip<R, false, P...>(std::forward<F>(f), a, defs);
}

template <class... P>
struct List {};

// A member function of T called on the by-name value read as T (the first argument), or on the object
// itself when T is a class of objects.
template <class T, class F, class... P>
    requires std::is_base_of_v<Object, T>
auto valueFirstCall(F f, List<P...>) {
    return [f](T& self, P... p) -> decltype(auto) { return (self.*f)(std::forward<P>(p)...); };
}
template <class T, class F, class... P>
    requires(!std::is_base_of_v<Object, T>)
auto valueFirstCall(F f, List<P...>) {
    return [f](T self, P... p) {
        using R = decltype((self.*f)(std::forward<P>(p)...));
        if constexpr (!std::is_void_v<R>) {
            return (self.*f)(std::forward<P>(p)...);
        } else if constexpr (ByNameValue<T>::copied) {
            (self.*f)(std::forward<P>(p)...);
            return self;
        } else {
            (self.*f)(std::forward<P>(p)...);
        }
    };
}

// The parameters of a member function, a function or a (non-generic) callable object.
template <class F>
struct Sig : Sig<decltype(&F::operator())> {};
template <class R, class... P>
struct Sig<R (*)(P...)> {
    using Params = List<P...>;
};
template <class R, class... P>
struct Sig<R (*)(P...) noexcept> : Sig<R (*)(P...)> {};
template <class R, class C, class... P>
struct Sig<R (C::*)(P...)> {
    using Params = List<P...>;
};
template <class R, class C, class... P>
struct Sig<R (C::*)(P...) const> : Sig<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Sig<R (C::*)(P...) noexcept> : Sig<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Sig<R (C::*)(P...) const noexcept> : Sig<R (C::*)(P...)> {};

// A callable object's own parameters (not those of its operator() as a member).
template <class F>
struct CallableParams {
    using Params = typename Sig<decltype(&F::operator())>::Params;
};
template <class R, class... P>
struct CallableParams<R (*)(P...)> {
    using Params = List<P...>;
};
template <class R, class... P>
struct CallableParams<R (*)(P...) noexcept> {
    using Params = List<P...>;
};

template <class L>
struct DropFirst;
template <class First, class... P>
struct DropFirst<List<First, P...>> {
    using type = List<P...>;
    using first = First;
};

// The instance as the class (an interface's members reach it by a cross cast).
template <class Self>
Self& selfOf(Object& o) {
    if constexpr (std::is_base_of_v<Object, Self>) return static_cast<Self&>(o);
    else return dynamic_cast<Self&>(o);
}

// The body of a method of Self: f is a member function pointer or a callable taking the object first.
template <class Self, class R, bool Skips, class F, class D, class... P>
auto methodBody(F f, D defs, List<P...>) {
    return [f, defs](Object& o, Args a) -> Dynamic {
        Self& self = static_cast<Self&>(o);
        return callOrSkip<R, Skips, P...>(
            [&self, &f](auto&&... p) -> decltype(auto) {
                if constexpr (std::is_member_function_pointer_v<F>) return (self.*f)(std::forward<decltype(p)>(p)...);
                else return f(self, std::forward<decltype(p)>(p)...);
            },
            a, defs);
    };
}
template <class F, bool = std::is_member_function_pointer_v<F>>
struct MemberParamsOf {
    using type = typename Sig<F>::Params;
};
template <class F>
struct MemberParamsOf<F, false> {
    using type = typename DropFirst<typename CallableParams<F>::Params>::type;
};
template <class F>
using MemberParams = typename MemberParamsOf<F>::type;

template <class F>
struct FirstParam {
    using type = typename DropFirst<MemberParams<F>>::first;
};

}  // namespace detail

template <class T, class Base = void>
class ClassBuilder {
public:
    // Instances are the boxes of T when T is a value type (rt::Boxable<T>).
    using Self = std::conditional_t<IsBoxable<T>, Boxed<T>, T>;

    explicit ClassBuilder(std::string_view name) { init(name, baseInfo(name)); }
    // The base given by its descriptor, which must be registered already. Only two display classes
    // still name their base so; everything else takes it from the type (ClassBuilder<T, Base>).
    ClassBuilder(std::string_view name, const ClassInfo* base) {
        static_assert(std::is_void_v<Base>, "the base class is given either by the type or by its descriptor");
        init(name, base);
    }

    // Instances are made by name with these constructor parameters.
    template <class... P, class... O>
    ClassBuilder& constructor(const O&... opts) {
        info_->factory = [defs = detail::pickDefaults(opts...)](Args a) -> Ref<Object> {
            return detail::apply<detail::rulesOf<O...>, P...>(
                [](auto&&... p) { return Ref<Object>(make<Self>(std::forward<decltype(p)>(p)...)); }, a, defs,
                std::index_sequence_for<P...>{});
        };
        return *this;
    }
    // Instances are made by name by `f`: a typed adapter (a callable whose parameters convert as a
    // constructor's, returning the instance) or a raw one taking rt::Args.
    template <class F, class... O>
    ClassBuilder& factory(F f, const O&... opts) {
        if constexpr (std::is_invocable_v<F&, Args>) {
            static_assert(sizeof...(O) == 0, "a raw adapter reads its arguments itself");
            info_->factory = std::move(f);
        } else {
            info_->factory = factoryBody<detail::rulesOf<O...>>(f, detail::pickDefaults(opts...),
                                                                typename detail::CallableParams<F>::Params{});
        }
        return *this;
    }

    // A data member of T or of one of its bases, listed by Reflect::fields.
    // With rt::defaults(v), writing null stores v.
    template <class V, class C, class... O>
    ClassBuilder& field(std::string_view name, V C::*memberOfBase, const O&... opts) {
        V Self::*member = memberOfBase;
        add(info_->properties, PropertyInfo{
            String(name), [member](Object& o) { return toDynamic(static_cast<Self&>(o).*member); },
            [member, defs = detail::pickDefaults(opts...)](Object& o, const Dynamic& v) {
                Dynamic args[1] = {v};
                static_cast<Self&>(o).*member =
                    detail::argument<V, 0, 1, detail::rulesOf<O...>>(Args(args, 1), defs);
            },
            true});
        return *this;
    }

    // A property read through `getter` (a member function or a callable taking the object); read-only.
    template <class G, class... O>
        requires(!std::is_same_v<G, std::nullptr_t> && (detail::isOption<O> && ...))
    ClassBuilder& property(std::string_view name, G getter, const O&... opts) {
        return property(name, getter, nullptr, opts...);
    }
    // A property behind a getter and a setter (a member function or a callable taking the object and
    // the value, or a data member written as it comes); `setter` may be nullptr for a read-only one.
    template <class G, class S, class... O>
        requires(!detail::isOption<S> && (detail::isOption<O> && ...))
    ClassBuilder& property(std::string_view name, G getter, S setter, const O&... opts) {
        bool isListed = (false || ... || detail::isListed(opts));
        PropertyInfo p{String(name), [getter](Object& o) { return toDynamic(get(o, getter)); }, {}, isListed};
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            p.set = [setter](Object& o, const Dynamic& v) { set<detail::rulesOf<O...>>(o, setter, v); };
        add(info_->properties, std::move(p));
        if constexpr (detail::hasAccessors<O...>) {
            std::string n(name);
            if constexpr (std::is_member_object_pointer_v<G>)
                method("get_" + n, [getter](Self& s) { return s.*getter; });
            else
                method("get_" + n, getter);
            if constexpr (!std::is_same_v<S, std::nullptr_t>) method("set_" + n, setter, opts...);
        }
        return *this;
    }

    // A method: a member function of T or of a base, or a typed adapter (a callable taking the object
    // first), or a raw adapter taking (Object&, Args).
    template <class F, class... O>
    ClassBuilder& method(std::string_view name, F f, const O&... opts) {
        if constexpr (!std::is_member_function_pointer_v<F> && std::is_invocable_r_v<Dynamic, F&, Object&, Args>) {
            static_assert(sizeof...(O) == 0, "a raw adapter reads its arguments itself");
            add(info_->methods, MethodInfo{String(name), std::move(f)});
        } else {
            add(info_->methods, MethodInfo{
                String(name), detail::methodBody<Self, detail::rulesOf<O...>, detail::skips<O...>>(f, detail::pickDefaults(opts...),
                                                                              detail::MemberParams<F>{})});
        }
        return *this;
    }

    template <class V, class... O>
    ClassBuilder& staticField(std::string_view name, V* var, const O&...) {
        add(info_->statics, StaticInfo{String(name), [var] { return toDynamic(*var); },
                                            [var](const Dynamic& v) { *var = fromDynamic<V, detail::rulesOf<O...>::ints>(v); },
                                            true});
        return *this;
    }
    ClassBuilder& staticConstant(std::string_view name, Dynamic value) {
        add(info_->statics, StaticInfo{String(name), [value] { return value; }, {}});
        return *this;
    }
    template <class V>
        requires(!std::is_convertible_v<const V&, Dynamic>)
    ClassBuilder& staticConstant(std::string_view name, const V& value) {
        return staticConstant(name, toDynamic(value));
    }
    // A static read through `getter` (a callable of no arguments, or a variable, read-only), written
    // through `setter` when given.
    template <class G, class S = std::nullptr_t, class... O>
    ClassBuilder& staticProperty(std::string_view name, G getter, S setter = nullptr, const O&...) {
        StaticInfo s{String(name), {}, {}};
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>)
            s.get = [getter] { return toDynamic(*getter); };
        else
            s.get = [getter] { return toDynamic(getter()); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using P = typename detail::DropFirst<typename detail::CallableParams<S>::Params>::first;
            s.set = [setter](const Dynamic& v) {
                setter(fromDynamic<std::remove_cvref_t<P>, detail::rulesOf<O...>::ints>(v));
            };
        }
        add(info_->statics, std::move(s));
        return *this;
    }
    // A static function: a function, or a callable object; arguments convert as for methods. A raw
    // adapter takes the rt::Args as they come.
    template <class F, class... O>
    ClassBuilder& staticMethod(std::string_view name, F f, const O&... opts) {
        using V = typename detail::ValueFirstOf<O...>::type;
        if constexpr (!std::is_void_v<V>) {
            static_assert(std::is_member_function_pointer_v<F>, "rt::valueFirst registers a member function");
            auto call = detail::valueFirstCall<V>(f, typename detail::Sig<F>::Params{});
            add(info_->statics, detail::staticFunction(name, staticBody<detail::rulesOf<O...>, detail::skips<O...>>(
                                                              call, detail::pickDefaults(opts...),
                                                              typename detail::CallableParams<decltype(call)>::Params{})));
        } else if constexpr (std::is_same_v<typename detail::CallableParams<F>::Params, detail::List<Args>>) {
            static_assert(sizeof...(O) == 0, "a raw adapter reads its arguments itself");
            add(info_->statics, detail::staticFunction(name, std::move(f)));
        } else {
            add(info_->statics, detail::staticFunction(name, staticBody<detail::rulesOf<O...>, detail::skips<O...>>(
                                                              f, detail::pickDefaults(opts...),
                                                              typename detail::CallableParams<F>::Params{})));
        }
        return *this;
    }

    ClassBuilder& dynamicFields() {
        info_->dynamicFields = true;
        return *this;
    }
    ClassBuilder& interface() {
        info_->isInterface = true;
        return *this;
    }

private:
    void init(std::string_view name, const ClassInfo* base) {
        existing_ = Registry::findClass(name) != nullptr;
        info_ = &Registry::addClass(name, typeid(Self), base);
    }
    // A member of a class built before replaces the one of the same name (registered twice, as when a
    // base was registered on demand), else it is added in declaration order.
    template <class Info>
    void add(std::vector<Info>& list, Info&& item) {
        if (existing_)
            for (Info& old : list)
                if (old.name == item.name) {
                    old = std::move(item);
                    return;
                }
        list.push_back(std::move(item));
    }
    static const ClassInfo* baseInfo(std::string_view name) {
        if constexpr (std::is_void_v<Base>) {
            return nullptr;
        } else {
            static_assert(std::is_base_of_v<Base, T>, "the base class must be a base of the class");
            const ClassInfo* base = Registry::classOf<Base>();
            if constexpr (requires { Base::registerClass(); }) {
                if (!base) {
                    Base::registerClass();
                    base = Registry::classOf<Base>();
                }
            }
            if (!base) throwBaseMissing(name, typeid(Base).name());
            return base;
        }
    }

    static Self& self(Object& o) { return detail::selfOf<Self>(o); }
    // A getter is a member function, a data member (read-only), a callable taking the instance, or one
    // taking the rt::Object.
    template <class G>
    static decltype(auto) get(Object& o, G getter) {
        if constexpr (std::is_member_function_pointer_v<G>) return (self(o).*getter)();
        else if constexpr (std::is_member_object_pointer_v<G>) return (self(o).*getter);
        else if constexpr (std::is_invocable_v<G&, Object&> && !std::is_base_of_v<Object, Self>) return getter(o);
        else return getter(self(o));
    }
    // A setter likewise, or a raw one taking the rt::Object and the value as it comes.
    template <class R, class S>
    static void set(Object& o, S setter, const Dynamic& v) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            using V = std::remove_cvref_t<decltype(self(o).*setter)>;
            Dynamic args[1] = {v};
            self(o).*setter = detail::argument<V, 0, 1, R>(Args(args, 1), Defaults<>{});
        } else if constexpr (!std::is_member_function_pointer_v<S> && std::is_invocable_v<S&, Object&, const Dynamic&> &&
                      !std::is_base_of_v<Object, Self>) {
            setter(o, v);
        } else {
            setTyped<R>(self(o), setter, v);
        }
    }
    template <class R, class S>
    static void setTyped(Self& self, S setter, const Dynamic& v) {
        using P = typename detail::FirstParam<S>::type;
        Dynamic args[1] = {v};
        detail::apply<R, P>(
            [&self, &setter](auto&& p) {
                if constexpr (std::is_member_function_pointer_v<S>) (self.*setter)(std::forward<decltype(p)>(p));
                else setter(self, std::forward<decltype(p)>(p));
            },
            Args(args, 1), Defaults<>{}, std::index_sequence<0>{});
    }
    template <class R, class F, class D, class... P>
    static std::function<Ref<Object>(Args)> factoryBody(F f, D defs, detail::List<P...>) {
        return [f, defs](Args a) -> Ref<Object> {
            return detail::apply<R, P...>(f, a, defs, std::index_sequence_for<P...>{});
        };
    }
    template <class R, bool Skips, class F, class D, class... P>
    static Function::Body staticBody(F f, D defs, detail::List<P...>) {
        return [f, defs](Args a) -> Dynamic { return detail::callOrSkip<R, Skips, P...>(f, a, defs); };
    }

    ClassInfo* info_ = nullptr;
    bool existing_ = false;
};

}  // namespace rt
